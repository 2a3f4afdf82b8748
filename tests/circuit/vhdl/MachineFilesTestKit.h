#pragma once
// State-machine files for the export tests: a chart drawn from nodes and
// saved as gant saves it, and the private folder of the shared blocks that
// the exchange uses.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/MachineModel.h"
#include "tests/common/RecordingHost.h"

namespace vhdltest {

// Draws the machine, checks it and writes Folder/Name.fsm; answers the path.
inline std::filesystem::path WriteMachineFile(const std::filesystem::path& folder, const std::string& name,
                                              const std::vector<std::string>& inputs,
                                              const std::vector<std::string>& outputs, int stateVars,
                                              const std::vector<gant::TChartNode>& nodes) {
  gant::TMachineModel m;
  fsmtest::BuildCheckedChart(m, inputs, outputs, stateVars, nodes);
  const std::filesystem::path file = folder / (name + ".fsm");
  testing_support::TRecordingHost host;
  EXPECT_TRUE(m.WriteFile(file.string(), host));
  return file;
}

// The bytes of that file.
inline std::vector<uint8_t> MachineImage(const std::filesystem::path& folder, const std::string& name,
                                         const std::vector<std::string>& inputs,
                                         const std::vector<std::string>& outputs, int stateVars,
                                         const std::vector<gant::TChartNode>& nodes) {
  std::ifstream in(WriteMachineFile(folder, name, inputs, outputs, stateVars, nodes), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Points the shared blocks (and every converter started) at Folder/runtime;
// answers that folder.
inline std::filesystem::path UsePrivateRuntimeFolder(const std::filesystem::path& folder) {
  const std::filesystem::path runtime = folder / "runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  setenv("MOLVO_RUNTIME_DIR", runtime.c_str(), 1);
  return runtime;
}

}  // namespace vhdltest
