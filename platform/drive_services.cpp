// The current drive, shared by both families of the directory services.
#include "platform/directory_services.h"
#include "qdos.h"

int GetCurrentDrive() {
    DosRegisters regs{};
    regs.ax = 0x1900;
    DosCall(regs);
    return (regs.ax & 0xFF) + 1;
}

int SelectDrive(int drive) {
    DosRegisters regs{};
    regs.ax = 0x0E00;
    regs.dx = uint16_t((drive - 1) & 0xFF);
    DosCall(regs);
    return GetCurrentDrive() == drive ? 0 : -1;
}
