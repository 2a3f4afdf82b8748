// The vex8asm driver: a .vx8 file in, the messages and the result code out,
// and a ROM image that matches pasmo's for the same program.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/common/TestPaths.h"

namespace {

using testing_support::HaveProgram;
using testing_support::RunCommand;
using testing_support::ToolsDir;
using testing_support::TTempDir;

// Gives each test its own temporary folder and the path of the built tool, which the tests run as
// a separate process through a shell command.
class AsmTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = ToolsDir() / "vex8asm";
    // A skip in SetUp also keeps the test body from running, so a build without the tool reports
    // skipped tests and not failed ones.
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "vex8asm is not built";
  }

  // Binary mode keeps the \r\n ends and the high bytes as given. The stream is a temporary, closed
  // at the end of its statement, so the file is complete before a command reads it.
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // A file that can't be opened gives an empty string, so callers check the size before they
  // compare contents.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path tool_;
  TTempDir dir_;
};

// MAIN and SUBR are used before they are defined. JP MAIN takes 0000h to 0002h, MSG five bytes
// from 0003h and TABLE four from 0008h, so MAIN is 000Ch and the image starts with C3 0C 00.
const char kProgram[] =
    "START: JP MAIN\r\n"
    "COUNT EQU 10\r\n"
    "MSG: DB \"caf\xE9\",0\r\n"
    "TABLE: DW 1234H,MAIN\r\n"
    "MAIN: LD HL,MSG ; first byte\r\n"
    "  LD B,COUNT\r\n"
    "LOOP: LD A,(HL)\r\n"
    "  OUT (1),A\r\n"
    "  INC HL\r\n"
    "  DEC B\r\n"
    "  JP NZ,LOOP\r\n"
    "  CALL SUBR\r\n"
    "  HALT\r\n"
    "SUBR: LD (IX+5),-1\r\n"
    "  RET\r\n";

// Ten lines that may stand before the program in a .vx8 file. The copy for pasmo goes without
// them.
const char kBlock[] =
    "\x1F********** I/O Setting **********\r\nOD 3\r\nOC 2\r\nOB 1\r\nOA 0\r\nID 3\r\nIC 2\r\nIB 1\r\nIA 0\r\n"
    "********** I/O Setting **********\r\n";

TEST_F(AsmTool, RomImageMatchesPasmo) {
  if (!HaveProgram("pasmo")) GTEST_SKIP() << "pasmo is not installed";
  const std::string source = Write("prog.vx8", std::string(kBlock) + kProgram);
  const std::string plain = Write("prog.asm", kProgram);
  const auto rom = dir_.path() / "rom.bin";
  const auto reference = dir_.path() / "ref.bin";
  int status = -1;
  const std::string output = RunCommand("'" + tool_.string() + "' '" + source + "' -o '" + rom.string() + "'", &status);
  EXPECT_EQ(status, 0);
  // The whole output is compared, so a warning would fail the test; the program avoids one by
  // starting with a jump.
  EXPECT_EQ(output, "Assembling file \"" + source +
                        "\"\nFirst pass.....\nSecond pass.....\n-> Code assembled and loaded with success!\n");
  RunCommand("pasmo --bin '" + plain + "' '" + reference.string() + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  const std::string ours = Read(rom);
  const std::string theirs = Read(reference);
  ASSERT_EQ(ours.size(), 0x8000u);
  // An empty reference would match any image in the prefix comparison below.
  ASSERT_GT(theirs.size(), 20u);
  EXPECT_EQ(ours.substr(0, theirs.size()), theirs);
  // Cells no line touched keep the power-up value of the ROM.
  EXPECT_EQ(ours.substr(theirs.size()), std::string(0x8000 - theirs.size(), '\xFF'));
}

TEST_F(AsmTool, ErrorsExitWithTheirCodeAndLine) {
  const struct {
    std::string file;
    int code;
    std::string message;
  } cases[] = {
      // Lines count from the end of the I/O-setting block.
      {std::string(kBlock) + "JP 0\r\nLD A,256\r\n", 38,
       "Syntax Error[line 2]: Numerical operand exceedes 8 bit representation"},
      {"NOP\nFOO\n", 19, "Syntax Error[line 2]: Unknown instruction or directive"},
      {"\xEF\xBB\xBF  LD A,\"\xC3\xA9\"\r\n", 4, "Warning: you should set a Jump in the reset location (0000h)"},
      {"", 1, "Error: No source line, no instruction assembled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string source = Write("case.vx8", c.file);
    int status = -1;
    const std::string output = RunCommand("'" + tool_.string() + "' '" + source + "'", &status);
    EXPECT_EQ(status, c.code);
    // The newlines on both sides make the message match as a whole line.
    EXPECT_NE(output.find("\n" + c.message + "\n"), std::string::npos) << output;
  }
  // A missing file, a folder and a FIFO without a writer: "cannot read",
  // at once (the timeout only guards against a hang).
  const auto folder = dir_.path() / "folder.vx8";
  const auto fifo = dir_.path() / "fifo.vx8";
  std::filesystem::create_directory(folder);
  // Opening a FIFO for reading normally blocks until a writer appears, so the tool has to notice
  // it beforehand.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int status = -1;
  for (const auto& unreadable : {dir_.path() / "missing.vx8", folder, fifo}) {
    RunCommand("timeout 20 '" + tool_.string() + "' '" + unreadable.string() + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 66) << unreadable;
  }
  RunCommand("'" + tool_.string() + "' 2>/dev/null", &status);
  EXPECT_EQ(status, 64);
}

}  // namespace
