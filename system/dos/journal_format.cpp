/*
 * Turns journal records and marks into bytes and back. The encoders append fields to a vector in
 * file order and close it with a CRC over all they wrote; Parse walks a journal from the front,
 * picks a parser by magic, sets the state of the record each mark names, and stops at the first
 * entry that doesn't hold. The parsers read at fixed offsets, so a field's place must change in
 * the encoder, the size constants and the parser together.
 */
#include "journal_format.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace qsys::dos::journal {
namespace {

constexpr char kRecordMagic[4] = {'Q', 'J', 'R', '2'};
constexpr char kFirstRecordMagic[4] = {'Q', 'J', 'R', 'N'};
constexpr char kDataRecordMagic[4] = {'Q', 'J', 'R', 'D'};
constexpr char kMarkMagic[4] = {'Q', 'J', 'M', 'K'};
// Adds up to 59: the range count sits at 53 and the path length at 57, the offsets ParseRecord
// reads.
constexpr size_t kRecordFixed = 4 + 4 + 8 * 3 + 1 + 8 + 4 + 8 + 4 + 2;   // up to the path
constexpr size_t kRangeFixed = 8 + 4;
constexpr size_t kFirstRecordFixed = 4 + 4 + 8 * 5 + 4 + 2;
constexpr size_t kDataRecordFixed = 4 + 4 + kStoredIdentitySize + 8 + 8 * 5 + 4 + 2;   // up to the path
constexpr size_t kMarkSize = 4 + 4 + 1 + 4;

// Eight tables, so that eight bytes go through at a time: data files run
// to gigabytes.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables kCrcTables = [] {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Table 0 is the CRC step of a single byte, bit by bit, low bit first.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    // Table k holds the effect of a byte followed by k zero bytes, one more table 0 step on the
    // entry of table k - 1. So table 0 must be complete and k must rise.
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}();

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    // Grow first, then take data(): growing may move the buffer.
    out.resize(out.size() + size_t(bytes));
    PutLittleEndian(out.data() + out.size() - size_t(bytes), value, bytes);
}

uint64_t Get(const uint8_t* at, int bytes) { return GetLittleEndian(at, bytes); }

// Four bytes as one load where the machine is little-endian, as the CRC's
// inner loop wants.
inline uint32_t LoadLittleEndian32(const uint8_t* at) {
    uint32_t value;
    // Copied with memcpy since the address need not be aligned for a 32-bit load.
    memcpy(&value, at, 4);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    return value;
}

void PutCrc(std::vector<uint8_t>& out, size_t from) {
    // The CRC is worked out before Put grows the vector, so it doesn't cover itself.
    Put(out, Crc32(out.data() + from, out.size() - from), 4);
}

bool CrcHolds(const uint8_t* entry, size_t lengthWithoutCrc) {
    // Reads four bytes past the given length; callers check first that they are there.
    return Crc32(entry, lengthWithoutCrc) == Get(entry + lengthWithoutCrc, 4);
}

bool KnownState(uint8_t state) {
    // Pending is not among them: a mark exists to settle a record, so one with state 0 counts as
    // damage.
    return state == uint8_t(State::Committed) || state == uint8_t(State::Undone) ||
           state == uint8_t(State::Resolved);
}

// A path longer than its 16-bit length can say is cut.
size_t StoredPathLength(const Record& record) {
    return record.file.path.size() > 0xFFFF ? 0xFFFF : record.file.path.size();
}

size_t RecordSize(const Record& record) {
    if (record.inDataFile) return kDataRecordFixed + StoredPathLength(record) + 4;
    size_t size = kRecordFixed + StoredPathLength(record) + 4;
    // Twice before.size(), as before and after are equally long. With a 10-byte path and one
    // 5-byte range: 59 + 10 + 4 + 12 + 10 = 95 bytes.
    for (const Range& range : record.ranges) size += kRangeFixed + 2 * range.before.size();
    return size;
}

// A record of the current version at entry, `left` bytes on; the bytes it
// takes, or 0 when it is cut short or damaged.
size_t ParseRecord(const uint8_t* entry, size_t left, Record& r) {
    if (left < kRecordFixed) return 0;
    const uint64_t rangeCount = Get(entry + 53, 4);
    const uint64_t pathLength = Get(entry + 57, 2);
    // Walk the ranges' lengths first, each checked against what is left.
    uint64_t at = kRecordFixed + pathLength;
    // Each range takes at least 12 bytes, so a wild rangeCount runs out of `left` early, before
    // the resize below could ask for that many ranges. The sums are 64-bit and can't wrap on
    // 32-bit counts.
    for (uint64_t i = 0; i < rangeCount; ++i) {
        if (at + kRangeFixed > left) return 0;
        at += kRangeFixed + 2 * Get(entry + at + 8, 4);
        if (at > left) return 0;
    }
    const uint64_t total = at + 4;
    // The CRC is checked before r is touched, so a damaged record fills in nothing.
    if (total > left || !CrcHolds(entry, total - 4)) return 0;
    r.sequence = static_cast<uint32_t>(Get(entry + 4, 4));
    r.file = GetIdentity(entry + 8);
    r.savedAt = static_cast<int64_t>(Get(entry + 45, 8));
    const uint8_t* p = entry + kRecordFixed;
    r.file.path.assign(reinterpret_cast<const char*>(p), pathLength);
    p += pathLength;
    r.ranges.resize(rangeCount);
    for (Range& range : r.ranges) {
        range.offset = Get(p, 8);
        const size_t count = Get(p + 8, 4);
        p += kRangeFixed;
        range.before.assign(p, p + count);
        range.after.assign(p + count, p + 2 * count);
        p += 2 * count;
    }
    return total;
}

size_t ParseDataRecord(const uint8_t* entry, size_t left, Record& r) {
    if (left < kDataRecordFixed) return 0;
    // The path length is the last field of the fixed part, hence the - 2.
    const uint64_t pathLength = Get(entry + kDataRecordFixed - 2, 2);
    const uint64_t total = kDataRecordFixed + pathLength + 4;
    if (total > left || !CrcHolds(entry, total - 4)) return 0;
    r.sequence = static_cast<uint32_t>(Get(entry + 4, 4));
    r.file = GetIdentity(entry + 8);
    // Past magic, sequence and identity, at byte 45; the offsets from p follow the order in which
    // EncodeRecord puts the fields.
    const uint8_t* p = entry + 8 + kStoredIdentitySize;
    r.savedAt = static_cast<int64_t>(Get(p, 8));
    r.inDataFile = true;
    r.data.rangeCount = Get(p + 8, 8);
    r.data.first = Get(p + 16, 8);
    r.data.last = Get(p + 24, 8);
    r.data.changed = Get(p + 32, 8);
    r.data.length = Get(p + 40, 8);
    r.data.crc = static_cast<uint32_t>(Get(p + 48, 4));
    r.file.path.assign(reinterpret_cast<const char*>(entry + kDataRecordFixed), pathLength);
    return total;
}

size_t ParseFirstRecord(const uint8_t* entry, size_t left, Record& r) {
    if (left < kFirstRecordFixed) return 0;
    const uint64_t count = Get(entry + 48, 4);
    const uint64_t pathLength = Get(entry + 52, 2);
    // The single range has no header of its own: its count and offset stand in the fixed part, and
    // its bytes before and after follow the path.
    const uint64_t total = kFirstRecordFixed + pathLength + 2 * count + 4;
    if (total > left || !CrcHolds(entry, total - 4)) return 0;
    r.sequence = static_cast<uint32_t>(Get(entry + 4, 4));
    // hasBirth stays false here, so appliesTo compares only device, inode and length for these
    // records.
    r.file.device = Get(entry + 8, 8);
    r.file.inode = Get(entry + 16, 8);
    r.file.length = Get(entry + 24, 8);
    Range range;
    range.offset = Get(entry + 32, 8);
    r.savedAt = static_cast<int64_t>(Get(entry + 40, 8));
    const uint8_t* p = entry + kFirstRecordFixed;
    r.file.path.assign(reinterpret_cast<const char*>(p), pathLength);
    p += pathLength;
    range.before.assign(p, p + count);
    range.after.assign(p + count, p + 2 * count);
    r.ranges.push_back(std::move(range));
    return total;
}

}  // namespace

void PutLittleEndian(uint8_t* at, uint64_t value, int bytes) {
    // Bits above the given width are dropped; `bytes` may be 8 at most, or the shift would exceed
    // the value's width.
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLittleEndian(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    // Widened before the shift: a plain int could not hold the bytes from the fifth on.
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

void PutIdentity(uint8_t* at, const FileIdentity& file) {
    PutLittleEndian(at, file.device, 8);
    PutLittleEndian(at + 8, file.inode, 8);
    PutLittleEndian(at + 16, file.length, 8);
    // The birth fields are written even without a birth time, so the identity keeps its fixed 37
    // bytes.
    at[24] = file.hasBirth ? 1 : 0;
    PutLittleEndian(at + 25, static_cast<uint64_t>(file.birthSeconds), 8);
    PutLittleEndian(at + 33, file.birthNanoseconds, 4);
}

FileIdentity GetIdentity(const uint8_t* at) {
    // The path stays empty; the record parsers fill it in from after the fixed part.
    FileIdentity file;
    file.device = GetLittleEndian(at, 8);
    file.inode = GetLittleEndian(at + 8, 8);
    file.length = GetLittleEndian(at + 16, 8);
    file.hasBirth = at[24] != 0;
    file.birthSeconds = static_cast<int64_t>(GetLittleEndian(at + 25, 8));
    file.birthNanoseconds = static_cast<uint32_t>(GetLittleEndian(at + 33, 4));
    return file;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t previous) {
    const CrcTables& t = kCrcTables;
    // Undoes the final inversion of the earlier call, so the register goes on where it stopped. A
    // previous of 0 gives the usual start of all ones, and empty data returns previous unchanged.
    uint32_t crc = ~previous;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint32_t low = crc ^ LoadLittleEndian32(data + i);
        const uint32_t high = LoadLittleEndian32(data + i + 4);
        // The first byte has seven more behind it in this step and so goes through table 7, the
        // last through table 0. Of 20 bytes, two rounds take 16 and the loop below the other 4.
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; i < size; ++i) crc = t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

size_t PutVarint(uint8_t* at, uint64_t value) {
    size_t n = 0;
    // The cast keeps the low 8 bits, with the top one set to say more follows. 300 gives 0xAC,
    // then 0x02; 0 skips the loop and takes one byte.
    for (; value >= 0x80; value >>= 7) at[n++] = static_cast<uint8_t>(value | 0x80);
    at[n++] = static_cast<uint8_t>(value);
    return n;
}

std::string DataFileName(const std::string& baseName, uint32_t sequence) {
    char suffix[24];
    // The sequence goes in hexadecimal: 31 becomes ".1f.data".
    snprintf(suffix, sizeof suffix, ".%x.data", sequence);
    return baseName + suffix;
}

std::vector<uint8_t> EncodeRecord(const Record& record) {
    // Only the summary of the data file is written here; anything in record.ranges is ignored.
    if (record.inDataFile) {
        std::vector<uint8_t> out(kDataRecordMagic, kDataRecordMagic + 4);
        Put(out, record.sequence, 4);
        out.resize(out.size() + kStoredIdentitySize);
        PutIdentity(out.data() + out.size() - kStoredIdentitySize, record.file);
        Put(out, static_cast<uint64_t>(record.savedAt), 8);
        for (uint64_t field : {record.data.rangeCount, record.data.first, record.data.last, record.data.changed,
                               record.data.length})
            Put(out, field, 8);
        Put(out, record.data.crc, 4);
        const size_t pathLength = StoredPathLength(record);
        Put(out, pathLength, 2);
        out.insert(out.end(), record.file.path.begin(), record.file.path.begin() + pathLength);
        PutCrc(out, 0);
        return out;
    }
    std::vector<uint8_t> out(kRecordMagic, kRecordMagic + 4);
    // RecordSize must agree with what is put below.
    out.reserve(RecordSize(record));
    Put(out, record.sequence, 4);
    out.resize(out.size() + kStoredIdentitySize);
    PutIdentity(out.data() + out.size() - kStoredIdentitySize, record.file);
    Put(out, static_cast<uint64_t>(record.savedAt), 8);
    Put(out, record.ranges.size(), 4);
    const size_t pathLength = StoredPathLength(record);
    Put(out, pathLength, 2);
    out.insert(out.end(), record.file.path.begin(), record.file.path.begin() + pathLength);
    for (const Range& range : record.ranges) {
        Put(out, range.offset, 8);
        // One count serves both runs, so after must be as long as before, or the parser would look
        // for the next range in the wrong place.
        Put(out, range.before.size(), 4);
        out.insert(out.end(), range.before.begin(), range.before.end());
        out.insert(out.end(), range.after.begin(), range.after.end());
    }
    PutCrc(out, 0);
    return out;
}

size_t SettledSize(const Record& record) {
    return RecordSize(record) + (record.state == State::Pending ? 0 : kMarkSize);
}

std::vector<uint8_t> EncodeMark(uint32_t sequence, State state) {
    std::vector<uint8_t> out(kMarkMagic, kMarkMagic + 4);
    Put(out, sequence, 4);
    out.push_back(static_cast<uint8_t>(state));
    PutCrc(out, 0);
    return out;
}

Contents Parse(const uint8_t* data, size_t size) {
    Contents contents;
    size_t at = 0;
    // `at` never passes size, so the subtraction can't wrap. Fewer than four bytes left can't hold
    // a magic and stay outside validLength.
    while (size - at >= 4) {
        const uint8_t* entry = data + at;
        const size_t left = size - at;
        if (memcmp(entry, kMarkMagic, 4) == 0) {
            if (left < kMarkSize || !CrcHolds(entry, kMarkSize - 4) || !KnownState(entry[8])) break;
            const uint32_t sequence = static_cast<uint32_t>(Get(entry + 4, 4));
            Record* target = nullptr;
            // The search runs to the end, so of records sharing a sequence the latest is settled.
            for (Record& r : contents.records)
                if (r.sequence == sequence) target = &r;
            if (!target) break;
            target->state = static_cast<State>(entry[8]);
            at += kMarkSize;
        } else {
            Record r;
            size_t taken = 0;
            if (memcmp(entry, kRecordMagic, 4) == 0) taken = ParseRecord(entry, left, r);
            else if (memcmp(entry, kDataRecordMagic, 4) == 0) taken = ParseDataRecord(entry, left, r);
            else if (memcmp(entry, kFirstRecordMagic, 4) == 0) taken = ParseFirstRecord(entry, left, r);
            // 0 stands for an unknown magic as well as a short or damaged record.
            if (taken == 0) break;
            contents.records.push_back(std::move(r));
            at += taken;
        }
        // Reached only after a whole entry, since the breaks above skip it.
        contents.validLength = at;
    }
    return contents;
}

}  // namespace qsys::dos::journal
