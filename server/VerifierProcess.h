#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/VerifyJob.h"

namespace ch::server {

/// The verifier process: a program the score server starts (`columnhop-scores --verifier-child`),
/// which makes the scenes' assets once and then takes jobs on one descriptor and answers them on
/// another, one at a time. Each job is played in a process forked for it, with the job's CPU
/// time and address space as its limits (setrlimit) and its wall time watched, so that a replay
/// that crashes or overruns takes only that process with it. The verifier process lives until
/// its input ends or the thread that started it goes.
class VerifierProcess {
  public:
    /// Serves jobs from its standard input, answers to its standard output; gives the exit
    /// status.
    static int serve();

    /// A verifier's niceness: where the cores are short it gives way to the server's I/O
    /// threads, so the players' requests are served as fast while the verifiers work flat out
    /// (a post waits a little longer for its verdict instead).
    static constexpr int kNiceness = 10;

    // The frames between the server and the process: a length (4 bytes) then that many bytes.
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxFrameBytes = 512 * 1024;
    static bool writeFrame(int fd, std::string_view bytes);
    /// The next frame, or nothing when the peer left, sent something else or `deadline` passed;
    /// `tick` is called about once a second while it waits.
    static std::optional<std::string> readFrame(int fd, Clock::time_point deadline,
                                                const std::function<void()>& tick = {});
    static std::string encodeJob(const VerifyJob& job);
    static std::optional<VerifyJob> decodeJob(std::string_view frame);
    /// How long a job may take from the process's side, wall time.
    static std::chrono::milliseconds wallTimeOf(const VerifyJob& job);
};

}  // namespace ch::server
