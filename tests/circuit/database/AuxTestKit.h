#pragma once
// Shared by the tests of auxiliary records, the state-machine library, the
// firmware and the taps: a host whose board windows record what the database
// asked of them (and really assemble their firmware with the VEX8
// assembler), and small file helpers.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/circuit/database/DatabaseTestKit.h"
#include "circuit/database/AuxData.h"
#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"
#include "fsm/StateMachineInterpreter.h"

namespace auxtest {

using namespace zelk;

class TRecordingBoardWindow : public TVEX8Computer {
 public:
  TRecordingBoardWindow(int& alive, std::vector<std::string>& log) : alive_(alive), log_(log) { ++alive_; }
  ~TRecordingBoardWindow() override { --alive_; }

  void SetComponentID(int64_t id) override {
    ComponentID = id;
    log_.push_back("SetComponentID");
  }
  void UpdateCaption(const std::string& label, const std::string& programName) override {
    Caption = label + " [" + programName + "]";
    log_.push_back("UpdateCaption " + Caption);
  }
  void SaveWindowsPlacement(TVEX8WindowsPlacement& placement) override { placement = Placement; }
  void RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) override {
    if (FailRestore) throw std::runtime_error("window failed");
    Placement = placement;
    log_.push_back("RestoreWindowsPlacement");
  }
  // Assembles the record's text into a fresh processor model, as the board's
  // controller does (without an I/O-setting block).
  bool LoadFirmware(const TVEX8FirmWare& firmware) override {
    log_.push_back("LoadFirmware " + firmware.FileName);
    ++Loads;
    cpu_ = std::make_unique<vex8::TVEX8Cpu>();
    vex8::TAssembler assembler;
    vex8::TAsmResult result;
    Loaded = !firmware.Contents.empty() &&
             assembler.Assemble({.FileName = firmware.FileName, .Lines = FirmwareSourceLines(firmware)}, *cpu_, result);
    Instructions = result.InstructionCount;
    if (!Loaded) Instructions = 0;
    return Loaded;
  }
  bool IsProgramLoaded() const override { return Loaded; }
  int32_t GetInstructionCount() const override { return Instructions; }
  void ApplyViewOption(TBoardViewOption option) override { ViewOptions.push_back(option); }

  int64_t ComponentID = 0;
  std::string Caption;
  TVEX8WindowsPlacement Placement;
  bool Loaded = false;
  int32_t Instructions = 0;
  int Loads = 0;
  bool FailRestore = false;
  std::vector<TBoardViewOption> ViewOptions;

 private:
  int& alive_;
  std::vector<std::string>& log_;
  std::unique_ptr<vex8::TVEX8Cpu> cpu_;
};

class TBoardHost : public dbtest::TRecordingCircuitHost {
 public:
  std::unique_ptr<TVEX8Computer> CreateBoardWindow() override {
    auto w = std::make_unique<TRecordingBoardWindow>(alive, log);
    w->FailRestore = failNextRestore;
    failNextRestore = false;
    windows.push_back(w.get());
    return w;
  }
  TVEX8WindowsPlacement DefaultBoardPlacement() const override { return defaultPlacement; }

  int alive = 0;
  bool failNextRestore = false;
  std::vector<std::string> log;
  std::vector<TRecordingBoardWindow*> windows;  // every window made, alive or not
  TVEX8WindowsPlacement defaultPlacement = [] {
    TVEX8WindowsPlacement p;
    p.Windows[0] = {10, 20, -1, -1, true};
    p.Windows[3] = {300, 40, 200, 100, false};
    return p;
  }();
};

inline TRecordingBoardWindow* WindowOf(const TDigitComp& board) {
  return dynamic_cast<TRecordingBoardWindow*>(BoardWindowOf(board));
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A compiled state machine of S state bits, I inputs and O outputs with one
// row per state code, as the designer writes it.
inline std::vector<uint8_t> FsmImage(int s, int i, int o) {
  gant::TStateMachineInterpreter m;
  EXPECT_TRUE(m.SetSizes(s, i, o));
  for (int k = 0; k < i; ++k) m.InputNames[static_cast<size_t>(k)] = "I" + std::to_string(k + 1);
  for (int k = 0; k < o; ++k) m.OutputNames[static_cast<size_t>(k)] = "O" + std::to_string(k + 1);
  for (int code = 0; code < (1 << s); ++code)
    m.Rows().push_back({static_cast<uint16_t>(code), static_cast<uint16_t>((code + 1) & ((1 << s) - 1))});
  m.TableValid = 1;
  std::vector<uint8_t> image;
  EXPECT_TRUE(m.SaveToBytes(image));
  return image;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace auxtest
