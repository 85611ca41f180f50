// Reasons for a failed open, in the words of the status row.
#include "document/open_failure.h"

#include <qdos.h>

// Maps a DOS error code to a fixed text, giving a missing file, a missing path and an invalid
// drive the same words.
const char* OpenFailureText(int dosError) {
    switch (dosError) {
    case DOS_ERROR_FILE_NOT_FOUND:
    case DOS_ERROR_PATH_NOT_FOUND:
    case DOS_ERROR_INVALID_DRIVE:
        return "No such file";
    case DOS_ERROR_IS_DIRECTORY:
        return "Is a directory";
    case DOS_ERROR_NOT_REGULAR_FILE:
        return "Not a regular file";
    case DOS_ERROR_ACCESS_DENIED:
        return "Permission denied";
    case DOS_ERROR_NAME_TOO_LONG:
        return "Name too long";
    case DOS_ERROR_NOT_DIRECTORY:
        return "Not a directory";
    case DOS_ERROR_TOO_MANY_FILES:
        return "Too many open files";
    // Codes without a case, zero included, end here, so the caller never gets null.
    default:
        return "Cannot open the file";
    }
}
