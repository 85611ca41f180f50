// A record's ranges piece by piece, whether the journal holds their bytes
// or a data file beside it does, so that a change of any size is written,
// judged and taken back in pieces of a megabyte: memory stays small
// whatever the size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "journal_format.h"
#include "range_write.h"
#include "state_directory.h"

namespace qsys::dos::journal {

constexpr size_t kPieceBytes = 1 << 20;
// The longest pattern a range of a data file may repeat.
constexpr uint32_t kMostPeriod = 1 << 16;

// count bytes of a range's bytes after, from position `from` of the range:
// its pattern repeated, and the bits set in keep (when given) taken from
// `before`.
void ExpandPattern(uint8_t* after, const uint8_t* before, size_t count, uint64_t from, const uint8_t* pattern,
                   const uint8_t* keep, uint32_t period);

// How many of the count bytes differ between a and b, eight at a time.
size_t CountDiffering(const uint8_t* a, const uint8_t* b, size_t count);

// Where the count bytes of a and b differ, from the first such byte to the
// last; false when none does.
bool DifferingSpan(const uint8_t* a, const uint8_t* b, size_t count, size_t& first, size_t& last);

// Opens the record's data file when it is acceptable (as every file of the
// state directory must be: see StateDirectory::openFile) and holds what the
// journal says of it: its length and CRC-32.  -1 otherwise, with problem
// saying why.
int OpenDataFile(const StateDirectory& directory, const Record& record, std::string& problem);

struct Piece {
    uint64_t offset = 0;
    const uint8_t* before = nullptr;
    const uint8_t* after = nullptr;
    size_t count = 0;
};

class RecordPieces {
public:
    // dataFd: the record's data file, for a record in one (the caller
    // keeps it open); read from its start.
    RecordPieces(const Record& record, int dataFd);
    // The next piece, in file order; false at the end, or when the data
    // file does not read as the record says (then damaged()).
    bool next(Piece& piece);
    bool damaged() const { return damaged_; }

private:
    bool read(void* into, size_t count);
    bool readVarint(uint64_t& value);
    bool nextRange();

    const Record& record_;
    int dataFd_;
    bool damaged_ = false;
    // The current range, and how far into it the pieces went.
    size_t rangeIndex_ = 0;   // of a record in the journal
    uint64_t rangesRead_ = 0, rangeOffset_ = 0, rangeCount_ = 0, rangeDone_ = 0, rangeEnd_ = 0;
    uint32_t period_ = 0;
    bool hasKeep_ = false;
    // A data file: where its buffer begins in it, and how much is used.
    uint64_t dataAt_ = 0;
    std::vector<uint8_t> buffer_;
    size_t bufferUsed_ = 0, bufferLength_ = 0;
    std::vector<uint8_t> pattern_, keep_, before_, after_;
};

// The file's side of the record (its bytes after when `forward`, else
// before) written over every piece, flushed once at the end.  stop is
// asked now and then with the bytes written so far: a true answer, or a
// failed write, puts the other side back over every piece written and
// gives RolledBack (Damaged when that fails), with stopped set on a stop.
// Without putBack a failure leaves what was written (Damaged).  While the
// other side goes back, puttingBack is told now and then the bytes still
// to put back, down to 0.
WriteOutcome WritePieces(int fd, const Record& record, int dataFd, bool forward,
                         const std::function<bool(uint64_t done)>& stop, bool& stopped, bool putBack = true,
                         const std::function<void(uint64_t left)>& puttingBack = nullptr);

// Reserves the blocks of ranges given in file order (see ReserveRange),
// those less than 64 KiB apart at once: a Replace All of many small
// matches does not make a call for each.
class Reservation {
public:
    explicit Reservation(int fd) : fd_(fd) {}
    bool add(uint64_t offset, uint64_t count);
    // Reserves what is left; false when any reservation failed.
    bool finish();

private:
    int fd_;
    uint64_t from_ = 0, to_ = 0;
    bool ok_ = true;
};
// Every range of the record reserved.
bool ReserveRecord(int fd, const Record& record, int dataFd);

// A data file's descriptor, closed when it goes.
struct DataFd {
    int fd = -1;
    DataFd() = default;
    explicit DataFd(int opened) : fd(opened) {}
    ~DataFd();
    DataFd(const DataFd&) = delete;
    DataFd& operator=(const DataFd&) = delete;
};

// Writes a record's data file: its bytes go through a buffer, with their
// CRC-32 and length kept.  A write that fails (a full state directory)
// asks moveTo, when given, for another file: the bytes written so far are
// copied there, and the writing goes on in it, unflushed (it serves this
// process alone).  -1 from moveTo gives up.
class DataFileWriter {
public:
    explicit DataFileWriter(int fd, std::function<int()> moveTo = nullptr);
    bool put(const void* bytes, size_t count);
    // Writes what is left and flushes the file.
    bool finish();
    uint64_t length() const { return length_; }
    uint32_t crc() const { return crc_; }
    int fd() const { return fd_; }

private:
    bool writeBuffer();
    bool moveOn();

    int fd_;
    std::function<int()> moveTo_;
    bool moved_ = false;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    uint64_t length_ = 0;
    uint32_t crc_ = 0;
    bool failed_ = false;
};

}  // namespace qsys::dos::journal
