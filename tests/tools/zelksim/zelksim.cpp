// zelksim: the timing simulation of a circuit file from the command line,
// as the timing window runs it.
//   zelksim FILE.pbs --until TIME [--sequence NAME]
// compiles the circuit, loads its stored input sequences (the set NAME, or
// the first name in the window's order), runs the timing mode from 0 to TIME
// picoseconds and prints every recorded transition as
//   time object-number signal value
// ordered by time, object number and signal.  Messages go to standard error.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

using namespace zelk;

namespace {

// Turns a circuit file into a sorted text list of signal changes. main loads the file into the
// database, compiles it with the simulator, creates tracks in the transition store, loads an input
// sequence, runs, and then walks the store's groups and tracks to collect rows. Simulator and
// store work as a pair: the simulator is built on the store, and the store's tracks are created
// from the simulator's ObservedList after compiling. Each stage that fails ends the program with
// its own exit code before any row is printed.
constexpr int kOk = 0;
constexpr int kStopped = 1;
constexpr int kUsage = 64;
constexpr int kCompileFailed = 65;
constexpr int kUnreadable = 66;
constexpr int kRunFailed = 70;

const char* const kUsageText = "usage: zelksim FILE.pbs --until TIME [--sequence NAME]\n";

// Puts a message on one line: "a\r\nb" becomes "a / b". The replacement contains no CR LF, so the
// search ends; a lone CR or LF is left in place.
std::string Flat(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
  return text;
}

class TStderrHost : public TCircuitHost {
 public:
  // Answers OK at once, so a message never waits for a user.
  int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
    std::cerr << caption << ": " << Flat(text) << "\n";
    return platform::IDOK;
  }
  void ShowException(const std::string& message) override { std::cerr << Flat(message) << "\n"; }
};

bool ParseTime(const std::string& text, int64_t& value) {
  // Plain decimal only: "1e3" fails because the text is not fully consumed, and "-5" is read but
  // refused by the sign test.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Every code other than low, high and high impedance prints as X.
std::string LevelText(int code) {
  switch (code) {
    case tvLow:
      return "0";
    case tvHigh:
      return "1";
    case tvHighZ:
      return "Z";
    default:
      return "X";
  }
}

std::string IntegerText(int32_t value) {
  // Unknown and high impedance are reserved integer values, so they must be caught before the
  // number is printed.
  if (value == kIntUnknown) return "X";
  if (value == kIntHighZ) return "Z";
  return std::to_string(value);
}

// Tracks that hold results of the run (the inputs' own waveforms and the
// board's generated clock are not results).
bool IsResultTrack(const TItemManager& group, int track) {
  const uint8_t kind = group.Kind();
  // A range test, so it depends on the numeric order of the kind constants: a kind placed between
  // these two is left out of the listing as well.
  if (kind >= kKindClock && kind <= kKindDip8Bus) return false;
  if (kind == kKindHigh || kind == kKindLow) return false;
  if (kind == kKindMicro && track == 0) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, sequence;
  int64_t until = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--until" && i + 1 < argc) {
      if (!ParseTime(argv[++i], until)) {
        std::cerr << "zelksim: bad time \"" << argv[i] << "\"\n" << kUsageText;
        return kUsage;
      }
    } else if (arg == "--sequence" && i + 1 < argc) {
      sequence = argv[++i];
    } else if (file.empty() && !arg.starts_with("--")) {
      file = arg;
    } else {
      std::cerr << kUsageText;
      return kUsage;
    }
  }
  // Time 0 is accepted; -1 means --until was not given.
  if (file.empty() || until < 0) {
    std::cerr << kUsageText;
    return kUsage;
  }
  TStderrHost host;
  TCircuitDatabase db(host);
  if (!db.LoadFromFile(std::filesystem::absolute(file).string())) {
    std::cerr << "zelksim: \"" << file << "\" not read\n";
    return kUnreadable;
  }
  TTransitions store;
  TSimulator sim(db, store);
  // Installed before compiling, so messages raised there are shown as well. The message that
  // brings the count to 500 is still printed, then the abort is requested.
  sim.SetOnMessage([](TSimulator&, const TSimMessage& m, TMessageTally& tally) {
    std::cerr << "warning " << m.Time << " " << Flat(m.Text) << "\n";
    if (++tally.Count >= 500) tally.Abort = true;
  });
  try {
    sim.CompileNetwork();
  } catch (const std::exception& e) {
    std::cerr << Flat(e.what()) << "\n";
    return kCompileFailed;
  }
  // Every track records, as when the diagram shows them all.
  std::vector<TTrackMaskRecord> masks;
  for (size_t i = 0; i < sim.ObservedList.size(); ++i) masks.push_back({static_cast<int32_t>(i), ~uint64_t{0}});
  store.CreateTracks(&sim.ObservedList, masks);
  for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::New);
  // With no stored sequences the name stays empty and loading is skipped below; the run then goes
  // ahead without one.
  if (sequence.empty()) {
    std::vector<TSequenceNameItem> names;
    int selected = -1;
    store.FillSequenceNames(names, TNoneEntry::WhenEmpty, {}, selected);
    if (!names.empty()) sequence = names.front().Text;
  }
  TStopState stop = TStopState::None;
  try {
    if (!sequence.empty()) {
      store.LoadInputSequences(sequence);
      // The tracks were first set up before the sequence was loaded, so they are refreshed here,
      // ahead of the initial values and the run.
      for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, TTrackInit::Refresh);
    }
    sim.ApplyInitialValues(TSimulator::TInitialValues::Inputs);
    sim.EndTime = until;
    stop = sim.StartSimulationTiming();
    // Continues only when the start reported no stop; otherwise its stop state is kept for the
    // exit code.
    if (stop == TStopState::None) stop = sim.ContinueSimulationTiming();
  } catch (const std::exception& e) {
    std::cerr << Flat(e.what()) << "\n";
    return kRunFailed;
  }
  std::vector<std::tuple<int64_t, int32_t, int, std::string>> rows;
  for (int g = 0; g < store.GroupCount(); ++g) {
    const TItemManager& group = *store.Group(g);
    const TDigitComp* component = group.Component();
    // A group without a component gets number -1 and so sorts ahead of real objects at the same
    // time.
    const int32_t number = component ? TBasicObject::GetIDNumber(component->ID) : -1;
    for (int t = 0; t < group.TrackCount(); ++t) {
      // Skipped tracks keep their index, so the printed signal number is the track's place in its
      // group; a micro group's results start at 1.
      if (!IsResultTrack(group, t)) continue;
      const TSignalList& track = *group.Track(t);
      if (track.ListKind() == TListKind::Clock) continue;
      for (int64_t k = 0; k < track.Count(); ++k) {
        const int64_t time = track.EntryTime(k);
        if (time < 0) continue;  // the start value
        // Timer groups are read as integers whatever list kind their track reports.
        if (track.ListKind() == TListKind::Integer || group.Kind() == kKindTimer)
          rows.emplace_back(time, number, t, IntegerText(track.IntegerItem(k)->Value));
        else
          rows.emplace_back(time, number, t, LevelText(static_cast<int>(track.EntryCode(k))));
      }
    }
  }
  // The value is left out of the comparison and the sort is stable, so changes of one signal at
  // the same time keep their recorded order: 1 followed by 0 at time 100 is not turned round.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
           std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
  });
  for (const auto& [time, number, signal, value] : rows)
    std::cout << time << " " << number << " " << signal << " " << value << "\n";
  // The rows are already printed, so a stopped run still delivers what it recorded up to then.
  if (stop != TStopState::None) {
    std::cerr << "zelksim: stopped (state " << static_cast<int>(stop) << ") at " << sim.StartTime << "\n";
    return kStopped;
  }
  return kOk;
}
