// The run time's drafts of unsaved edits.  A draft file, little-endian:
//   "QDR1"  u64 device  u64 inode  u64 fileLength
//   u8 hasBirth  i64 birthSeconds  u32 birthNanoseconds
//   i64 savedAt  u32 count
//   count times: u64 offset  u8 value  u8 onDisk
//   u32 crc32 (of all before it)
// It lives in memory in that form, so that a signal handler can write it.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dos_internal.h"
#include "journal_store.h"
#include "qdraft.h"
#include "range_write.h"

using namespace qsys::dos;
namespace journal = qsys::dos::journal;

namespace {

constexpr char kMagic[4] = {'Q', 'D', 'R', '1'};
constexpr size_t kSavedAtAt = 4 + journal::kStoredIdentitySize;
constexpr size_t kCountAt = kSavedAtAt + 8;
constexpr size_t kHeader = kCountAt + 4;
constexpr size_t kEntry = 8 + 1 + 1;
constexpr size_t kCapacity = 65536;   // bytes changed; a window holds 16384
constexpr size_t kLargest = kHeader + kCapacity * kEntry + 4;

using journal::GetLittleEndian;
using journal::PutLittleEndian;

// What a signal handler touches: the draft as it will be written, and the
// file it goes to, open ahead of time.
uint8_t g_bytes[kLargest];
volatile sig_atomic_t g_count = 0;
volatile sig_atomic_t g_fd = -1;

// The rest, used on the main line only.
struct Draft {
    bool begun = false;
    bool changed = false;   // since last written
    bool keptElsewhere = false;   // another run on the file holds its draft
    journal::FileIdentity file;
    std::string name;
    std::unique_ptr<journal::StateDirectory> directory;
    std::unordered_map<int64_t, uint32_t> slots;   // offset -> entry
};
Draft& D() {
    static Draft draft;
    return draft;
}

// The draft's name in the state directory, beside the file's journal.
std::string DraftName(const journal::FileIdentity& file) { return journal::BaseName(file) + ".draft"; }

uint8_t* Entry(size_t i) { return g_bytes + kHeader + i * kEntry; }

void EncodeHeader(const journal::FileIdentity& file) {
    memcpy(g_bytes, kMagic, 4);
    journal::PutIdentity(g_bytes + 4, file);
}

// Completes the draft in memory (time, count, checksum): its length.
size_t Seal() {
    const size_t count = static_cast<size_t>(g_count);
    PutLittleEndian(g_bytes + kSavedAtAt, static_cast<uint64_t>(time(nullptr)), 8);
    PutLittleEndian(g_bytes + kCountAt, count, 4);
    const size_t body = kHeader + count * kEntry;
    PutLittleEndian(g_bytes + body, journal::Crc32(g_bytes, body), 4);
    return body + 4;
}

// Writes and flushes the draft with nothing but calls safe in a handler.
bool WriteSealed(int fd) {
    const size_t length = Seal();
    size_t done = 0;
    while (done < length) {
        const ssize_t put = pwrite(fd, g_bytes + done, length - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return ftruncate(fd, static_cast<off_t>(length)) == 0 && fsync(fd) == 0;
}

void CloseDraftFile() {
    const int fd = g_fd;
    g_fd = -1;
    if (fd >= 0) close(fd);
}

// Whole-file locks on a draft: the run keeping one holds it, so that
// another run opening the same file meanwhile does not take the draft
// for one left behind.
bool LockDraft(int fd, short type) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

// The draft file is open before anything needs writing into it.  Another
// run keeping a draft of the same file keeps it alone.
bool OpenDraftFile() {
    Draft& d = D();
    if (g_fd >= 0) return true;
    if (!d.directory) d.directory = std::make_unique<journal::StateDirectory>(true);
    std::string problem;
    const int fd = d.directory->openFile(d.name, O_RDWR | O_CREAT, problem);
    d.keptElsewhere = fd >= 0 && !LockDraft(fd, F_WRLCK);
    if (d.keptElsewhere) {
        close(fd);
        return false;
    }
    g_fd = fd;
    return fd >= 0;
}

struct KeptByte {
    int64_t offset;
    uint8_t value, onDisk;
};

// The earlier run's draft of the file open on the handle, when it still
// fits the file (each byte as the draft found it, or as typed), with the
// bytes still to put back; one that does not fit is removed.
bool LoadDraft(int handle, std::vector<KeptByte>& kept, int64_t& savedAt) {
    int fd;
    journal::FileIdentity now;
    if (!journal::HandleIdentity(handle, fd, now)) return false;
    journal::StateDirectory directory(false);
    const std::string name = DraftName(now);
    std::string problem;
    int draft = directory.openFile(name, O_RDONLY, problem);
    if (draft < 0) return false;
    if (!LockDraft(draft, F_RDLCK)) {   // a run that is still editing the file keeps it
        close(draft);
        return false;
    }
    std::vector<uint8_t> bytes(kLargest + 1);
    ssize_t got;
    do got = pread(draft, bytes.data(), bytes.size(), 0);
    while (got < 0 && errno == EINTR);
    close(draft);
    if (got < 0) return false;
    bytes.resize(static_cast<size_t>(got));
    if (bytes.empty()) return false;   // made, never written
    const size_t count = bytes.size() >= kHeader ? GetLittleEndian(bytes.data() + kCountAt, 4) : 0;
    journal::FileIdentity then;
    bool fits = bytes.size() >= kHeader && memcmp(bytes.data(), kMagic, 4) == 0 && count > 0 &&
                count <= kCapacity && bytes.size() == kHeader + count * kEntry + 4 &&
                journal::Crc32(bytes.data(), bytes.size() - 4) == GetLittleEndian(bytes.data() + bytes.size() - 4, 4);
    if (fits) {
        then = journal::GetIdentity(bytes.data() + 4);
        savedAt = static_cast<int64_t>(GetLittleEndian(bytes.data() + kSavedAtAt, 8));
        fits = then.appliesTo(now);
    }
    kept.clear();
    for (size_t i = 0; fits && i < count; ++i) {
        const uint8_t* e = bytes.data() + kHeader + i * kEntry;
        KeptByte b{static_cast<int64_t>(GetLittleEndian(e, 8)), e[8], e[9]};
        uint8_t disk = 0;
        // A byte may also hold what was typed: a save cut short wrote it,
        // and only the bytes it did not reach are still to be offered.
        fits = b.offset >= 0 && static_cast<uint64_t>(b.offset) < now.length &&
               ReadRange(fd, static_cast<uint64_t>(b.offset), &disk, 1) && (disk == b.onDisk || disk == b.value);
        if (disk != b.value) kept.push_back(b);
    }
    if (!fits || kept.empty()) {
        directory.removeFile(name);
        return false;
    }
    return true;
}

}  // namespace

void dos_draft_begin(int handle) {
    std::lock_guard guard(DosLock());
    Draft& d = D();
    CloseDraftFile();
    g_count = 0;
    d = Draft{};
    int fd;
    if (!journal::HandleIdentity(handle, fd, d.file)) return;
    d.name = DraftName(d.file);
    EncodeHeader(d.file);
    d.begun = true;
}

void dos_draft_put(int64_t offset, uint8_t value, uint8_t onDisk) {
    std::lock_guard guard(DosLock());
    Draft& d = D();
    if (!d.begun) return;
    const auto slot = d.slots.find(offset);
    if (slot != d.slots.end()) {
        uint8_t* entry = Entry(slot->second);
        if (value != entry[9]) {
            entry[8] = value;
        } else {   // back to the byte on disk: the last entry takes its place
            const size_t last = static_cast<size_t>(g_count) - 1;
            if (slot->second != last) {
                memcpy(entry, Entry(last), kEntry);
                d.slots[static_cast<int64_t>(GetLittleEndian(entry, 8))] = slot->second;
            }
            d.slots.erase(slot);
            std::atomic_signal_fence(std::memory_order_release);
            g_count = static_cast<sig_atomic_t>(last);
        }
    } else if (value != onDisk && static_cast<size_t>(g_count) < kCapacity) {
        // The file is opened here so that a signal handler finds it open;
        // while another run keeps it the byte is remembered all the same,
        // for the first write that can be made.
        OpenDraftFile();
        uint8_t* entry = Entry(static_cast<size_t>(g_count));
        PutLittleEndian(entry, static_cast<uint64_t>(offset), 8);
        entry[8] = value;
        entry[9] = onDisk;
        d.slots[offset] = static_cast<uint32_t>(g_count);
        std::atomic_signal_fence(std::memory_order_release);   // the entry is whole before it counts
        g_count = g_count + 1;
    } else {
        return;
    }
    d.changed = true;
}

int dos_draft_write(void) {
    std::lock_guard guard(DosLock());
    Draft& d = D();
    if (!d.begun || !d.changed) return 0;
    if (g_count == 0) {   // every change taken back: nothing to keep
        dos_draft_drop();
        return 0;
    }
    if (!OpenDraftFile()) return d.keptElsewhere ? 1 : -1;
    if (!WriteSealed(g_fd)) return -1;
    d.changed = false;
    return 0;
}

void dos_draft_write_now(void) {
    const int fd = g_fd;
    if (fd >= 0 && g_count > 0) WriteSealed(fd);
}

void dos_draft_drop(void) {
    std::lock_guard guard(DosLock());
    Draft& d = D();
    g_count = 0;
    d.slots.clear();
    d.changed = false;
    if (g_fd < 0) return;
    CloseDraftFile();
    if (d.directory) d.directory->removeFile(d.name);
}

int dos_draft_found(int handle, DosDraft* draft) {
    std::lock_guard guard(DosLock());
    std::vector<KeptByte> kept;
    int64_t savedAt = 0;
    if (!LoadDraft(handle, kept, savedAt)) return 0;
    if (draft) {
        draft->count = static_cast<unsigned>(kept.size());
        draft->first = draft->last = kept.front().offset;
        for (const KeptByte& b : kept) {
            if (b.offset < draft->first) draft->first = b.offset;
            if (b.offset > draft->last) draft->last = b.offset;
        }
        snprintf(draft->savedAt, sizeof draft->savedAt, "%s", journal::SavedTime(savedAt).c_str());
    }
    return 1;
}

unsigned dos_draft_apply(int handle, int64_t base, uint8_t* window, unsigned size) {
    std::lock_guard guard(DosLock());
    std::vector<KeptByte> kept;
    int64_t savedAt = 0;
    if (!window || !LoadDraft(handle, kept, savedAt)) return 0;
    unsigned laid = 0;
    for (const KeptByte& b : kept) {
        if (b.offset < base || b.offset - base >= static_cast<int64_t>(size)) continue;
        window[b.offset - base] = b.value;
        ++laid;
    }
    return laid;
}

void dos_draft_discard(int handle) {
    std::lock_guard guard(DosLock());
    int fd;
    journal::FileIdentity file;
    if (!journal::HandleIdentity(handle, fd, file)) return;
    journal::StateDirectory(false).removeFile(DraftName(file));
}
