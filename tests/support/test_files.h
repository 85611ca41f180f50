// Files for tests: write, read back, and a pattern whose windows all differ.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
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

}  // namespace qtest
