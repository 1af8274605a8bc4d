#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace ch {

/// One name or value escaped the way an HTML form posts it (application/x-www-form-urlencoded):
/// ASCII letters, digits and "*-._" stay, a space becomes "+", every other byte of the UTF-8
/// text becomes "%XX" in upper-case hex.
std::string encodeFormComponent(std::string_view text);

/// The whole form body: "name=value" pairs in the given order, joined by "&".
std::string encodeForm(std::span<const FormField> fields);

}  // namespace ch
