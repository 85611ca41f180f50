// The short-name family of the directory services, over the DOS functions
// of interrupt 21h.  The finds write to the disk transfer area, so they point
// it at the caller's record for the call and put the old one back.
#include <cstring>

#include "platform/directory_services.h"
#include "qdos.h"

ShortFindRecord shortFindRecord;

static int FindThroughRecord(DosRegisters& find, ShortFindRecord* record) {
    DosRegisters regs{};
    regs.ax = 0x2F00;
    DosCall(regs);
    void* saved = regs.dta;

    regs = DosRegisters{};
    regs.ax = 0x1A00;
    regs.dta = record;
    DosCall(regs);

    DosCall(find);

    regs = DosRegisters{};
    regs.ax = 0x1A00;
    regs.dta = saved;
    DosCall(regs);
    return find.carry ? find.ax : 0;
}

int ShortFindFirst(const char* pattern, uint8_t searchAttributes, ShortFindRecord* record) {
    DosRegisters find{};
    find.ax = 0x4E00;
    find.cx = searchAttributes;
    find.dsdx = pattern;
    return FindThroughRecord(find, record);
}

int ShortFindNext(ShortFindRecord* record) {
    DosRegisters find{};
    find.ax = 0x4F00;
    return FindThroughRecord(find, record);
}

char* ShortGetCurrentDirectory(char* buffer, int capacity) {
    char text[kLongestDirectoryText];
    DosRegisters regs{};
    regs.ax = 0x1900;
    DosCall(regs);
    int drive = regs.ax & 0xFF;   // 0 = A
    text[0] = char('A' + drive);
    text[1] = ':';
    text[2] = '\\';
    regs = DosRegisters{};
    regs.ax = 0x4700;
    regs.dx = uint16_t(drive + 1);
    regs.cx = sizeof text - 3;
    regs.dssi = text + 3;
    DosCall(regs);
    if (regs.carry) return nullptr;
    int length = int(std::strlen(text));
    if (length + 1 > capacity) return nullptr;
    std::memcpy(buffer, text, length + 1);
    return buffer;
}

int ShortChangeDirectory(const char* path) {
    DosRegisters regs{};
    regs.ax = 0x3B00;
    regs.dsdx = path;
    DosCall(regs);
    return regs.carry ? -1 : 0;
}
