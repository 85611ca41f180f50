// Whether a program on a terminal has nothing left to do: its main thread
// waits for input without a time limit (or a long one, for a timer of its
// own) and its other threads wait for work.
// Read from /proc, where the kernel shows the system call each thread waits
// in and its arguments.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace qtest {

enum class Idleness { Idle, Busy, Unknown };   // Unknown: /proc does not say

Idleness ProgramIdleness(pid_t pid);

// How many times the program's main thread has gone to sleep: a program
// that looks idle but has not slept since input was sent to it has not
// seen that input yet.  0 when /proc does not say.
uint64_t MainThreadSleeps(pid_t pid);

}  // namespace qtest
