// Current drive and current directory services.
#include <unistd.h>

#include <cstring>

#include "dos_internal.h"
#include "dos_services.h"

namespace qsys::dos {

namespace {

// dl: 0 the current drive, 1 A, 2 B ...
Drive* DriveFromDl(const DosRegisters& regs) {
    uint8_t dl = regs.dx & 0xFF;
    // Numbers run from 1 here, so 26 gives 'A' + 25, which is Z, and a larger one names no drive.
    if (dl > 26) return nullptr;
    return FindDrive(dl == 0 ? CurrentDriveLetter() : char('A' + dl - 1));
}

void WriteCurrentDir(DosRegisters& regs, bool shortNames, unsigned defaultSize) {
    Drive* drive = DriveFromDl(regs);
    if (!drive) return Fail(regs, DOS_ERROR_INVALID_DRIVE);
    std::string text;
    if (!CurrentDirectoryText(*drive, shortNames, text)) return Fail(regs, DOS_ERROR_PATH_NOT_FOUND);
    // A cx of 0 selects the caller's default: 260 for the long form, 64 for the short.
    size_t size = regs.cx ? regs.cx : defaultSize;
    // The terminating zero counts against the size: with 64, a text of 63 characters fits and one
    // of 64 fails with nothing copied.
    if (!regs.dssi || text.size() + 1 > size) return Fail(regs, DOS_ERROR_PATH_NOT_FOUND);
    std::memcpy(regs.dssi, text.c_str(), text.size() + 1);
    Succeed(regs);
}

void ChangeDirTo(DosRegisters& regs) {
    if (!regs.dsdx || !*regs.dsdx) return Fail(regs, DOS_ERROR_PATH_NOT_FOUND);
    ResolvedPath path;
    int error = ResolveDirectory(regs.dsdx, path);
    if (error) return Fail(regs, error == DOS_ERROR_ACCESS_DENIED ? error : DOS_ERROR_PATH_NOT_FOUND);
    // A directory that may not be searched or listed would show nothing and
    // offer no way back up: it is not entered.
    if (access(HostPath(path).c_str(), R_OK | X_OK) != 0) return Fail(regs, DOS_ERROR_ACCESS_DENIED);
    Drive* drive = FindDrive(path.drive);
    // Set only after the checks above, so a refused change leaves the drive's directory as it was;
    // the current drive letter is not touched.
    drive->current = path.parts;
    drive->currentKnown = true;
    Succeed(regs);
}

}  // namespace

void LongGetCurrentDir(DosRegisters& regs) { WriteCurrentDir(regs, false, 260); }
void GetCurrentDir(DosRegisters& regs) { WriteCurrentDir(regs, true, 64); }
void LongChangeDir(DosRegisters& regs) { ChangeDirTo(regs); }
void ChangeDir(DosRegisters& regs) { ChangeDirTo(regs); }

void GetCurrentDisk(DosRegisters& regs) {
    regs.ax = uint16_t((regs.ax & 0xFF00) | uint8_t(CurrentDriveLetter() - 'A'));
    Succeed(regs);
}

void SelectDisk(DosRegisters& regs) {
    uint8_t dl = regs.dx & 0xFF;
    // Here 0 is A, unlike in DriveFromDl; a number without a drive leaves the current one in
    // place, and the call still succeeds.
    if (dl < 26 && FindDrive(char('A' + dl))) SetCurrentDriveLetter(char('A' + dl));
    uint8_t last = 0;
    // Finds the position of the highest letter in use, not a count: with only A and C present, al
    // becomes 3.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (FindDrive(letter)) last = uint8_t(letter - 'A' + 1);
    regs.ax = uint16_t((regs.ax & 0xFF00) | last);
    Succeed(regs);
}

}  // namespace qsys::dos
