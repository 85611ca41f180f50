// Overwriting a range of a file in place without losing a byte: the file
// must still be the one meant, the blocks are reserved before anything is
// written, and a write that fails part-way is undone.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qsys::dos {

// The file behind fd is a regular file still linked under some name, or a
// block device, still `length` bytes long, and the range lies inside it.
// Its status goes to st.
bool StillTheFile(int fd, uint64_t length, uint64_t offset, size_t count, struct stat& st);

// Reserves the blocks of the range without changing the file's length, so
// that a full disk fails here rather than half-way through the write.
// True also where the file system cannot reserve.
bool ReserveRange(int fd, uint64_t offset, size_t count);

// Writes every byte or fails; EFBIG (a file-size limit), ENOSPC and short
// writes that make no progress all end here as a failure.
bool WriteExactly(int fd, const uint8_t* data, size_t count, uint64_t offset);

// Flushes the file's data (and what is needed to read it back) to the disk.
bool FlushData(int fd);

// Reads exactly count bytes; false on an error or a short read.
bool ReadRange(int fd, uint64_t offset, uint8_t* into, size_t count);

enum class WriteOutcome {
    Written,     // every changed byte is on the disk
    RolledBack,  // the write failed; the bytes before are back on the disk
    Damaged,     // the write failed and so did putting the bytes back
};
// Writes the bytes of `after` that differ from `before` (the range as it
// is on disk now) and flushes them.  A failure puts `before` back.
WriteOutcome WriteChanges(int fd, uint64_t offset, const uint8_t* before, const uint8_t* after, size_t count);

// One range of an overwrite: `have` is what the file holds there now,
// `want` what it is to hold.
struct RangeChange {
    uint64_t offset = 0;
    const uint8_t* have = nullptr;
    const uint8_t* want = nullptr;
    size_t count = 0;
};
// WriteChanges over several ranges as one: a failure in any puts `have`
// back in all of them.
WriteOutcome WriteRangeChanges(int fd, const std::vector<RangeChange>& ranges);

// Tests only: called once the record of a large overwrite (its data file
// and its entry in the journal) is on the disk, before the file is written.
extern void (*beforeFileWrites)();
// Tests only: called after a journaled write has reached the disk and
// before its commit mark is written, to stop the process there.
extern void (*beforeCommitMark)();
// Tests only: asked before every write and flush (WriteExactly, FlushData);
// an answer other than 0 makes that call fail with it as errno, after
// writing half of the bytes when it is kShortWrite.
extern int (*ioFault)(bool isFlush);
constexpr int kShortWrite = -1;

}  // namespace qsys::dos
