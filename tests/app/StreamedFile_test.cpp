/*
 * Reads text through a StreamedFile used as the buffer of a std::istream, taking lines with
 * std::getline. The tests cover a regular file, a path that cannot be opened, and a pipe whose
 * writer is still at work. Where a source exists, isOpen is checked before the first line is
 * taken.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

#include "app/StreamedFile.h"

namespace ch {
namespace {

TEST(StreamedFile, ReadsAFileLineByLine) {
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("streamed-" + std::to_string(::getpid()) + ".txt");
    // The unnamed ofstream dies at the end of this statement, which flushes and closes the file
    // before it is read.
    std::ofstream(path) << "first\n\nlast without an end";
    StreamedFile file(path.string());
    ASSERT_TRUE(file.isOpen());
    std::istream in(&file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "");
    // The end of the file closes this line in place of a line break; only the next getline finds
    // nothing.
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "last without an end");
    EXPECT_FALSE(std::getline(in, line));
    std::filesystem::remove(path);
}

TEST(StreamedFile, AMissingFileIsNotOpen) {
    StreamedFile file("/nonexistent/scenario.jsonl");
    EXPECT_FALSE(file.isOpen());
    std::istream in(&file);
    std::string line;
    EXPECT_FALSE(std::getline(in, line));
}

// A line in a pipe is read while the writer still holds the pipe open: what has been written
// is enough (a reader that waited to fill its buffer would wait here for ever).
TEST(StreamedFile, APipesLineIsReadBeforeTheNextIsWritten) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the web build's in-memory pipes answer an empty read at once";
#endif
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Opened by path, the StreamedFile gets a descriptor of its own, so the test can close ends[0]
    // and still read.
    StreamedFile file("/dev/fd/" + std::to_string(ends[0]));
    ASSERT_TRUE(file.isOpen());
    ::close(ends[0]);
    std::istream in(&file);
    // The first write stops inside the second line: the tail must be kept and joined with what the
    // second write brings.
    const std::string first = "{\"frames\":3}\n{\"snap";
    ASSERT_EQ(::write(ends[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "{\"frames\":3}");
    const std::string rest = "shot\":[]}\n";
    ASSERT_EQ(::write(ends[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(ends[1]);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "{\"snapshot\":[]}");
    // With the write end closed the pipe reports its end, so this getline fails instead of
    // waiting.
    EXPECT_FALSE(std::getline(in, line));
}

}  // namespace
}  // namespace ch
