#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tavin::helper {

// First "protocol":"tun" and the nearest non-empty "name" after it.
std::string ExtractTunName(std::string_view config);
// First "vnext":[ and the nearest "address" after it on the same line.
std::string ExtractProxyAddress(std::string_view config);
// "success":true (no blank or one blank after the colon) anywhere.
bool ContainsSuccess(std::string_view decoded);
std::string BuildCoreRequest(const std::string& datDir, const std::string& configPath);

// An absolute path to a regular file (not a link) owned by root or the real
// uid and writable by nobody else, in a directory with the same properties.
bool IsTrustedLibraryPath(const std::string& path, uid_t realUid);

// The proxy core library and its two entry points.
class CoreLibrary {
 public:
  ~CoreLibrary();
  // false with the loader's error text.
  bool open(const std::string& path, std::string& error);
  bool bindEntryPoints();
  // false when the library returned a null pointer.
  bool run(const std::string& encodedRequest, std::string& result);
  void stop();
  void close();

 private:
  using RunFn = char* (*)(char*);
  using StopFn = char* (*)();
  void* handle_ = nullptr;
  RunFn run_ = nullptr;
  StopFn stop_ = nullptr;
};

}  // namespace tavin::helper
