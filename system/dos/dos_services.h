// The interrupt 21h functions behind DosCall, one procedure each.  Each sets
// carry and the error code in ax on failure (see Fail), clears carry on success.
#pragma once

#include "qdos.h"

namespace qsys::dos {

inline void Fail(DosRegisters& regs, uint16_t error) {
    regs.carry = true;
    regs.ax = error;
}
inline void Succeed(DosRegisters& regs) { regs.carry = false; }

// Finds
void LongFindFirstFile(DosRegisters& regs);   // 714Eh
void LongFindNextFile(DosRegisters& regs);    // 714Fh
void LongFindCloseFile(DosRegisters& regs);   // 71A1h
void FindFirstMatch(DosRegisters& regs);      // 4Eh
void FindNextMatch(DosRegisters& regs);       // 4Fh
void SetTransferAddress(DosRegisters& regs);  // 1Ah
void GetTransferAddress(DosRegisters& regs);  // 2Fh

// Drives and directories
void LongGetCurrentDir(DosRegisters& regs);   // 7147h
void LongChangeDir(DosRegisters& regs);       // 713Bh
void GetCurrentDisk(DosRegisters& regs);      // 19h
void GetCurrentDir(DosRegisters& regs);       // 47h
void ChangeDir(DosRegisters& regs);           // 3Bh
void SelectDisk(DosRegisters& regs);          // 0Eh

}  // namespace qsys::dos
