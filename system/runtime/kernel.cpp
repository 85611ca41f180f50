// Instances and resources, global memory, the version query and the error
// mode.
#include "kernel.h"

#include "display/terminal_signals.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace qsys {
namespace {

struct GlobalBlock {
    std::unique_ptr<uint8_t[]> bytes;
    // The size asked for, which is 0 for an empty block even though `bytes` then holds one byte.
    DWORD size = 0;
    int locks = 0;
};

struct Kernel {
    std::vector<const ResourceModule*> instances;   // instance n is instances[n - 1]
    std::unordered_map<uintptr_t, GlobalBlock> blocks;
    // Starts at 1 so that a null handle names no block, and only counts up, so a freed handle is
    // not handed out again for a newer block.
    uintptr_t nextBlock = 1;
    bool allocFails = false;
    UINT errorMode = 0;
};

// Built on the first call, so it is ready even for code that runs while other globals are still
// being constructed.
Kernel& K() {
    static Kernel kernel;
    return kernel;
}

GlobalBlock* FindBlock(HGLOBAL memory) {
    auto it = K().blocks.find(reinterpret_cast<uintptr_t>(memory));
    // The pointer stays good while other blocks are added, since the map does not move its
    // elements, but ends when this block is freed.
    return it == K().blocks.end() ? nullptr : &it->second;
}

// "3.10" -> 3 and 10; "3.1" is read as 3.10, as Windows names its versions.
bool ParseVersion(const char* text, int* major, int* minor) {
    char* end = nullptr;
    long ma = std::strtol(text, &end, 10);
    if (end == text || *end != '.' || ma < 0 || ma > 255) return false;
    const char* digits = end + 1;
    long mi = std::strtol(digits, &end, 10);
    size_t count = static_cast<size_t>(end - digits);
    if (count == 0 || count > 2 || *end != '\0' || mi < 0) return false;
    // The count of digits decides the reading: "3.1" gives 10, "3.01" gives 1, and "3.100" was
    // refused above for having three.
    if (count == 1) mi *= 10;
    *major = static_cast<int>(ma);
    *minor = static_cast<int>(mi);
    return true;
}

}  // namespace

HINSTANCE CreateInstance(const ResourceModule* module) {
    K().instances.push_back(module);
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(K().instances.size()));
}

const ResourceModule* InstanceResources(HINSTANCE instance) {
    auto n = reinterpret_cast<uintptr_t>(instance);
    // Handles count from 1, so 0 and anything past the last instance are turned away before the
    // index is formed.
    if (n == 0 || n > K().instances.size()) return nullptr;
    return K().instances[n - 1];
}

const void* FindResourceData(HINSTANCE instance, ResourceType type, LPCSTR name) {
    const ResourceModule* module = InstanceResources(instance);
    // A value up to 0xFFFF is a number carried in the pointer, not an address, so it must be
    // refused before strcasecmp reads through it.
    if (!module || !name || reinterpret_cast<uintptr_t>(name) <= 0xFFFF) return nullptr;
    for (int i = 0; i < module->count; ++i) {
        const ResourceEntry& e = module->entries[i];
        if (e.type == type && e.name && strcasecmp(e.name, name) == 0) return e.data;
    }
    return nullptr;
}

void SetGlobalAllocFailure(bool fail) { K().allocFails = fail; }

}  // namespace qsys

using namespace qsys;

// Packs the major version into the lowest byte and the minor into the next: 3.95 gives 0x07005F03.
// A QUILLON_WINVER that does not parse leaves the default standing.
DWORD GetVersion() {
    int major = 3, minor = 95;
    if (const char* env = std::getenv("QUILLON_WINVER")) {
        int ma, mi;
        if (ParseVersion(env, &ma, &mi)) {
            major = ma;
            minor = mi;
        }
    }
    // The high word is the DOS version under it (7.0).
    return static_cast<DWORD>(major & 0xFF) | (static_cast<DWORD>(minor & 0xFF) << 8) |
           (0x0700u << 16);
}

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (K().allocFails) return nullptr;
    GlobalBlock block;
    // Asks for at least one byte, so a block of size 0 still locks to a non-null pointer. The
    // contents are zeroed whatever `flags` says.
    block.bytes.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
    if (!block.bytes) return nullptr;
    block.size = bytes;
    uintptr_t handle = K().nextBlock++;
    K().blocks.emplace(handle, std::move(block));
    return reinterpret_cast<HGLOBAL>(handle);
}

void* GlobalLock(HGLOBAL memory) {
    GlobalBlock* block = FindBlock(memory);
    if (!block) return nullptr;
    ++block->locks;
    return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL memory) {
    GlobalBlock* block = FindBlock(memory);
    if (!block || block->locks == 0) return FALSE;
    --block->locks;
    // True means locks remain: after two GlobalLock calls the first unlock returns TRUE and the
    // second FALSE. FALSE also answers a bad handle or a block that is not locked.
    return block->locks > 0;
}

DWORD GlobalSize(HGLOBAL memory) {
    GlobalBlock* block = FindBlock(memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    // Null means freed, and an unknown handle comes back unchanged. The lock count is not
    // consulted, so pointers from GlobalLock end here even while locks remain.
    if (K().blocks.erase(reinterpret_cast<uintptr_t>(memory)) == 0) return memory;
    return nullptr;
}

void SetFatalExitHook(FATALEXITPROC hook) { display::SetFatalSignalHook(hook); }

UINT SetErrorMode(UINT mode) {
    UINT previous = K().errorMode;
    K().errorMode = mode;
    return previous;
}
