// Files the benchmarks open: made once, in the temporary directory.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace bench {

inline std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/quillon_bench_" + name;
}

// A file of `size` bytes whose first and last MiB hold bytes that differ
// from row to row; the rest is a hole.  `tail` is written just before the end.
inline std::string MakeFile(const std::string& name, int64_t size, const std::string& tail = "") {
    std::string path = TempPath(name);
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) return "";
    if (::ftruncate(fd, size) != 0) return "";
    std::vector<uint8_t> block(std::min<int64_t>(size, 1 << 20));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>((i * 7 + i / 16) & 0xff);
    if (::pwrite(fd, block.data(), block.size(), 0) < 0) return "";
    if (size > int64_t(2 << 20) && ::pwrite(fd, block.data(), block.size(), size - int64_t(block.size())) < 0)
        return "";
    if (!tail.empty() &&
        ::pwrite(fd, tail.data(), tail.size(), size - static_cast<int64_t>(tail.size()) - 100) < 0)
        return "";
    ::close(fd);
    return path;
}

// A file of `size` bytes, every block of it written (no hole: reading a hole
// costs the kernel a zero-filled page per read, which a measure of the
// reader must not include), with `tail` just before the end.  Kept in the
// build directory and written only when missing or of another size or tail.
inline std::string DenseFile(const std::string& name, int64_t size, const std::string& tail) {
    std::string path = std::string(QUILLON_BENCH_DIR) + "/bench_" + name;
    const int64_t tailAt = size - static_cast<int64_t>(tail.size()) - 100;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        std::string found(tail.size(), '\0');
        bool same = ::lseek(fd, 0, SEEK_END) == size &&
                    ::pread(fd, found.data(), found.size(), tailAt) == static_cast<ssize_t>(found.size()) &&
                    found == tail;
        ::close(fd);
        if (same) return path;
    }
    fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) return "";
    std::vector<uint8_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>((i * 7 + i / 16) & 0xff);
    for (int64_t at = 0; at < size; at += static_cast<int64_t>(block.size())) {
        size_t n = static_cast<size_t>(std::min<int64_t>(size - at, static_cast<int64_t>(block.size())));
        if (::pwrite(fd, block.data(), n, at) != static_cast<ssize_t>(n)) return ::close(fd), "";
    }
    bool ok = ::pwrite(fd, tail.data(), tail.size(), tailAt) == static_cast<ssize_t>(tail.size());
    ::close(fd);
    return ok ? path : "";
}

// Reads the whole file once, so that a measure of its reader finds it in
// the page cache (the kernel may evict pages of a big file between runs).
inline void WarmPageCache(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::vector<char> block(1 << 20);
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

inline long ProcStatusKb(pid_t pid, const char* field) {
    std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
    }
    std::fclose(f);
    return value;
}

// A field of /proc/<pid>/io (rchar, syscr, ...), or -1.
inline long long ProcIo(pid_t pid, const char* field) {
    std::string path = "/proc/" + std::to_string(pid) + "/io";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    long long value = -1;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atoll(line + n + 1);
    }
    std::fclose(f);
    return value;
}

// CPU time (user + system) of a process in milliseconds, or -1.
inline double CpuMs(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char buf[1024];
    size_t got = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[got] = 0;
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long utime = 0, stime = 0;
    // Fields after the name: state(3) ... utime is field 14, stime 15.
    int field = 2;
    for (const char* q = p + 1; *q; ++q) {
        if (*q == ' ') {
            ++field;
            if (field == 14) utime = std::strtoul(q + 1, nullptr, 10);
            if (field == 15) stime = std::strtoul(q + 1, nullptr, 10);
        }
    }
    return 1000.0 * double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// CPU time of every thread of a process in microseconds, from the
// scheduler's nanosecond counts (finer than the clock ticks of CpuMs), or -1.
inline double CpuUs(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task/";
    DIR* tasks = ::opendir(dir.c_str());
    if (!tasks) return -1;
    double total = 0;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        FILE* f = std::fopen((dir + entry->d_name + "/schedstat").c_str(), "r");
        if (!f) continue;
        unsigned long long ns = 0;
        if (std::fscanf(f, "%llu", &ns) == 1) total += double(ns) / 1000.0;
        std::fclose(f);
    }
    ::closedir(tasks);
    return total;
}

// The other build of Quillon that QUILLON_BEFORE names, for a change's
// figures against the code before it in the same run; null when none is
// named, or (said on stdout) when the name is not an executable.
inline const char* BuildBefore() {
    const char* before = std::getenv("QUILLON_BEFORE");
    if (!before || !*before) return nullptr;
    if (::access(before, X_OK) == 0) return before;
    std::printf("QUILLON_BEFORE=%s is not an executable: left out\n", before);
    return nullptr;
}

// The middle value of a few samples (0 for none).
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace bench
