/*
 * Turns a record into a run of small before/after pieces and writes them to the file in either
 * direction. RecordPieces takes the pieces straight from the record's ranges or decodes them from
 * the data file, which stores the bytes before and leaves those after to be computed from a
 * pattern. WritePieces and ReserveRecord each walk a reader of their own, and undoing a partial
 * write relies on a second walk giving the same pieces in the same order. DataFileWriter works the
 * other way, gathering bytes in a buffer to build a data file.
 */
#include "journal_pieces.h"

#include "journal_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qsys::dos::journal {
namespace {

constexpr size_t kDataBuffer = 4u << 20;

// Writes the part of the piece where `want` differs from `have`, from its
// first such byte to its last: a fill's piece is one write, however many
// of its bytes happened to hold the pattern already.
bool WriteDiffering(int fd, uint64_t offset, const uint8_t* have, const uint8_t* want, size_t count) {
    // last is inclusive: sides that differ at 3 and 7 give one write of five bytes at offset + 3.
    size_t first, last;
    if (!DifferingSpan(have, want, count, first, last)) return true;
    return WriteExactly(fd, want + first, last + 1 - first, offset + first);
}

}  // namespace

DataFd::~DataFd() {
    if (fd >= 0) close(fd);
}

void ExpandPattern(uint8_t* after, const uint8_t* before, size_t count, uint64_t from, const uint8_t* pattern,
                   const uint8_t* keep, uint32_t period) {
    if (count == 0) return;
    // The pattern is anchored at the start of the range, not of the piece. With pattern ABC, from
    // 4 and count 7, phase is 1: head copies BC, the wrapped part adds A, and doubling ends with
    // BCABCAB.
    const size_t phase = from % period;
    const size_t first = std::min<size_t>(count, period);
    const size_t head = std::min(first, period - phase);
    memcpy(after, pattern + phase, head);
    memcpy(after + head, pattern, first - head);
    // Doubling: what is filled is a whole number of periods long.
    for (size_t filled = first; filled < count;) {
        // n never exceeds filled, so source and target do not overlap, as memcpy requires.
        const size_t n = std::min(filled, count - filled);
        memcpy(after + filled, after, n);
        filled += n;
    }
    if (!keep) return;
    for (size_t j = 0; j < first; ++j) {
        // A set bit keeps the file's old bit: with k 0xF0, a pattern byte 0x12 over an old byte
        // 0xAB gives 0xA2.
        const uint8_t k = keep[(phase + j) % period];
        if (k == 0) continue;
        for (size_t i = j; i < count; i += period) after[i] = static_cast<uint8_t>((after[i] & ~k) | (before[i] & k));
    }
}

size_t CountDiffering(const uint8_t* a, const uint8_t* b, size_t count) {
    constexpr uint64_t kLowBits = 0x0101010101010101ull;
    size_t differing = 0, i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t x, y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        // The shifts add up to 7, so the low bit of a byte gathers bits of that byte alone.
        uint64_t t = x ^ y;   // each byte that differs, folded to its low bit
        t |= t >> 4;
        t |= t >> 2;
        t |= t >> 1;
        // The multiplication sums the eight low bits into the top byte; the sum is at most 8, so
        // it cannot overflow there.
        differing += static_cast<size_t>(((t & kLowBits) * kLowBits) >> 56);
    }
    for (; i < count; ++i) differing += a[i] != b[i];
    return differing;
}

bool DifferingSpan(const uint8_t* a, const uint8_t* b, size_t count, size_t& first, size_t& last) {
    // Besides answering the equal case, this guarantees a differing byte, which is what stops the
    // two unbounded scans below. When false is returned, first and last are left unset.
    if (memcmp(a, b, count) == 0) return false;
    for (first = 0; a[first] == b[first];) ++first;
    for (last = count - 1; a[last] == b[last];) --last;
    return true;
}

int OpenDataFile(const StateDirectory& directory, const Record& record, std::string& problem) {
    const std::string name = DataFileName(BaseName(record.file), record.sequence);
    const std::string shown = directory.path() + "/" + name;
    int fd = directory.openFile(name, O_RDONLY, problem);
    if (fd < 0) {
        if (problem.empty()) problem = shown + " is missing";
        return -1;
    }
    struct stat st {};
    // The length is compared first, so a file of the wrong size is refused without reading its
    // contents.
    bool holds = fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) == record.data.length;
    std::vector<uint8_t> piece(holds ? kPieceBytes : 0);
    uint32_t crc = 0;
    for (uint64_t at = 0; holds && at < record.data.length; at += piece.size()) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(piece.size(), record.data.length - at));
        holds = ReadRange(fd, at, piece.data(), count);
        crc = Crc32(piece.data(), count, crc);
    }
    // On success the descriptor passes to the caller, who has to close it.
    if (holds && crc == record.data.crc) return fd;
    problem = shown + " is damaged";
    close(fd);
    return -1;
}

RecordPieces::RecordPieces(const Record& record, int dataFd) : record_(record), dataFd_(dataFd) {
    if (!record.inDataFile) return;
    buffer_.resize(kPieceBytes);
    before_.resize(kPieceBytes);
    after_.resize(kPieceBytes);
    char magic[4];
    // Reading the magic also leaves the reader at the first range header, where nextRange expects
    // it.
    damaged_ = dataFd < 0 || !read(magic, 4) || memcmp(magic, kDataMagic, 4) != 0;
}

bool RecordPieces::read(void* into, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(into);
    while (count > 0) {
        if (bufferUsed_ == bufferLength_) {
            // dataAt_ + bufferUsed_ is the reading position in the data file; nextRange uses it to
            // recognise the end. Refills stop at the recorded length, even if the file is longer.
            dataAt_ += bufferLength_;
            bufferUsed_ = 0;
            bufferLength_ = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), record_.data.length - dataAt_));
            if (bufferLength_ == 0 || !ReadRange(dataFd_, dataAt_, buffer_.data(), bufferLength_)) {
                bufferLength_ = 0;
                return false;
            }
        }
        const size_t n = std::min(count, bufferLength_ - bufferUsed_);
        memcpy(out, buffer_.data() + bufferUsed_, n);
        bufferUsed_ += n;
        out += n;
        count -= n;
    }
    return true;
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 0xAC 0x02 is 44 + (2
// << 7) = 300. A tenth byte that still asks for more is refused.
bool RecordPieces::readVarint(uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t byte;
        if (!read(&byte, 1)) return false;
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// The next range's header of a data file, each field checked: ranges in
// file order, apart, inside the file the record was made on.
bool RecordPieces::nextRange() {
    if (dataAt_ + bufferUsed_ == record_.data.length) {
        // The bytes must run out exactly when the promised number of ranges has been read.
        damaged_ = rangesRead_ != record_.data.rangeCount;
        return false;
    }
    damaged_ = true;   // until the header has read as one
    uint8_t flags;
    uint64_t gap, count;
    if (rangesRead_ == record_.data.rangeCount || !read(&flags, 1) || flags > (kDataKeep | kDataPattern) ||
        !readVarint(gap) || !readVarint(count))
        return false;
    const uint64_t length = record_.file.length;
    // Subtracting instead of adding keeps huge values from wrapping, since rangeEnd_ never passes
    // length. With length 1000 and rangeEnd_ 600, a gap of 100 leaves room for a count of at most
    // 300.
    if (gap > length - rangeEnd_ || count > length - rangeEnd_ - gap) return false;
    if (flags & kDataPattern) {
        uint8_t period[4];
        if (!read(period, 4)) return false;
        period_ = static_cast<uint32_t>(GetLittleEndian(period, 4));
        hasKeep_ = (flags & kDataKeep) != 0;
        // Zero would divide by zero in ExpandPattern; the upper bound limits what a bad header can
        // make the next lines allocate.
        if (period_ == 0 || period_ > kMostPeriod) return false;
        pattern_.resize(period_);
        keep_.resize(hasKeep_ ? period_ : 0);
        if (!read(pattern_.data(), period_) || !read(keep_.data(), keep_.size())) return false;
    } else if (rangesRead_ == 0 || flags != 0) {
        // A later range with flags 0 reuses the pattern, period and mask of the range before it.
        return false;   // nothing to repeat, or a mask without its pattern
    }
    ++rangesRead_;
    rangeOffset_ = rangeEnd_ + gap;
    rangeCount_ = count;
    rangeDone_ = 0;
    rangeEnd_ = rangeOffset_ + count;
    damaged_ = false;
    return true;
}

// For a data file the piece points into before_ and after_, so it is valid only until the next
// call; for a record in the journal it points into the record itself. Empty ranges are skipped in
// both cases.
bool RecordPieces::next(Piece& piece) {
    if (damaged_) return false;
    if (!record_.inDataFile) {
        for (; rangeIndex_ < record_.ranges.size(); ++rangeIndex_, rangeDone_ = 0) {
            const Range& r = record_.ranges[rangeIndex_];
            if (rangeDone_ == r.before.size()) continue;
            const size_t n = std::min<size_t>(kPieceBytes, r.before.size() - rangeDone_);
            piece = {r.offset + rangeDone_, r.before.data() + rangeDone_, r.after.data() + rangeDone_, n};
            rangeDone_ += n;
            return true;
        }
        return false;
    }
    while (rangeDone_ == rangeCount_)
        if (!nextRange()) return false;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kPieceBytes, rangeCount_ - rangeDone_));
    if (!read(before_.data(), n)) {
        damaged_ = true;
        return false;
    }
    // Passing rangeDone_ keeps the pattern in step across pieces: with period 3, the second piece
    // starts at 1048576, so at pattern byte 1.
    ExpandPattern(after_.data(), before_.data(), n, rangeDone_, pattern_.data(), hasKeep_ ? keep_.data() : nullptr,
                  period_);
    piece = {rangeOffset_ + rangeDone_, before_.data(), after_.data(), n};
    rangeDone_ += n;
    return true;
}

WriteOutcome WritePieces(int fd, const Record& record, int dataFd, bool forward,
                         const std::function<bool(uint64_t done)>& stop, bool& stopped, bool putBack,
                         const std::function<void(uint64_t left)>& puttingBack) {
    stopped = false;
    RecordPieces pieces(record, dataFd);
    Piece p;
    uint64_t done = 0, sinceAsked = 0;
    size_t written = 0;   // pieces written, or tried
    bool failed = false;
    while (!failed && !stopped && pieces.next(p)) {
        // Counted before the write, so that a failed piece is among those put back.
        ++written;
        failed = !WriteDiffering(fd, p.offset, forward ? p.before : p.after, forward ? p.after : p.before, p.count);
        done += p.count;
        sinceAsked += p.count;
        if (!failed && stop && sinceAsked >= kPieceBytes) {
            sinceAsked = 0;
            stopped = stop(done);
        }
    }
    // next also returns false on a damaged data file, which must not pass for the end of the
    // record.
    failed = failed || pieces.damaged();
    // A failed flush goes the same way as a failed write, with every piece then put back.
    if (!failed && !stopped && FlushData(fd)) return WriteOutcome::Written;
    if (!putBack) return WriteOutcome::Damaged;
    // Every piece tried gets the other side back: the one that failed may
    // have been written in part.
    RecordPieces again(record, dataFd);
    bool restored = true;
    uint64_t left = done;
    sinceAsked = 0;
    for (size_t k = 0; k < written && again.next(p); ++k) {
        // The write stands before the && so that one failure does not keep the remaining pieces
        // from being restored.
        restored = WriteDiffering(fd, p.offset, forward ? p.after : p.before, forward ? p.before : p.after, p.count) &&
                   restored;
        left -= std::min(left, p.count);
        sinceAsked += p.count;
        if (puttingBack && (sinceAsked >= kPieceBytes || left == 0)) {
            sinceAsked = 0;
            puttingBack(left);
        }
    }
    restored = FlushData(fd) && restored && !again.damaged();
    return restored ? WriteOutcome::RolledBack : WriteOutcome::Damaged;
}

bool Reservation::add(uint64_t offset, uint64_t count) {
    constexpr uint64_t kNear = 64 * 1024;
    if (count == 0) return ok_;
    // The gap is reserved along with its neighbours. After [0, 100), a range at 50000 of 100 bytes
    // extends the span to 50100; one at 200000 is too far and starts a new span. from_ never moves
    // down, hence the need for file order.
    if (to_ > from_ && offset <= to_ + kNear) {
        to_ = std::max(to_, offset + count);
        return ok_;
    }
    finish();
    from_ = offset;
    to_ = offset + count;
    return ok_;
}

bool Reservation::finish() {
    // ok_ comes last so that a span is still tried after an earlier failure, while the failure
    // itself sticks.
    if (to_ > from_) ok_ = ReserveRange(fd_, from_, static_cast<size_t>(to_ - from_)) && ok_;
    from_ = to_ = 0;
    return ok_;
}

bool ReserveRecord(int fd, const Record& record, int dataFd) {
    Reservation reservation(fd);
    RecordPieces pieces(record, dataFd);
    Piece p;
    while (pieces.next(p)) reservation.add(p.offset, p.count);
    // The results of add can be ignored above, because finish reports any earlier failure.
    return reservation.finish() && !pieces.damaged();
}

DataFileWriter::DataFileWriter(int fd, std::function<int()> moveTo)
    : fd_(fd), moveTo_(std::move(moveTo)), buffer_(kDataBuffer) {}

bool DataFileWriter::moveOn() {
    // Only one move is made; a failure in the second file is final.
    const int to = moved_ || !moveTo_ ? -1 : moveTo_();
    if (to < 0) return false;
    std::vector<uint8_t> piece(kPieceBytes);
    for (uint64_t at = 0; at < length_; at += piece.size()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), length_ - at));
        // Only the length_ bytes of completed writes are copied, so a partly written buffer in the
        // old file does no harm: writeBuffer writes it whole at the same offset. The old file must
        // therefore be open for reading too.
        if (!ReadRange(fd_, at, piece.data(), n) || !WriteExactly(to, piece.data(), n, at)) return false;
    }
    fd_ = to;
    moved_ = true;
    return true;
}

bool DataFileWriter::writeBuffer() {
    failed_ = failed_ || !(WriteExactly(fd_, buffer_.data(), used_, length_) ||
                           (moveOn() && WriteExactly(fd_, buffer_.data(), used_, length_)));
    length_ += used_;
    used_ = 0;
    return !failed_;
}

bool DataFileWriter::put(const void* bytes, size_t count) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // Taken over the bytes as they are handed in, so neither buffering nor a move affects it.
    crc_ = Crc32(in, count, crc_);
    while (count > 0 && !failed_) {
        const size_t n = std::min(count, buffer_.size() - used_);
        memcpy(buffer_.data() + used_, in, n);
        used_ += n;
        in += n;
        count -= n;
        if (used_ == buffer_.size()) writeBuffer();
    }
    return !failed_;
}

bool DataFileWriter::finish() {
    // Until this write, length() leaves out what is still in the buffer: after 5 MiB put, it says
    // 4 MiB.
    if (!failed_ && used_ > 0) writeBuffer();
    // A failed flush also tries the other file, and a file moved to is not flushed.
    return !failed_ && (moved_ || FlushData(fd_) || moveOn());
}

}  // namespace qsys::dos::journal
