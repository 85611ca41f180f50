// The rollback journal's format: records of overwrites (the bytes before and
// after, over one or more ranges of one file), and marks that settle them.
// Both end in a CRC-32, so a record or mark cut short by a crash, or
// damaged, ends the readable journal there.  Each kind of entry has a magic
// of its own: an entry of a kind this version does not know ends the
// readable journal too, so a newer journal is never misread.
//
// Record, little-endian:
//   "QJR2"  u32 sequence  u64 device  u64 inode  u64 fileLength
//   u8 hasBirth  i64 birthSeconds  u32 birthNanoseconds
//   i64 savedAt (seconds since 1970)  u32 rangeCount  u16 pathLength
//   path[pathLength]
//   rangeCount times: u64 offset  u32 count  before[count]  after[count]
//   u32 crc32 (of all before it)
// Record of the first version (one range, no birth time), still read:
//   "QJRN"  u32 sequence  u64 device  u64 inode  u64 fileLength  u64 offset
//   i64 savedAt  u32 count  u16 pathLength  path  before  after  u32 crc32
// Record whose bytes are kept in a data file beside the journal (a change
// too large for the journal to hold), so that the journal stays small:
//   "QJRD"  u32 sequence  u64 device  u64 inode  u64 fileLength
//   u8 hasBirth  i64 birthSeconds  u32 birthNanoseconds
//   i64 savedAt  u64 rangeCount  u64 first  u64 last (the first and last
//   byte changed)  u64 changed (bytes)  u64 dataLength  u32 dataCrc32
//   u16 pathLength  path[pathLength]  u32 crc32 (of all before it)
// Its data file (see DataFileName), read only when its length and CRC-32
// are those recorded:
//   "QJD1", then rangeCount times:
//   u8 flags (1: a keep mask, 2: a pattern follows; without it the range
//   repeats the pattern and mask of the range before)
//   varint gap (from the end of the range before, or from 0)  varint count
//   [u32 period  pattern[period]  keep[period] (when masked)]  before[count]
// Varints are little-endian groups of 7 bits, the high bit set on all but
// the last.  The bytes after a range are its pattern repeated from its
// first byte, with the bits set in keep taken from the bytes before.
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
    Resolved = 'R',    // left as the file holds it
};

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t length = 0;
    // When the file was made, where the file system keeps it: a new file
    // on an inode freed a moment ago differs here.
    bool hasBirth = false;
    int64_t birthSeconds = 0;
    uint32_t birthNanoseconds = 0;
    std::string path;   // as last opened; for people, not for matching

    // A record made with this identity applies to the file `now`: every
    // field recorded is the same (the path may differ).
    bool appliesTo(const FileIdentity& now) const {
        return device == now.device && inode == now.inode && length == now.length &&
               (!hasBirth || (now.hasBirth && birthSeconds == now.birthSeconds &&
                              birthNanoseconds == now.birthNanoseconds));
    }
};

// One run of bytes overwritten: before and after are of equal length.
struct Range {
    uint64_t offset = 0;
    std::vector<uint8_t> before, after;
};

// What the journal says of a record's data file.
struct DataFile {
    uint64_t rangeCount = 0;
    uint64_t first = 0, last = 0;   // the first and last byte changed
    uint64_t changed = 0;           // how many bytes changed
    uint64_t length = 0;            // of the data file
    uint32_t crc = 0;               // of the data file
};

struct Record {
    uint32_t sequence = 0;
    FileIdentity file;
    int64_t savedAt = 0;
    std::vector<Range> ranges;   // apart from each other, in file order
    State state = State::Pending;
    bool inDataFile = false;     // the ranges are in its data file, not in ranges
    DataFile data;
};

// The name of a record's data file in the state directory, beside the
// journal named by the same base name: "801-4d2.1f.data".
std::string DataFileName(const std::string& baseName, uint32_t sequence);
constexpr char kDataMagic[4] = {'Q', 'J', 'D', '1'};
constexpr uint8_t kDataKeep = 1, kDataPattern = 2;
// Puts value as a varint at `at` (room for 10 bytes); the bytes it took.
size_t PutVarint(uint8_t* at, uint64_t value);

std::vector<uint8_t> EncodeRecord(const Record& record);
std::vector<uint8_t> EncodeMark(uint32_t sequence, State state);
// The bytes the record takes when written again as it stands: its record,
// and a mark unless it is pending.
size_t SettledSize(const Record& record);

struct Contents {
    std::vector<Record> records;   // in the order written, marks applied
    size_t validLength = 0;        // bytes up to the end of the last whole entry
};
// Reads entries up to the first one that is cut short, damaged or of a
// kind unknown here.  A mark for no known record is damage too.
Contents Parse(const uint8_t* data, size_t size);

// The CRC-32 of data; with `previous`, that of the bytes it was computed
// over followed by these.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t previous = 0);

// Fields as the journal and the draft store them: little-endian, `bytes`
// long.
void PutLittleEndian(uint8_t* at, uint64_t value, int bytes);
uint64_t GetLittleEndian(const uint8_t* at, int bytes);

// A file's identity as both store it, without its path:
//   u64 device  u64 inode  u64 fileLength
//   u8 hasBirth  i64 birthSeconds  u32 birthNanoseconds
constexpr size_t kStoredIdentitySize = 8 * 3 + 1 + 8 + 4;
void PutIdentity(uint8_t* at, const FileIdentity& file);
FileIdentity GetIdentity(const uint8_t* at);

}  // namespace qsys::dos::journal
