#pragma once

#include <sqlite3.h>

#include <cerrno>

namespace ch::test {

/// SQLite's own file system with faults on demand: from a chosen moment on, a write, a sync or a
/// truncate fails as on a full disk (SQLITE_FULL) or a failing one (SQLITE_IOERR). While it
/// lives it is SQLite's default, so every connection the code under test opens goes through it;
/// every connection must be closed before it goes. Not thread-safe: one store at a time.
class FaultVfs {
  public:
    enum class Failure { full, ioError };

    // Longer than most: it fills SQLite's two tables of file-system and file methods, one
    // forwarding lambda a method, which SQLite wants as one C structure each.
    FaultVfs() : real_(sqlite3_vfs_find(nullptr)) {
        vfs_.iVersion = 3;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.mxPathname = real_->mxPathname;
        vfs_.zName = "ch-fault";
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultVfs::open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int syncDir) {
            return real(v)->xDelete(real(v), name, syncDir);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return real(v)->xAccess(real(v), name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
            return real(v)->xFullPathname(real(v), name, n, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) {
            return real(v)->xDlOpen(real(v), name);
        };
        vfs_.xDlError = [](sqlite3_vfs* v, int n, char* out) {
            real(v)->xDlError(real(v), n, out);
        };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* handle, const char* symbol) {
            return real(v)->xDlSym(real(v), handle, symbol);
        };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* handle) { real(v)->xDlClose(real(v), handle); };
        vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
            return real(v)->xRandomness(real(v), n, out);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return real(v)->xSleep(real(v), us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
            return real(v)->xCurrentTime(real(v), out);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
            return real(v)->xGetLastError(real(v), n, out);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            return real(v)->xCurrentTimeInt64(real(v), out);
        };
        vfs_.xSetSystemCall = [](sqlite3_vfs* v, const char* name, sqlite3_syscall_ptr call) {
            return real(v)->xSetSystemCall(real(v), name, call);
        };
        vfs_.xGetSystemCall = [](sqlite3_vfs* v, const char* name) {
            return real(v)->xGetSystemCall(real(v), name);
        };
        vfs_.xNextSystemCall = [](sqlite3_vfs* v, const char* name) {
            return real(v)->xNextSystemCall(real(v), name);
        };

        methods_.iVersion = 3;
        methods_.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
        methods_.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return inner(f)->pMethods->xRead(inner(f), out, n, at);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
            const int rc = owner(f)->fault(SQLITE_IOERR_WRITE);
            return rc != SQLITE_OK ? rc : inner(f)->pMethods->xWrite(inner(f), data, n, at);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            const int rc = owner(f)->fault(SQLITE_IOERR_TRUNCATE);
            return rc != SQLITE_OK ? rc : inner(f)->pMethods->xTruncate(inner(f), size);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            const int rc = owner(f)->fault(SQLITE_IOERR_FSYNC);
            return rc != SQLITE_OK ? rc : inner(f)->pMethods->xSync(inner(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return inner(f)->pMethods->xFileSize(inner(f), size);
        };
        methods_.xLock = [](sqlite3_file* f, int lock) {
            return inner(f)->pMethods->xLock(inner(f), lock);
        };
        methods_.xUnlock = [](sqlite3_file* f, int lock) {
            return inner(f)->pMethods->xUnlock(inner(f), lock);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return inner(f)->pMethods->xFileControl(inner(f), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) {
            return inner(f)->pMethods->xSectorSize(inner(f));
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
        };
        // Growing the shared index file beside a WAL store takes room on the disk too.
        methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                              void volatile** out) {
            if (owner(f)->shmFails_) {
                errno = ENOSPC;
                return SQLITE_IOERR_SHMSIZE;
            }
            return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
        };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return inner(f)->pMethods->xFetch(inner(f), at, n, out);
        };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* page) {
            return inner(f)->pMethods->xUnfetch(inner(f), at, page);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }

    ~FaultVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    /// The nth write, sync or truncate from now fails (1: the very next one); with persist,
    /// every one after it fails too, until disarm().
    void arm(long n, Failure failure, bool persist) {
        armed_ = true;
        failAt_ = n;
        failure_ = failure;
        persist_ = persist;
        count_ = 0;
        fired_ = false;
    }
    void disarm() { armed_ = false; }
    /// A full disk: every write, sync and truncate fails, and so does growing a shared index
    /// file, until disarm() and setShmFailing(false).
    void fillDisk() {
        arm(1, Failure::full, true);
        shmFails_ = true;
    }
    void setShmFailing(bool fails) { shmFails_ = fails; }

    /// Whether the armed failure has happened.
    bool fired() const { return fired_; }
    /// Writes, syncs and truncates since arm().
    long operations() const { return count_; }

  private:
    // SQLite's file object, followed in the same allocation by the real file system's.
    struct File {
        sqlite3_file base;
        FaultVfs* owner;
    };

    static sqlite3_vfs* real(sqlite3_vfs* v) { return static_cast<FaultVfs*>(v->pAppData)->real_; }
    static FaultVfs* owner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->owner; }
    static sqlite3_file* inner(sqlite3_file* f) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
    }

    static int open(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<FaultVfs*>(v->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->owner = self;
        const int rc = self->real_->xOpen(self->real_, name, inner(f), flags, outFlags);
        if (inner(f)->pMethods != nullptr) {
            file->base.pMethods = &self->methods_;
        }
        return rc;
    }

    // SQLITE_OK, or the failure of this operation; errno is what the system would have said.
    int fault(int ioErrorCode) {
        if (!armed_) {
            return SQLITE_OK;
        }
        ++count_;
        if (count_ < failAt_ || (count_ > failAt_ && !persist_)) {
            return SQLITE_OK;
        }
        fired_ = true;
        if (failure_ == Failure::full) {
            errno = ENOSPC;
            return SQLITE_FULL;
        }
        errno = EIO;
        return ioErrorCode;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    bool armed_ = false;
    bool persist_ = false;
    bool fired_ = false;
    bool shmFails_ = false;
    Failure failure_ = Failure::full;
    long failAt_ = 0;
    long count_ = 0;
};

}  // namespace ch::test
