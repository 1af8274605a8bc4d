#pragma once

#include <string_view>

namespace ch {

/// Whether a post that carries the install's secret may go to `url`: HTTPS to any host, plain
/// HTTP only to this machine (127.0.0.1, localhost, ::1). The URL is read the way the web client
/// will read it, so user info ("http://localhost:1@elsewhere/") or odd spellings cannot smuggle
/// another host past the check.
bool sendsSecretsSafely(std::string_view url);

}  // namespace ch
