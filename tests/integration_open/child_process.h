// Runs part of a test in a child process: each whole-program session then
// starts from a fresh program state, and may run as an ordinary user so that
// permissions apply even when the tests run as root.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// True when the body passed in the child.  Its failures are printed there
// as usual and reach the parent through the exit code.
inline bool PassesInChild(const std::function<void()>& body, bool asOrdinaryUser = false) {
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        if (asOrdinaryUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // The child inherits the parent's earlier failures: count only its own.
        const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
        int before = result.total_part_count();
        body();
        bool failed = false;
        for (int i = before; i < result.total_part_count(); ++i) failed = failed || result.GetTestPartResult(i).failed();
        fflush(stdout);
        _exit(failed ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
