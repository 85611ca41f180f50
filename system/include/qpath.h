// How a DOS path name is split into its directories: the one rule that the
// program and the system's DOS services both follow.  Both the backslash and
// the slash separate directories, so "sub/a.bin" and "sub\a.bin" name the
// same file wherever they are split.  A host name that itself holds a
// backslash is reached through its 8.3 alias.
#pragma once

inline bool IsDosPathSeparator(char c) { return c == '\\' || c == '/'; }
