// The program's directory and drive services, in two families: the long-name
// family (a search handle kept in the record) and the short-name family
// (plain 8.3 names, the search state carried in the record).  Both reach the
// DOS services of interrupt 21h through DosCall.
#pragma once

#include <cstddef>
#include <cstdint>

// Entry attributes, as searches take and report them.
constexpr uint16_t kSystemAttribute = 0x04;
constexpr uint16_t kDirectoryAttribute = 0x10;
constexpr uint16_t kHiddenAndSystem = 0x06;

// The record of a long-name search: the find data the long-name services
// fill (318 bytes), followed by the search handle the program keeps.
#pragma pack(push, 1)
struct FindRecord {
    uint32_t attributes;        // 0
    uint8_t times[40];          // 4: creation, access, write times, size, reserved
    char longName[260];         // 44
    char alternateName[14];     // 304: empty when longName is already a valid 8.3 name
    uint16_t searchHandle;      // 318
};
static_assert(offsetof(FindRecord, longName) == 44);
static_assert(offsetof(FindRecord, alternateName) == 304);
static_assert(offsetof(FindRecord, searchHandle) == 318);

// The DOS find record that find first and find next write to the disk
// transfer area (43 bytes).
struct ShortFindRecord {
    uint8_t searchState[21];    // 0: not to be touched between calls
    uint8_t attribute;          // 21
    uint16_t time;              // 22
    uint16_t date;              // 24
    uint32_t size;              // 26
    char name[13];              // 30: 8.3 name with its dot, in capitals
};
#pragma pack(pop)
static_assert(sizeof(ShortFindRecord) == 43);
static_assert(offsetof(ShortFindRecord, attribute) == 21);
static_assert(offsetof(ShortFindRecord, name) == 30);

// Long-name family: 0 or the DOS error code.
int LongFindFirst(const char* pattern, uint16_t searchAttributes, FindRecord* record);
int LongFindNext(FindRecord* record);
int LongFindClose(FindRecord* record);
// The longest current-directory text the services read, with its NUL.
constexpr int kLongestDirectoryText = 1024;

int LongGetCurrentDirectory(char* buffer, int capacity = 256);   // capacity up to kLongestDirectoryText
int LongChangeDirectory(const char* path);

// Short-name family.
int ShortFindFirst(const char* pattern, uint8_t searchAttributes, ShortFindRecord* record);
int ShortFindNext(ShortFindRecord* record);
char* ShortGetCurrentDirectory(char* buffer, int capacity);   // buffer, or null on failure
int ShortChangeDirectory(const char* path);                   // 0 or -1

int GetCurrentDrive();                 // A = 1
int SelectDrive(int drive);            // 0 when that drive is now current, else -1

// The application's one record of each family, used by the open-file dialog
// and by file opening; no two searches run at once.
extern FindRecord findRecord;
extern ShortFindRecord shortFindRecord;
