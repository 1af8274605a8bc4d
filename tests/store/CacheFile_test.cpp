/*
 * Round trips, damage and failed writes of CacheFile, each tried on files in a StoreDir of the
 * test's own. A file is written under a key and read back through a CacheFile made with the same
 * path, so a test can change the key or the raw bytes in between and see which status comes out.
 * Besides the status, the tests look at what remains: refused reads carry no bytes, and directory
 * counts show leftover temporary files.
 */
#include "engine/store/CacheFile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/StoreTestSupport.h"

namespace ch {
namespace {

using Status = CacheFile::Status;
constexpr std::uint64_t kKey = 0x1234abcd5678ef01ULL;

// The values step by 7 modulo 256 (3, 10, ... 255 at index 36, then 6), so neighbouring bytes
// differ and a shifted or shortened read does not compare equal.
std::vector<std::uint8_t> sampleBytes() {
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

// The stream is a temporary, closed at the end of the statement, so the content is flushed before
// the caller reads the path.
void writeRaw(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

TEST(CacheFile, GivesBackWhatItWroteForItsKey) {
    test::StoreDir dir;
    // The second pass writes an empty payload over the first one's file: it must be a Hit, so
    // callers tell a miss by the status and not by empty bytes.
    for (const std::vector<std::uint8_t>& bytes : {sampleBytes(), std::vector<std::uint8_t>{}}) {
        const CacheFile file(dir / "a.cache", kKey);
        std::string error;
        ASSERT_TRUE(file.write(bytes, error)) << error;
        const CacheFile::Read read = file.read();
        EXPECT_EQ(read.status, Status::Hit);
        EXPECT_EQ(read.bytes, bytes);
    }
}

TEST(CacheFile, NoFileIsMissingAndAnotherKeysFileIsStale) {
    test::StoreDir dir;
    EXPECT_EQ(CacheFile(dir / "none.cache", kKey).read().status, Status::Missing);
    std::string error;
    ASSERT_TRUE(CacheFile(dir / "a.cache", kKey).write(sampleBytes(), error)) << error;
    // Path and content stay as written and only the key differs, so Stale can come from nothing
    // else.
    const CacheFile::Read read = CacheFile(dir / "a.cache", kKey + 1).read();
    EXPECT_EQ(read.status, Status::Stale);
    EXPECT_TRUE(read.bytes.empty());
}

// `s` with its byte at `at` replaced (a plain s[at] = b trips a false alarm of GCC 12's
// -Wstringop-overflow at -O2).
std::string withByte(std::string s, std::size_t at, int b) {
    return s.replace(at, 1, 1, static_cast<char>(b));
}

TEST(CacheFile, AnyChangeToTheFileMakesItDamaged) {
    test::StoreDir dir;
    const std::filesystem::path path = dir / "a.cache";
    std::string error;
    ASSERT_TRUE(CacheFile(path, kKey).write(sampleBytes(), error)) << error;
    const std::string good = test::readFile(path);
    // The cases below cut at 12 and 32 and change bytes 23 and 24, so the file must reach past its
    // header for them to mean anything.
    ASSERT_GT(good.size(), 32u);
    struct Case {
        const char* what;
        std::function<std::string(std::string)> change;
    };
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut inside the header", [](std::string s) { return s.substr(0, 12); }},
        {"header only", [](std::string s) { return s.substr(0, 32); }},
        {"last byte cut", [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"a byte more", [](std::string s) { return s + 'x'; }},
        {"a payload byte changed",
         [](std::string s) {
             // Flipping a bit changes the byte whatever it held. With 32 bytes of header and 1000
             // of payload the middle is byte 516, well inside the payload.
             s[s.size() / 2] ^= 0x10;
             return s;
         }},
        {"the checksum changed", [](std::string s) { return withByte(s, 24, s[24] ^ 0x01); }},
        {"another file's start",
         [](std::string s) {
             s[0] = 'X';
             return s;
         }},
        {"a length beyond the end", [](std::string s) { return withByte(s, 23, 0x7f); }},
    };
    // Each change gets its own copy of the good content, so damage never adds up from case to
    // case.
    for (const Case& c : cases) {
        writeRaw(path, c.change(good));
        const CacheFile::Read read = CacheFile(path, kKey).read();
        EXPECT_EQ(read.status, Status::Damaged) << c.what;
        EXPECT_TRUE(read.bytes.empty()) << c.what;
    }
}

TEST(CacheFile, AWriteReplacesTheOldFileAndLeavesNothingElse) {
    test::StoreDir dir;
    const CacheFile file(dir / "a.cache", kKey);
    std::string error;
    ASSERT_TRUE(file.write(sampleBytes(), error)) << error;
    // Far shorter than the 1000 bytes before it, so a tail left from the old file would show.
    const std::vector<std::uint8_t> other = {1, 2, 3};
    ASSERT_TRUE(file.write(other, error)) << error;
    EXPECT_EQ(file.read().bytes, other);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(CacheFile, AFolderThatCannotBeMadeIsOneLineAndNoFile) {
    test::StoreDir dir;
    // A plain file where the folder should be: no user, root included, can make it.
    writeRaw(dir / "plain", "x");
    const CacheFile file(dir / "plain" / "sub" / "a.cache", kKey);
    std::string error;
    EXPECT_FALSE(file.write(sampleBytes(), error));
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // A path that runs through a plain file reads as absent, not as damaged.
    EXPECT_EQ(file.read().status, Status::Missing);
}

TEST(CacheFile, AFailedWriteKeepsTheOldFile) {
    test::StoreDir dir;
    const std::filesystem::path path = dir / "a.cache";
    std::string error;
    ASSERT_TRUE(CacheFile(path, kKey).write(sampleBytes(), error)) << error;
    // A folder in the file's place cannot be renamed over: the write fails after writing.
    const CacheFile blocked(dir / "b.cache", kKey);
    // The inner folder keeps b.cache from being empty, so it cannot be removed like an empty
    // folder to make room.
    std::filesystem::create_directories(dir / "b.cache" / "inside");
    EXPECT_FALSE(blocked.write(sampleBytes(), error));
    EXPECT_EQ(CacheFile(path, kKey).read().bytes, sampleBytes());
    // The iterator does not descend, so a.cache and the folder b.cache make two; a leftover
    // temporary file would be a third.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 2) << "the temporary file is gone";
}

}  // namespace
}  // namespace ch
