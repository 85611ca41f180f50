/*
 * Overwrites byte ranges of an open file in place and reports whether they were written, undone or
 * left damaged. WriteRangeChanges takes the ranges in order through WriteChanges, which writes
 * only the differing runs and flushes before the next range starts. Undoing is the same
 * compare-and-write with the two buffers swapped, so the old bytes passed in must match what the
 * file holds. The write path does not call StillTheFile or ReserveRange; a caller has to run them
 * first.
 */
#include "range_write.h"

#include "editable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qsys::dos {

void (*beforeCommitMark)() = nullptr;
void (*beforeFileWrites)() = nullptr;
int (*ioFault)(bool isFlush) = nullptr;

namespace {

// Writes the runs of bytes where `want` differs from `have`, stopping at
// the first failure; `reached` is the end of the last run tried.
bool WriteRuns(int fd, uint64_t offset, const uint8_t* have, const uint8_t* want, size_t count, size_t& reached) {
    reached = 0;
    size_t i = 0;
    while (i < count) {
        if (have[i] == want[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < count && have[end] != want[end]) ++end;
        // Set before the write, since a run that fails may already have put some of its bytes in
        // the file.
        reached = end;
        if (!WriteExactly(fd, want + i, end - i, offset + i)) return false;
        i = end;
    }
    return true;
}

}  // namespace

bool WriteExactly(int fd, const uint8_t* data, size_t count, uint64_t offset) {
    if (int fault = ioFault ? ioFault(false) : 0; fault != 0) {
        if (fault == kShortWrite) {
            WriteExactly(fd, data, count / 2, offset);
            fault = ENOSPC;
        }
        errno = fault;
        return false;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t put = pwrite(fd, data + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        // Zero progress counts as failure too, or the loop would never end.
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool FlushData(int fd) {
    if (int fault = ioFault ? ioFault(true) : 0; fault != 0) {
        // kShortWrite is negative and no errno value, so a flush reports EIO in its place.
        errno = fault == kShortWrite ? EIO : fault;
        return false;
    }
    int r;
    do r = fdatasync(fd);
    while (r != 0 && errno == EINTR);
    if (r != 0 && errno == EINVAL) r = fsync(fd);
    return r == 0;
}

bool StillTheFile(int fd, uint64_t length, uint64_t offset, size_t count, struct stat& st) {
    uint64_t now = 0;
    // Subtracting avoids the overflow offset + count could have, and the test before it keeps the
    // difference from wrapping: with length 100 and offset 90, a count of 10 passes and 11 fails.
    return fstat(fd, &st) == 0 && IsEditableKind(st.st_mode) && st.st_nlink > 0 && EditableLength(fd, st, now) &&
           now == length && offset <= length && count <= length - offset;
}

bool ReserveRange(int fd, uint64_t offset, size_t count) {
    // A device has all its blocks; asking it to reserve some would only
    // be refused for a range not on its block boundaries.
    struct stat st {};
    // fallocate refuses a length of zero, so an empty range succeeds here.
    if (count == 0 || (fstat(fd, &st) == 0 && S_ISBLK(st.st_mode))) return true;
    int r;
    do r = fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(count));
    while (r != 0 && errno == EINTR);
    return r == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
}

bool ReadRange(int fd, uint64_t offset, uint8_t* into, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

WriteOutcome WriteChanges(int fd, uint64_t offset, const uint8_t* before, const uint8_t* after, size_t count) {
    size_t reached = 0;
    if (WriteRuns(fd, offset, before, after, count, reached) && FlushData(fd)) return WriteOutcome::Written;
    // Put back what may have been written: every run up to the one that failed.
    size_t ignored = 0;
    // With ABCDEF becoming ABXDYF, a failure on the Y leaves reached at 5, so C and E are written
    // back and F is not looked at.
    const bool restored = WriteRuns(fd, offset, after, before, reached, ignored) && FlushData(fd);
    return restored ? WriteOutcome::RolledBack : WriteOutcome::Damaged;
}

}  // namespace qsys::dos

namespace qsys::dos {

WriteOutcome WriteRangeChanges(int fd, const std::vector<RangeChange>& ranges) {
    for (size_t k = 0; k < ranges.size(); ++k) {
        const RangeChange& r = ranges[k];
        const WriteOutcome outcome = WriteChanges(fd, r.offset, r.have, r.want, r.count);
        if (outcome == WriteOutcome::Written) continue;
        // The ranges before the one that failed were written whole.
        bool restored = outcome == WriteOutcome::RolledBack;
        // The call stands before && restored so that each earlier range is still put back after
        // one has failed.
        for (size_t j = 0; j < k; ++j)
            restored = WriteChanges(fd, ranges[j].offset, ranges[j].want, ranges[j].have, ranges[j].count) ==
                           WriteOutcome::Written && restored;
        return restored ? WriteOutcome::RolledBack : WriteOutcome::Damaged;
    }
    return WriteOutcome::Written;
}

}  // namespace qsys::dos
