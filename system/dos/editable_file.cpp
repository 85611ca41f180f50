/*
 * Tells from a file's status whether it can be edited in place, asking the kernel by ioctl for a
 * block device's size and write protection.
 */
#include "editable_file.h"

#include <cstddef>   // the size_t that linux/fs.h's ioctl numbers use

#include <linux/fs.h>
#include <sys/ioctl.h>

namespace qsys::dos {

bool IsEditableKind(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

bool EditableLength(int fd, const struct stat& st, uint64_t& length) {
    if (S_ISREG(st.st_mode)) {
        length = static_cast<uint64_t>(st.st_size);
        return true;
    }
    // A size above INT64_MAX is refused, since LengthOf casts it to int64_t, where negative means
    // failure.
    return S_ISBLK(st.st_mode) && ioctl(fd, BLKGETSIZE64, &length) == 0 && length <= uint64_t(INT64_MAX);
}

bool ReadOnlyDevice(int fd, const struct stat& st) {
    int readOnly = 0;
    // A failed query also gives false.
    return S_ISBLK(st.st_mode) && ioctl(fd, BLKROGET, &readOnly) == 0 && readOnly != 0;
}

}  // namespace qsys::dos
