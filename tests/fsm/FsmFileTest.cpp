// The .fsm file: field offsets, both signatures, result codes, and damaged
// images that must be refused without changing anything.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/fsm/FsmTestKit.h"
#include "fsm/ByteStream.h"
#include "tests/common/TestPaths.h"
#include "fsm/VHDLGenerator.h"
#include "tests/common/RecordingHost.h"

using namespace gant;
using namespace fsmtest;

namespace {

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
                              (static_cast<uint32_t>(b.at(at + 3)) << 24));
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
std::string Str(const std::vector<uint8_t>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(&b.at(at + 1)), b.at(at));
}
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    b.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

void MakeToggle(TMachineModel& m) {
  SetSignals(m, {"A", "B"}, {"Z"}, 2);
  BuildChart(ToggleChart(), m.Chart);
  m.Chart.AnalyzeChart();
  testing_support::TRecordingHost host;
  ASSERT_EQ(m.Chart.CheckChart(), TChartCheck::Ok);
  ASSERT_TRUE(m.PrepareTable(host));
  m.Table.TableValid = 1;
  m.Table.FormatMarker = 1;
}

std::vector<uint8_t> ToggleImage() {
  TMachineModel m;
  MakeToggle(m);
  std::vector<uint8_t> image;
  EXPECT_TRUE(m.Table.SaveToBytes(image));
  return image;
}

}  // namespace

TEST(FsmFile, FieldsSitAtTheirOffsets) {
  TMachineModel m;
  MakeToggle(m);
  m.Chart.PaperCode = 130;
  std::vector<uint8_t> b;
  ASSERT_TRUE(m.Table.SaveToBytes(b));

  EXPECT_EQ(Str(b, 0), "GANT File Version 1.000");
  EXPECT_EQ(b[32], 1);        // table valid
  EXPECT_EQ(I32(b, 33), 1);   // format marker
  EXPECT_EQ(I32(b, 37), 16);  // rows: 2^(2+2)
  EXPECT_EQ(I32(b, 41), 2);   // S
  EXPECT_EQ(I32(b, 45), 2);   // I
  EXPECT_EQ(I32(b, 49), 1);   // O
  EXPECT_EQ(Str(b, 53), "A");
  EXPECT_EQ(Str(b, 85), "B");
  EXPECT_EQ(Str(b, 309), "Z");
  EXPECT_EQ(Str(b, 565), "a");
  EXPECT_EQ(Str(b, 597), "0");
  EXPECT_EQ(Str(b, 629), "b");
  EXPECT_EQ(Str(b, 661), "1");
  EXPECT_EQ(U16(b, 4661), 0);  // reset code
  // Row r = state * 4 + inputs; key = inputs << S | state.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(U16(b, 4663 + 4 * static_cast<size_t>(r)), ((r % 4) << 2) | (r / 4)) << r;
  // State a with A = 1 (inputs 10b, rows 2 and 3) goes to b; b asserts Z (bit 2) and goes to a.
  EXPECT_EQ(U16(b, 4663 + 4 * 2 + 2), 1);
  EXPECT_EQ(U16(b, 4663 + 4 * 1 + 2), 0);
  EXPECT_EQ(U16(b, 4663 + 4 * 4 + 2), 0b100);

  const size_t chart = 4663 + 16 * 4;
  EXPECT_EQ(I32(b, chart), 130);  // paper
  const int32_t n = I32(b, chart + 4);
  EXPECT_EQ(n, static_cast<int32_t>(m.Chart.Objects().size()));
  EXPECT_EQ(I32(b, chart + 8), 2);
  EXPECT_EQ(I32(b, chart + 12), 1);
  EXPECT_EQ(I32(b, chart + 16), 2);
  ASSERT_EQ(b.size(), chart + 20 + static_cast<size_t>(n) * 924 + 5 * 32);

  // Object records: state b is the second object.
  const size_t rec = chart + 20 + 924;
  const TObjRecord& sb = *m.Chart.Objects()[1];
  EXPECT_EQ(I32(b, rec), sb.ID);
  EXPECT_EQ(Str(b, rec + 4), "b");
  EXPECT_EQ(Str(b, rec + 68), "Z");  // output slot 0
  EXPECT_EQ(b[rec + 900], 0);        // not the reset state
  EXPECT_EQ(I32(b, rec + 901), 1);
  EXPECT_EQ(b[rec + 905], BoxKind);
  EXPECT_EQ(I32(b, rec + 907), sb.X1);
  EXPECT_EQ(I32(b, rec + 911), sb.Y1);
  EXPECT_EQ(I32(b, rec + 915), sb.X2);
  EXPECT_EQ(I32(b, rec + 919), sb.Y2);
  EXPECT_EQ(b[rec + 923], 0);
  const size_t dec = chart + 20 + 2 * 924;
  EXPECT_EQ(Str(b, dec + 36), "A");
  EXPECT_EQ(b[dec + 905], DiamondD01);
  const size_t names = chart + 20 + static_cast<size_t>(n) * 924;
  EXPECT_EQ(Str(b, names), "A");
  EXPECT_EQ(Str(b, names + 64), "Z");
  EXPECT_EQ(Str(b, names + 96), "X0");
}

TEST(FsmFile, RoundTripKeepsChartListsAndTable) {
  testing_support::TTempDir dir;
  const std::string file = (dir.path() / "toggle.fsm").string();
  TMachineModel m;
  MakeToggle(m);
  m.Chart.PaperCode = 129;
  m.Chart.Objects()[0]->Outputs[20] = "KEPT";  // a slot never filled is written back as read
  testing_support::TRecordingHost host;
  ASSERT_TRUE(m.WriteFile(file, host));

  TMachineModel r;
  ASSERT_EQ(r.LoadFromFile(file), TLoadResult::Ok);
  EXPECT_EQ(r.Table.FileName, "toggle.fsm");
  EXPECT_EQ(r.Table.Rows(), m.Table.Rows());
  EXPECT_EQ(r.Chart.PaperCode, 129);
  EXPECT_EQ(r.Signals.Inputs.size(), 2u);
  EXPECT_EQ(r.Signals.StateVars[1].Name, "X1");
  ASSERT_EQ(r.Chart.Objects().size(), m.Chart.Objects().size());
  for (size_t k = 0; k < m.Chart.Objects().size(); ++k) {
    const TObjRecord& a = *m.Chart.Objects()[k];
    const TObjRecord& c = *r.Chart.Objects()[k];
    EXPECT_EQ(a.ID, c.ID);
    EXPECT_EQ(a.Kind, c.Kind);
    EXPECT_EQ(a.Name, c.Name);
    EXPECT_EQ(a.InputName, c.InputName);
    EXPECT_EQ(a.Outputs, c.Outputs);
    EXPECT_EQ(a.Code, c.Code);
    EXPECT_EQ(a.IsReset, c.IsReset);
    EXPECT_EQ(a.P1(), c.P1());
    EXPECT_EQ(a.P2(), c.P2());
    EXPECT_EQ(a.Direction, c.Direction);
  }
  EXPECT_EQ(r.Chart.IDCounter, m.Chart.IDCounter);
  EXPECT_EQ(r.Chart.CheckChart(), TChartCheck::Ok);

  // Saving again keeps the old file as the backup.
  ASSERT_TRUE(r.WriteFile(file, host));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "toggle.~fsm"));
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The backup is a complete copy of the file before the save; when it cannot
// be made the save stops with an error and leaves the file and the older
// backup as they were (a full disk must not cost the older backup).
TEST(FsmFile, AFailedBackupIsReportedAndLosesNothing) {
  namespace fs = std::filesystem;
  testing_support::TTempDir dir;
  const fs::path file = dir.path() / "toggle.fsm", backup = dir.path() / "toggle.~fsm";
  testing_support::TRecordingHost host;
  TMachineModel m;
  MakeToggle(m);
  ASSERT_TRUE(m.WriteFile(file.string(), host));
  EXPECT_FALSE(fs::exists(backup));
  const std::vector<uint8_t> first = FileBytes(file);
  m.Chart.PaperCode = 129;
  ASSERT_TRUE(m.WriteFile(file.string(), host));
  EXPECT_EQ(FileBytes(backup), first);
  const std::vector<uint8_t> second = FileBytes(file);
  ASSERT_NE(second, first);
  EXPECT_FALSE(fs::exists(dir.path() / "toggle.~fsm.~tmp"));

  // The backup cannot take its name (a folder holds it): the save stops and
  // the file stays as it was.
  fs::remove(backup);
  fs::create_directories(backup / "inside");
  m.Chart.PaperCode = 2;
  try {
    m.WriteFile(file.string(), host);
    ADD_FAILURE() << "the save went on without its backup";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot make the backup file"), std::string::npos) << e.what();
  }
  EXPECT_EQ(FileBytes(file), second);
  EXPECT_TRUE(fs::is_directory(backup / "inside"));
  fs::remove_all(backup);
  // There is no fixed name for a copy in the making any more: whatever
  // holds "toggle.~fsm.~tmp" is not in the way.
  fs::create_directories(dir.path() / "toggle.~fsm.~tmp" / "inside");
  ASSERT_TRUE(m.WriteFile(file.string(), host));
  EXPECT_EQ(FileBytes(backup), second);
  EXPECT_TRUE(fs::is_directory(dir.path() / "toggle.~fsm.~tmp" / "inside"));
}

TEST(FsmFile, ReadsTheOldSignatureFromItsOwnOffsets) {
  TMachineModel source;
  MakeToggle(source);
  TByteWriter w;
  w.WriteShortString(kSignatureV0);
  w.Write32(static_cast<int32_t>(source.Table.Rows().size()));
  w.Write32(2);
  w.Write32(2);
  w.Write32(1);
  for (const auto& n : source.Table.InputNames) w.WriteShortString(n);
  for (const auto& n : source.Table.OutputNames) w.WriteShortString(n);
  for (const auto& e : source.Table.StateNames) {
    w.WriteShortString(e.Name);
    w.WriteShortString(e.CodeText);
  }
  ASSERT_EQ(w.Bytes().size(), 4656u);
  for (const auto& row : source.Table.Rows()) {
    w.Write16(row.Key);
    w.Write16(row.Value);
  }
  // The chart part as the current writer makes it.
  std::vector<uint8_t> current;
  source.Table.SaveToBytes(current);
  w.WriteBytes(std::span<const uint8_t>(current).subspan(4663 + source.Table.Rows().size() * 4));

  TMachineModel m;
  m.Table.ResetCode = 3;
  m.Table.TableValid = 0;
  m.Table.FormatMarker = 77;
  ASSERT_EQ(m.LoadFromImage(w.Bytes(), "old"), TLoadResult::Ok);
  EXPECT_EQ(m.Table.TableValid, 1);
  EXPECT_EQ(m.Table.FormatMarker, 0);
  EXPECT_EQ(m.Table.ResetCode, 3);  // version 0 has none
  EXPECT_EQ(m.Table.Rows(), source.Table.Rows());
  EXPECT_EQ(m.Chart.Objects().size(), source.Chart.Objects().size());
  EXPECT_EQ(m.Table.InputNames[1], "B");
}

TEST(FsmFile, ResultCodes) {
  std::vector<uint8_t> image = ToggleImage();

  {  // table not valid, rows present: read fully, result 1
    auto b = image;
    b[32] = 0;
    TMachineModel m;
    EXPECT_EQ(m.LoadFromImage(b, "x"), TLoadResult::NoValidTable);
    EXPECT_EQ(m.Table.Rows().size(), 16u);
    EXPECT_FALSE(m.Chart.Objects().empty());
  }
  {  // a state code with bits beyond the two state variables is cut: 5 -> 1
    TMachineModel m;
    MakeToggle(m);
    m.Chart.Objects()[1]->Code = 5;
    std::vector<uint8_t> b;
    m.Table.SaveToBytes(b);
    TMachineModel r;
    EXPECT_EQ(r.LoadFromImage(b, "x"), TLoadResult::CodesCut);
    EXPECT_EQ(r.Chart.Objects()[1]->Code, 1);
    EXPECT_EQ(r.Table.CutCodeCount, 1);
  }
  {  // not a state machine file: nothing changes
    auto b = image;
    b[5] ^= 0x20;
    TMachineModel m;
    MakeToggle(m);
    const auto rows = m.Table.Rows();
    EXPECT_EQ(m.Table.LoadFromStream(b, "x", TLoadScope::Whole), TLoadResult::NotFsm);
    EXPECT_EQ(m.Table.Rows(), rows);
    EXPECT_TRUE(m.Table.FileName.empty());
  }
  {  // header only: counts and names, no rows, reset code untouched
    TStateMachineInterpreter t;
    t.ResetCode = 1;
    EXPECT_EQ(t.LoadFromStream(image, "hdr", TLoadScope::HeaderOnly), TLoadResult::Ok);
    EXPECT_TRUE(t.Rows().empty());
    EXPECT_EQ(t.ResetCode, 1);
    EXPECT_EQ(t.InputCount, 2);
    EXPECT_EQ(t.OutputNames[0], "Z");
    EXPECT_EQ(t.FileName, "hdr");
  }
  {  // the interpreter alone ignores the chart part
    TStateMachineInterpreter t;
    EXPECT_EQ(t.LoadFromStream(image, "plain", TLoadScope::Whole), TLoadResult::Ok);
    EXPECT_EQ(t.Rows().size(), 16u);
  }
  TStateMachineInterpreter t;
  EXPECT_EQ(t.LoadFromFile(""), TLoadResult::NoName);
  EXPECT_EQ(t.LoadFromFile("/tmp/"), TLoadResult::NoName);
  EXPECT_EQ(t.LoadFromFile("/nonexistent/folder/file.fsm"), TLoadResult::Failed);
}

// Every count and text length is checked against its limit and the bytes
// that remain; a refused image leaves the model as it was.
TEST(FsmFile, DamagedImagesAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = ToggleImage();
  const size_t rows = 4663;
  const size_t chart = rows + 16 * 4;
  const size_t firstObject = chart + 20;
  struct TPatch {
    const char* what;
    size_t at;
    int32_t value;
    bool byte;
  };
  const TPatch patches[] = {
      {"S = 0", 41, 0, false},
      {"S = 15", 41, 15, false},
      {"S + I > 14", 41, 13, false},
      {"S + I overflows int", 41, 2147483647, false},
      {"S + O overflows int", 41, 2147483646, false},
      {"I + S overflows int", 45, 2147483647, false},
      {"I = 9", 45, 9, false},
      {"I < 0", 45, -1, false},
      {"O = 9", 49, 9, false},
      {"rows < 0", 37, -1, false},
      {"rows beyond the largest table", 37, (1 << 14) + 1, false},
      {"rows beyond the bytes left", 37, 1 << 14, false},
      {"input name longer than 31", 53, 32, true},
      {"state code text longer than 31", 597, 200, true},
      {"objects beyond the bytes left", chart + 4, 1000000, false},
      {"objects < 0", chart + 4, -1, false},
      {"chart inputs = 9", chart + 8, 9, false},
      {"chart outputs = 9", chart + 12, 9, false},
      {"chart state variables = 7", chart + 16, 7, false},
      {"object name longer than 31", firstObject + 4, 64, true},
      {"object output text longer than 31", firstObject + 68 + 32 * 25, 32, true},
  };

  TMachineModel m;
  MakeToggle(m);
  const auto rowsBefore = m.Table.Rows();
  const size_t objectsBefore = m.Chart.Objects().size();
  const auto inputsBefore = m.Table.InputNames;
  auto unchanged = [&](const std::string& what) {
    EXPECT_EQ(m.Table.Rows(), rowsBefore) << what;
    EXPECT_EQ(m.Chart.Objects().size(), objectsBefore) << what;
    EXPECT_EQ(m.Signals.Inputs.size(), 2u) << what;
    EXPECT_EQ(m.Table.InputNames, inputsBefore) << what;
    EXPECT_EQ(m.Table.StateVarCount, 2) << what;
    EXPECT_TRUE(m.Table.FileName.empty()) << what;
  };

  for (const auto& p : patches) {
    SCOPED_TRACE(p.what);
    auto b = good;
    if (p.byte)
      b.at(p.at) = static_cast<uint8_t>(p.value);
    else
      Put32(b, p.at, p.value);
    EXPECT_EQ(m.Table.LoadFromStream(b, "bad", TLoadScope::Whole), TLoadResult::Failed) << p.what;
    unchanged(p.what);
  }

  // Cut anywhere: in the signature, the header, the rows, the chart part.
  std::vector<size_t> cuts;
  for (size_t c = 0; c < 80; ++c) cuts.push_back(c);
  for (size_t c = 80; c < good.size(); c += 37) cuts.push_back(c);
  for (size_t boundary : {size_t{4661}, rows, chart, firstObject, good.size()})
    for (size_t c = boundary - 2; c < boundary; ++c) cuts.push_back(c);
  for (size_t c : cuts) {
    std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c));
    EXPECT_EQ(m.Table.LoadFromStream(b, "cut", TLoadScope::Whole), TLoadResult::Failed) << "cut at " << c;
  }
  unchanged("cuts");

  // The file reader gives the same answer.
  testing_support::TTempDir dir;
  const auto file = dir.path() / "short.fsm";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 4000);
  TStateMachineInterpreter t;
  EXPECT_EQ(t.LoadFromFile(file.string()), TLoadResult::Failed);
}

TEST(FsmFile, SizesMasksAndDefaultRows) {
  TStateMachineInterpreter t;
  const uint16_t mask = t.StateMask;
  t.Undefined = 1;
  EXPECT_FALSE(t.SetSizes(7, 8, 1));
  EXPECT_EQ(t.StateMask, mask);
  EXPECT_EQ(t.Undefined, 0);
  EXPECT_FALSE(t.SetSizes(0, 1, 1));
  EXPECT_FALSE(t.SetSizes(2, 1, 13));
  // Counts whose sum wraps around int are refused too.
  EXPECT_FALSE(t.SetSizes(2147483647, 1, 1));
  EXPECT_FALSE(t.SetSizes(2, 2147483647, 1));
  EXPECT_FALSE(t.SetSizes(2, 1, 2147483647));
  ASSERT_TRUE(t.SetSizes(3, 4, 2));
  EXPECT_EQ(t.RowMask, 0x7F);
  EXPECT_EQ(t.StateMask, 0x7);
  EXPECT_EQ(t.InputMask, 0x78);
  EXPECT_EQ(t.NextStateMask, 0x7);
  t.SetResetCode(13);
  EXPECT_EQ(t.ResetCode, 5);

  TSignalLists lists;
  TChartModel chart(lists);
  TTableModel c(chart, lists);
  ASSERT_TRUE(c.SetSizes(2, 1, 1));
  c.FillDefaultRows(3);
  ASSERT_EQ(c.TableRowCount(), 8);
  EXPECT_EQ(c.Rows()[5].Key, 2 + (1 << 2));  // state 2, input 1
  EXPECT_EQ(c.Rows()[5].Value, 3);
  EXPECT_EQ(c.RowStateCode(5), 2);
  EXPECT_TRUE(c.InputBit(5, 0));
  c.Row = 5;
  c.ValueB = 0b101;
  c.StoreRow();
  EXPECT_EQ(c.Rows()[5].Key, 6);
  EXPECT_EQ(c.RowNextState(5), 1);
  EXPECT_EQ(c.OutputBitText(5, 0), "1");
  EXPECT_EQ(c.InputBitText(4, 0), "0");
}

TEST(FsmFile, SavingWithoutRowsWritesTheFileButAnswersFalse) {
  testing_support::TTempDir dir;
  TStateMachineInterpreter t;
  t.FileName = "old.fsm";
  const auto file = dir.path() / "empty.fsm";
  EXPECT_FALSE(t.SaveToFile(file.string()));
  EXPECT_EQ(t.FileName, "old.fsm");
  EXPECT_EQ(std::filesystem::file_size(file), 4663u);
  TStateMachineInterpreter r;
  EXPECT_EQ(r.LoadFromFile(file.string()), TLoadResult::NoValidTable);

  t.Rows().push_back({1, 2});
  EXPECT_TRUE(t.SaveToFile(file.string()));
  EXPECT_EQ(t.FileName, file.string());
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".~tmp"));
}

// Images with random bytes changed: whatever the reader accepts must go
// through analysis, checks, table, VHDL and stepping without harm (the
// sanitizer builds watch memory and arithmetic).
TEST(FsmFile, MutatedImagesAreHandledSafely) {
  std::vector<std::vector<uint8_t>> images = {ToggleImage()};
  for (uint32_t seed : {3u, 4u}) {
    TMachineModel m;
    Draw(m, MakeRandomMachine(seed, {.minStates = 3, .maxStates = 6}));
    testing_support::TRecordingHost host;
    m.Chart.CheckChart();
    ASSERT_TRUE(m.PrepareTable(host));
    m.Table.TableValid = 1;
    std::vector<uint8_t> b;
    m.Table.SaveToBytes(b);
    images.push_back(b);
  }
  std::mt19937 rng(77);
  int accepted = 0;
  for (int round = 0; round < 240; ++round) {
    auto b = images[static_cast<size_t>(round) % images.size()];
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < changes; ++k) {
      // Mostly the chart part, where the geometry and names live.
      const size_t at = rng() % 4 ? 4663 + rng() % (b.size() - 4663) : rng() % b.size();
      b[at] = static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
    }
    TMachineModel m;
    testing_support::TRecordingHost host;
    const TLoadResult r = m.LoadFromImage(b, "mutant");
    if (r > TLoadResult::CodesCut) continue;
    ++accepted;
    m.Chart.CheckChart();
    if (m.PrepareTable(host)) {
      std::string text;
      TVHDLGenerator g(m.Chart);
      g.BuildSaveVHDLFile("mutant", m.Signals, &text, host);
    }
    TStateMachineInterpreter t;
    if (t.LoadFromStream(b, "mutant", TLoadScope::Whole) <= TLoadResult::CodesCut) {
      TMSFInputVector levels{};
      t.Reset(levels);
      for (uint8_t v = 0; v < 4; ++v) {
        levels[0] = v;
        t.Clock(levels);
        t.UpdateOutputs(levels);
      }
    }
  }
  EXPECT_GT(accepted, 100);
}
