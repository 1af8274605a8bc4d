#pragma once

#include <filesystem>
#include <string>

#include "engine/store/MemoryStore.h"

namespace ch {

/// Saves what can be saved of a store file that failed its check, before anything of it is
/// given up. The damaged file (with its write-ahead log) is kept beside it first, as
/// "<name>.corrupt-<UTC time>"; then the file is repaired in place where SQLite can (its key
/// index rebuilt), and otherwise every value that still reads is copied into a fresh file that
/// takes its place. Only what cannot be read is lost.
class StoreSalvage {
  public:
    struct Outcome {
        /// Where the damaged file is kept; empty when it could not be kept (failure says why,
        /// and nothing was changed).
        std::filesystem::path aside;
        /// What was done, to end the log line ("repaired it in place", ...).
        std::string summary;
        /// The path holds a sound store again (repaired, or fresh with every value that read).
        bool fileReady = false;
        /// When the fresh file could not be written (the disk is full): the values that read,
        /// for the store to keep in memory and write once the disk takes them; failure says why.
        MemoryStore values;
        std::string failure;
        bool noSpace = false;
    };

    /// file is the damaged store (no connection open on it); exclusive opens it without the
    /// shared index file beside it, as a store on a full disk is opened.
    StoreSalvage(std::filesystem::path file, bool exclusive);

    Outcome run();

  private:
    std::filesystem::path freeAsideName() const;
    bool copyAside(const std::filesystem::path& aside);
    bool renameAside(const std::filesystem::path& aside, std::string& failure);
    bool repairInPlace();
    void readValues(const std::filesystem::path& source, bool keepAsItIs);
    bool writeFresh(Outcome& outcome);

    std::filesystem::path file_;
    bool exclusive_;
    bool copied_ = false;  // the damaged file was copied aside (else renamed: nothing is left)
    MemoryStore found_;    // the values that still read
};

}  // namespace ch
