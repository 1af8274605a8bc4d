#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "engine/store/SqliteStore.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {

// Write number n goes to one of nine keys (three of each kind) with a value that grows with n,
// so the last write to a key is told apart from every earlier one.
constexpr std::int64_t kKeys = 9;

std::string keyOf(std::int64_t n) {
    return "key" + std::to_string(n % kKeys);
}
int kindOf(std::int64_t n) {
    return static_cast<int>(n % kKeys / 3);
}
float floatOf(std::int64_t n) {
    return static_cast<float>(n) + 0.25f;
}
std::string stringOf(std::int64_t n) {
    // Lengths vary, so rows grow and shrink and move between pages.
    std::string text = "değer, " + std::to_string(n);
    for (std::int64_t i = 0; i < n % 150; ++i) {
        text += "ş";
    }
    return text;
}

void writeNumber(Store& store, std::int64_t n) {
    switch (kindOf(n)) {
        case 0:
            store.setInt(keyOf(n), static_cast<std::int32_t>(n));
            break;
        case 1:
            store.setFloat(keyOf(n), floatOf(n));
            break;
        default:
            store.setString(keyOf(n), stringOf(n));
    }
}

bool holdsNumber(const Store& store, std::int64_t n) {
    switch (kindOf(n)) {
        case 0:
            return store.getInt(keyOf(n)) == static_cast<std::int32_t>(n);
        case 1:
            return bitsOf(store.getFloat(keyOf(n))) == bitsOf(floatOf(n));
        default:
            return store.getString(keyOf(n)) == stringOf(n);
    }
}

// The child: writes numbers from first on, telling the parent after each completed write, until
// it is killed (or the parent stops listening).
[[noreturn]] void writeUntilKilled(const std::filesystem::path& path, std::int64_t first,
                                   int report) {
    CapturingLog log;
    auto store = SqliteStore::open(path, log, nullptr);
    if (store == nullptr) {
        _exit(3);
    }
    for (std::int64_t n = first; n < first + 10'000'000; ++n) {
        writeNumber(*store, n);
        if (::write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
            _exit(0);
        }
    }
    _exit(0);
}

TEST(SqliteStoreCrash, EveryReportedWriteSurvivesTheProcessBeingKilled) {
    StoreDir dir;
    const auto path = dir / "store.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    std::map<std::int64_t, std::int64_t> lastWrite;  // key slot -> number last written to it
    std::int64_t next = 0;
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(path, next, fds[1]);
        }
        close(fds[1]);

        const std::int64_t killAfter = std::uniform_int_distribution<std::int64_t>(1, 1500)(random);
        std::int64_t reported = -1;
        std::int64_t count = 0;
        bool killed = false;
        std::string pending;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
            pending.append(buffer, static_cast<std::size_t>(got));
            while (pending.size() >= sizeof(std::int64_t)) {
                std::int64_t n;
                std::memcpy(&n, pending.data(), sizeof n);
                pending.erase(0, sizeof n);
                EXPECT_EQ(n, next + count);
                reported = n;
                ++count;
            }
            if (!killed && count >= killAfter) {
                // Land the kill anywhere inside a following write, not just after a report.
                usleep(std::uniform_int_distribution<unsigned>(0, 400)(random));
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child status " << status;
        ASSERT_GE(reported, 0);

        for (std::int64_t n = next; n <= reported; ++n) {
            lastWrite[n % kKeys] = n;
        }
        CapturingLog log;
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        // The write after the last report may or may not have completed before the kill.
        const std::int64_t unreported = reported + 1;
        if (holdsNumber(*store, unreported)) {
            lastWrite[unreported % kKeys] = unreported;
        }
        for (const auto& [slot, n] : lastWrite) {
            EXPECT_TRUE(holdsNumber(*store, n)) << "round " << round << ", write " << n;
        }
        next = unreported + 1;
    }
}

}  // namespace
}  // namespace ch::test
