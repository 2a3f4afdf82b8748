#pragma once
// Where tests find the source tree, the build tree and the tools.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

inline std::filesystem::path SourceDir() {
  const char* dir = std::getenv("SUITE_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(SUITE_SOURCE_DIR_DEFAULT);
}

inline std::filesystem::path BinaryDir() {
  const char* dir = std::getenv("SUITE_BINARY_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(SUITE_BINARY_DIR_DEFAULT);
}

inline std::filesystem::path DataDir() { return SourceDir() / "tests" / "data"; }
inline std::filesystem::path ToolsDir() { return BinaryDir() / "tools"; }

// True when Program is found on PATH.
bool HaveProgram(const std::string& program);

// Runs a command line through /bin/sh (tests only, with fixed arguments) and
// returns its standard output; Status receives the exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);

// A fresh empty temporary folder, removed by the destructor.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
