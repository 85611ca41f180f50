// The rollback journal's format: records of overwrites (the bytes before and
// after), and marks that settle them.  Both end in a CRC-32, so a record or
// mark cut short by a crash, or damaged, ends the readable journal there.
//
// Record, little-endian:
//   "QJRN"  u32 sequence  u64 device  u64 inode  u64 fileLength  u64 offset
//   i64 savedAt (seconds since 1970)  u32 count  u16 pathLength
//   path[pathLength]  before[count]  after[count]  u32 crc32 (of all before it)
// Mark:
//   "QJMK"  u32 sequence (of the record it settles)  u8 state  u32 crc32
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qsys::dos::journal {

// What became of an overwrite.  A record without a mark is pending: the
// file may hold the bytes before, the bytes after, or a mixture.
enum class State : uint8_t {
    Pending = 0,
    Committed = 'C',   // the bytes after reached the file
    Undone = 'U',      // the bytes before are back (or were never replaced)
    Resolved = 'R',    // left as the file holds it, by the user's choice
};

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t length = 0;
    std::string path;   // as last opened; for people, not for matching

    // The same file as far as the journal can tell: the path may differ.
    bool sameFile(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && length == other.length;
    }
};

struct Record {
    uint32_t sequence = 0;
    FileIdentity file;
    uint64_t offset = 0;
    int64_t savedAt = 0;
    std::vector<uint8_t> before, after;   // of equal length
    State state = State::Pending;
};

std::vector<uint8_t> EncodeRecord(const Record& record);
std::vector<uint8_t> EncodeMark(uint32_t sequence, State state);
// The bytes the record takes when written again as it stands: its record,
// and a mark unless it is pending.
size_t SettledSize(const Record& record);

struct Contents {
    std::vector<Record> records;   // in the order written, marks applied
    size_t validLength = 0;        // bytes up to the end of the last whole entry
};
// Reads entries up to the first one that is cut short or damaged.  A mark
// for no known record is damage too.
Contents Parse(const uint8_t* data, size_t size);

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace qsys::dos::journal
