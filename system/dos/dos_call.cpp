// The interrupt 21h gate: a table from the function number to its procedure.
#include <array>
#include <utility>

#include "dos_internal.h"
#include "dos_services.h"

namespace qsys::dos {
namespace {

using Service = void (*)(DosRegisters&);

// Function 71h takes its sub-function in al.
constexpr std::array<std::pair<uint16_t, Service>, 13> kServices{{
    {0x714E, LongFindFirstFile},
    {0x714F, LongFindNextFile},
    {0x71A1, LongFindCloseFile},
    {0x7147, LongGetCurrentDir},
    {0x713B, LongChangeDir},
    {0x4E00, FindFirstMatch},
    {0x4F00, FindNextMatch},
    {0x1A00, SetTransferAddress},
    {0x2F00, GetTransferAddress},
    {0x1900, GetCurrentDisk},
    {0x4700, GetCurrentDir},
    {0x3B00, ChangeDir},
    {0x0E00, SelectDisk},
}};

}  // namespace
}  // namespace qsys::dos

void DosCall(DosRegisters& regs) {
    using namespace qsys::dos;
    std::lock_guard guard(DosLock());
    uint16_t function = (regs.ax >> 8) == 0x71 ? regs.ax : uint16_t(regs.ax & 0xFF00);
    for (const auto& [number, service] : kServices) {
        if (number == function) {
            service(regs);
            return;
        }
    }
    Fail(regs, DOS_ERROR_INVALID_FUNCTION);
}
