/*
 * Finds out what became of an overwrite by comparing the file's bytes now with those a record
 * holds from before and after it. RecordPieces hands out the record's bytes piece by piece, from
 * memory or from its data file, and SettlePendingRecords turns the verdicts into marks.
 */
#include "journal_judgement.h"

#include <cstring>

#include "journal_pieces.h"
#include "range_write.h"

namespace qsys::dos::journal {

Verdict JudgeByContents(int fd, const Record& record, int dataFd) {
    bool asBefore = false, asAfter = false;
    RecordPieces pieces(record, dataFd);
    std::vector<uint8_t> now(kPieceBytes);
    Piece p;
    while (pieces.next(p)) {
        if (!ReadRange(fd, p.offset, now.data(), p.count)) return Verdict::ChangedSince;
        // A piece the write didn't alter can't tell the two sides apart.
        if (memcmp(p.before, p.after, p.count) == 0) continue;
        // Whole pieces as before or after first: a megabyte is one compare.
        if (memcmp(now.data(), p.after, p.count) == 0) {
            asAfter = true;
            continue;
        }
        if (memcmp(now.data(), p.before, p.count) == 0) {
            asBefore = true;
            continue;
        }
        // A mixed piece: with before "AB" and after "AC", only the second byte counts, and a "D"
        // there means changed since.
        for (size_t i = 0; i < p.count; ++i) {
            if (p.before[i] == p.after[i]) continue;
            if (now[i] == p.after[i]) asAfter = true;
            else if (now[i] == p.before[i]) asBefore = true;
            else return Verdict::ChangedSince;
        }
    }
    // Asked before the flags are used, as they may cover only part of the record.
    if (pieces.damaged()) return Verdict::Unreadable;
    // Also the answer when no byte differs between before and after.
    if (!asBefore) return Verdict::Finished;
    return asAfter ? Verdict::Torn : Verdict::NothingWritten;
}

Verdict JudgeByContents(int fd, const Record& record, const StateDirectory& directory) {
    if (!record.inDataFile) return JudgeByContents(fd, record, -1);
    std::string problem;
    const DataFd data(OpenDataFile(directory, record, problem));
    return data.fd < 0 ? Verdict::Unreadable : JudgeByContents(fd, record, data.fd);
}

bool StillAsSaved(int fd, const Record& record, int dataFd) {
    RecordPieces pieces(record, dataFd);
    std::vector<uint8_t> now(kPieceBytes);
    Piece p;
    while (pieces.next(p))
        if (!ReadRange(fd, p.offset, now.data(), p.count) || memcmp(now.data(), p.after, p.count) != 0) return false;
    return !pieces.damaged();
}

// Returns true at the first record needing a decision, handed over in `left`; later ones are not
// judged in this call.
bool SettlePendingRecords(JournalLock& lock, int fd, const FileIdentity& now, Record& left, Verdict& verdict) {
    for (Record& record : lock.records()) {
        if (record.state != State::Pending || !record.file.appliesTo(now)) continue;
        verdict = JudgeByContents(fd, record, lock.directory());
        switch (verdict) {
        case Verdict::Finished: lock.mark(record.sequence, State::Committed); continue;
        case Verdict::NothingWritten: lock.mark(record.sequence, State::Undone); continue;
        case Verdict::ChangedSince:
        case Verdict::Unreadable: lock.mark(record.sequence, State::Resolved); break;
        // Left unmarked, so a torn record stays pending.
        case Verdict::Torn: break;
        }
        left = std::move(record);
        return true;
    }
    return false;
}

}  // namespace qsys::dos::journal
