#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/store/SqliteStore.h"
#include "store/FaultVfs.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {
namespace fs = std::filesystem;

bool anyLineHas(const CapturingLog& log, const std::string& part) {
    for (const std::string& line : log.lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The crystals of a few runs, paid into the balance one landing at a time (the most writes a
// run makes), and the best score.
void playRuns(Store& store, int landings) {
    for (int i = 0; i < landings; ++i) {
        store.setFloat("CurrentMoney", store.getFloat("CurrentMoney") + 1.0f);
        if (i % 10 == 0) {
            store.setFloat("CurrentHighScore", static_cast<float>(i) * 2.0f);
        }
    }
}

// A store that is readable but on a disk with no room: SQLite cannot even make its shared index
// file, so the store is opened without one.
TEST(SqliteStoreFullDisk, AReadableStoreOpensAndSavesOnceThereIsRoom) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setString("UserName", "user123456789");
        store->setFloat("CurrentMoney", 100.0f);
    }
    FaultVfs vfs;
    vfs.fillDisk();
    auto store = openStore(path, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getString("UserName"), "user123456789");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("shared index"), std::string::npos) << log.lines[0];

    playRuns(*store, 50);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->saving(), SqliteStore::Saving::pausedDiskFull);
    EXPECT_EQ(store->getFloat("CurrentMoney"), 150.0f);
    EXPECT_EQ(log.lines.size(), 2u);  // writing stopped, once

    vfs.disarm();
    vfs.setShmFailing(false);
    store->retrySaving();
    EXPECT_FALSE(store->dirty());
    EXPECT_EQ(log.lines.size(), 3u);  // and resumed
    store.reset();
    CapturingLog later;
    auto reopened = openStore(path, later);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getFloat("CurrentMoney"), 150.0f);
    EXPECT_EQ(reopened->getFloat("CurrentHighScore"), 80.0f);
    EXPECT_TRUE(later.lines.empty()) << later.lines.front();
}

// A first start on a full disk: nothing can be written, not even the new file's layout, yet
// the game starts, and everything is written once there is room.
TEST(SqliteStoreFullDisk, ANewStoreStartsAndIsWrittenOnceThereIsRoom) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    FaultVfs vfs;
    vfs.fillDisk();
    CapturingLog log;
    auto store = openStore(path, log);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->saving(), SqliteStore::Saving::pausedDiskFull);
    store->setString("UserName", "user987654321");
    playRuns(*store, 20);
    store->retrySaving();
    EXPECT_EQ(log.lines.size(), 1u) << log.lines.back();

    vfs.disarm();
    vfs.setShmFailing(false);
    store->retrySaving();
    EXPECT_FALSE(store->dirty());
    EXPECT_EQ(store->saving(), SqliteStore::Saving::ok);
    store.reset();
    auto reopened = openStore(path, log);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getString("UserName"), "user987654321");
    EXPECT_EQ(reopened->getFloat("CurrentMoney"), 20.0f);
}

// A tmpfs of a few KiB of our own, mounted for the test and unmounted after it. Mounting needs
// root with CAP_SYS_ADMIN; without it the tests that need one are skipped, saying so.
class SmallDisk {
  public:
    explicit SmallDisk(int kib) : mountPoint_(dir_ / "disk") {
        fs::create_directory(mountPoint_);
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0700";
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    fs::path operator/(std::string_view name) const { return mountPoint_ / name; }

    /// Fills the room that is left, but for `leave` bytes, with a file of its own.
    void fill(std::size_t leave = 0) {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        ::close(fd);
        if (leave > 0) {
            std::error_code ec;
            const auto size = fs::file_size(filler(), ec);
            fs::resize_file(filler(), size > leave ? size - leave : 0, ec);
        }
    }
    /// Gives the room taken by fill() back.
    void makeRoom() { fs::remove(filler()); }

  private:
    fs::path filler() const { return mountPoint_ / "filler"; }

    StoreDir dir_;
    fs::path mountPoint_;
    bool mounted_ = false;
    std::string why_;
};

#define SKIP_WITHOUT(disk)                                                             \
    if (!(disk).mounted()) {                                                           \
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << (disk).why()            \
                     << "); the full-disk tests on a real file system need root with " \
                        "CAP_SYS_ADMIN";                                               \
    }

// The issue seen on a 60 KiB disk: the write-ahead log grew until it filled the disk, and from
// then on no crystal was saved. Folding the log into the file makes room each time.
TEST(SqliteStoreFullDisk, OnATinyDiskTheStoresOwnLogNeverStopsSaving) {
    SmallDisk disk(60);
    SKIP_WITHOUT(disk);
    CapturingLog log;
    auto store = openStore(disk / "store.db", log);
    ASSERT_NE(store, nullptr);
    store->setString("InstallKey", std::string(64, 'a'));
    store->setString("UserName", "user123456789");
    for (int landing = 0; landing < 600; ++landing) {
        store->setFloat("CurrentMoney", static_cast<float>(landing + 1));
        ASSERT_FALSE(store->dirty()) << "landing " << landing;
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    store.reset();
    auto reopened = openStore(disk / "store.db", log);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getFloat("CurrentMoney"), 600.0f);
    EXPECT_EQ(reopened->getString("InstallKey"), std::string(64, 'a'));
}

// The issue seen on a full 64 KiB disk: the game refused a store that read fine. Now it opens,
// keeps every crystal while the disk is full, and saves them all once there is room: on a
// later frame, and at exit (after folding the log into the file).
TEST(SqliteStoreFullDisk, AFullDiskKeepsEveryCrystalUntilThereIsRoom) {
    SmallDisk disk(64);
    SKIP_WITHOUT(disk);
    const fs::path path = disk / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setString("UserName", "user123456789");
        store->setFloat("CurrentMoney", 307.0f);
    }
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "saved at exit" : "saved on a later frame");
        disk.fill();
        log.lines.clear();
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        const float before = store->getFloat("CurrentMoney");
        EXPECT_EQ(store->getString("UserName"), "user123456789");
        playRuns(*store, 100);
        EXPECT_TRUE(store->dirty());
        EXPECT_EQ(store->saving(), SqliteStore::Saving::pausedDiskFull);
        EXPECT_TRUE(anyLineHas(log, "disk is full")) << log.lines.front();
        disk.makeRoom();
        if (!atExit) {
            store->retrySaving();
            EXPECT_FALSE(store->dirty());
            EXPECT_TRUE(anyLineHas(log, "takes writes again"));
        }
        store.reset();
        CapturingLog later;
        auto reopened = openStore(path, later);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->getFloat("CurrentMoney"), before + 100.0f);
        EXPECT_TRUE(later.lines.empty()) << later.lines.front();
    }
}

// A damaged store on a full disk: no room for a copy, so it is renamed aside; no room for a
// fresh file, so what still reads is kept in memory, and written once there is room.
TEST(SqliteStoreFullDisk, ADamagedStoreKeepsWhatStillReadsUntilThereIsRoom) {
    SmallDisk disk(128);  // room for the damaged file and a fresh store beside it, once freed
    SKIP_WITHOUT(disk);
    const fs::path path = disk / "store.db";
    CapturingLog log;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        store->setString("InstallKey", std::string(64, 'b'));
        store->setString("UserName", "user123456789");
        store->setFloat("CurrentMoney", 621.0f);
    }
    // One bit of the key index flipped; the rows all read.
    std::string bytes = readFile(path);
    const std::size_t at = bytes.find("UserName", 2 * 4096);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 7] = static_cast<char>(bytes[at + 7] ^ 0x01);
    writeFile(path, bytes);
    disk.fill();

    auto store = openStore(path, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getString("InstallKey"), std::string(64, 'b'));
    EXPECT_EQ(store->getString("UserName"), "user123456789");
    EXPECT_EQ(store->getFloat("CurrentMoney"), 621.0f);
    EXPECT_TRUE(store->dirty());
    EXPECT_TRUE(anyLineHas(log, "in memory until a fresh store can be written")) << log.lines[0];
    // Renamed aside with its side files; the file itself is as it was.
    auto aside = filesStartingWith(disk / "", "store.db.corrupt-");
    ASSERT_FALSE(aside.empty());
    std::sort(aside.begin(), aside.end());
    EXPECT_TRUE(readFile(aside[0]) == bytes) << aside[0];

    disk.makeRoom();
    store->setFloat("CurrentMoney", 622.0f);
    EXPECT_FALSE(store->dirty());
    store.reset();
    CapturingLog later;
    auto reopened = openStore(path, later);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getString("InstallKey"), std::string(64, 'b'));
    EXPECT_EQ(reopened->getFloat("CurrentMoney"), 622.0f);
    EXPECT_TRUE(later.lines.empty()) << later.lines.front();
}

}  // namespace
}  // namespace ch::test
