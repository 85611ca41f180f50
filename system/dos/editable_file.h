// What the file calls open and write back in place: regular files and block
// devices (a disk, a partition, a loop device).  A device's length is the
// device's own, not the length its node reports.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace qsys::dos {

bool IsEditableKind(mode_t mode);

// The length of the file or device behind fd, whose status is st; false
// when it cannot be told.
bool EditableLength(int fd, const struct stat& st, uint64_t& length);

// A block device that takes no writes: a read-only loop device, a
// write-protected disk.
bool ReadOnlyDevice(int fd, const struct stat& st);

}  // namespace qsys::dos
