// The worker threads an object owns: its end waits for every task given, also those a task
// started, and past its bound it calls the stuck rule (which ends the process in the program).
#include "common/cross_thread.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantro {
namespace {

using namespace std::chrono_literals;

// Each of the three tasks starts a nested task after sleeping, usually after the block has already
// begun destroying workers. ended reaches 6 only if the end also waits for those late nested
// tasks.
TEST(Workers, TheEndWaitsForEveryTaskGivenAlsoThoseATaskStarted) {
    std::atomic<int> ended{0};
    {
        Workers workers(2);
        for (int i = 0; i < 3; ++i)
            workers.start([&workers, &ended] {
                std::this_thread::sleep_for(20ms);
                workers.start([&ended] {
                    std::this_thread::sleep_for(20ms);
                    ++ended;
                });
                ++ended;
            });
    }
    EXPECT_EQ(ended, 6);
}

// SetEnd installs a 100 ms bound and a stuck rule and returns the previous rule, which is restored
// afterwards so later tests keep the normal rule.
TEST(Workers, PastItsBoundTheEndCallsTheStuckRuleAndThenWaitsOn) {
    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    std::atomic<bool> taskEnded{false};
    int stuckCalls = 0;
    QElapsedTimer sinceEnd;
    qint64 stuckAfterMs = -1;
    const Workers::EndRule before =
        Workers::SetEnd({100ms, [&] {
                             ++stuckCalls;
                             stuckAfterMs = sinceEnd.elapsed();
                             EXPECT_FALSE(taskEnded) << "the stuck rule came after the task ended";
                             const std::lock_guard lock(mutex);
                             letGo = true;
                             released.notify_all();
                         }});
    {
        Workers workers(1);
        // The task blocks until the stuck rule sets letGo. So the end must pass its bound and call
        // the rule, which releases the task, and only then can the task finish.
        workers.start([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return letGo; });
            taskEnded = true;
        });
        // The clock starts right before the destructor runs, so stuckAfterMs measures from the
        // end's start. A value of at least 100 shows the rule waited out the bound.
        sinceEnd.start();
    }
    Workers::SetEnd(before);
    EXPECT_EQ(stuckCalls, 1);
    EXPECT_GE(stuckAfterMs, 100);
    EXPECT_TRUE(taskEnded) << "the end did not wait on after the stuck rule";
}

} // namespace
} // namespace vantro
