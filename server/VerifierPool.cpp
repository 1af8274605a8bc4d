/*
 * Turns queued submissions into verdicts on several threads. Each thread loops in work(): take
 * from the queue, judge with its own verifier, report done. A StorageError from these steps lands
 * in one handler, which logs it, gives back what was taken and rests before the next round. stop()
 * only raises a flag and joins, so it lasts as long as the judgement in hand.
 */
#include "server/VerifierPool.h"

#include "server/RunJudge.h"
#include "server/ScoreBoard.h"
#include "server/ServerLog.h"
#include "server/SubmissionQueue.h"
#include "server/Verifier.h"

namespace ch::server {

namespace {

// How long a worker waits on the queue before it looks whether it is to stop (milliseconds),
// and rests after a storage failure.
constexpr std::chrono::milliseconds kTakeWait{500};
constexpr std::chrono::milliseconds kStorageRest{1000};

}  // namespace

VerifierPool::VerifierPool(SubmissionQueue& queue, RunJudge& judge,
                           std::vector<std::unique_ptr<Verifier>> verifiers, std::string name,
                           ServerLog& log)
    : queue_(queue), judge_(judge), log_(log), verifiers_(std::move(verifiers)) {
    for (std::size_t i = 0; i < verifiers_.size(); ++i) {
        // The verifiers are all in place before the first thread starts, so the raw pointer stays
        // good. The worker's name is the lambda's own copy, since `name` ends with the
        // constructor; index 0 gives "NAME-1".
        threads_.emplace_back(
            [this, verifier = verifiers_[i].get(), worker = name + "-" + std::to_string(i + 1)] {
                work(*verifier, worker);
            });
    }
}

VerifierPool::~VerifierPool() {
    stop();
}

void VerifierPool::stop() {
    stopping_ = true;
    for (std::thread& thread : threads_) {
        thread.join();
    }
    // The destructor calls stop() again after an explicit stop(); joining a joined thread would
    // throw.
    threads_.clear();
}

void VerifierPool::work(Verifier& verifier, const std::string& worker) {
    while (!stopping_) {
        // Declared outside the try so that the handler can still give it back.
        std::optional<TakenSubmission> taken;
        try {
            taken = queue_.take(worker, kTakeWait);
            if (!taken) {
                continue;
            }
            LeaderboardReply verdict;
            // With a limit of 3, deliveries 1 to 3 are judged and the fourth is refused without
            // touching the verifier.
            if (taken->deliveries > kMaxDeliveries) {
                log_.failure("submission lost workers",
                             "score server: a run posted for \"" + taken->submission.claim.name +
                                 "\" was handed to " + std::to_string(kMaxDeliveries) +
                                 " verifiers that all stopped; it is refused");
                verdict = {403, "run refused: it stopped every verifier it was handed to", 0};
            } else {
                const auto stillHeld = [this, &taken, &worker] {
                    try {
                        queue_.stillHeld(*taken, worker);
                    } catch (const StorageError&) {
                        // The next renewal may reach it; else another worker judges it too,
                        // which stores nothing twice.
                    }
                };
                verdict = judge_.judge(taken->submission, verifier, stillHeld);
            }
            queue_.done(*taken, verdict);
            ++judged_;
        } catch (const StorageError& error) {
            log_.failure(
                "verifier storage",
                std::string("score server: a verifier cannot reach the storage: ") + error.what());
            // Empty when take() itself failed.
            if (taken) {
                queue_.giveBack(*taken);
            }
            std::this_thread::sleep_for(kStorageRest);
        }
    }
}

}  // namespace ch::server
