#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VANTRO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTRO_THREAD_SANITIZER 1
#endif
#endif
#ifdef VANTRO_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace vantro {

namespace cross_thread_detail {

/// Tells ThreadSanitizer that what was written to `what` so far is handed to another thread.
inline void HandOver([[maybe_unused]] void* what) {
#ifdef VANTRO_THREAD_SANITIZER
    __tsan_release(what);
#endif
}

/// Tells ThreadSanitizer that `what` was handed over to this thread.
inline void TakeOver([[maybe_unused]] void* what) {
#ifdef VANTRO_THREAD_SANITIZER
    __tsan_acquire(what);
#endif
}

} // namespace cross_thread_detail

// Handing work between threads through Qt's event queue or thread pool, in a way that
// ThreadSanitizer sees. Both lock with Qt's own futex-based mutex, which the sanitizer cannot see
// through (Qt is not built with it), so every call handed over would be reported as a race. Here
// the call and what it captured are sealed first and handed over with the sanitizer's
// release and acquire; only the few bytes that Qt itself allocates for the hand-over are left to
// the suppressions (tests/sanitizer/tsan.supp names these two functions).

namespace cross_thread_detail {

/// The call, sealed: written before HandOver, read and destroyed after TakeOver.
template <typename Call> std::shared_ptr<Call> Seal(Call call) {
    std::shared_ptr<Call> sealed(new Call(std::move(call)), [](Call* done) {
        TakeOver(done);
        delete done;
    });
    HandOver(sealed.get());
    return sealed;
}

} // namespace cross_thread_detail

/// Calls `call` later on the thread of `receiver`, from any thread, as QMetaObject::invokeMethod
/// with a queued connection does; the call is dropped (and destroyed) when `receiver` is
/// destroyed first.
template <typename Call> void PostTo(QObject* receiver, Call call) {
    QMetaObject::invokeMethod(
        receiver,
        [sealed = cross_thread_detail::Seal(std::move(call))] {
            cross_thread_detail::TakeOver(sealed.get());
            (*sealed)();
            // The sender may drop the last reference, and destroy the call, after this ran.
            cross_thread_detail::HandOver(sealed.get());
        },
        Qt::QueuedConnection);
}

/// Runs `call` on a thread of `pool`, as QThreadPool::start does. The pool runs every task it
/// was given before it is destroyed, so the call is always run and destroyed there. It is held by
/// a plain pointer, which the pool's task keeps in place: a task holding anything that owns
/// memory of its own would be copied and destroyed by the pool in ways the sanitizer cannot see.
template <typename Call> void StartOn(QThreadPool& pool, Call call) {
    auto* const sealed = new Call(std::move(call));
    cross_thread_detail::HandOver(sealed);
    pool.start([sealed] {
        cross_thread_detail::TakeOver(sealed);
        (*sealed)();
        delete sealed;
    });
}

/// The worker threads of one object. The object starts its work here (start, as StartOn) and
/// takes the results back on its own thread with PostTo; its workers read through what the
/// object reads through, so they end before it does: the destructor waits for every task given,
/// a stopped one ending at its next step. The wait is bounded (see SetEnd): a read stuck on a dead
/// disk must not hang the program's end.
///
/// Owners are made and destroyed on the window's thread, which waits for workers only there:
/// their owner's destructor is the one place that may wait.
class Workers {
public:
    /// How long an owner's end waits for its workers unless the program says otherwise.
    static constexpr std::chrono::milliseconds DefaultEndWithin{10000};

    /// At most `threadsAtMost` tasks run at once; the others wait their turn.
    explicit Workers(int threadsAtMost) { m_pool.setMaxThreadCount(threadsAtMost); }
    /// Waits for every task given, at most as long as SetEnd says; past that, calls the
    /// process's stuck handler (which ends the process), and should it return, waits on.
    ~Workers() {
        if (m_pool.waitForDone(int(End().within.count())))
            return;
        End().whenStuck();
        m_pool.waitForDone();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    /// Runs `call` on one of these threads (StartOn): from any thread, also from a task.
    template <typename Call> void start(Call call) { StartOn(m_pool, std::move(call)); }
    /// Waits at most `limit` for every task given to end; true when none is left.
    bool waitForDone(std::chrono::milliseconds limit) {
        return m_pool.waitForDone(int(limit.count()));
    }

    /// How an owner's end treats workers still running: it waits at most `within`, then calls
    /// `whenStuck`. The program's end makes it end the process, as a worker may not outlive the
    /// objects it reads through; should it return, the wait goes on.
    struct EndRule {
        std::chrono::milliseconds within;
        std::function<void()> whenStuck;
    };
    /// Sets the rule from now on and returns the one it replaces. By default an owner's end
    /// waits DefaultEndWithin, then says so and aborts. Called on the window's thread, as the
    /// owners' ends are.
    static EndRule SetEnd(EndRule rule) { return std::exchange(End(), std::move(rule)); }

private:
    static EndRule& End() {
        static EndRule rule{DefaultEndWithin, [] {
                                std::fputs("vantro: a worker did not end in time\n", stderr);
                                std::abort();
                            }};
        return rule;
    }

    QThreadPool m_pool;
};

} // namespace vantro
