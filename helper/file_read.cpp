/*
 * Reads files through plain descriptors, retrying reads that a signal interrupts, and looks up
 * single values in the process's status text. ReadFileToString keeps what it got before an error,
 * whereas ReadRegularFile gives either the whole file or an empty string.
 */
#include "file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text_scan.h"

namespace tavin::helper {

std::string ReadFileToString(const std::string& path) {
  std::string out;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return out;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  close(fd);
  return out;
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // The type is checked on the open descriptor, so it describes the very file that is read below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || std::size_t(st.st_size) > maxBytes) {
    close(fd);
    return false;
  }
  char buffer[16384];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buffer, size_t(n));
    // The file may grow after fstat, so the limit is checked again on the bytes really read.
    if (out.size() > maxBytes) {
      ok = false;
      break;
    }
  }
  close(fd);
  if (!ok) out.clear();
  return ok;
}

std::string ProcStatusValue(std::string_view statusText, std::string_view key) {
  for (const std::string& line : SplitLines(statusText)) {
    // The colon must follow directly, so the key "Cap" does not match the line "CapEff:".
    if (line.size() > key.size() && StartsWith(line, key) && line[key.size()] == ':') {
      size_t i = key.size() + 1;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      return line.substr(i);
    }
  }
  return {};
}

std::string ReadProcStatusValue(std::string_view key) {
  return ProcStatusValue(ReadFileToString("/proc/self/status"), key);
}

}  // namespace tavin::helper
