// The run time's file calls on host files.  Handles are small numbers from 5
// on (0 to 4 belong to the standard devices), each mapped to a host fd and
// a position of its own: a seek is no system call, a read or a write is one
// at the handle's position.  Only regular files and block devices are ever
// opened, and never in a way that can block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "dos_internal.h"
#include "editable_file.h"
#include "qdos.h"

namespace qsys::dos {
namespace {

constexpr int kFirstHandle = 5;
constexpr int kMaxHandles = 64;

std::vector<int>& HandleTable() {
    static std::vector<int> fds(kMaxHandles, -1);
    return fds;
}

// Each handle's position.
std::vector<int64_t>& PositionTable() {
    static std::vector<int64_t> positions(kMaxHandles, 0);
    return positions;
}

// The host path each handle was opened by, as the journal records it.
std::vector<std::string>& PathTable() {
    static std::vector<std::string> paths(kMaxHandles);
    return paths;
}

int HostFd(int handle) {
    int index = handle - kFirstHandle;
    if (index < 0 || index >= kMaxHandles) return -1;
    return HandleTable()[index];
}

int& LastError() {
    static int error = 0;
    return error;
}

// Records why a call failed; returns -1 for the caller to return.
int Failed(int error) {
    LastError() = error;
    return -1;
}

int ErrorOf(int hostError) {
    switch (hostError) {
        case ENOENT: case ELOOP: return DOS_ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return DOS_ERROR_NOT_DIRECTORY;
        case EACCES: case EPERM: case EROFS: case ETXTBSY: return DOS_ERROR_ACCESS_DENIED;
        case EISDIR: return DOS_ERROR_IS_DIRECTORY;
        case ENAMETOOLONG: return DOS_ERROR_NAME_TOO_LONG;
        case EMFILE: case ENFILE: return DOS_ERROR_TOO_MANY_FILES;
        case ENXIO: case ENODEV: return DOS_ERROR_NOT_REGULAR_FILE;
        default: return DOS_ERROR_GENERAL_FAILURE;
    }
}

// 0, or the DOS error code of a name that does not lead to an entry.
int ResolveHostFile(const char* name, std::string& hostPath) {
    if (!name || !*name) return DOS_ERROR_FILE_NOT_FOUND;
    ResolvedPath path;
    if (int error = ResolveName(name, path)) return error;
    hostPath = HostPath(path);
    return hostPath.empty() ? DOS_ERROR_INVALID_DRIVE : 0;
}

// 0 when it is a regular file or a block device.
int EditableFile(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return DOS_ERROR_IS_DIRECTORY;
    return IsEditableKind(st.st_mode) ? 0 : DOS_ERROR_NOT_REGULAR_FILE;
}

// The length of the open file or device; -1 when it cannot be told.
int64_t LengthOf(int fd) {
    struct stat st {};
    uint64_t length = 0;
    return fstat(fd, &st) == 0 && EditableLength(fd, st, length) ? static_cast<int64_t>(length) : -1;
}

}  // namespace

bool HandleFile(int handle, int& fd, std::string& hostPath) {
    fd = HostFd(handle);
    if (fd < 0) return false;
    hostPath = PathTable()[handle - kFirstHandle];
    return true;
}

}  // namespace qsys::dos

using namespace qsys::dos;

int dos_access(const char* name, int mode) {
    std::lock_guard guard(DosLock());
    std::string host;
    if (int error = ResolveHostFile(name, host)) return Failed(error);
    int want = (mode & DOS_ACCESS_WRITE) ? W_OK : F_OK;
    return access(host.c_str(), want) == 0 ? 0 : Failed(ErrorOf(errno));
}

int dos_open(const char* name, int accessCode) {
    std::lock_guard guard(DosLock());
    int flags;
    switch (accessCode & 3) {
        case DOS_OPEN_READ: flags = O_RDONLY; break;
        case DOS_OPEN_WRITE: flags = O_WRONLY; break;
        case DOS_OPEN_READWRITE: flags = O_RDWR; break;
        default: return Failed(DOS_ERROR_INVALID_FUNCTION);
    }
    std::string host;
    if (int error = ResolveHostFile(name, host)) return Failed(error);
    // Look before opening so no device or pipe is even opened, then check the
    // opened file again: the name may have changed in between.
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return Failed(ErrorOf(errno));
    if (int error = EditableFile(st)) return Failed(error);
    auto& table = HandleTable();
    int slot = 0;
    while (slot < kMaxHandles && table[slot] >= 0) ++slot;
    if (slot == kMaxHandles) return Failed(DOS_ERROR_TOO_MANY_FILES);
    int fd;
    do fd = open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return Failed(ErrorOf(errno));
    int error = fstat(fd, &st) != 0 ? ErrorOf(errno) : EditableFile(st);
    // A device that takes no writes still opens for writing.
    if (!error && flags != O_RDONLY && ReadOnlyDevice(fd, st)) error = DOS_ERROR_ACCESS_DENIED;
    if (!error && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = ErrorOf(errno);
    if (error) {
        close(fd);
        return Failed(error);
    }
    table[slot] = fd;
    PositionTable()[slot] = 0;
    PathTable()[slot] = host;
    return slot + kFirstHandle;
}

int dos_last_error() {
    std::lock_guard guard(DosLock());
    return LastError();
}

int dos_close(int handle) {
    std::lock_guard guard(DosLock());
    int fd = HostFd(handle);
    if (fd < 0) return -1;
    HandleTable()[handle - kFirstHandle] = -1;
    PathTable()[handle - kFirstHandle].clear();
    return close(fd) == 0 || errno == EINTR ? 0 : -1;
}

int64_t dos_lseek(int handle, int64_t offset, int origin) {
    std::lock_guard guard(DosLock());
    int fd = HostFd(handle);
    if (fd < 0) return -1;
    int64_t& position = PositionTable()[handle - kFirstHandle];
    int64_t base;
    switch (origin) {
        case DOS_SEEK_SET: base = 0; break;
        case DOS_SEEK_CUR: base = position; break;
        case DOS_SEEK_END:
            base = LengthOf(fd);
            if (base < 0) return -1;
            break;
        default: return -1;
    }
    // An offset before the start, or past the largest one, is not taken.
    int64_t at;
    if (__builtin_add_overflow(base, offset, &at) || at < 0) return -1;
    position = at;
    return at;
}

int dos_read(int handle, void* buffer, unsigned count) {
    std::lock_guard guard(DosLock());
    int fd = HostFd(handle);
    if (fd < 0 || (!buffer && count)) return -1;
    if (count > unsigned(INT32_MAX)) count = INT32_MAX;
    int64_t& position = PositionTable()[handle - kFirstHandle];
    unsigned done = 0;
    while (done < count) {
        ssize_t got = pread(fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += unsigned(got);
    }
    position += done;
    return int(done);
}

int dos_write(int handle, const void* buffer, unsigned count) {
    std::lock_guard guard(DosLock());
    int fd = HostFd(handle);
    if (fd < 0 || (!buffer && count) || count > unsigned(INT32_MAX)) return -1;
    int64_t& position = PositionTable()[handle - kFirstHandle];
    unsigned done = 0;
    while (done < count) {
        ssize_t put = pwrite(fd, static_cast<const char*>(buffer) + done, count - done,
                             static_cast<off_t>(position + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            position += done;
            return -1;
        }
        done += unsigned(put);
    }
    position += done;
    // The bytes must be on the disk before the write is reported as done.
    int synced;
    do synced = fdatasync(fd);
    while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno == EINVAL) synced = fsync(fd);
    return synced == 0 ? int(count) : -1;
}

int64_t dos_filelength(int handle) {
    std::lock_guard guard(DosLock());
    int fd = HostFd(handle);
    return fd < 0 ? -1 : LengthOf(fd);
}
