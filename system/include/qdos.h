// DOS services on the host file system: the run time's file calls and the
// interrupt 21h gate.  Names are DOS names ("C:\DIR\FILE.BIN", "SUB\A.BIN")
// that the system maps onto host paths: C: is the host's root directory, the
// process has a current drive and a current directory on each drive, long
// names are the host's names and every name also answers to its 8.3 alias.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- run-time file calls
// Access codes of dos_open.
#define DOS_OPEN_READ      0
#define DOS_OPEN_WRITE     1
#define DOS_OPEN_READWRITE 2
// dos_access modes
#define DOS_ACCESS_EXISTS 0
#define DOS_ACCESS_WRITE  2
// dos_lseek origins
#define DOS_SEEK_SET 0
#define DOS_SEEK_CUR 1
#define DOS_SEEK_END 2

// 0 when the file exists and (mode 2) may be written; -1 otherwise.
int dos_access(const char* name, int mode);
// A handle > 0, or -1: of a regular file or a block device, whose length
// is the device's.  Never blocks, whatever the name points at.
int dos_open(const char* name, int access);
int dos_close(int handle);                                   // 0 or -1
int64_t dos_lseek(int handle, int64_t offset, int origin);   // new offset or -1
int dos_read(int handle, void* buffer, unsigned count);      // bytes read or -1
// Writes every byte and flushes them to the disk before it returns count;
// -1 on any error.
int dos_write(int handle, const void* buffer, unsigned count);
// The file's length; -1 on error.
int64_t dos_filelength(int handle);
// Why the last dos_open or dos_access that failed did so: a DOS error code
// (DOS_ERROR_...), or 0 when none has failed.
int dos_last_error();

// ---------------------------------------------------------------- interrupt 21h
// The registers of a DOS call.  Where DOS takes a far pointer (DS:DX, ES:DI,
// DS:SI) the pointer registers below carry it.
struct DosRegisters {
    uint16_t ax, bx, cx, dx, si, di;
    bool carry;          // set by the call on failure; ax then holds the error code
    const char* dsdx;    // pattern, path or name in
    void* esdi;          // record out (find data)
    char* dssi;          // buffer out (current directory)
    void* dta;           // disk transfer address, for 1Ah in and 2Fh out
};
// Performs the function in ah (and al for 71xxh).  On success carry is
// clear; on failure carry is set and ax holds the DOS error code.
//
//   714Eh find first (long names): cl attributes an entry may have (hidden,
//         system, directory), ch attributes it must have, dsdx pattern, esdi
//         the 318-byte find data -> ax search handle.
//   714Fh find next: bx search handle, esdi find data (18 when none is left).
//   71A1h find close: bx search handle.
//   7147h current directory (long names): dl drive (0 current, 1 A), dssi
//         buffer, cx its size (0: 260) -> the path without drive and leading
//         backslash, NUL-terminated ("" at the root).
//   713Bh change directory: dsdx path (long names or 8.3 aliases).
//   4Eh   find first (8.3 names): cx attributes, dsdx pattern -> the 43-byte
//         find record at the transfer address.
//   4Fh   find next: continues from the record at the transfer address.
//   1Ah   set the transfer address from dta.   2Fh  return it in dta.
//   19h   current drive -> al (0 = A).
//   47h   current directory (8.3 names): dl drive (0 current, 1 A), dssi
//         buffer, cx its size (0: 64).
//   3Bh   change directory: dsdx path.
//   0Eh   select drive: dl drive (0 = A) -> al the number of drive letters
//         in use (the last drive's number).  A missing drive is not selected.
void DosCall(DosRegisters& regs);

// DOS error codes
#define DOS_ERROR_INVALID_FUNCTION 1
#define DOS_ERROR_FILE_NOT_FOUND 2
#define DOS_ERROR_PATH_NOT_FOUND 3
#define DOS_ERROR_TOO_MANY_FILES 4
#define DOS_ERROR_ACCESS_DENIED  5
#define DOS_ERROR_INVALID_HANDLE 6
#define DOS_ERROR_INVALID_DRIVE  15
#define DOS_ERROR_NO_MORE_FILES  18
#define DOS_ERROR_GENERAL_FAILURE 31
// Reasons for a failed open that the host tells apart and DOS does not.
#define DOS_ERROR_IS_DIRECTORY     0x100
#define DOS_ERROR_NOT_REGULAR_FILE 0x101   // a character device, pipe or socket
#define DOS_ERROR_NAME_TOO_LONG    0x103
#define DOS_ERROR_NOT_DIRECTORY    0x104   // a name used as a directory is a file

// File attribute bits
#define DOS_ATTR_READONLY  0x01
#define DOS_ATTR_HIDDEN    0x02
#define DOS_ATTR_SYSTEM    0x04
#define DOS_ATTR_VOLUME    0x08
#define DOS_ATTR_DIRECTORY 0x10
#define DOS_ATTR_ARCHIVE   0x20
