#pragma once
// Running GHDL on generated VHDL (analysis, elaboration, simulation).

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/TestPaths.h"

namespace fsmtest {

inline bool HaveGhdl() { return testing_support::HaveProgram("ghdl"); }

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Analyses Files (in Dir) with the given standard ("93c" or "08") in a work
// folder of its own; Log receives GHDL's messages.
inline bool GhdlAnalyse(const std::filesystem::path& dir, const std::string& files, const std::string& standard,
                        std::string* log = nullptr) {
  const std::string work = "work" + standard;
  std::filesystem::create_directories(dir / work);
  int status = 0;
  const std::string out = testing_support::RunCommand(
      "cd '" + dir.string() + "' && ghdl -a --std=" + standard + " --workdir=" + work + " " + files + " 2>&1", &status);
  if (log) *log = out;
  return status == 0;
}

// Elaborates and runs Top after GhdlAnalyse.
inline bool GhdlRun(const std::filesystem::path& dir, const std::string& top, const std::string& standard,
                    std::string* log = nullptr) {
  const std::string work = "work" + standard;
  int status = 0;
  const std::string out = testing_support::RunCommand(
      "cd '" + dir.string() + "' && ghdl -e --std=" + standard + " --workdir=" + work + " " + top +
          " 2>&1 && ghdl -r --std=" + standard + " --workdir=" + work + " " + top + " 2>&1",
      &status);
  if (log) *log = out;
  return status == 0;
}

}  // namespace fsmtest
