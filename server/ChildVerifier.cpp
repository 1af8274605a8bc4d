#include "server/ChildVerifier.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/ServerLog.h"
#include "server/VerifierProcess.h"

extern char** environ;

namespace ch::server {

namespace {

// Time for the process to answer beyond the job's own (it makes its assets when it starts).
constexpr std::chrono::seconds kAnswerMargin{30};

}  // namespace

ChildVerifier::ChildVerifier(std::vector<std::string> command, ServerLog& log)
    : command_(std::move(command)), log_(log) {}

ChildVerifier::~ChildVerifier() {
    stop();
}

bool ChildVerifier::start() {
    int ends[2];
    if (command_.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : command_) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // The process starts with no signal blocked (the server blocks its stop signals in every
    // thread) and their default actions.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        log_.failure("verifier start", "score server: cannot start the verifier " + command_[0] +
                                           ": " + std::strerror(failed));
        return false;
    }
    pid_ = pid;
    socket_ = ends[0];
    return true;
}

void ChildVerifier::stop() {
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

std::optional<VerifierAnswer> ChildVerifier::ask(const VerifyJob& job,
                                                 const std::function<void()>& stillAlive) {
    if (socket_ < 0 && !start()) {
        return std::nullopt;
    }
    const auto deadline =
        VerifierProcess::Clock::now() + VerifierProcess::wallTimeOf(job) + kAnswerMargin;
    std::optional<std::string> line;
    if (VerifierProcess::writeFrame(socket_, VerifierProcess::encodeJob(job))) {
        line = VerifierProcess::readFrame(socket_, deadline, stillAlive);
    }
    std::optional<VerifierAnswer> answer = line ? VerifierAnswer::fromLine(*line) : std::nullopt;
    if (!answer) {
        stop();  // dead, stuck or speaking of something else: a fresh one next time
    }
    return answer;
}

VerifierAnswer ChildVerifier::verify(const VerifyJob& job,
                                     const std::function<void()>& stillAlive) {
    // The process plays nothing itself (each job has a process of its own), so losing it says
    // nothing about the replay: the job gets one more try on a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto answer = ask(job, stillAlive)) {
            return *answer;
        }
        log_.failure("verifier lost",
                     "score server: a verifier process stopped answering; "
                     "starting another");
    }
    return VerifierAnswer::refused("no verifier could play the replay", true);
}

}  // namespace ch::server
