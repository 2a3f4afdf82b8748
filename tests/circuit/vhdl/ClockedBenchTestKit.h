#pragma once
// What the tests comparing an exported circuit in GHDL with zelksim share:
// the switches' stimulus stored as the circuit's input sequence, zelksim's
// changes per display, and a GHDL bench that drives the same stimulus and
// prints every output once per clock period.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/TestPaths.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"

namespace vhdltest {

// One input: its start value and changes (time in ps, value).
struct TWave {
  std::string Name;
  int Start;
  std::vector<std::pair<int64_t, int>> Changes;
};

// Stores each wave on its switch's track as the input sequence "Edges".
inline bool StoreEdgeSequence(zelk::TCircuitDatabase& db, const std::vector<zelk::TDigitComp*>& switches,
                              const std::vector<TWave>& waves) {
  zelk::TTransitions store;
  zelk::TSimulator sim(db, store);
  sim.BuildNetwork();
  store.CreateTracks(&sim.ObservedList, {});
  for (int i = 0; i < store.GroupCount(); ++i) store.InitTracks(i, zelk::TTrackInit::New);
  for (size_t i = 0; i < waves.size(); ++i) {
    zelk::TSignalList* track = store.Track(switches[i]->ObservedIndex, 0);
    for (const auto& [t, v] : waves[i].Changes) track->AddInputTransition(static_cast<uint8_t>(v), t);
  }
  store.SetSequenceName("Edges");
  const bool stored = store.StoreInputSequences();
  sim.ClearNetwork();
  return stored;
}

// zelksim's changes of signal 0 of the named objects (by id number) up to End.
class TZelksimRun {
 public:
  TZelksimRun(const std::filesystem::path& file, int64_t end, const std::map<int32_t, std::string>& nameOf) {
    output_ = testing_support::RunCommand("'" + (testing_support::ToolsDir() / "zelksim").string() + "' '" +
                                              file.string() + "' --until " + std::to_string(end),
                                          &status_);
    std::istringstream in(output_);
    int64_t t;
    int32_t object, signal;
    std::string value;
    while (in >> t >> object >> signal >> value) {
      const auto named = nameOf.find(object);
      if (named != nameOf.end() && signal == 0) changes_[named->second].push_back({t, value});
    }
  }
  int Status() const { return status_; }
  const std::string& Output() const { return output_; }
  // The value at time T ("X" before the first change).
  std::string ValueAt(const std::string& name, int64_t t) const {
    std::string v = "X";
    const auto found = changes_.find(name);
    if (found == changes_.end()) return v;
    for (const auto& [when, value] : found->second)
      if (when <= t) v = value;
    return v;
  }

 private:
  int status_ = -1;
  std::string output_;
  std::map<std::string, std::vector<std::pair<int64_t, std::string>>> changes_;
};

// One process per wave driving its port i<wave> through its changes.
inline void WriteWaveDrivers(std::ostream& tb, const std::vector<TWave>& waves) {
  for (const TWave& w : waves) {
    tb << "  drive_" << w.Name << ": PROCESS\n  BEGIN\n";
    int64_t at = 0;
    for (const auto& [t, v] : w.Changes) {
      tb << "    WAIT FOR " << (t - at) << " ps; i" << w.Name << " <= '" << v << "';\n";
      at = t;
    }
    tb << "    WAIT;\n  END PROCESS;\n";
  }
}

// A bench for Entity (ports i<wave> and o<output>) that drives the waves and
// prints "k v1 v2 ..." at FirstSample + k * Period for k < Samples.
inline std::string ClockedBench(const std::string& entity, const std::vector<TWave>& waves,
                                const std::vector<std::string>& outputs, int64_t firstSample, int64_t period,
                                int samples) {
  std::ostringstream tb;
  tb << "LIBRARY ieee;\nUSE ieee.std_logic_1164.ALL;\nUSE std.textio.ALL;\nENTITY tb IS\nEND tb;\n"
        "ARCHITECTURE bench OF tb IS\n";
  for (const TWave& w : waves) tb << "  SIGNAL i" << w.Name << ": std_logic := '" << w.Start << "';\n";
  for (const std::string& o : outputs) tb << "  SIGNAL o" << o << ": std_logic;\n";
  tb << "BEGIN\n  dut: ENTITY work." << entity << " PORT MAP (";
  std::string sep;
  for (const TWave& w : waves) {
    tb << sep << "i" << w.Name << " => i" << w.Name;
    sep = ", ";
  }
  for (const std::string& o : outputs) tb << sep << "o" << o << " => o" << o;
  tb << ");\n";
  WriteWaveDrivers(tb, waves);
  tb << "  sample: PROCESS\n    VARIABLE l: line;\n  BEGIN\n    WAIT FOR " << firstSample << " ps;\n    FOR k IN 0 TO "
     << samples - 1 << " LOOP\n      write(l, k);\n";
  for (const std::string& o : outputs) tb << "      write(l, ' ' & std_logic'image(o" << o << ")(2));\n";
  tb << "      writeline(output, l);\n      WAIT FOR " << period
     << " ps;\n    END LOOP;\n    WAIT;\n  END PROCESS;\n"
        "END bench;\n";
  return tb.str();
}

// One line the bench printed: the sample index and a value per output.
struct TBenchRow {
  int K = 0;
  std::vector<std::string> Values;
};

// Writes the bench into Folder as tb.vhd, analyses Units (file names, in
// order) and the bench with GHDL and runs it.  Output and Status are GHDL's;
// the rows are the lines that begin with a sample index.
inline std::vector<TBenchRow> RunClockedBench(const std::filesystem::path& folder, const std::string& units,
                                              const std::string& entity, const std::vector<TWave>& waves,
                                              const std::vector<std::string>& outputs, int64_t firstSample,
                                              int64_t period, int samples, std::string& output, int& status) {
  std::ofstream(folder / "tb.vhd") << ClockedBench(entity, waves, outputs, firstSample, period, samples);
  output = testing_support::RunCommand(
      "cd '" + folder.string() + "' && ghdl -a --std=08 " + units + " tb.vhd && ghdl --elab-run --std=08 tb 2>&1",
      &status);
  std::vector<TBenchRow> rows;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    TBenchRow row;
    if (!(w >> row.K)) continue;
    row.Values.resize(outputs.size());
    for (std::string& v : row.Values) w >> v;
    rows.push_back(std::move(row));
  }
  return rows;
}

// One exported top level in a bench of several: its entity and the outputs
// printed for it.
struct TBenchEntity {
  std::string Entity;
  std::vector<std::string> Outputs;
};

// A bench for several entities that all take the same waves (ports i<wave>)
// and prints "k e v1 v2 ..." for entity e at FirstSample + k * Period.
inline std::string ClockedBench(const std::vector<TBenchEntity>& entities, const std::vector<TWave>& waves,
                                int64_t firstSample, int64_t period, int samples) {
  std::ostringstream tb;
  tb << "LIBRARY ieee;\nUSE ieee.std_logic_1164.ALL;\nUSE std.textio.ALL;\nENTITY tb IS\nEND tb;\n"
        "ARCHITECTURE bench OF tb IS\n";
  for (const TWave& w : waves) tb << "  SIGNAL i" << w.Name << ": std_logic := '" << w.Start << "';\n";
  for (size_t e = 0; e < entities.size(); ++e)
    for (const std::string& o : entities[e].Outputs) tb << "  SIGNAL e" << e << "_" << o << ": std_logic;\n";
  tb << "BEGIN\n";
  for (size_t e = 0; e < entities.size(); ++e) {
    tb << "  dut" << e << ": ENTITY work." << entities[e].Entity << " PORT MAP (";
    std::string sep;
    for (const TWave& w : waves) {
      tb << sep << "i" << w.Name << " => i" << w.Name;
      sep = ", ";
    }
    for (const std::string& o : entities[e].Outputs) tb << sep << "o" << o << " => e" << e << "_" << o;
    tb << ");\n";
  }
  WriteWaveDrivers(tb, waves);
  tb << "  sample: PROCESS\n    VARIABLE l: line;\n  BEGIN\n    WAIT FOR " << firstSample << " ps;\n    FOR k IN 0 TO "
     << samples - 1 << " LOOP\n";
  for (size_t e = 0; e < entities.size(); ++e) {
    tb << "      write(l, k);\n      write(l, string'(\" " << e << "\"));\n";
    for (const std::string& o : entities[e].Outputs)
      tb << "      write(l, ' ' & std_logic'image(e" << e << "_" << o << ")(2));\n";
    tb << "      writeline(output, l);\n";
  }
  tb << "      WAIT FOR " << period << " ps;\n    END LOOP;\n    WAIT;\n  END PROCESS;\nEND bench;\n";
  return tb.str();
}

// Writes the bench for several entities into Folder as tb.vhd, analyses
// Units (paths, in order) and the bench with GHDL and runs it.  Rows[e] are
// entity e's lines in sample order.
inline std::vector<std::vector<TBenchRow>> RunClockedBench(const std::filesystem::path& folder,
                                                           const std::vector<std::string>& units,
                                                           const std::vector<TBenchEntity>& entities,
                                                           const std::vector<TWave>& waves, int64_t firstSample,
                                                           int64_t period, int samples, std::string& output,
                                                           int& status) {
  std::ofstream(folder / "tb.vhd") << ClockedBench(entities, waves, firstSample, period, samples);
  std::string list;
  for (const std::string& u : units) list += " '" + u + "'";
  output = testing_support::RunCommand("cd '" + folder.string() + "' && ghdl -a --std=08 -Wno-library" + list +
                                           " tb.vhd && ghdl --elab-run --std=08 tb 2>&1",
                                       &status);
  std::vector<std::vector<TBenchRow>> rows(entities.size());
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    TBenchRow row;
    size_t e = 0;
    if (!(w >> row.K >> e) || e >= entities.size()) continue;
    row.Values.resize(entities[e].Outputs.size());
    for (std::string& v : row.Values) w >> v;
    rows[e].push_back(std::move(row));
  }
  return rows;
}

}  // namespace vhdltest
