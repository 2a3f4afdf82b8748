// The .vx8 file: the I/O-setting block written and read back with the
// program's lines untouched, the forms a block may take, and short or bad
// blocks reported as read errors with nothing changed.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/common/TestPaths.h"
#include "micro/SourceFile.h"

namespace {

using namespace vex8;

// Fills ports in index order: inputs IA to ID are 0 to 3, outputs OA to OD are 4 to 7. The list
// must not hold more entries than there are ports, because the index runs on unchecked.
TVEX8Ports Addresses(std::initializer_list<int32_t> inputsThenOutputs) {
  TVEX8Ports ports{};
  int i = 0;
  for (int32_t a : inputsThenOutputs) ports[i++].Address = a;
  return ports;
}

TEST(SourceFile, BlockRoundTripThroughAFileKeepsTextAndAddresses) {
  testing_support::TTempDir dir;
  const std::string path = (dir.path() / "prog.vx8").string();
  const std::vector<std::string> source = {"START: LD A,5 ; é", "  DB \"say db\"", "", "END"};
  TVEX8Cpu cpu;
  TVEX8Ports ports = cpu.GetPorts();
  ports[0].Address = 5;  // IA
  ports[4].Address = 9;  // OA
  cpu.SetPortAddresses(ports);
  std::vector<std::string> lines = source;
  WriteIOSettingBlock(cpu, lines);
  // Ten lines go in front of the source: the opening marker, eight addresses and the closing
  // marker.
  ASSERT_EQ(lines.size(), source.size() + 10);
  EXPECT_EQ(lines[0], "\x1F********** I/O Setting **********");
  EXPECT_EQ(lines[1], "OD 3");
  EXPECT_EQ(lines[4], "OA 9");
  EXPECT_EQ(lines[8], "IA 5");
  EXPECT_EQ(lines[9], "********** I/O Setting **********");
  ASSERT_TRUE(WriteSourceFile(path, lines));
  {
    // Binary mode keeps the CR LF pairs as they are on disk.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("OD 3\r\nOC 2\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("; \xE9\r\n"), std::string::npos);  // Windows-1252, CR LF
  }

  // A second processor still has the default addresses, so 5 and 9 can only come from the file.
  TVEX8Cpu other;
  std::vector<std::string> back;
  ASSERT_TRUE(ReadSourceFile(path, back));
  ASSERT_TRUE(ReadIOSettingBlock(kIOSettingMarker, back, other));
  EXPECT_EQ(back, source);
  for (int p = 0; p < kPortCount; ++p) EXPECT_EQ(other.GetPort(p).Address, cpu.GetPort(p).Address) << p;
}

TEST(SourceFile, BlockFormsAndPlainFiles) {
  struct TCaseType {
    const char* Name;
    std::vector<std::string> Lines;
    bool Block;
    int32_t IA;
    size_t LinesLeft;
  };
  // The ninth line after the opening marker is dropped whatever it says, so "whatever" goes with
  // the block and only NOP is left.
  const std::vector<std::string> plainBlock = {"********** i/o setting **********",
                                               "OD 3",
                                               "OC 2",
                                               "OB 1",
                                               "OA 0",
                                               "ID 3",
                                               "IC 2",
                                               "IB 1",
                                               "IA  7",
                                               "whatever",
                                               "NOP"};
  const TCaseType cases[] = {
      {"without 1Fh, other case, two blanks", plainBlock, true, 7, 1},
      {"plain source", {"LD A,1", "OUT (0),A"}, false, 0, 2},
      {"empty", {}, false, 0, 0},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.Name);
    TVEX8Cpu cpu;
    // No default address is 9, so a port that was not set back shows up.
    TVEX8Ports odd = Addresses({9, 9, 9, 9, 9, 9, 9, 9});
    cpu.SetPortAddresses(odd);
    std::vector<std::string> lines = c.Lines;
    EXPECT_EQ(ReadIOSettingBlock(kIOSettingMarker, lines, cpu), c.Block);
    EXPECT_EQ(lines.size(), c.LinesLeft);
    EXPECT_EQ(cpu.GetPort(0).Address, c.IA);
    if (!c.Block) {
      EXPECT_EQ(lines, c.Lines);
      for (int p = 0; p < kPortCount; ++p) EXPECT_EQ(cpu.GetPort(p).Address, p % 4);  // defaults again
    }
  }
}

TEST(SourceFile, ShortOrBadBlocksAreReadErrorsThatChangeNothing) {
  const std::vector<std::string> good = {
      "\x1F********** I/O Setting **********", "OD 3", "OC 2", "OB 1", "OA 0", "ID 3", "IC 2", "IB 1", "IA 0",
      "********** I/O Setting **********"};
  struct TCaseType {
    const char* Name;
    size_t Line;  // 0: cut the block after 5 lines
    const char* Text;
  };
  const TCaseType cases[] = {
      {"cut short", 0, ""},
      {"not a number", 3, "OB x"},
      {"trailing junk", 4, "OA 1x"},
      {"above 255", 2, "OC 256"},
      {"negative", 8, "IA -1"},
      {"empty value", 5, "ID"},
      {"far too big", 1, "OD 99999999999"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> lines = good;
    if (c.Line == 0) {
      // The marker and the four output lines stay, so the NOP added below stands where the ID line
      // belongs.
      lines.resize(5);
    } else {
      lines[c.Line] = c.Text;
    }
    lines.push_back("NOP");
    const std::vector<std::string> before = lines;
    TVEX8Cpu cpu;
    // Every port gets its own address, so a block applied in part would show: "IA -1" comes only
    // after seven valid lines.
    TVEX8Ports odd = Addresses({9, 8, 7, 6, 5, 4, 3, 2});
    cpu.SetPortAddresses(odd);
    EXPECT_THROW(ReadIOSettingBlock(kIOSettingMarker, lines, cpu), EIOSettingError);
    EXPECT_EQ(lines, before);
    for (int p = 0; p < kPortCount; ++p) EXPECT_EQ(cpu.GetPort(p).Address, odd[p].Address);
  }
  // Both ends of the range, 0 and 255, are accepted. This call fills a bare port array instead of
  // a processor.
  std::vector<std::string> edges = good;
  edges[1] = "OD 255";
  edges[8] = "IA 0";
  TVEX8Ports ports{};
  EXPECT_TRUE(ReadIOSettingBlock(kIOSettingMarker, edges, ports));
  EXPECT_EQ(ports[7].Address, 255);
  // The block was all there was, so taking it out leaves no lines.
  EXPECT_TRUE(edges.empty());
}

}  // namespace
