// The names of a host directory as the kernel hands them over, read in
// batches straight from the directory's descriptor and looked at in place:
// a pass over a directory of many entries costs little more than the
// kernel's own part of it.
#pragma once

#include <memory>
#include <string_view>

namespace qsys::dos {

class DirectoryNames {
public:
    // Reads from dirFd's current position; the descriptor stays the caller's.
    explicit DirectoryNames(int dirFd);
    // The next name, "." and ".." left out, valid until the next call; false
    // at the end, or when the directory cannot be read: then failed() says
    // so and errno why.
    bool next(std::string_view& name);
    bool failed() const { return failed_; }

private:
    int fd_;
    std::unique_ptr<char[]> batch_;
    size_t filled_ = 0, at_ = 0;
    bool failed_ = false;
};

}  // namespace qsys::dos
