/*
 * Loads or creates the secret behind run tickets, then uses it to issue tickets, check them and
 * derive the daily course seeds. Everything rests on one HMAC: issue() signs a ticket's leading
 * bytes, check() computes the same MAC again and compares, and daySeed() takes its number from the
 * MAC of a day. No record of issued tickets is kept here, so a ticket is judged by its own
 * contents, the key and the clock alone.
 */
#include "server/TicketKey.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/ScoreRules.h"

namespace ch::server {

namespace {

constexpr std::int64_t kSecondsADay = 24 * 3600;

// Line ends after the digits are dropped, since makeKeyFile writes one; any other extra character
// makes the length wrong and the text is refused. Each pair of digits gives a byte, high digit
// first: "a3" is 10 * 16 + 3 = 163.
std::optional<std::array<std::uint8_t, TicketKey::kBytes>> secretOf(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (text.size() != 2 * TicketKey::kBytes) {
        return std::nullopt;
    }
    std::array<std::uint8_t, TicketKey::kBytes> secret{};
    for (std::size_t i = 0; i < secret.size(); ++i) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        secret[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return secret;
}

// Writes a new key to `path` unless a file is there already: the key goes to a file of its own
// first and is linked into place, so that two servers starting at once both read the one key.
bool makeKeyFile(const std::string& path, std::string& why) {
    std::array<std::uint8_t, TicketKey::kBytes> secret{};
    if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) != 1) {
        why = "no strong random bytes for a ticket key";
        return false;
    }
    const std::string text = hexOf(secret) + "\n";
    // The scratch file sits beside the target because a hard link cannot cross file systems.
    std::string scratch = path + ".XXXXXX";
    const int fd = mkstemp(scratch.data());  // mode 0600
    if (fd < 0) {
        why = "cannot write the ticket key beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // The bytes are flushed to disk before the link gives them their final name, so that name does
    // not appear on a half-written key.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         fchmod(fd, S_IRUSR | S_IWUSR) == 0 && fsync(fd) == 0;
    close(fd);
    // Unlike a rename, link never replaces an existing file. EEXIST therefore means another server
    // got there first, which counts as success: open() then reads that server's key and this one
    // is dropped with the scratch file.
    const bool linked = written && (link(scratch.c_str(), path.c_str()) == 0 || errno == EEXIST);
    // Kept now because unlink may overwrite errno before the message is built.
    const int failure = errno;
    unlink(scratch.c_str());
    if (!linked) {
        why = "cannot write the ticket key " + path + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace

std::int64_t dayOf(std::int64_t seconds) {
    // Rounds down for times before 1970 too, where plain division would round toward zero: -1
    // gives -(86400 / 86400) = -1, and -86401 gives -(172800 / 86400) = -2.
    return seconds >= 0 ? seconds / kSecondsADay : -((-seconds + kSecondsADay - 1) / kSecondsADay);
}

// The day comes from the issue time, not from when the run is posted, so a run that crosses
// midnight stays on the board whose course it was given.
BoardId boardOf(const protocol::RunTicket& ticket) {
    return ticket.board == protocol::Board::Daily
               ? BoardId{dayOf(static_cast<std::int64_t>(ticket.issued))}
               : BoardId{};
}

std::optional<TicketKey> TicketKey::open(const std::string& path, std::string& why) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT || !makeKeyFile(path, why)) {
            // makeKeyFile gives its own reason when it fails; an empty one means that stat failed
            // for something other than an absent file, and errno still tells what.
            if (why.empty()) {
                why = "cannot read the ticket key " + path + ": " + std::strerror(errno);
            }
            return std::nullopt;
        }
        // The failed stat left nothing usable in info, and the checks below apply to a newly made
        // file as well.
        if (stat(path.c_str(), &info) != 0) {
            why = "cannot read the ticket key " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    if (!S_ISREG(info.st_mode)) {
        why = "the ticket key " + path + " is not a file";
        return std::nullopt;
    }
    // Any permission bit for group or others is enough to refuse: mode 0640 leaves 040 under this
    // mask, while 0600 leaves nothing.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::ostringstream mode;
        mode << std::oct << (info.st_mode & 0777);
        why = "the ticket key " + path + " may be read by others (mode " + mode.str() +
              "); make it the owner's alone (chmod 600)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto secret = in.bad() ? std::nullopt : secretOf(text);
    if (!secret) {
        why = "the ticket key " + path + " must hold 64 hex digits (openssl rand -hex 32)";
        return std::nullopt;
    }
    return TicketKey(*secret);
}

std::array<std::uint8_t, 32> TicketKey::sign(const std::uint8_t* bytes, std::size_t size) const {
    std::array<std::uint8_t, 32> mac{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()), bytes, size, mac.data(),
         &length);
    return mac;
}

std::array<std::uint8_t, 32> TicketKey::sign(const protocol::RunTicket& ticket) const {
    return sign(ticket.bytes().data(), protocol::RunTicket::kSignedBytes);
}

std::string TicketKey::issue(protocol::Board board, std::int64_t now) const {
    protocol::RunTicket ticket;
    ticket.board = board;
    ticket.issued = static_cast<std::uint64_t>(now);
    // Today's course is the day's; an all-time one is a seed of its own, as unguessable as the
    // nonce, so that no player picks the course they run.
    std::array<std::uint8_t, 8> seed{};
    const bool drawn =
        RAND_bytes(ticket.nonce.data(), static_cast<int>(ticket.nonce.size())) == 1 &&
        RAND_bytes(seed.data(), static_cast<int>(seed.size())) == 1;
    if (!drawn) {
        return {};
    }
    for (std::size_t i = 0; i < seed.size(); ++i) {
        ticket.seed |= std::uint64_t{seed[i]} << (8 * i);
    }
    if (board == protocol::Board::Daily) {
        ticket.seed = daySeed(dayOf(now));
    }
    // Signed last, once board, issue time, nonce and seed have their final values; a field among
    // the signed bytes that changed afterwards would make check() refuse the ticket.
    ticket.mac = sign(ticket);
    return ticket.text();
}

std::variant<protocol::RunTicket, std::string> TicketKey::check(std::string_view text,
                                                                std::int64_t now) const {
    const auto ticket = protocol::RunTicket::fromText(text);
    if (!ticket) {
        return std::string("the ticket is not a run ticket");
    }
    const auto mac = sign(*ticket);
    // The comparison takes the same time wherever the bytes differ, so its duration does not tell
    // how much of a MAC matched. It comes before the time checks, which thus judge only issue
    // times this key has signed.
    if (CRYPTO_memcmp(mac.data(), ticket->mac.data(), mac.size()) != 0) {
        return std::string("the ticket is not signed by this server");
    }
    const auto issued = static_cast<std::int64_t>(ticket->issued);
    if (issued > now + kClockSkew) {
        return std::string("the ticket is issued later than now");
    }
    // Both limits are inclusive: a ticket exactly 14400 seconds old still passes, and so does one
    // dated exactly 60 seconds ahead.
    if (now - issued > kLifetime) {
        return "the ticket has expired: it is good for " + std::to_string(kLifetime / 3600) +
               " hours";
    }
    return *ticket;
}

std::uint64_t TicketKey::daySeed(std::int64_t day) const {
    // The message is a 12-byte label without its terminating zero, then the day in 8 bytes, lowest
    // first. Fixing the byte order here and in the seed below makes servers of any architecture
    // agree; changing the label or the layout would change every day's course.
    std::array<std::uint8_t, 20> message{};
    std::memcpy(message.data(), "daily course", 12);
    for (int i = 0; i < 8; ++i) {
        message[12 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint64_t>(day) >> (8 * i));
    }
    const auto mac = sign(message.data(), message.size());
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i) {
        seed |= std::uint64_t{mac[static_cast<std::size_t>(i)]} << (8 * i);
    }
    return seed;
}

}  // namespace ch::server
