// Reading a directory's names a batch at a time.
#include "directory_names.h"

#include <dirent.h>

namespace qsys::dos {

namespace {

// As large a batch as the C library's own directory streams take.
constexpr size_t kBatchBytes = 32768;

}  // namespace

DirectoryNames::DirectoryNames(int dirFd) : fd_(dirFd), batch_(new char[kBatchBytes]) {}

bool DirectoryNames::next(std::string_view& name) {
    for (;;) {
        if (at_ == filled_) {
            ssize_t got = getdents64(fd_, batch_.get(), kBatchBytes);
            if (got <= 0) {
                failed_ = got < 0;
                return false;
            }
            filled_ = size_t(got);
            at_ = 0;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(batch_.get() + at_);
        at_ += entry->d_reclen;
        name = entry->d_name;
        if (name != "." && name != "..") return true;
    }
}

}  // namespace qsys::dos
