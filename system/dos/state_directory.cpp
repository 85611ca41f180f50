#include "state_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos_internal.h"
#include "range_write.h"

namespace qsys::dos::journal {
namespace {

// The names on the way down to path; "." names nothing.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts = SplitHostPath(path);
    std::erase(parts, ".");
    return parts;
}

// What makes a directory on the way unacceptable, or "".  The state
// directory and ours must be the user's; those above may be root's too,
// and may be writable by others only when sticky (as /tmp is), so that
// nobody else can swap what lies below.
std::string DirectoryFault(const struct stat& st, bool isPrivate) {
    const uid_t user = geteuid();
    if (st.st_uid != user && (isPrivate || st.st_uid != 0)) return " belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (isPrivate || (st.st_mode & S_ISVTX) == 0))
        return " is writable by group or others";
    return "";
}

// Why an entry could not be opened as a directory.
std::string OpenFault(int parent, const std::string& name) {
    const int error = errno;
    struct stat st {};
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return " is a link";
        if (!S_ISDIR(st.st_mode)) return " is not a directory";
    }
    return std::string(": ") + strerror(error);
}

}  // namespace

std::string StateDirectoryPath() {
    const char* state = getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/quillon";
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/quillon";
    return "";
}

StateDirectory::StateDirectory(bool create) {
    path_ = StateDirectoryPath();
    if (path_.empty()) return;
    const std::vector<std::string> parts = Components(path_);
    // The last two are the state directory and ours; with a state directory
    // of "/" that is "/" itself and ours.
    const size_t firstPrivate = parts.size() >= 2 ? parts.size() - 2 : 0;
    int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    std::string reached = "/";
    if (fd < 0 || fstat(fd, &st) != 0) {
        problem_ = std::string("/: ") + strerror(errno);
        if (fd >= 0) close(fd);
        return;
    }
    if (std::string fault = DirectoryFault(st, parts.size() < 2); !fault.empty()) {
        problem_ = "/" + fault;
        close(fd);
        return;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool isPrivate = i >= firstPrivate;
        const std::string& name = parts[i];
        const std::string next = (reached == "/" ? "" : reached) + "/" + name;
        // Links above the state directory are followed (a home reached
        // through one is common); the private two are never links.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (isPrivate ? O_NOFOLLOW : 0);
        int child = openat(fd, name.c_str(), flags);
        if (child < 0 && errno == ENOENT) {
            if (!create) {   // nothing kept yet, and nothing to make
                close(fd);
                return;
            }
            if (st.st_uid != geteuid()) {
                problem_ = next + " does not exist, and " + reached + " belongs to another user";
                close(fd);
                return;
            }
            if (mkdirat(fd, name.c_str(), 0700) == 0) fsync(fd);
            child = openat(fd, name.c_str(), flags);
        }
        if (child < 0) {
            problem_ = next + OpenFault(fd, name);
            close(fd);
            return;
        }
        close(fd);
        fd = child;
        if (fstat(fd, &st) != 0) {
            problem_ = next + ": " + strerror(errno);
            close(fd);
            return;
        }
        if (std::string fault = DirectoryFault(st, isPrivate); !fault.empty()) {
            problem_ = next + fault;
            close(fd);
            return;
        }
        reached = next;
    }
    fd_ = fd;
}

StateDirectory::~StateDirectory() {
    if (fd_ >= 0) close(fd_);
}

int StateDirectory::openFile(const std::string& name, int flags, std::string& problem) const {
    problem.clear();
    if (fd_ < 0) return -1;
    const std::string shown = path_ + "/" + name;
    int fd = openat(fd_, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno != ENOENT) problem = shown + (errno == ELOOP ? " is a link" : std::string(": ") + strerror(errno));
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) problem = shown + ": " + strerror(errno);
    else if (!S_ISREG(st.st_mode)) problem = shown + " is not a regular file";
    else if (st.st_uid != geteuid()) problem = shown + " belongs to another user";
    else if ((st.st_mode & 077) != 0) problem = shown + " is open to other users";
    else if (st.st_nlink != 1) problem = shown + " has other names";
    if (problem.empty()) return fd;
    close(fd);
    return -1;
}

bool StateDirectory::replaceFile(const std::string& name, const void* bytes, size_t size) const {
    if (fd_ < 0) return false;
    const std::string temporary = name + ".new";
    unlinkat(fd_, temporary.c_str(), 0);
    int fd = openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = WriteExactly(fd, static_cast<const uint8_t*>(bytes), size, 0) && FlushData(fd);
    close(fd);
    ok = ok && renameat(fd_, temporary.c_str(), fd_, name.c_str()) == 0 && fsync(fd_) == 0;
    if (!ok) unlinkat(fd_, temporary.c_str(), 0);
    return ok;
}

bool StateDirectory::removeFile(const std::string& name) const {
    return fd_ >= 0 && unlinkat(fd_, name.c_str(), 0) == 0 && fsync(fd_) == 0;
}

}  // namespace qsys::dos::journal
