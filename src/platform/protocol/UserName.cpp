/*
 * Accepts or refuses a user name by walking it one UTF-8 sequence at a time.
 */
#include "platform/protocol/UserName.h"

#include "platform/protocol/LeaderboardProtocol.h"
#include "platform/protocol/Utf8.h"

namespace ch::protocol {

bool isPlainUserName(std::string_view name) {
    // The limit counts bytes, not characters, so a two-byte letter uses up two.
    if (name.empty() || name.size() > kMaxUserNameBytes) {
        return false;
    }
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const std::size_t length = utf8::sequenceAt(name, i, cp);
        if (length == 0 || cp == U',' || utf8::isControl(cp)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace ch::protocol
