/*
 * Tests for RunSteps, which runs a list of steps in order and, when a step throws a RuntimeError,
 * passes that error and the step's index to a handler whose answer picks what comes next. The
 * table test covers each answer: Retry runs the same step again, Next goes on after it, Leave
 * stops with Left, and End calls the end callback and stops with Ended. Each scripted step records
 * its attempts and throws until its failure count runs out, and the handler hands out the case's
 * answers one by one. A second test checks that other exceptions pass through without the handler
 * being asked.
 */
#include "common/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vantro {
namespace {

struct StepsCase {
    std::string name;
    // For example {0, 2, 0} makes step 1 throw twice, so two Retry answers give the attempts 0, 1,
    // 1, 1, 2.
    std::vector<int> failures;     // how many times each step fails before it works
    std::vector<Recovery> answers; // the handler's answers, in order
    StepsOutcome outcome;
    std::vector<int> attempts;     // the steps run, in order
    std::vector<int> handledSteps; // the steps the handler was asked about
    // Whether RunSteps called the end callback, which only an End answer should cause.
    bool ended;
};

TEST(RunSteps, FollowsTheHandlersAnswers) {
    using R = Recovery;
    const std::vector<StepsCase> cases = {
        {"all work", {0, 0, 0}, {}, StepsOutcome::Completed, {0, 1, 2}, {}, false},
        {"retry then succeed",
         {0, 2, 0},
         {R::Retry, R::Retry},
         StepsOutcome::Completed,
         {0, 1, 1, 1, 2},
         {1, 1},
         false},
        {"next skips the failed step",
         {0, 1, 0},
         {R::Next},
         StepsOutcome::Completed,
         {0, 1, 2},
         {1},
         false},
        {"next after the last step",
         {0, 0, 1},
         {R::Next},
         StepsOutcome::Completed,
         {0, 1, 2},
         {2},
         false},
        {"leave stops", {0, 1, 0}, {R::Leave}, StepsOutcome::Left, {0, 1}, {1}, false},
        {"retry then leave",
         {0, 0, 5},
         {R::Retry, R::Leave},
         StepsOutcome::Left,
         {0, 1, 2, 2},
         {2, 2},
         false},
        {"end calls endProgram and stops",
         {1, 0, 0},
         {R::End},
         StepsOutcome::Ended,
         {0},
         {0},
         true},
        {"several failures",
         {1, 1, 1},
         {R::Retry, R::Next, R::End},
         StepsOutcome::Ended,
         {0, 0, 1, 2},
         {0, 1, 2},
         true},
    };
    for (const StepsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the steps count it down, so each case starts again from its table
        // values.
        std::vector<int> failures = c.failures;
        std::vector<int> attempts;
        std::vector<Step> steps;
        for (int i = 0; i < int(failures.size()); ++i)
            steps.push_back([&, i] {
                attempts.push_back(i);
                if (failures[i] > 0) {
                    --failures[i];
                    // The number 100 + i lets the handler check that it got the failing step's own
                    // error, not one left over from another step.
                    throw RuntimeError(100 + i, QStringLiteral("step failed"));
                }
            });
        std::vector<int> handledSteps;
        std::size_t nextAnswer = 0;
        const StepHandler handler = [&](const RuntimeError& error, int stepIndex) {
            EXPECT_EQ(error.number(), 100 + stepIndex); // the failed step's own error
            handledSteps.push_back(stepIndex);
            // An ask beyond the script is recorded as a failure and answered with Leave, so the
            // run stops instead of reading past the answers.
            if (nextAnswer == c.answers.size()) {
                ADD_FAILURE() << "handler asked more often than scripted";
                return Recovery::Leave;
            }
            return c.answers[nextAnswer++];
        };
        bool ended = false;
        EXPECT_EQ(RunSteps(steps, handler, [&] { ended = true; }), c.outcome);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(handledSteps, c.handledSteps);
        // Every scripted answer must have been used; a case that asks less often than planned
        // fails here.
        EXPECT_EQ(nextAnswer, c.answers.size());
        EXPECT_EQ(ended, c.ended);
    }
}

TEST(RunSteps, LetsOtherExceptionsThrough) {
    // A std::logic_error is not a RuntimeError, so RunSteps must not treat it as a step failure.
    const std::vector<Step> steps = {[] { throw std::logic_error("bug"); }};
    bool asked = false;
    const StepHandler handler = [&](const RuntimeError&, int) {
        asked = true;
        return Recovery::Next;
    };
    EXPECT_THROW(RunSteps(steps, handler, [] {}), std::logic_error);
    EXPECT_FALSE(asked);
}

} // namespace
} // namespace vantro
