#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Task.h"

namespace ch {

class Behaviour;

/// Runs the timed tasks of one scene. A task runs up to its first wait inside start(); after
/// that, resumePass() (frame step 6) resumes every task whose wait has passed, in the order the
/// tasks were started. A task that suspends during a pass is looked at again from the next
/// frame on, so a wait of 0 or nextFrame() always lasts exactly one frame.
class TaskScheduler {
  public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    void start(Behaviour& owner, Task task, std::int64_t frame);
    /// A task no behaviour owns (a driver of the whole session, the tour): it ends when it
    /// returns, at stopAll() or with the scheduler.
    void start(Task task, std::int64_t frame);
    /// Ends every task of `owner`. A task that is running right now (it called this, directly or
    /// through what it called) ends when control comes back to the scheduler.
    void stop(const Behaviour& owner);
    void stopAll();
    /// Frame step 6: `gameSeconds` is this frame's game delta, `frame` its number.
    void resumePass(float gameSeconds, std::int64_t frame);

    /// Tasks started and not yet ended.
    std::size_t liveCount() const;
    std::size_t liveCount(const Behaviour& owner) const;

  private:
    struct Record {
        const Behaviour* owner = nullptr;
        Task::Handle handle;
        std::int64_t suspendedFrame = 0;
        // Game seconds since the current wait began. Kept in double so that sixty frames of a
        // single-precision 1/60 s make a whole second, not a hair less.
        double waited = 0.0;
        bool running = false;
        bool dead = false;
    };

    void start(const Behaviour* owner, Task task, std::int64_t frame);
    void run(Record& record, std::int64_t frame);
    void finish(Record& record);
    void compact();

    std::vector<std::unique_ptr<Record>> records_;
    int passDepth_ = 0;
};

}  // namespace ch
