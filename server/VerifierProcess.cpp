/*
 * Answers framed jobs from one descriptor on another, and plays each job in a forked child.
 * serve() reads a frame, decodeJob() unpacks it, and playIsolated() forks a child that limits
 * itself, runs checkReplay() and sends one answer line over a socket pair. The parent reads that
 * line against a wall-time deadline, reaps the child and either passes the answer on or makes a
 * refusal from the way the child ended. The catalog and the verifier are built before the loop, so
 * children get them ready-made through fork().
 */
#include "server/VerifierProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "content/SceneCatalog.h"
#include "replay/ReplayVerifier.h"
#include "server/ReplayCheck.h"

namespace ch::server {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space for its shadow: no limit on it fits.
constexpr bool kLimitsAddressSpace = false;
#else
constexpr bool kLimitsAddressSpace = true;
#endif

constexpr std::uint32_t kJobMagic = 0x4A564843;  // "CHVJ"

// Copied to and from the frame as raw bytes, so both ends must have the same layout and byte
// order. The four 32-bit fields fill 16 bytes, which lets the doubles follow without padding.
struct JobHead {
    std::uint32_t magic = kJobMagic;
    std::uint32_t replayBytes = 0;
    std::uint32_t earlierBytes = 0;
    std::uint32_t spare = 0;
    double maxPlayedSeconds = 0.0;
    double cpuSeconds = 0.0;
    double cpuSecondsPerMinute = 0.0;
    double wallFactor = 0.0;
    std::uint64_t memoryBytes = 0;
};

// Loops because send() may take only part of the data. MSG_NOSIGNAL makes a departed peer an
// error, and so a false, instead of a SIGPIPE that would end the process. `fd` must be a socket,
// as send() works on nothing else.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = send(fd, data, size, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// Reads exactly `size` bytes by `deadline`.
bool readAll(int fd, char* data, std::size_t size, VerifierProcess::Clock::time_point deadline,
             const std::function<void()>& tick) {
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - VerifierProcess::Clock::now());
        // Checked on each round, so bytes that trickle in cannot stretch the deadline. Less than a
        // millisecond left truncates to 0 and counts as passed.
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        // Waits in slices of at most a second so that `tick` gets its turn: 2500 ms of silence
        // passes as about 1000, 1000 and 500. An interrupted poll() also ticks and goes round
        // again.
        const int polled = poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 1000)));
        if (polled < 0 && errno != EINTR) {
            return false;
        }
        if (polled <= 0) {
            if (tick) {
                tick();
            }
            continue;
        }
        const ssize_t got = recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that the peer closed its end; a part already read is then given up.
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The CPU time a job's process may take: a CPU-time timer sends SIGXCPU at the very time, and the
// kernel's own limit (whole seconds, a second later) stops it even if the signal were caught.
// The first call leaves the kernel's hard limit open, so that the play's own limit can be set
// once the replay's length is known.
class CpuLimit {
  public:
    // Must be built in the forked child: the clock is the calling process's own, and fork() does
    // not hand timers down. If the timer cannot be made, set() still applies the kernel limit.
    CpuLimit() {
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGXCPU;
        armed_ = timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer_) == 0;
    }
    // For 2.5 seconds the timer gets 2 s and 500000000 ns, the soft limit is 3 + 1 = 4 s and a
    // final hard limit 5 s. A final hard limit cannot be raised again without privilege, so the
    // last call is the one to pass `final`.
    void set(double seconds, bool final) {
        const auto whole = static_cast<rlim_t>(std::ceil(seconds)) + 1;
        const rlimit limit{whole, final ? whole + 1 : RLIM_INFINITY};
        setrlimit(RLIMIT_CPU, &limit);
        if (armed_) {
            itimerspec due{};
            due.it_value.tv_sec = static_cast<time_t>(seconds);
            due.it_value.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
            // An all-zero it_value would disarm the timer instead of firing it at once.
            if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0) {
                due.it_value.tv_nsec = 1;
            }
            timer_settime(timer_, 0, &due, nullptr);
        }
    }

  private:
    timer_t timer_{};
    bool armed_ = false;
};

// Zero bytes means that no limit is set.
void limitMemory(std::size_t bytes) {
    if (kLimitsAddressSpace && bytes > 0) {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
}

// What the end of a process that sent no answer says about the replay.
VerifierAnswer failureOf(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // SIGKILL counts as a CPU overrun because the kernel sends it at the hard limit. A kill
        // for wall time does not reach this point: playIsolated() returns its own refusal first.
        if (signal == SIGXCPU || signal == SIGKILL) {
            return VerifierAnswer::refused("the replay overran its verifier's CPU time", true);
        }
        return VerifierAnswer::refused("the replay crashed its verifier (signal " +
                                           std::to_string(signal) + ", " + strsignal(signal) + ")",
                                       true);
    }
    return VerifierAnswer::refused(
        "the replay crashed its verifier (exit status " + std::to_string(WEXITSTATUS(status)) + ")",
        true);
}

// Plays one job in a process of its own and waits for its answer as long as the job may take.
VerifierAnswer playIsolated(const ReplayVerifier& verifier, const VerifyJob& job) {
    int ends[2];
    // A socket pair and not a pipe, because the frames go through send() and recv().
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return VerifierAnswer::refused("the verifier cannot make a pipe", true);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return VerifierAnswer::refused("the verifier cannot fork", true);
    }
    if (pid == 0) {
        close(ends[0]);
        // fork() clears this setting in the child, so it is made again here; otherwise a job could
        // play on after its parent was killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);  // a replay that kills its process leaves no core
        limitMemory(job.limits.memoryBytes);
        CpuLimit cpu;
        // The base allowance holds until checkReplay() calls back with a figure of its own, which
        // becomes final.
        cpu.set(job.limits.cpuSeconds, false);
        const VerifierAnswer answer =
            checkReplay(verifier, job, [&cpu](double seconds) { cpu.set(seconds, true); });
        VerifierProcess::writeFrame(ends[1], answer.toLine());
        // Unlike exit(), this runs no exit handlers and flushes no stdio buffers copied from the
        // parent.
        _exit(0);
    }
    // The child must hold the only open copy of this end. With the parent's copy still open, a
    // crashed child would give no end of file and the read would last until the deadline.
    close(ends[1]);
    const auto deadline = VerifierProcess::Clock::now() + VerifierProcess::wallTimeOf(job);
    const std::optional<std::string> line = VerifierProcess::readFrame(ends[0], deadline);
    close(ends[0]);
    // A missing line can also mean that the child died early, and the clock tells the two apart.
    // The child has not been reaped yet, so its pid cannot have passed to another process when it
    // is killed.
    const bool late = !line && VerifierProcess::Clock::now() >= deadline;
    if (late) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    // Reaped on every outcome, or each job would leave a zombie in this long-lived process.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (late) {
        return VerifierAnswer::refused("the replay overran its verifier's time", true);
    }
    if (line) {
        if (auto answer = VerifierAnswer::fromLine(*line)) {
            return *answer;
        }
    }
    return failureOf(status);
}

}  // namespace

// The length goes out in the machine's own byte order, which readFrame() copies back the same way.
bool VerifierProcess::writeFrame(int fd, std::string_view bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    char head[4];
    std::memcpy(head, &size, sizeof size);
    return writeAll(fd, head, sizeof head) && writeAll(fd, bytes.data(), bytes.size());
}

std::optional<std::string> VerifierProcess::readFrame(int fd, Clock::time_point deadline,
                                                      const std::function<void()>& tick) {
    std::uint32_t size = 0;
    char head[4];
    if (!readAll(fd, head, sizeof head, deadline, tick)) {
        return std::nullopt;
    }
    std::memcpy(&size, head, sizeof size);
    // Tested before the allocation, so a stray length cannot ask for gigabytes: 524288 passes,
    // 524289 does not. The body is then left unread, so the stream is no longer at the start of a
    // frame.
    if (size > kMaxFrameBytes) {
        return std::nullopt;
    }
    std::string frame(size, '\0');
    if (!readAll(fd, frame.data(), frame.size(), deadline, tick)) {
        return std::nullopt;
    }
    return frame;
}

// The two texts follow the head without a separator; only the lengths in the head tell where one
// ends.
std::string VerifierProcess::encodeJob(const VerifyJob& job) {
    JobHead head;
    head.replayBytes = static_cast<std::uint32_t>(job.replay.size());
    head.earlierBytes = static_cast<std::uint32_t>(job.earlier.size());
    head.maxPlayedSeconds = job.maxPlayedSeconds;
    head.cpuSeconds = job.limits.cpuSeconds;
    head.cpuSecondsPerMinute = job.limits.cpuSecondsPerMinute;
    head.wallFactor = job.limits.wallFactor;
    head.memoryBytes = job.limits.memoryBytes;
    std::string frame(sizeof head, '\0');
    std::memcpy(frame.data(), &head, sizeof head);
    return frame + job.replay + job.earlier;
}

std::optional<VerifyJob> VerifierProcess::decodeJob(std::string_view frame) {
    JobHead head;
    if (frame.size() < sizeof head) {
        return std::nullopt;
    }
    std::memcpy(&head, frame.data(), sizeof head);
    frame.remove_prefix(sizeof head);
    // The lengths must account for the whole rest: 100 and 20 need exactly 120 bytes after the
    // head. Widening the first to size_t keeps a 64-bit sum from wrapping.
    if (head.magic != kJobMagic ||
        frame.size() != std::size_t{head.replayBytes} + head.earlierBytes) {
        return std::nullopt;
    }
    VerifyJob job;
    job.replay = frame.substr(0, head.replayBytes);
    job.earlier = frame.substr(head.replayBytes);
    job.maxPlayedSeconds = head.maxPlayedSeconds;
    job.limits.cpuSeconds = head.cpuSeconds;
    job.limits.cpuSecondsPerMinute = head.cpuSecondsPerMinute;
    job.limits.wallFactor = head.wallFactor;
    job.limits.memoryBytes = head.memoryBytes;
    return job;
}

std::chrono::milliseconds VerifierProcess::wallTimeOf(const VerifyJob& job) {
    // With the default limits, 600 s of play gives 2 + 3 * 600 / 60 = 32 CPU seconds, times 4 is
    // 128 s, or 128000 ms. A negative length counts as 0 and still gets 8 s.
    const double played = std::clamp(job.maxPlayedSeconds, 0.0, kLongestPlaySeconds);
    const double seconds = job.limits.cpuFor(played) * job.limits.wallFactor;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000.0)));
}

int VerifierProcess::serve() {
    const int in = STDIN_FILENO;
    const int out = STDOUT_FILENO;
    // Nothing of the server's (its sockets, its files) stays open in here.
    close_range(3, ~0U, 0);
    // The process goes with the thread that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before prctl() took effect, and then its death signal would not
    // come.
    if (getppid() == 1) {
        return 0;
    }
    signal(SIGPIPE, SIG_IGN);
    // Raised from the server's own niceness: it only ever lowers the verifier's share.
    errno = 0;
    // -1 is also a valid niceness, so errno, cleared just before, is what shows a failure. An
    // inherited 5 becomes 15, and 12 stops at 19.
    const int inherited = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) {
        setpriority(PRIO_PROCESS, 0, std::min(inherited + kNiceness, 19));
    }
    const SceneCatalog catalog;
    const ReplayVerifier verifier(catalog);
    for (;;) {
        // No deadline: an idle verifier waits as long as its peer stays. An oversized frame ends
        // the process too.
        const auto frame = readFrame(in, Clock::time_point::max());
        if (!frame) {
            return 0;  // the server let go of it
        }
        const auto job = decodeJob(*frame);
        // A frame that does not decode was still read whole, so the stream stands at the next
        // frame and serving can go on after the refusal.
        const VerifierAnswer answer =
            job ? playIsolated(verifier, *job) : VerifierAnswer::refused("a job of another kind");
        if (!writeFrame(out, answer.toLine())) {
            return 0;
        }
    }
}

}  // namespace ch::server
