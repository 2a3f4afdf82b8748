#pragma once
// A bench for the simulator's tests: a database whose circuits are built by
// hand (records added straight to the item list, nets made from pin
// lists), a host with a settable tick count and a message-loop hook, the
// transition store and the simulator, plus a scriptable board window.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "tests/common/CircuitRecordTestKit.h"

namespace simtest {

using namespace zelk;

class TTestHost : public TCircuitHost {
 public:
  void Beep() override {}
  void ShowException(const std::string& message) override { exceptions.push_back(message); }
  void ProcessMessages() override {
    ++processMessagesCalls;
    if (onProcessMessages) onProcessMessages();
  }
  uint32_t TickCount() override { return tick; }
  TDatabaseSettings& MutableOptions() { return options_; }

  uint32_t tick = 0;
  int processMessagesCalls = 0;
  std::function<void()> onProcessMessages;
  std::vector<std::string> exceptions;
};

// A message handler as the main window has it: shows nothing, counts, and
// asks for an abort at the message limit.
struct TMessageLog {
  struct TEntry {
    std::string Text;
    int64_t ObjectID;
    int32_t KernelId;
    int64_t Time;
  };
  std::vector<TEntry> Entries;
  int32_t Limit = 500;

  void Attach(TSimulator& sim) {
    sim.SetOnMessage([this](TSimulator&, const TSimMessage& m, TMessageTally& tally) {
      Entries.push_back({m.Text, m.ObjectID, m.KernelId, m.Time});
      ++tally.Count;
      if (tally.Count >= Limit) tally.Abort = true;
    });
  }
};

// A board program record holding Lines (CR LF after each).
inline TVEX8FirmWare BoardFirmware(const std::vector<std::string>& lines, const std::string& name = "prog.vx8") {
  TVEX8FirmWare f;
  f.FileName = name;
  for (const std::string& line : lines) {
    f.Contents.insert(f.Contents.end(), line.begin(), line.end());
    f.Contents.push_back('\r');
    f.Contents.push_back('\n');
  }
  f.Size = static_cast<int32_t>(f.Contents.size());
  return f;
}

// A board window whose processor is a script: it counts clock edges, reports
// an instruction every InstructionEdges rising edges, and shows the outputs
// the test sets.
class TScriptBoard : public TVEX8Computer {
 public:
  void SetComponentID(int64_t id) override { componentID = id; }
  void UpdateCaption(const std::string&, const std::string&) override {}
  void SaveWindowsPlacement(TVEX8WindowsPlacement&) override {}
  void RestoreWindowsPlacement(const TVEX8WindowsPlacement&) override {}
  bool LoadFirmware(const TVEX8FirmWare&) override { return true; }
  bool IsProgramLoaded() const override { return true; }
  int32_t GetInstructionCount() const override { return 1; }
  void ApplyViewOption(TBoardViewOption) override {}

  void PowerUp() override { ++powerUps; }
  void ShowAnimStepButton(bool visible) override { animStepButton = visible; }
  void ShowTimingStepButton(bool visible) override { timingStepButton = visible; }
  void RefreshViews() override { ++refreshViews; }
  void RefreshPorts() override { ++refreshPorts; }
  bool ClockEdge(uint8_t level, TBoardViews views) override {
    edges.push_back(level);
    lastQuiet = views == TBoardViews::Quiet;
    if (onEdge) onEdge(level);
    if (level != 1 || InstructionEdges <= 0) return false;
    return ++rising % InstructionEdges == 0;
  }
  void SetResetLine(uint8_t level, TBoardViews) override { resetLine = level; }
  void SetIntLine(uint8_t level) override { intLine = level; }
  int32_t SetInputBit(int port, int bit, uint8_t value, TBoardViews) override {
    inputs[static_cast<size_t>(port)][static_cast<size_t>(bit)] = value;
    int32_t byte = 0;
    for (int b = 0; b < 8; ++b) {
      const uint8_t v = inputs[static_cast<size_t>(port)][static_cast<size_t>(b)];
      if (v > 1) return -1;
      byte |= v << b;
    }
    return byte;
  }
  uint8_t GetOutputPin(int pin) const override { return pin >= 1 && pin <= 44 ? outputs[static_cast<size_t>(pin)] : 2; }
  int32_t GetCurrentRowIndex() const override { return rowIndex; }
  int64_t GetInstructionDuration() const override { return duration; }

  int64_t componentID = 0;
  int powerUps = 0;
  int refreshViews = 0;
  int refreshPorts = 0;
  bool animStepButton = false;
  bool timingStepButton = false;
  bool lastQuiet = false;
  int InstructionEdges = 0;  // 0: never completes an instruction
  int rising = 0;
  std::vector<uint8_t> edges;
  std::function<void(uint8_t)> onEdge;
  uint8_t resetLine = 2, intLine = 2;
  std::array<std::array<uint8_t, 8>, 4> inputs{
      {{2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2}}};
  std::array<uint8_t, 45> outputs = [] {
    std::array<uint8_t, 45> a{};
    a.fill(2);
    return a;
  }();
  int32_t rowIndex = -1;
  int64_t duration = 0;
};

// A hand-built circuit with its simulator.
struct TBench {
  TTestHost host;
  TCircuitDatabase db{host};
  TTransitions store;
  TSimulator sim{db, store};
  TMessageLog messages;

  TBench() { messages.Attach(sim); }

  // Initial value -1 (unknown) unless given, as new components have it.
  TDigitComp* Add(int kind, const std::string& name = {}, int32_t initialValue = -1, int32_t clockRate = -1) {
    auto o = testing_support::NewAnyRecord(db, kind, {static_cast<int32_t>(8 * db.ItemCount()), 10});
    o->Name = name;
    o->ClockRateIndex = clockRate;
    o->InitialValue = initialValue;
    db.NewAuxRecord(*o);
    return db.AddItem(std::move(o));
  }

  // A net joining the given pins (pin slot indexes of each component).
  TNetRecord& Net(std::initializer_list<std::pair<TDigitComp*, int32_t>> pins) {
    auto net = std::make_unique<TNetRecord>();
    net->Number = static_cast<int32_t>(db.Netlist().Nets().size()) + 1;
    for (const auto& [c, pin] : pins) AddMember(*net, *c, db.MakePinID(*c, pin));
    db.Netlist().Nets().push_back(std::move(net));
    return *db.Netlist().Nets().back();
  }
  static void AddMember(TNetRecord& net, TDigitComp& c, int64_t memberID) { net.Members.push_back({memberID, &c}); }
  // Wire W of a bus pin: the member identifier carries the wire index.
  int64_t BusMember(TDigitComp& c, int32_t pin, int32_t wire) {
    return TBasicObject::MakeNetMemberID(wire, db.MakePinID(c, pin));
  }

  TScriptBoard* AttachScriptBoard(TDigitComp& board) {
    auto* data = BoardDataOf(board);
    EXPECT_NE(data, nullptr);
    auto window = std::make_unique<TScriptBoard>();
    TScriptBoard* raw = window.get();
    raw->SetComponentID(board.ID);
    data->Window = std::move(window);
    return raw;
  }

  // Tracks for every observed component, initialised as the timing window
  // does before a run.
  void CreateTracks() {
    store.CreateTracks(&sim.ObservedList, {});
    for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  }

  // Steps the kernel until it is quiet or past Until, calling Each after every step.
  void RunKernel(int64_t until, const std::function<void()>& each = {}) {
    TKernelCircuit& k = sim.Kernel();
    while (!k.IsQueueEmpty() && k.NextEventTime() <= until) {
      k.Step();
      if (each) each();
    }
  }
};

// The level changes of one-bit components, with the kernel time they were seen at.
struct TLevelWatch {
  struct TChange {
    int64_t Time;
    int Level;
    bool operator==(const TChange&) const = default;
  };
  std::vector<std::pair<TDigitComp*, std::vector<TChange>>> Seen;

  void Watch(TDigitComp* c) { Seen.push_back({c, {}}); }
  void Sample(int64_t now) {
    for (auto& [c, changes] : Seen)
      if (changes.empty() || changes.back().Level != c->LogicLevel) changes.push_back({now, c->LogicLevel});
  }
  const std::vector<TChange>& Of(const TDigitComp* c) const {
    for (const auto& [x, changes] : Seen)
      if (x == c) return changes;
    static const std::vector<TChange> none;
    return none;
  }
};

inline std::ostream& operator<<(std::ostream& out, const TLevelWatch::TChange& c) {
  return out << "{" << c.Time << ", " << c.Level << "}";
}

// (time, trace code) of every recorded cluster of a wave track.
inline std::vector<std::pair<int64_t, int>> TrackEdges(const TSignalList* list) {
  std::vector<std::pair<int64_t, int>> edges;
  if (!list) return edges;
  for (int64_t i = 0; i < list->Count(); ++i)
    edges.emplace_back(list->EntryTime(i), static_cast<int>(list->EntryCode(i)));
  return edges;
}

// (time, value) of every item of an integer track.
inline std::vector<std::pair<int64_t, int32_t>> TrackValues(const TSignalList* list) {
  std::vector<std::pair<int64_t, int32_t>> values;
  if (!list) return values;
  for (int64_t i = 0; i < list->Count(); ++i)
    values.emplace_back(list->IntegerItem(i)->Time, list->IntegerItem(i)->Value);
  return values;
}

}  // namespace simtest
