/*
 * Drives coroutine tasks from their start to their destruction. start() takes the coroutine out of
 * its Task, files it in a record and runs it to its first wait; resumePass() then tests the waits
 * of suspended tasks and resumes those that are ready. Ended tasks are first marked dead, and
 * compact() drops their records only when no pass is walking the list by index.
 */
#include "engine/tasks/TaskScheduler.h"

#include <algorithm>

namespace ch {

TaskScheduler::~TaskScheduler() {
    stopAll();
}

void TaskScheduler::start(Behaviour& owner, Task task, std::int64_t frame) {
    start(&owner, std::move(task), frame);
}

void TaskScheduler::start(Task task, std::int64_t frame) {
    start(nullptr, std::move(task), frame);
}

// The record is filed before its first run, so tasks started from inside it come later in the
// order. It lives on the heap, so ref stays valid when records_ grows meanwhile.
void TaskScheduler::start(const Behaviour* owner, Task task, std::int64_t frame) {
    if (!task.valid()) {
        return;
    }
    auto record = std::make_unique<Record>();
    record->owner = owner;
    record->handle = task.release();
    Record& ref = *record;
    records_.push_back(std::move(record));
    run(ref, frame);
}

void TaskScheduler::run(Record& record, std::int64_t frame) {
    record.running = true;
    record.handle.resume();
    record.running = false;
    record.suspendedFrame = frame;
    record.waited = 0.0;
    if (record.dead || record.handle.done()) {
        finish(record);
    }
}

// A coroutine cannot be destroyed while it runs, so a running one is only marked here and run()
// calls again when control is back. The cleared handle keeps a repeated call from destroying it
// twice.
void TaskScheduler::finish(Record& record) {
    record.dead = true;
    if (record.handle && !record.running) {
        record.handle.destroy();
        record.handle = {};
    }
}

void TaskScheduler::stop(const Behaviour& owner) {
    for (auto& r : records_) {
        if (r->owner == &owner && !r->dead) {
            finish(*r);
        }
    }
    if (passDepth_ == 0) {
        compact();
    }
}

void TaskScheduler::stopAll() {
    for (auto& r : records_) {
        finish(*r);
    }
    if (passDepth_ == 0) {
        compact();
    }
}

void TaskScheduler::resumePass(float gameSeconds, std::int64_t frame) {
    ++passDepth_;
    // Tasks started during the pass are appended and first looked at in the next frame.
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Record& r = *records_[i];
        // A task that suspended in frame 10 is skipped by a pass of frame 10 and first tested in
        // frame 11.
        if (r.dead || r.running || r.suspendedFrame >= frame) {
            continue;
        }
        const TaskWait& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case TaskWait::Kind::NextFrame:
                ready = true;
                break;
            case TaskWait::Kind::GameSeconds:
                // With frames of 0.02 s, a wait of 0.05 s reaches 0.02, 0.04, then 0.06, and ends
                // on the third.
                r.waited += gameSeconds;
                ready = r.waited >= static_cast<double>(w.seconds);
                break;
            case TaskWait::Kind::Completion:
                ready = !w.completion || w.completion->done();
                break;
        }
        if (ready) {
            run(r, frame);
        }
    }
    --passDepth_;
    if (passDepth_ == 0) {
        compact();
    }
}

void TaskScheduler::compact() {
    // A record whose frame is still running stays until that frame hands control back.
    std::erase_if(records_, [](const auto& r) { return r->dead && !r->running; });
}

std::size_t TaskScheduler::liveCount() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->dead; }));
}

std::size_t TaskScheduler::liveCount(const Behaviour& owner) const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(),
                      [&](const auto& r) { return !r->dead && r->owner == &owner; }));
}

}  // namespace ch
