#pragma once

#include "common/runtime_error.h"

#include <functional>
#include <vector>

namespace vantro {

/// What a routine's error handler does with a failed step.
enum class Recovery {
    Retry, ///< perform the failed step again
    Next,  ///< go on with the step after it
    Leave, ///< leave the routine
    End,   ///< end the program at once
};

/// How a run of steps finished.
enum class StepsOutcome { Completed, Left, Ended };

/// One numbered step of a routine.
using Step = std::function<void()>;

/// Decides what to do with the error raised by the step at `stepIndex` (0-based).
using StepHandler = std::function<Recovery(const RuntimeError& error, int stepIndex)>;

/// Runs `steps` in order; a RuntimeError from a step goes to `handler`, whose answer picks what
/// runs next. On Recovery::End, `endProgram` is called (it is not expected to return); the run
/// then reports StepsOutcome::Ended.
StepsOutcome RunSteps(const std::vector<Step>& steps, const StepHandler& handler,
                      const std::function<void()>& endProgram);

} // namespace vantro
