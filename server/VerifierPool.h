#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ch::server {

class RunJudge;
class ServerLog;
class SubmissionQueue;
class Verifier;

/// Workers that take submissions from a queue and judge them, one verifier each: a thread per
/// verifier, which waits on the queue, hands the replay to its verifier (a process of its own,
/// or this one's), stores the verdict and tells the queue. A storage failure gives the
/// submission back to the queue for later; the workers go on until stop().
class VerifierPool {
  public:
    /// `name` makes the workers' names in the queue (each "NAME-N"); the queue and the judge
    /// must outlive the pool.
    VerifierPool(SubmissionQueue& queue, RunJudge& judge,
                 std::vector<std::unique_ptr<Verifier>> verifiers, std::string name,
                 ServerLog& log);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    /// Lets the workers finish the submission they hold and joins them.
    void stop();
    /// Submissions judged so far.
    std::size_t judged() const { return judged_; }

    /// Times a submission may be handed out before it is refused as one that kills its workers.
    static constexpr int kMaxDeliveries = 3;

  private:
    void work(Verifier& verifier, const std::string& worker);

    SubmissionQueue& queue_;
    RunJudge& judge_;
    ServerLog& log_;
    std::vector<std::unique_ptr<Verifier>> verifiers_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> judged_{0};
    std::vector<std::thread> threads_;
};

}  // namespace ch::server
