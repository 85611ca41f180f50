// The Replace dialog, its one replace and its replace of every match.
#include "select/replace_dialog.h"

#include <cstdio>
#include <cstring>

#include "document/status_text.h"
#include "document/window_buffer.h"
#include "edit/cursor_keys.h"
#include "edit/edit_mode.h"
#include "search/search_dialog.h"
#include "select/edit_commands.h"
#include "select/hex_or_text.h"
#include "select/many_places.h"
#include "select/match_scan.h"
#include "select/progress.h"
#include "select/selection.h"
#include "select/status_say.h"

namespace {

constexpr int kFindField = 101;
constexpr int kReplaceField = 103;
constexpr int kHexButton = 104;
constexpr int kReplaceButton = 106;
constexpr int kReplaceAllButton = 107;
constexpr int kCancelButton = 108;
constexpr int kMostBytes = 256;
// Replace All takes the matches from the file in batches of this many,
// however many there are.
constexpr unsigned kBatchMatches = 4096;

bool hexFields = true;
uint8_t findBytes[kMostBytes], findAny[kMostBytes];
uint8_t replaceBytes[kMostBytes], replaceKeep[kMostBytes];
BytePattern allPattern;   // what Replace All replaces, read from the fields
constexpr int kReplaceAllChosen = 2;   // the dialog's result: write the runs found

int FieldBytes(const char* text, bool hex, uint8_t* bytes, uint8_t* any) {
    if (hex) {
        if (strlen(text) > 3 * kMostBytes) return -1;
        return ParseHexPattern(bytes, any, text);
    }
    const size_t length = strlen(text);
    if (length > kMostBytes) return -1;
    memcpy(bytes, text, length);
    memset(any, 0, length);
    return static_cast<int>(length);
}

// Both fields read into the buffers above; the length, or -1 after telling why.
int ReadFields(HWND dialog, BytePattern* pattern) {
    char findText[3 * kMostBytes + 8], replaceText[3 * kMostBytes + 8];
    GetDlgItemText(dialog, kFindField, findText, sizeof findText);
    GetDlgItemText(dialog, kReplaceField, replaceText, sizeof replaceText);
    const char* reason = nullptr;
    const int length = ReadReplaceFields(findText, replaceText, hexFields, findBytes, findAny, replaceBytes,
                                         replaceKeep, &reason);
    if (length < 0) {
        MessageBox(dialog, reason, editor.versionCaption, MB_OK | MB_ICONHAND);
        return -1;
    }
    *pattern = BytePattern{findBytes, findAny, static_cast<int16_t>(length), false, -1, {0, 0}, false};
    PreparePattern(pattern);
    return length;
}

// The scans: their progress in the caption, Esc to stop.
bool ShowScanning(FileOffset reached) { return ShowProgress("Searching", reached, editor.fileSize); }

void ReplaceNext(HWND dialog) {
    BytePattern pattern;
    const int length = ReadFields(dialog, &pattern);
    if (length < 0) return;
    const FileOffset at =
        FindShownMatch(pattern, editor.cursor >= 0 ? editor.cursor : 16 * editor.topLine, ShowScanning);
    UpdateTitle();
    if (at < 0) {
        SayInStatusRow(at == kScanStopped ? "Search aborted" : "Not found");
        return;
    }
    // The match is brought into the window with the cursor, as a move of
    // the cursor does, and changed there as typing changes it.
    MoveCursorTo(editor.mainWindow, CursorStep{at, at / 16});
    if (editor.cursor != at) return;
    const DosOverwriteRun run = {at, static_cast<uint32_t>(length), replaceBytes, replaceKeep,
                                 static_cast<uint32_t>(length)};
    if (!ChangeManyBytes(&run, 1)) return;
    const FileOffset next = at + length < editor.fileSize ? at + length : editor.fileSize - 1;
    MoveCursorTo(editor.mainWindow, CursorStep{next, editor.topLine});
    char message[40];
    snprintf(message, sizeof message, "Replaced at: %llX", static_cast<unsigned long long>(at));
    SayInStatusRow(message);
}

// Replace All's first scan: the matches counted, as the question tells
// them (matches that touch make one place), without keeping any.
struct MatchCount {
    FileOffset matches, places, first, last;
} counted;
bool CountMatches(FileOffset at, FileOffset count) {
    if (counted.matches == 0 || at != counted.last + 1) ++counted.places;
    if (counted.matches == 0) counted.first = at;
    counted.matches += count;
    counted.last = at + count * allPattern.length - 1;
    return true;
}

void ReplaceAll(HWND dialog) {
    const int length = ReadFields(dialog, &allPattern);
    if (length < 0) return;
    counted = {0, 0, -1, -1};
    const bool scanned = ScanShownMatches(allPattern, 0, CountMatches, ShowScanning);
    UpdateTitle();
    if (!scanned) {
        SayInStatusRow("Search aborted");
        return;
    }
    if (counted.matches == 0) {
        SayInStatusRow("Not found");
        return;
    }
    EndDialog(dialog, kReplaceAllChosen);
}

// The second scan, run by run as the write takes them: the matches found
// again in batches.  Matches that touch make one run, the replacement
// repeated: a file of nothing but matches is a few runs, not one a match.
struct Matches {
    FileOffset at, count;
};
Matches batch[kBatchMatches];
unsigned batchCount = 0, batchNext = 0;
FileOffset scanFrom = 0;   // where the next batch starts; -1 past the last
bool KeepInBatch(FileOffset at, FileOffset count) {
    batch[batchCount++] = {at, count};
    return batchCount < kBatchMatches;
}
bool GoOnWriting(FileOffset reached) { return ShowProgress("Writing", reached / 2, editor.fileSize); }

// The next matches not yet taken: 1, 0 when there are no more, -1 on Esc.
int NextMatches(Matches** next) {
    if (batchNext == batchCount) {
        batchCount = batchNext = 0;
        if (scanFrom < 0) return 0;
        if (!ScanShownMatches(allPattern, scanFrom, KeepInBatch, GoOnWriting)) return -1;
        if (batchCount < kBatchMatches) scanFrom = -1;   // the scan went to the end
        else scanFrom = batch[batchCount - 1].at + batch[batchCount - 1].count * allPattern.length;
        if (batchCount == 0) return 0;
    }
    *next = &batch[batchNext];
    return 1;
}

int NextMatchRun(void*, DosOverwriteRun* run) {
    const FileOffset length = allPattern.length;
    const FileOffset most = (FileOffset{1} << 30) / length;   // matches in one run
    Matches* next;
    int found = NextMatches(&next);
    if (found <= 0) return found;
    *run = {next->at, 0, replaceBytes, replaceKeep, static_cast<uint32_t>(length)};
    FileOffset taken = 0;
    while (found > 0 && next->at == run->offset + taken * length && taken < most) {
        const FileOffset some = next->count < most - taken ? next->count : most - taken;
        taken += some;
        next->at += some * length;
        next->count -= some;
        if (next->count == 0) ++batchNext;
        found = NextMatches(&next);
    }
    if (found < 0) return -1;
    run->count = static_cast<uint32_t>(taken * length);
    return 1;
}

// After the dialog has gone: the question, and the runs as one change.
void WriteReplaceAll() {
    // Beyond the window its edits are saved or dropped first; dropped, the
    // matches counted over them are counted again.
    if (editor.modified && !WindowCovers(counted.first, counted.last)) {
        CommitWindow();
        counted = {0, 0, -1, -1};
        const bool scanned = ScanShownMatches(allPattern, 0, CountMatches, ShowScanning);
        UpdateTitle();
        if (!scanned || counted.matches == 0) {
            SayInStatusRow(scanned ? "Not found" : "Search aborted");
            return;
        }
    }
    batchCount = batchNext = 0;
    scanFrom = 0;
    const ManyRuns change = {NextMatchRun, nullptr, counted.matches * allPattern.length, counted.places,
                             counted.first, counted.last};
    if (!ChangeManyBytesFrom(change)) return;
    char message[48], matches[32];
    FormatThousands(matches, sizeof matches, static_cast<uint64_t>(counted.matches));
    snprintf(message, sizeof message, "Replaced %s", matches);
    SayInStatusRow(message);
}

BOOL CALLBACK ReplaceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ShowHexOrText(dialog, kHexButton, hexFields);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        if (ChooseHexOrText(dialog, kHexButton, LOWORD(wParam), &hexFields)) return TRUE;
        switch (LOWORD(wParam)) {
        case kReplaceButton: ReplaceNext(dialog); return TRUE;
        case kReplaceAllButton: ReplaceAll(dialog); return TRUE;
        case kCancelButton:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int ReadReplaceFields(const char* findText, const char* replaceText, bool hex, uint8_t* findOut, uint8_t* findAnyOut,
                      uint8_t* replaceOut, uint8_t* replaceKeepOut, const char** reason) {
    const int findLength = FieldBytes(findText, hex, findOut, findAnyOut);
    const int replaceLength = FieldBytes(replaceText, hex, replaceOut, replaceKeepOut);
    if (findLength < 0 || replaceLength < 0) {
        *reason = "Error: A field holds more than 256 bytes";
        return -1;
    }
    if (findLength == 0) {
        *reason = "Error: Nothing to find";
        return -1;
    }
    if (findLength != replaceLength) {
        *reason = "Error: The replacement must have as many bytes as what it replaces";
        return -1;
    }
    return findLength;
}

void ReplaceCommand(HWND window) {
    if (editor.searchRunning || !CanChangeBytes() || editor.fileSize <= 0) return;
    if (editor.cursor < 0) PlaceCursorOnTopLine(window);
    ClearSelection(window);
    DLGPROC proc = MakeProcInstance(ReplaceProc, editor.appInstance);
    const int result = DialogBox(editor.appInstance, "REPLACE", editor.mainWindow, proc);
    FreeProcInstance(proc);
    if (result == kReplaceAllChosen) WriteReplaceAll();
}
