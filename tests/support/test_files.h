// Files for tests: write, read back, and a pattern whose windows all differ.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qtest {

// n bytes whose value is their offset modulo 251: no two rows or windows
// look alike.
inline std::vector<uint8_t> CountingBytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

// Writes the bytes to a host file with the mode given; false on any failure.
inline bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode = 0644) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = bytes.empty() || write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return ok && chmod(path.c_str(), mode) == 0;
}

inline std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::vector<uint8_t> out;
    int fd = open(path.c_str(), O_RDONLY);
    uint8_t chunk[4096];
    ssize_t got;
    while (fd >= 0 && (got = read(fd, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + got);
    if (fd >= 0) close(fd);
    return out;
}

// Makes a sparse host file of `size` bytes, writing only `bytes` at `at`.
// "" on success, else why this file system cannot hold it, for a skip.
inline std::string MakeSparseFile(const std::string& path, int64_t size, int64_t at = 0,
                                  const std::vector<uint8_t>& bytes = {}) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return "cannot create " + path;
    std::string why;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0)
        why = "the file system under " + path + " cannot hold a sparse file of " + std::to_string(size) + " bytes";
    else if (!bytes.empty() && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) !=
                                   static_cast<ssize_t>(bytes.size()))
        why = "cannot write at " + std::to_string(at) + " of " + path;
    close(fd);
    if (!why.empty()) unlink(path.c_str());
    return why;
}

// Writes the bytes at `at` of an existing host file; false on any failure.
inline bool WriteHostBytesAt(const std::string& path, int64_t at, const std::vector<uint8_t>& bytes) {
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    const bool ok = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) ==
                    static_cast<ssize_t>(bytes.size());
    close(fd);
    return ok;
}

// The runs of a sparse host file that hold data, as [start, end) pairs:
// what the file system allocated.
inline std::vector<std::pair<int64_t, int64_t>> DataRunsOf(const std::string& path) {
    std::vector<std::pair<int64_t, int64_t>> runs;
    int fd = open(path.c_str(), O_RDONLY);
    for (off_t at = 0; fd >= 0;) {
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0) break;
        at = lseek(fd, data, SEEK_HOLE);
        if (at < 0) break;
        runs.emplace_back(data, at);
    }
    if (fd >= 0) close(fd);
    return runs;
}

// count bytes of a host file from `at` on (fewer at its end).
inline std::vector<uint8_t> ReadHostBytes(const std::string& path, int64_t at, size_t count) {
    std::vector<uint8_t> out(count);
    int fd = open(path.c_str(), O_RDONLY);
    const ssize_t got = fd < 0 ? 0 : pread(fd, out.data(), count, static_cast<off_t>(at));
    if (fd >= 0) close(fd);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

}  // namespace qtest
