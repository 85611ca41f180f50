#include "journal_judgement.h"

#include "range_write.h"

namespace qsys::dos::journal {

Verdict JudgeByContents(int fd, const Record& record) {
    size_t asBefore = 0, asAfter = 0;
    for (const Range& range : record.ranges) {
        std::vector<uint8_t> now(range.before.size());
        if (!ReadRange(fd, range.offset, now.data(), now.size())) return Verdict::ChangedSince;
        for (size_t i = 0; i < now.size(); ++i) {
            if (range.before[i] == range.after[i]) continue;
            if (now[i] == range.after[i]) ++asAfter;
            else if (now[i] == range.before[i]) ++asBefore;
            else return Verdict::ChangedSince;
        }
    }
    if (asBefore == 0) return Verdict::Finished;
    return asAfter == 0 ? Verdict::NothingWritten : Verdict::Torn;
}

bool SettlePendingRecords(JournalLock& lock, int fd, const FileIdentity& now, Record& left, Verdict& verdict) {
    for (Record& record : lock.records()) {
        if (record.state != State::Pending || !record.file.appliesTo(now)) continue;
        verdict = JudgeByContents(fd, record);
        switch (verdict) {
        case Verdict::Finished: lock.mark(record.sequence, State::Committed); continue;
        case Verdict::NothingWritten: lock.mark(record.sequence, State::Undone); continue;
        case Verdict::ChangedSince: lock.mark(record.sequence, State::Resolved); break;
        case Verdict::Torn: break;
        }
        left = std::move(record);
        return true;
    }
    return false;
}

}  // namespace qsys::dos::journal
