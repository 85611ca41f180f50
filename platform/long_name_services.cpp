// The long-name family of the directory services, over the long-file-name
// functions of interrupt 21h.
#include <cstring>

#include "platform/directory_services.h"
#include "qdos.h"

FindRecord findRecord;

// AX holds an error code only when carry is set; after a successful find first it holds the search
// handle, so success has to be turned into 0 here.
static int Result(const DosRegisters& regs) { return regs.carry ? regs.ax : 0; }

int LongFindFirst(const char* pattern, uint16_t searchAttributes, FindRecord* record) {
    DosRegisters regs{};
    regs.ax = 0x714E;
    regs.cx = searchAttributes;
    regs.dsdx = pattern;
    regs.esdi = record;
    DosCall(regs);
    // Handle 0 is never given out: a failed search leaves nothing to close.
    record->searchHandle = regs.carry ? 0 : regs.ax;
    return Result(regs);
}

int LongFindNext(FindRecord* record) {
    DosRegisters regs{};
    regs.ax = 0x714F;
    regs.bx = record->searchHandle;
    // The find data ends at byte 318, just where searchHandle begins, so refilling the record
    // leaves the handle in place for the next call.
    regs.esdi = record;
    DosCall(regs);
    return Result(regs);
}

int LongFindClose(FindRecord* record) {
    DosRegisters regs{};
    regs.ax = 0x71A1;
    regs.bx = record->searchHandle;
    DosCall(regs);
    return Result(regs);
}

int LongGetCurrentDirectory(char* buffer, int capacity) {
    int drive = GetCurrentDrive();
    buffer[0] = char('A' + drive - 1);
    buffer[1] = ':';
    buffer[2] = '\\';
    DosRegisters regs{};
    regs.ax = 0x7147;
    regs.dx = uint16_t(drive);
    // The drive prefix takes three bytes of the buffer, so a capacity of 256 offers the service
    // 253. The prefix is there even when the call fails.
    regs.cx = uint16_t(capacity - 3);
    regs.dssi = buffer + 3;
    DosCall(regs);
    return Result(regs);
}

int LongChangeDirectory(const char* path) {
    DosRegisters regs{};
    regs.ax = 0x713B;
    regs.dsdx = path;
    DosCall(regs);
    return Result(regs);
}
