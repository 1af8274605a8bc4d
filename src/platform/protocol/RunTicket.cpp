/*
 * Packs a run ticket into a fixed 66-byte layout and reads it back, with base64url as its text
 * form. bytes() and fromBytes() must agree on every offset: format 0, board 1, seed 2, issued 10,
 * nonce 18, mac 34. The mac comes last, so the kSignedBytes before it are what it covers.
 */
#include "platform/protocol/RunTicket.h"

#include <algorithm>

#include "platform/protocol/Base64Url.h"

namespace ch::protocol {

namespace {
// Lowest byte first, whatever the machine's own byte order: 0x0102 is stored as 02 01 and six
// zeros.
void put(std::array<std::uint8_t, RunTicket::kBytes>& out, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
std::uint64_t get(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v |= static_cast<std::uint64_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    }
    return v;
}
}  // namespace

std::array<std::uint8_t, RunTicket::kBytes> RunTicket::bytes() const {
    std::array<std::uint8_t, kBytes> out{};
    out[0] = kFormat;
    out[1] = board == Board::Daily ? 1 : 0;
    put(out, 2, seed);
    put(out, 10, issued);
    std::copy(nonce.begin(), nonce.end(), out.begin() + 18);
    std::copy(mac.begin(), mac.end(), out.begin() + 34);
    return out;
}

std::string RunTicket::text() const {
    return Base64Url::encode(bytes());
}

std::optional<RunTicket> RunTicket::fromBytes(std::span<const std::uint8_t> in) {
    // The size test comes first because the others index into `in`. The mac is copied below
    // without being checked.
    if (in.size() != kBytes || in[0] != kFormat || in[1] > 1) {
        return std::nullopt;
    }
    RunTicket t;
    t.board = in[1] == 1 ? Board::Daily : Board::AllTime;
    t.seed = get(in, 2);
    t.issued = get(in, 10);
    std::copy_n(in.begin() + 18, t.nonce.size(), t.nonce.begin());
    std::copy_n(in.begin() + 34, t.mac.size(), t.mac.begin());
    return t;
}

std::optional<RunTicket> RunTicket::fromText(std::string_view text) {
    // kBytes only caps the length; a shorter text can still decode, and fromBytes then refuses it.
    const auto bytes = Base64Url::decode(text, kBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return fromBytes(*bytes);
}

}  // namespace ch::protocol
