// The state-machine exchange of the export: each file goes to a converter
// through a shared block and comes back as a file tab.  The converter is the
// fake one (fakegant) answering what each case asks, or gant itself.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fsm/ConversionService.h"
#include "tests/circuit/vhdl/MachineFilesTestKit.h"
#include "tests/common/RecordingHost.h"
#include "platform/SyncObjects.h"
#include "tests/common/TestPaths.h"
#include "circuit/vhdl/VHDLExchange.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;
namespace fs = std::filesystem;

fs::path FakeGant() { return testing_support::ToolsDir() / "fakegant"; }
fs::path BuildGant() { return testing_support::BinaryDir() / "fsm" / "gant"; }

// Sets an environment variable for the converters the test starts.
void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(FakeGant())) GTEST_SKIP() << "fakegant not built";
    runtime = UsePrivateRuntimeFolder(temp.path());
    fakeLog = temp.path() / "fake.log";
    SetEnv("FAKEGANT_LOG", fakeLog.string());
    SetEnv("FAKEGANT_ANSWER", "text");
    unsetenv("FAKEGANT_TEXT");
  }
  void TearDown() override {
    unsetenv("FAKEGANT_LOG");
    unsetenv("FAKEGANT_ANSWER");
  }

  // A state-machine block using the library file Name (the file is added
  // once, with Size bytes of contents).
  void AddMachine(const std::string& name, size_t size = 16) {
    TDigitComp* block = c.Add(kindFSM);
    block->AuxData = std::make_unique<TFakeFSMData>(name, 1, 1);
    if (c.Db.FSMLibrary().Contains(name)) return;
    auto file = std::make_unique<TFSMstream>();
    file->Name = name;
    file->Contents = std::make_shared<std::vector<uint8_t>>(size, uint8_t{0x5A});
    file->Size = static_cast<int32_t>(size);
    c.Db.FSMLibrary().Store(std::move(file));
  }

  void Start(const std::string& converter) {
    exporter = std::make_unique<TVHDLExchangeExport>(host);
    exporter->SetStampTexts([] { return std::string("12/10/2012"); }, [] { return std::string("10:20:30"); });
    exporter->SetConverterPath(converter);
    exporter->SetOnConversionEnded([this](TVHDLExport&, bool, const std::string&, const std::string&,
                                          const std::string&, const std::string&) { ++ended; });
    vhdlFolder = (temp.path() / "fsm_VHDL").string();
    exporter->InitConversion(c.Db, {.ProjectFolder = temp.path().string() + "/",
                                    .CircuitFileName = "fsm.pbs",
                                    .CircuitName = "fsm",
                                    .VHDLFolder = vhdlFolder});
    exporter->StartConversion();
  }

  // Steps with the clock standing still until the conversion ends (real
  // time bounded, for converters that answer).
  void RunWithStillClock() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (exporter->StepsEnabled() && !exporter->IsFinished() && std::chrono::steady_clock::now() < until) {
      exporter->TxRxTimerStep();
      if (exporter->GetState() == TConversionState::WaitFSM) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(exporter->IsFinished());
  }

  std::vector<std::string> LogTail(size_t n) const {
    const auto& log = exporter->LogLines();
    return std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(std::min(n, log.size())), log.end());
  }
  std::string LogText() const {
    std::string text;
    for (const std::string& l : exporter->LogLines()) text += l + "\n";
    return text;
  }
  // Files left in the runtime folder besides the presence file.
  std::vector<std::string> LeftInRuntime() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(runtime))
      if (e.path().filename() != ".presence") names.push_back(e.path().filename().string());
    return names;
  }

  testing_support::TTempDir temp;
  testing_support::TRecordingHost host;
  TCircuitBuilder c;
  std::unique_ptr<TVHDLExchangeExport> exporter;
  fs::path runtime, fakeLog;
  std::string vhdlFolder;
  int ended = 0;
};

// The fake's default answer for a machine.
std::string FakeText(const std::string& e) {
  return "LIBRARY ieee;\r\nUSE ieee.std_logic_1164.ALL;\r\n\r\nENTITY " + e +
         " IS\r\n  PORT( Ck, Reset: IN std_logic;\r\n        I0: IN std_logic;\r\n        O0: OUT std_logic "
         ");\r\nEND " +
         e + ";\r\n\r\nARCHITECTURE behavioural OF " + e + " IS\r\nBEGIN\r\n  O0 <= I0;\r\nEND behavioural;\r\n";
}

TEST_F(ExchangeTest, TwoFilesGiveTwoExchangesAndTwoTabs) {
  AddMachine("alpha");
  AddMachine("beta", 9);
  AddMachine("alpha");
  host.tick = 5;
  Start(FakeGant().string());
  RunWithStillClock();
  ASSERT_EQ(ended, 1) << LogText();
  const auto& tabs = exporter->FileTabs();
  ASSERT_EQ(tabs.size(), 3u);  // two machines and the top level (no logic: no components file)
  EXPECT_EQ(tabs[0].Caption, "alpha.vhd");
  EXPECT_EQ(tabs[1].Caption, "beta.vhd");
  EXPECT_EQ(TVHDLExport::TabText(tabs[0]), FakeText("alpha"));
  EXPECT_EQ(ReadText(fs::path(vhdlFolder) / "beta.vhd"), FakeText("beta"));
  // The answer is longer than the image: the block was sized for it.
  EXPECT_GT(FakeText("beta").size(), 9u + 8u);
  const std::string log = LogText();
  const std::string sent = "(Info) File sent to m-Gnt for VHDL conversion\n";
  EXPECT_NE(log.find("(Info) Converting Finite State Machines\n" + kLogDashes +
                     "\n(Info) Finite State Machine: \"alpha.fsm\" (16 bytes)\n" + sent),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("(Info) VHDL code returned from m-Gnt (file: \"alpha.vhd\", " +
                     std::to_string(FakeText("alpha").size()) + " bytes)\n" + kLogDashes +
                     "\n(Info) Finite State Machine: \"beta.fsm\" (9 bytes)\n" + sent),
            std::string::npos)
      << log;
  // One argument each, marker and block name; the block holds the image
  // and room for the answer.
  EXPECT_EQ(ReadText(fakeLog), "arg zElKforVHDL:::alpha:::ID:::165\nrequest 16 of " +
                                   std::to_string(TVHDLExchangeExport::AreaSize(16)) +
                                   "\narg zElKforVHDL:::beta:::ID:::95\nrequest 9 of " +
                                   std::to_string(TVHDLExchangeExport::AreaSize(9)) + "\n");
  // No block is left behind.
  EXPECT_TRUE(LeftInRuntime().empty());
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ExchangeTest, AreaSizes) {
  // Room for the image and its two words, and for an answer of its own.
  for (int32_t n : {0, 9, 1000, 5 << 20}) {
    const int32_t size = TVHDLExchangeExport::AreaSize(n);
    EXPECT_GE(size, (n / 4 + 4) * 4) << n;
    EXPECT_GE(size, n + 8) << n;
    EXPECT_GE(size, TVHDLExchangeExport::kAnswerRoom + 8) << n;
    EXPECT_EQ(size % 4, 0) << n;
  }
  EXPECT_EQ(TVHDLExchangeExport::MappingName("traffic", 96, 5), "traffic:::ID:::965");
}

// Each reply of the converter: the log's last lines and the box.
TEST_F(ExchangeTest, RepliesOfTheConverter) {
  struct TCaseType {
    const char* answer;
    const char* logLine;
    const char* box;  // empty: none
  };
  const TCaseType cases[] = {
      {"-1", "(Error) Error code returned from m-Gnt!",
       "VHDL Conversion Error: the FsM algorithm is wrong or un-finished!"},
      {"-2", "(Error) Error code returned from m-Gnt!",
       "VHDL Conversion Error: wrong state codes detected in the FSM stream!"},
      {"-3", "(Error) Error code returned from m-Gnt!",
       "VHDL Conversion Error: m-Gnt is not able to convert the FSM stream!"},
      {"-5", "(Error) Error code returned from m-Gnt!", "VHDL Conversion Error: unknown error code reported!"},
      {"-7", "(Error) Error code returned from m-Gnt!", ""},
      {"exit", "(Error) m-Gnt ended without answering!", "VHDL Conversion Time Out Error: m-Gnt does not respond!"},
      {"oversize", "(Error) VHDL code returned from m-Gnt does not fit the shared memory buffer!",
       "VHDL Conversion Error: the VHDL code returned by m-Gnt does not fit the shared memory buffer!"},
  };
  AddMachine("traffic");
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(k.answer);
    SetEnv("FAKEGANT_ANSWER", k.answer);
    host.boxes.clear();
    Start(FakeGant().string());
    RunWithStillClock();
    EXPECT_EQ(LogTail(2), (std::vector<std::string>{k.logLine, "(Error) VHDL conversion aborted!"}));
    if (*k.box) {
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0].text, k.box);
      EXPECT_EQ(host.boxes[0].flags, platform::MB_OK | platform::MB_ICONERROR);
    } else {
      EXPECT_TRUE(host.boxes.empty());
    }
    EXPECT_FALSE(fs::exists(vhdlFolder));
    EXPECT_TRUE(LeftInRuntime().empty());
    EXPECT_EQ(exporter->ConverterProcess(), 0);
    EXPECT_EQ(ended, 0);
  }
}

// A converter that never answers: the wait ends after 10,000 ms of the
// host's clock, also across the clock's wrap, and the converter is ended.
TEST_F(ExchangeTest, SilentConverterTimesOut) {
  SetEnv("FAKEGANT_ANSWER", "never");
  AddMachine("traffic");
  for (uint32_t start : {0u, 0xFFFFF000u}) {
    SCOPED_TRACE(start);
    host.boxes.clear();
    host.tick = start;
    Start(FakeGant().string());
    ASSERT_EQ(exporter->GetState(), TConversionState::WaitFSM) << LogText();
    const pid_t converter = exporter->ConverterProcess();
    ASSERT_GT(converter, 0);
    for (uint32_t t : {0u, 5000u, 10000u}) {
      host.tick = start + t;
      for (int i = 0; i < 20; ++i) exporter->TxRxTimerStep();
      ASSERT_EQ(exporter->GetState(), TConversionState::WaitFSM) << t;
    }
    host.tick = start + 10001u;
    exporter->TxRxTimerStep();
    EXPECT_EQ(exporter->LogLines().back(), "(Error) Time Out Error: m-Gnt does not respond!");
    exporter->TxRxTimerStep();
    EXPECT_TRUE(exporter->IsFinished());
    EXPECT_EQ(exporter->LogLines().back(), "(Error) VHDL conversion aborted!");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "VHDL Conversion Time Out Error: m-Gnt does not respond!");
    // The converter was ended and collected; its block is gone.
    EXPECT_NE(kill(converter, 0), 0);
    EXPECT_TRUE(LeftInRuntime().empty());
  }
}

// A converter that cannot be started fails at once, with a box, also after
// an earlier file was converted.
TEST_F(ExchangeTest, MissingConverterFailsAtOnce) {
  AddMachine("traffic");
  const std::string missing = (temp.path() / "no-gant").string();
  Start(missing);
  EXPECT_EQ(exporter->GetState(), TConversionState::Abort);
  EXPECT_EQ(LogTail(2),
            (std::vector<std::string>{"(Error) m-Gnt launch failed!",
                                      "(Error) --> cannot start \"" + missing + "\": No such file or directory"}));
  exporter->TxRxTimerStep();
  EXPECT_TRUE(exporter->IsFinished());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "VHDL Conversion Error: m-Gnt launch failed!\r\ncannot start \"" + missing +
                                    "\": No such file or directory");
  EXPECT_TRUE(LeftInRuntime().empty());
  EXPECT_EQ(host.tick, 0u);

  // The second file's launch fails after the first was converted.
  host.boxes.clear();
  AddMachine("second");
  Start(FakeGant().string());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (exporter->GetFSMIndex() == 0 && !exporter->IsFinished() && std::chrono::steady_clock::now() < until) {
    exporter->TxRxTimerStep();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(exporter->GetFSMIndex(), 1);
  exporter->SetConverterPath(temp.path().string());  // a folder is no program
  RunWithStillClock();
  EXPECT_EQ(LogTail(3), (std::vector<std::string>{
                            "(Error) m-Gnt launch failed!",
                            "(Error) --> cannot start \"" + temp.path().string() + "\": not an executable program",
                            "(Error) VHDL conversion aborted!"}));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text.rfind("VHDL Conversion Error: m-Gnt launch failed!\r\n", 0), 0u);
}

// A machine name becomes a file name and an entity: anything but a VHDL
// identifier is refused before the converter starts.
TEST_F(ExchangeTest, MachineNamesMustBeVHDLIdentifiers) {
  for (const char* name : {"../x", "a b", "process", "9lives", "x__y", "trailing_"}) {
    SCOPED_TRACE(name);
    c.Db.FSMLibrary().Clear();
    host.boxes.clear();
    AddMachine(name);
    Start(FakeGant().string());
    RunWithStillClock();
    EXPECT_EQ(LogTail(2), (std::vector<std::string>{"(Error) Finite State Machine name \"" + std::string(name) +
                                                        "\" is not a valid VHDL identifier!",
                                                    "(Error) VHDL conversion aborted!"}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "VHDL Conversion Error: the Finite State Machine name \"" + std::string(name) +
                                      "\" is not a valid VHDL identifier!");
    EXPECT_FALSE(fs::exists(fakeLog));
    EXPECT_FALSE(fs::exists(temp.path() / "x.vhd"));
  }
}

// --- The service in gant ----------------------------------------------------------------------

// The designer's reply codes name the endings of a conversion and back; a
// code it might add later keeps its number (no box is known for it).
TEST(ConversionReplies, ReplyWordCodesRoundTrip) {
  const struct {
    int32_t Code;
    TConversionReply Reply;
  } rows[] = {
      {gant::kReplyPending, TConversionReply::NoAnswer},
      {gant::kReplyChartWrong, TConversionReply::ChartWrong},
      {gant::kReplyStateCodes, TConversionReply::StateCodes},
      {gant::kReplyNotConverted, TConversionReply::NotConverted},
      {gant::kReplyNoBuffer, TConversionReply::NoBuffer},
      {gant::kReplyUnknown, TConversionReply::Unknown},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ConversionReplyFromCode(row.Code), row.Reply) << row.Code;
    EXPECT_EQ(ConversionReplyCode(row.Reply), row.Code) << row.Code;
  }
  EXPECT_EQ(ConversionReplyCode(ConversionReplyFromCode(-7)), -7);
}

TEST(ConversionService, RecognisesOnlyItsArgument) {
  struct TCaseType {
    const char* argument;
    bool service;
    const char* mapping;
    const char* entity;
  };
  const TCaseType cases[] = {
      {"zElKforVHDL:::traffic:::ID:::965", true, "traffic:::ID:::965", "traffic"},
      {"xzElKforVHDL:::a:::ID:::1", true, "a:::ID:::1", "a"},
      {"zElKforVHDL:::a:::ID:::", true, "a:::ID:::", "a"},
      {"zelkforvhdl:::a:::ID:::1", false, "", ""},
      {"zElKforVHDL:::", false, "", ""},
      {"zElKforVHDL:::traffic", false, "", ""},
      {"zElKforVHDL::::::ID:::12", false, "", ""},
      {"traffic.fsm", false, "", ""},
  };
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(k.argument);
    std::string mapping = "junk", entity = "junk";
    EXPECT_EQ(gant::ParseVHDLServiceParameter(k.argument, mapping, entity), k.service) << k.argument;
    EXPECT_EQ(mapping, k.mapping) << k.argument;
    EXPECT_EQ(entity, k.entity) << k.argument;
  }
  // Only the first argument counts.
  char program[] = "gant", marker[] = "zElKforVHDL:::a:::ID:::1", file[] = "x.fsm";
  char* first[] = {program, marker, file};
  char* second[] = {program, file, marker};
  EXPECT_TRUE(gant::ConversionRequested(3, first));
  EXPECT_FALSE(gant::ConversionRequested(3, second));
  EXPECT_FALSE(gant::ConversionRequested(1, first));
}

// A text of exactly the capacity less the two words is written; one byte
// more is refused whole with -3.
TEST(ConversionService, RepliesFitTheirBlockOrAreRefused) {
  std::vector<char> area(40, 'r');
  const std::string fits(32, 'v');
  EXPECT_EQ(gant::WriteVHDLReply(area.data(), 40, 32, fits), 32);
  EXPECT_EQ(std::string(area.data() + 8, 32), fits);
  int32_t words[2];
  std::memcpy(words, area.data(), 8);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 32);

  std::vector<char> small(40, 'r');
  EXPECT_EQ(gant::WriteVHDLReply(small.data(), 40, 33, fits + "v"), gant::kReplyNotConverted);
  EXPECT_EQ(std::string(small.data() + 8, 32), std::string(32, 'r'));
  std::memcpy(words, small.data(), 8);
  EXPECT_EQ(words[1], gant::kReplyNotConverted);
}

class GantService : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    if (IsSkipped()) return;
    if (!fs::exists(BuildGant())) GTEST_SKIP() << "gant not built";
  }
  // The .fsm image of the toggle machine (a, b; input A; output Y) as gant saves it.
  std::vector<uint8_t> ToggleImage() {
    return MachineImage(temp.path(), "toggle", {"A"}, {"Y"}, 1, fsmtest::ToggleChart());
  }
};

// gant converts the image it is handed exactly as the designer writes the
// machine's VHDL, under the machine's name.
TEST_F(GantService, ConvertsTheImageLikeTheDesigner) {
  const std::vector<uint8_t> image = ToggleImage();
  gant::TMachineModel reference;
  std::string expected;
  testing_support::TRecordingHost fsmHost;
  ASSERT_GT(reference.ConvertImageToVHDL(image, "toggle", expected, fsmHost), 0);

  TDigitComp* block = c.Add(kindFSM);
  block->AuxData = std::make_unique<TFakeFSMData>("toggle", 1, 1);
  auto file = std::make_unique<TFSMstream>();
  file->Name = "toggle";
  file->Contents = std::make_shared<std::vector<uint8_t>>(image);
  c.Db.FSMLibrary().Store(std::move(file));
  Start(BuildGant().string());
  RunWithStillClock();
  ASSERT_EQ(ended, 1) << LogText();
  // The texts differ only in the time they were made.
  auto undated = [](std::string text) {
    const size_t at = text.find("-- VHDL Code generated on (");
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
    return text;
  };
  EXPECT_EQ(undated(ReadText(fs::path(vhdlFolder) / "toggle.vhd")), undated(expected));
  EXPECT_NE(expected.find("ENTITY toggle IS"), std::string::npos);
  EXPECT_TRUE(LeftInRuntime().empty());
}

// What gant writes into a block it is handed directly.
TEST_F(GantService, AnswersIntoTheBlock) {
  const std::vector<uint8_t> image = ToggleImage();
  struct TCaseType {
    std::vector<uint8_t> request;
    int32_t reply;
  };
  std::vector<uint8_t> damaged = image;
  std::fill(damaged.begin(), damaged.begin() + 8, uint8_t{'#'});
  // A chart of one state and no exit is saved without a valid table.
  std::vector<uint8_t> unfinished;
  {
    gant::TMachineModel m;
    fsmtest::SetSignals(m, {"A"}, {"Y"}, 1);
    fsmtest::AddBox(m.Chart, 0, 0, "a", 0);
    m.Chart.AnalyzeChart();
    const fs::path file = temp.path() / "unfinished.fsm";
    testing_support::TRecordingHost fsmHost;
    m.WriteFile(file.string(), fsmHost);
    const std::string bytes = ReadText(file);
    unfinished.assign(bytes.begin(), bytes.end());
  }
  const TCaseType cases[] = {{image, 1},
                             {unfinished, gant::kReplyChartWrong},
                             {damaged, gant::kReplyUnknown},
                             {{1, 2, 3}, gant::kReplyUnknown}};
  int serial = 0;
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << &k - cases << ", reply " << k.reply);
    const std::string name = "toggle" + std::string(gant::kIdMarker) + std::to_string(++serial);
    const int32_t n = static_cast<int32_t>(k.request.size());
    platform::TSharedMemory block(name, TVHDLExchangeExport::AreaSize(n));
    auto* words = static_cast<int32_t*>(block.Memory());
    words[0] = n;
    std::memcpy(words + 2, k.request.data(), k.request.size());
    int status = 0;
    testing_support::RunCommand("'" + BuildGant().string() + "' '" + gant::kServiceMarker + name + "' 2>/dev/null",
                                &status);
    if (k.reply > 0) {
      EXPECT_GT(words[1], 0) << serial;
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_EQ(words[1], k.reply) << serial;
    }
    EXPECT_EQ(words[0], 0) << serial;
    platform::TSharedMemory::Remove(name);
  }
  // No block of that name: nothing to answer, a failure status.
  int status = 0;
  testing_support::RunCommand("'" + BuildGant().string() + "' 'zElKforVHDL:::none:::ID:::1' 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(LeftInRuntime().empty());
}

}  // namespace
