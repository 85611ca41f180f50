/*
 * Takes back the newest save recorded for a file, or lists the saves that can be taken back. Both
 * commands start with OpenWithSaves, which yields an open descriptor and the committed records,
 * and each command closes that descriptor itself. Undo compares the file with the front record,
 * writes the earlier bytes back and only then marks the record undone.
 */
#include "journal_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dos/journal_store.h"
#include "dos/range_write.h"
#include "runtime/options.h"

namespace qsys {
namespace {

namespace journal = dos::journal;

// The text stays "?" when localtime_r cannot convert the time.
std::string SavedTime(int64_t when) {
    const time_t t = static_cast<time_t>(when);
    struct tm local {};
    char text[32] = "?";
    if (localtime_r(&t, &local)) strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// How many bytes the save changed (its range runs from the first to the
// last of them).
std::string Amount(const journal::Record& save) {
    // Bytes inside the range may be unchanged: 01 02 03 saved as 11 02 13 spans three bytes but
    // counts 2. Both vectors must be equally long, because the size of before bounds the index
    // into after.
    size_t count = 0;
    for (size_t i = 0; i < save.before.size(); ++i) count += save.before[i] != save.after[i];
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// The file opened, and the saves of its journal that are committed and not
// taken back, newest first.  False (with the reason on err) when the file
// cannot be opened.
bool OpenWithSaves(const char* path, int flags, int& fd, struct stat& st, std::vector<journal::Record>& saves,
                   FILE* err) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the S_ISREG test then turns both away.
    fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fprintf(err, "quillon: %s: %s\n", Escaped(path).c_str(), fd < 0 ? strerror(errno) : "not a regular file");
        if (fd >= 0) close(fd);
        return false;
    }
    journal::FileIdentity file;
    file.device = static_cast<uint64_t>(st.st_dev);
    file.inode = static_cast<uint64_t>(st.st_ino);
    file.length = static_cast<uint64_t>(st.st_size);
    // Inserting at the front reverses the order of LoadRecords, so newest first relies on it
    // returning the oldest first.
    for (journal::Record& r : journal::LoadRecords(file))
        if (r.state == journal::State::Committed) saves.insert(saves.begin(), std::move(r));
    return true;
}

// The file still holds exactly the bytes that save wrote.
bool StillAsSaved(int fd, const journal::Record& save) {
    std::vector<uint8_t> now(save.after.size());
    return dos::ReadRange(fd, save.offset, now.data(), now.size()) && now == save.after;
}

}  // namespace

int RunUndoCommand(const char* path, FILE* out, FILE* err) {
    int fd;
    struct stat st {};
    std::vector<journal::Record> saves;
    if (!OpenWithSaves(path, O_RDWR, fd, st, saves, err)) return 1;
    const std::string name = Escaped(path);
    if (saves.empty()) {
        fprintf(err, "quillon: %s: nothing to undo\n", name.c_str());
        close(fd);
        return 1;
    }
    const journal::Record& save = saves.front();
    const size_t count = save.before.size();
    if (!StillAsSaved(fd, save)) {
        fprintf(err, "quillon: %s: the bytes the save of %s wrote at 0x%llx have changed since; nothing undone\n",
                name.c_str(), SavedTime(save.savedAt).c_str(), static_cast<unsigned long long>(save.offset));
        close(fd);
        return 1;
    }
    // The chain stops at the first failure, so WriteChanges runs only after the file check and the
    // reservation succeed. It gets after as the old bytes and before as the new ones, the reverse
    // of the save.
    const bool written = dos::StillTheFile(fd, save.file.length, save.offset, count, st) &&
                         dos::ReserveRange(fd, save.offset, count) &&
                         dos::WriteChanges(fd, save.offset, save.after.data(), save.before.data(), count) ==
                             dos::WriteOutcome::Written;
    close(fd);
    if (!written) {
        fprintf(err, "quillon: %s: write error; nothing undone\n", name.c_str());
        return 1;
    }
    // A failed mark is reported but does not change the result: the bytes are already back in the
    // file.
    if (!journal::AppendMark(save.file, save.sequence, journal::State::Undone))
        fprintf(err, "quillon: %s: the journal could not record the undo\n", name.c_str());
    fprintf(out, "restored %s at 0x%llx of %s, saved %s\n", Amount(save).c_str(),
            static_cast<unsigned long long>(save.offset), name.c_str(), SavedTime(save.savedAt).c_str());
    return 0;
}

int RunJournalCommand(const char* path, FILE* out, FILE* err) {
    int fd;
    struct stat st {};
    std::vector<journal::Record> saves;
    if (!OpenWithSaves(path, O_RDONLY, fd, st, saves, err)) return 1;
    const std::string name = Escaped(path);
    if (saves.empty()) {
        fprintf(out, "no save of %s can be undone\n", name.c_str());
    } else {
        fprintf(out, "saves of %s that can be undone, newest first:\n", name.c_str());
        for (size_t i = 0; i < saves.size(); ++i) {
            const journal::Record& save = saves[i];
            // Only the newest save is compared with the file, since undo takes no other; an older
            // one may differ simply because a newer save wrote over it.
            fprintf(out, "  %s  %s at 0x%llx%s\n", SavedTime(save.savedAt).c_str(), Amount(save).c_str(),
                    static_cast<unsigned long long>(save.offset),
                    i == 0 && !StillAsSaved(fd, save) ? "  (changed since: --undo refuses)" : "");
        }
    }
    close(fd);
    return 0;
}

}  // namespace qsys
