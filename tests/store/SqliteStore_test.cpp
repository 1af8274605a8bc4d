/*
 * Exercises SqliteStore on real files in a folder made for each test: what it creates, what it
 * saves, and which files it must refuse without touching. Many tests open the store in an inner
 * scope, let it close there and open the same path again, so that the values read come from the
 * file and not from memory. Two channels are checked besides the values: a refused open returns
 * null and gives its reason in the error string, while the log gets a line when writing stops and
 * another when it resumes. OtherConnection stands in for another program that owns or locks the
 * file, and FaultVfs makes writes fail on demand.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/store/SqliteStore.h"
#include "store/FaultVfs.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {
namespace fs = std::filesystem;

// After a failed open: nothing was logged or moved aside, and the store at path still holds
// "CurrentBall" = ball.
void expectStoreIntact(const fs::path& path, const CapturingLog& log, std::int32_t ball) {
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_TRUE(
        filesStartingWith(path.parent_path(), path.filename().string() + ".corrupt").empty());
    CapturingLog later;
    auto store = openStore(path, later);
    // An ASSERT in a helper returns from the helper alone; the calling test goes on, marked as
    // failed.
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("CurrentBall"), ball);
}

TEST(SqliteStore, CreatesMissingFoldersAndKeepsValuesAcrossReopening) {
    StoreDir dir;
    const fs::path path = dir / "data" / "columnhop" / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setInt("CurrentBall", 3);
        store->setFloat("CurrentMoney", 120.0f);
        // Letters outside ASCII take several bytes in UTF-8, so a store that cut or converted text
        // would show here.
        store->setString("UserName", "Gökçe");
    }
    auto store = openStore(path, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("CurrentBall"), 3);
    EXPECT_EQ(store->getFloat("CurrentMoney"), 120.0f);
    EXPECT_EQ(store->getString("UserName"), "Gökçe");
    EXPECT_TRUE(log.lines.empty());
}

// The store holds the install's leaderboard secret: only the player's account may read it, an
// old file made readable to others included.
TEST(SqliteStore, TheFileAndItsSideFilesAreTheOwnersAlone) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    CapturingLog log;
    const auto privateOnly = fs::perms::owner_read | fs::perms::owner_write;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setString("InstallKey", "secret");
        EXPECT_EQ(fs::status(path).permissions(), privateOnly);
        // Checked while the store is open: SQLite normally deletes both side files when the last
        // connection closes cleanly.
        for (const char* side : {"-wal", "-shm"}) {
            fs::path p = path;
            // += extends the file name itself ("store.db-wal"); / would look for a file inside a
            // folder called store.db.
            p += side;
            ASSERT_TRUE(fs::exists(p)) << side;
            EXPECT_EQ(fs::status(p).permissions(), privateOnly) << side;
        }
    }
    // Now 0644 instead of 0600; the next open has to take the added rights away again.
    fs::permissions(path, fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    auto store = openStore(path, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(fs::status(path).permissions(), privateOnly);
    EXPECT_TRUE(log.lines.empty());
}

TEST(SqliteStore, ANameThatLooksLikeAnSqliteUriIsAPlainFileName) {
    StoreDir dir;
    const fs::path before = fs::current_path();
    // The name must stay relative to begin with "file:". An absolute path would start with a slash
    // and could not be taken for a URI.
    fs::current_path(dir.path());
    // Read as a URI, this would ask SQLite for a database in memory: the value would be gone after
    // the first close and no file would exist.
    const fs::path name = "file:store.db?mode=memory";
    CapturingLog log;
    {
        auto store = openStore(name, log);
        ASSERT_NE(store, nullptr);
        store->setInt("CurrentBall", 2);
    }
    auto store = openStore(name, log);
    // Put back before the assertion, which would return from the test and leave the process in the
    // temporary folder.
    fs::current_path(before);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("CurrentBall"), 2);
    EXPECT_TRUE(fs::exists(dir / name.string()));
}

TEST(SqliteStore, WritingAnUnchangedValueLeavesTheFileAlone) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    const fs::path wal = dir / "store.db-wal";
    CapturingLog log;
    auto store = openStore(path, log);
    ASSERT_NE(store, nullptr);
    store->setInt("CurrentBall", 3);
    store->setFloat("CurrentMoney", 12.0f);
    store->setString("UserName", "user123456789");
    const std::string db = readFile(path);
    // With a write-ahead log a change reaches this file first and the main file only later, so the
    // main file alone would prove nothing.
    const std::string journal = readFile(wal);

    store->setInt("CurrentBall", 3);
    store->setFloat("CurrentMoney", 12.0f);
    store->setString("UserName", "user123456789");
    EXPECT_EQ(readFile(path), db);
    EXPECT_EQ(readFile(wal), journal);

    store->setInt("CurrentBall", 4);  // shows that a real change is seen in the files
    EXPECT_NE(readFile(path) + readFile(wal), db + journal);
}

TEST(SqliteStore, UnusablePathsFailWithAReasonAndLeaveAGoodStoreAlone) {
    StoreDir dir;
    const fs::path good = dir / "good.db";
    CapturingLog log;
    {
        auto store = openStore(good, log);
        ASSERT_NE(store, nullptr);
        store->setInt("CurrentBall", 5);
    }
    const std::string goodBytes = readFile(good);
    // Without this, the comparison at the end could pass on two empty strings.
    ASSERT_FALSE(goodBytes.empty());
    fs::create_directory(dir / "folder");

    // Each fails for root too: a folder cannot be made inside a file, and a folder is no file.
    const fs::path unusable[] = {good / "store.db", good / "sub" / "store.db", dir / "folder",
                                 dir.path(), fs::path()};
    for (const fs::path& path : unusable) {
        std::string error;
        EXPECT_EQ(SqliteStore::open(path, log, &error), nullptr) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // For the empty path this holds by itself, since find("") gives 0; for the other four the
        // message must really name the path.
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
    // Compared before expectStoreIntact, which opens the store itself.
    EXPECT_EQ(readFile(good), goodBytes);
    expectStoreIntact(good, log, 5);
}

// One file made by another program: the SQL that fills it, and whether its rows are left in the
// write-ahead log.
struct ForeignCase {
    const char* name;
    const char* sql;  // run by the other program on its own file
    bool keepLog;     // the other program leaves its write-ahead log unfolded
};

// Holds no state; it only lets TEST_P run once for each ForeignCase, read through GetParam().
class AnotherProgramsDatabase : public ::testing::TestWithParam<ForeignCase> {};

// Refused with a reason, and not a byte of the file (or of its write-ahead log) changes: not
// its content, not its rights, and it is not moved aside.
TEST_P(AnotherProgramsDatabase, IsRefusedAndLeftAsItWas) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    {
        OtherConnection other(path);
        if (GetParam().keepLog) {
            // Set before the case's SQL, so that its rows are written to the log.
            other.run("PRAGMA journal_mode = WAL");
        }
        other.run(GetParam().sql);
        if (GetParam().keepLog) {
            // Closing the last connection would otherwise fold the log into the main file and
            // delete it, leaving nothing to compare.
            other.setNoCheckpointOnClose();
        }
    }
    // The store narrows the rights of its own file when it opens one, so widened rights show
    // whether it did so here before refusing.
    fs::permissions(path, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    const auto perms = fs::status(path).permissions();
    const std::string bytes = readFile(path);
    const std::string wal = readFile(dir / "store.db-wal");
    // Confirms the setup: a log with content exists exactly in the case that asks for one.
    ASSERT_EQ(!wal.empty(), GetParam().keepLog);

    CapturingLog log;
    // The second attempt shows that the first refusal left nothing behind that changes the answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        EXPECT_EQ(SqliteStore::open(path, log, &error), nullptr);
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find("another program"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(readFile(dir / "store.db-wal"), wal);
    EXPECT_EQ(fs::status(path).permissions(), perms);
    EXPECT_TRUE(filesStartingWith(dir.path(), "store.db.corrupt").empty());
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// The third case has the store's table name but other columns, so a check of the name alone would
// wrongly accept it. The lambda at the end makes each case's name part of its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnotherProgramsDatabase,
    ::testing::Values(
        ForeignCase{"OtherTables",
                    "CREATE TABLE players (name TEXT, score INTEGER);"
                    "INSERT INTO players VALUES ('ada', 10), ('linus', 7);"
                    "CREATE INDEX by_score ON players (score)",
                    false},
        ForeignCase{"OtherTablesWithAnUnfoldedLog",
                    "CREATE TABLE notes (text); INSERT INTO notes VALUES ('kept in the log')",
                    true},
        ForeignCase{"ATableOfTheStoresNameWithOtherColumns",
                    "CREATE TABLE store_values (a, b); INSERT INTO store_values VALUES (1, 2)",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, AStoreWithATableAddedByAnotherProgramIsStillTheStore) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setInt("CurrentBall", 4);
    }
    // The temporary connection is destroyed at the end of this statement, before the store is
    // opened again.
    OtherConnection(path).run("CREATE TABLE notes (text)");
    auto store = openStore(path, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("CurrentBall"), 4);
    EXPECT_TRUE(log.lines.empty());
}

TEST(SqliteStore, AFileLockedByAnotherProgramIsNotTakenForADamagedOne) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setInt("CurrentBall", 4);
    }
    {
        OtherConnection other(path);
        // In write-ahead log mode BEGIN EXCLUSIVE alone still lets others read. This locking mode
        // shuts them out too, so even opening the store must fail.
        other.run("PRAGMA locking_mode = EXCLUSIVE");
        other.run("BEGIN EXCLUSIVE");
        other.run("CREATE TABLE other_program (x)");

        std::string error;
        EXPECT_EQ(SqliteStore::open(path, log, &error), nullptr);
        EXPECT_NE(error.find("locked"), std::string::npos) << error;
        other.run("ROLLBACK");
    }
    // Outside the scope because in exclusive locking mode SQLite keeps its locks after the
    // transaction ends, until the connection closes.
    expectStoreIntact(path, log, 4);
}

TEST(SqliteStore, FailedWritesAreReportedOnceKeptInMemoryAndSavedLater) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        OtherConnection other(path);
        other.run("BEGIN IMMEDIATE");  // holds the file's write lock
        store->setFloat("CurrentMoney", 10.0f);
        store->setString("UserName", "Ilgın");
        // Two writes failed, but only the first is logged.
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(store->getFloat("CurrentMoney"), 10.0f);
        EXPECT_EQ(store->getString("UserName"), "Ilgın");
        EXPECT_TRUE(store->dirty());
        // A lock is no full disk: the notice must not say so.
        EXPECT_EQ(store->saving(), SqliteStore::Saving::paused);
        other.run("ROLLBACK");

        // The next write saves everything kept back, and the log says writing resumed.
        store->setInt("CurrentBall", 2);
        EXPECT_FALSE(store->dirty());
        EXPECT_EQ(store->saving(), SqliteStore::Saving::ok);
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_NE(log.lines[1].find("takes writes again"), std::string::npos) << log.lines[1];

        // A failure after a success is news again.
        other.run("BEGIN IMMEDIATE");
        store->setInt("CurrentTrail", 3);
        EXPECT_EQ(log.lines.size(), 3u);
        // Frees the lock without another write, so "CurrentTrail" is still unsaved when the scope
        // ends. Locals go in reverse order: the other connection closes first, then the store,
        // which saves on closing.
        other.run("ROLLBACK");
    }
    // Stopped, resumed, stopped, resumed: one line for each change of state, not for each write.
    EXPECT_EQ(log.lines.size(), 4u);  // the closing store saved "CurrentTrail"
    ASSERT_FALSE(log.lines.empty());
    // The line names the key whose write failed first, not "UserName", which failed after it.
    EXPECT_NE(log.lines[0].find("CurrentMoney"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(path.string()), std::string::npos) << log.lines[0];

    CapturingLog later;
    auto store = openStore(path, later);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getFloat("CurrentMoney"), 10.0f);
    EXPECT_EQ(store->getString("UserName"), "Ilgın");
    EXPECT_EQ(store->getInt("CurrentBall"), 2);
    EXPECT_EQ(store->getInt("CurrentTrail"), 3);  // saved by the closing store
}

// The moment the web build copies the file to the browser's storage: each time changed values
// have reached the file, and only then.
TEST(SqliteStore, OnSavedIsCalledEachTimeChangesReachTheFile) {
    StoreDir dir;
    // Declared before the store so that it outlives it.
    FaultVfs vfs;
    CapturingLog log;
    auto store = openStore(dir / "store.db", log);
    ASSERT_NE(store, nullptr);
    int saved = 0;
    // Set after opening, so anything written while opening is not counted.
    store->onSaved = [&] { ++saved; };

    store->setInt("CurrentBall", 2);
    EXPECT_EQ(saved, 1);
    store->setInt("CurrentBall", 2);  // unchanged: the file is not touched
    EXPECT_EQ(saved, 1);

    vfs.arm(1, FaultVfs::Failure::full, true);
    store->setFloat("CurrentMoney", 5.0f);
    store->setFloat("CurrentMoney", 6.0f);
    store->retrySaving();
    // Two writes and one retry failed, so the count stays at 1.
    EXPECT_EQ(saved, 1);

    vfs.disarm();
    store->retrySaving();
    // Two changes were held back but reach the file in one save, so the count goes from 1 to 2,
    // not 3.
    EXPECT_EQ(saved, 2);
    store->retrySaving();  // nothing left to save
    EXPECT_EQ(saved, 2);
}

// On POSIX systems a removed file lives on while it is open, so writes could go on succeeding into
// a file that no longer has a name. The store has to notice this and write out all its values, not
// just the changed one.
TEST(SqliteStore, AFileRemovedWhileRunningIsWrittenAgainFromMemory) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setInt("CurrentBall", 3);
        store->setString("UserName", "Deniz");
        for (const char* side : {"", "-wal", "-shm"}) {
            fs::remove(dir / ("store.db" + std::string(side)));
        }
        store->setInt("CurrentPlatform", 5);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    CapturingLog later;
    auto store = openStore(path, later);
    ASSERT_NE(store, nullptr);
    // Set before the removal and not written since by the test, so it can only have come back from
    // the store's memory.
    EXPECT_EQ(store->getInt("CurrentBall"), 3);
    EXPECT_EQ(store->getString("UserName"), "Deniz");
    EXPECT_EQ(store->getInt("CurrentPlatform"), 5);
}

}  // namespace
}  // namespace ch::test
