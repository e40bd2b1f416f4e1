/*
 * Runs a routine's steps in order and, after each RuntimeError, lets the handler choose to repeat,
 * skip, leave or end.
 */
#include "common/steps.h"

namespace vantro {

StepsOutcome RunSteps(const std::vector<Step>& steps, const StepHandler& handler,
                      const std::function<void()>& endProgram) {
    std::size_t index = 0;
    while (index < steps.size()) {
        try {
            steps[index]();
            ++index;
        } catch (const RuntimeError& error) {
            // Only RuntimeError reaches the handler; other exceptions leave RunSteps. Retry keeps
            // the index unchanged, so the same step runs again.
            switch (handler(error, static_cast<int>(index))) {
            case Recovery::Retry:
                break;
            case Recovery::Next:
                ++index;
                break;
            case Recovery::Leave:
                return StepsOutcome::Left;
            case Recovery::End:
                endProgram();
                return StepsOutcome::Ended;
            }
        }
    }
    return StepsOutcome::Completed;
}

} // namespace vantro
