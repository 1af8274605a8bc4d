#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace ch {

/// Something a timed task can wait for that finishes on its own (a web request, for one).
/// Finished by whoever owns the work; read on the main thread.
class Completion {
  public:
    virtual ~Completion() = default;
    bool done() const { return done_.load(std::memory_order_acquire); }

  protected:
    void markDone() { done_.store(true, std::memory_order_release); }

  private:
    std::atomic<bool> done_{false};
};

/// What a suspended task waits for. The engine's scheduler reads it after every suspension.
struct TaskWait {
    enum class Kind { NextFrame, GameSeconds, Completion };
    Kind kind = Kind::NextFrame;
    float seconds = 0.0f;                          ///< GameSeconds: game seconds still to wait
    std::shared_ptr<const Completion> completion;  ///< Completion: resumes once done()
};

/// A timed task: a C++20 coroutine that a behaviour starts (Behaviour::start) and that waits with
/// `co_await wait(s)`, `co_await nextFrame()` or `co_await waitFor(completion)`. The code before
/// the first wait runs inside start(); every later part runs in the frame's task pass (after the
/// frame steps) once its wait has passed. Waits count scaled game time.
///
/// A Task is only a handle until it is started; a Task that is never started frees its frame.
class Task {
  public:
    struct promise_type {
        TaskWait wait;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // The game's code throws nothing; an escaping exception is a programming fault.
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    /// Gives the coroutine frame to the scheduler, which destroys it from then on.
    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Task(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace detail {
struct TaskAwaiter {
    TaskWait what;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle handle) noexcept { handle.promise().wait = std::move(what); }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes at the first task pass in which at least `gameSeconds` of game time (scaled by the
/// time scale) have passed since the wait began; 0 resumes in the next frame.
inline detail::TaskAwaiter wait(float gameSeconds) {
    return {TaskWait{TaskWait::Kind::GameSeconds, gameSeconds, nullptr}};
}

/// Resumes in the next frame's task pass.
inline detail::TaskAwaiter nextFrame() {
    return {TaskWait{TaskWait::Kind::NextFrame, 0.0f, nullptr}};
}

/// Resumes in the first task pass that finds `completion` done (it does not wait a frame when
/// the work has already finished at the next pass).
inline detail::TaskAwaiter waitFor(std::shared_ptr<const Completion> completion) {
    return {TaskWait{TaskWait::Kind::Completion, 0.0f, std::move(completion)}};
}

}  // namespace ch
