// The host side of the DOS services: the drive table, the process's current
// drive and directories, and the program's command line.
#pragma once

#include <string>

namespace qsys::dos {

// Sets the drive table to its start (C: is the host root; the current drive
// is C: and its current directory the process's working directory).
void InitializeFromHost();

// The command line handed to the program: the arguments after argv[0], host
// paths turned into DOS paths, blank-separated; an argument whose DOS form
// holds a blank is quoted ("My Dir\\a b.bin").  Without long names
// (longNames false) the components of existing names go as their 8.3
// aliases instead.
std::string BuildCommandLine(int argc, const char* const* argv, bool longNames);

// The letters of the drives that exist now, in capitals and in order ("C",
// "CD").  The drive listing of list and combo boxes uses it.
std::string DriveLetters();

// Tests: add a drive whose root is a host directory, and take one away.
void InstallDrive(char letter, const std::string& hostRoot);
void RemoveDrive(char letter);

}  // namespace qsys::dos
