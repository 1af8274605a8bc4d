// The diagnostic log keeps its latest lines, oldest first, up to its bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/EngineLog.h"

namespace ch {
namespace {

using Lines = std::vector<std::string>;

TEST(EngineLog, KeepsTheLatestLinesOldestFirstUpToItsBound) {
    EngineLog log(false, 3);
    log.write("one");
    log.write("two");
    EXPECT_EQ(log.lines(), (Lines{"one", "two"}));
    // Past the bound each line takes the oldest one's place, however often it comes round.
    for (const char* line :
         {"three", "four", "a line too long to be kept inside its string", "six", "seven"}) {
        log.write(line);
    }
    EXPECT_EQ(log.lines(), (Lines{"a line too long to be kept inside its string", "six", "seven"}));
    EXPECT_EQ(log.totalWritten(), 7u);
    EXPECT_EQ(log.takeLines(),
              (Lines{"a line too long to be kept inside its string", "six", "seven"}));
    EXPECT_TRUE(log.lines().empty());
    log.write("eight\n");
    EXPECT_EQ(log.takeLines(), (Lines{"eight\\n"}));
    EXPECT_EQ(log.totalWritten(), 8u);

    EngineLog none(false, 0);
    none.write("gone");
    EXPECT_TRUE(none.lines().empty());
    EXPECT_EQ(none.totalWritten(), 1u);
}

}  // namespace
}  // namespace ch
