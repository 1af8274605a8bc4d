#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "server/Verifier.h"

namespace ch::server {

class ServerLog;

/// A verifier process (VerifierProcess) started by the server and fed one job at a time over a
/// socket pair. A process that dies or stops answering is killed and, for the job it held,
/// started afresh once; the process is started when the first job comes and killed with this.
class ChildVerifier final : public Verifier {
  public:
    /// `command` is the program and its arguments (e.g. the server's own executable and
    /// "--verifier-child").
    ChildVerifier(std::vector<std::string> command, ServerLog& log);
    ~ChildVerifier() override;
    ChildVerifier(const ChildVerifier&) = delete;
    ChildVerifier& operator=(const ChildVerifier&) = delete;

    VerifierAnswer verify(const VerifyJob& job, const std::function<void()>& stillAlive) override;

  private:
    bool start();
    void stop();
    std::optional<VerifierAnswer> ask(const VerifyJob& job,
                                      const std::function<void()>& stillAlive);

    std::vector<std::string> command_;
    ServerLog& log_;
    pid_t pid_ = -1;
    int socket_ = -1;
};

}  // namespace ch::server
