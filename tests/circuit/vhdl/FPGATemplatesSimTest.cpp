// What the board support templates do, simulated by GHDL: the clock
// scaler divides the 50 MHz oscillator into the frequency of its code and
// gives one clock per key press in manual mode, whatever the key bounces
// between two samples; the seven-segment decoder lights the segments of
// every hex digit (active low) and a dash for an unknown input.  The test
// writes a small testbench, runs it with ghdl -r and compares what it
// reports with values computed here.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"
#include "circuit/vhdl/VHDLTemplates.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace vhdltest;
namespace fs = std::filesystem;

std::string TemplateText(const char* name) {
  std::vector<std::string> lines;
  LoadVHDLTemplate(name, lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Runs Testbench (entity tb) against the template; the "RESULT" report lines.
std::map<std::string, std::string> Simulate(const fs::path& dir, const char* templateName, const std::string& testbench,
                                            const std::string& stopTime) {
  fs::create_directories(dir);
  WriteText(dir / "support.vhd", TemplateText(templateName));
  WriteText(dir / "tb.vhd", testbench);
  std::string out;
  EXPECT_TRUE(RunIn(
      dir, "ghdl -a --std=08 support.vhd tb.vhd && ghdl -e --std=08 tb && ghdl -r --std=08 tb --stop-time=" + stopTime,
      &out))
      << out.substr(0, 3000);
  // Lines such as "tb.vhd:40:7:@20us:(report note): RESULT code=3 edges=20".
  std::map<std::string, std::string> results;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("RESULT ");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 7));
    std::string key, value;
    words >> key >> value;
    results[key] = value;
  }
  return results;
}

// The frequencies of the scaler's codes 0..21 (the clock list's scaled clocks).
const std::vector<long> kFrequencies = {10'000'000, 5'000'000, 2'000'000, 1'000'000, 500'000, 200'000, 100'000, 50'000,
                                        20'000,     10'000,    5'000,     2'000,     1'000,   500,     200,     100,
                                        50,         20,        10,        5,         2,       1};

// The start of a testbench of the scaler, up to its own declarations.
const std::string kScalerHead = R"(LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
ENTITY tb IS
END tb;
ARCHITECTURE sim OF tb IS
  COMPONENT ClockScalerDE
    PORT( Clk50: IN std_logic; F4, F3, F2, F1, F0: IN std_logic; S2, S1, S0: IN std_logic;
          SlowEn, Pulse: IN std_logic; ClkOut: OUT std_logic; Led: OUT std_logic );
  END COMPONENT;
)";

TEST(SupportTemplatesSim, ScalerDividesTheOscillatorByItsCode) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  testing_support::TTempDir temp;
  constexpr long kOscillator = 50'000'000, kCycles = 1000;
  // Codes whose division fits the window a whole number of times, and 22
  // and 31, which pass the oscillator through.
  const std::vector<int> codes = {0, 1, 2, 3, 4, 5, 6, 7, 22, 31};
  std::string instances, counters;
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string n = std::to_string(i);
    std::string f;
    for (int b = 4; b >= 0; --b) f += std::string("'") + ((codes[i] >> b) & 1 ? '1' : '0') + "', ";
    instances +=
        "  S" + n + ": ClockScalerDE PORT MAP (Clk, " + f + "'0', '0', '0', '0', '1', Q(" + n + "), Led(" + n + "));\n";
  }
  const std::string tb = kScalerHead + R"(  CONSTANT N: natural := )" + std::to_string(codes.size()) +
                         R"(;
  TYPE TCounts IS ARRAY (0 TO N - 1) OF natural;
  SIGNAL Clk: std_logic := '0';
  SIGNAL Q, Led: std_logic_vector(0 TO N - 1);
  SIGNAL Done: boolean := false;
BEGIN
)" + instances + R"(
  Clk <= NOT Clk AFTER 10 ns WHEN NOT Done;
  PROCESS
    VARIABLE Edges: TCounts := (OTHERS => 0);
    VARIABLE LedOn: boolean := false;
    VARIABLE Last: std_logic_vector(0 TO N - 1) := (OTHERS => '0');
  BEGIN
    -- The window: )" + std::to_string(kCycles) +
                         R"( oscillator cycles, edges counted on every change.
    WHILE now < )" + std::to_string(kCycles * 20) +
                         R"( ns LOOP
      WAIT ON Q FOR 1 ns;
      FOR i IN 0 TO N - 1 LOOP
        IF Q(i) = '1' AND Last(i) = '0' THEN
          Edges(i) := Edges(i) + 1;
        END IF;
        IF Led(i) = '1' THEN
          LedOn := true;
        END IF;
      END LOOP;
      Last := Q;
    END LOOP;
    FOR i IN 0 TO N - 1 LOOP
      REPORT "RESULT edges" & integer'image(i) & " " & integer'image(Edges(i));
    END LOOP;
    REPORT "RESULT led " & boolean'image(LedOn);
    Done <= true;
    WAIT;
  END PROCESS;
END sim;
)";
  const auto results = Simulate(temp.path() / "scaler", "VHDL_SCALER_DE", tb, "30us");
  for (size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    const long ratio =
        code < static_cast<int>(kFrequencies.size()) ? kOscillator / kFrequencies[static_cast<size_t>(code)] : 1;
    const auto found = results.find("edges" + std::to_string(i));
    ASSERT_NE(found, results.end()) << "code " << code;
    EXPECT_EQ(std::stol(found->second), kCycles / ratio) << "code " << code;
  }
  // Outside slow mode the LED stays dark.
  EXPECT_EQ(results.count("led") ? results.at("led") : "", "false");
}

TEST(SupportTemplatesSim, ScalerGivesOneClockPerKeyPressDespiteBouncing) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  testing_support::TTempDir temp;
  // Manual mode: slow mode on, slow code 111; the key (active low) is sampled every 5 ms.
  // Presses: 0..6 ms (bouncing at first), 11..16 ms; a short bounce alone at 8 ms.
  const std::string tb = kScalerHead + R"(  SIGNAL Clk: std_logic := '0';
  SIGNAL Key: std_logic := '1';
  SIGNAL ClkOut, Led: std_logic;
  SIGNAL Done: boolean := false;
BEGIN
  S: ClockScalerDE PORT MAP (Clk, '0', '0', '0', '0', '0', '1', '1', '1', '1', Key, ClkOut, Led);
  Clk <= NOT Clk AFTER 10 ns WHEN NOT Done;
  Keys: PROCESS
  BEGIN
    FOR i IN 1 TO 6 LOOP
      Key <= '0';
      WAIT FOR 3 us;
      Key <= '1';
      WAIT FOR 2 us;
    END LOOP;
    Key <= '0';
    WAIT FOR 6 ms - now;
    Key <= '1';
    WAIT FOR 8 ms - now;
    Key <= '0';
    WAIT FOR 50 us;
    Key <= '1';
    WAIT FOR 11 ms - now;
    Key <= '0';
    WAIT FOR 16 ms - now;
    Key <= '1';
    WAIT;
  END PROCESS;
  Count: PROCESS
    VARIABLE Edges, LedEdges: natural := 0;
  BEGIN
    WHILE now < 17 ms LOOP
      WAIT ON ClkOut, Led FOR 100 us;
      IF ClkOut'event AND ClkOut = '1' THEN
        Edges := Edges + 1;
      END IF;
      IF Led'event AND Led = '1' THEN
        LedEdges := LedEdges + 1;
      END IF;
    END LOOP;
    REPORT "RESULT edges " & integer'image(Edges);
    REPORT "RESULT led " & integer'image(LedEdges);
    REPORT "RESULT final " & std_logic'image(ClkOut);
    Done <= true;
    WAIT;
  END PROCESS;
END sim;
)";
  const auto results = Simulate(temp.path() / "manual", "VHDL_SCALER_DE", tb, "18ms");
  // Pressed at the samples of 5 and 15 ms, released at 10 ms: two clocks, the LED with them.
  EXPECT_EQ(results.count("edges") ? results.at("edges") : "", "2");
  EXPECT_EQ(results.count("led") ? results.at("led") : "", "2");
  EXPECT_EQ(results.count("final") ? results.at("final") : "", "'1'");
}

TEST(SupportTemplatesSim, DecoderLightsEveryHexDigitActiveLow) {
  if (!HaveGhdl()) GTEST_SKIP() << "ghdl not installed";
  testing_support::TTempDir temp;
  // The lit segments of each digit as a display shows them, and a dash.
  const std::vector<std::string> lit = {"abcdef",  "bc",     "abdeg",  "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                                        "abcdefg", "abcdfg", "abcefg", "cdefg", "adef", "bcdeg", "adefg",  "aefg"};
  const std::string tb = R"(LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;
ENTITY tb IS
END tb;
ARCHITECTURE sim OF tb IS
  COMPONENT SevenSegmDecoder
    PORT( D3, D2, D1, D0: IN std_logic; Sa, Sb, Sc, Sd, Se, Sf, Sg: OUT std_logic );
  END COMPONENT;
  SIGNAL D: std_logic_vector(3 DOWNTO 0) := "0000";
  SIGNAL S: std_logic_vector(0 TO 6);
  FUNCTION Image(v: std_logic_vector) RETURN string IS
    VARIABLE r: string(1 TO v'length);
    VARIABLE k: natural := 1;
  BEGIN
    FOR i IN v'range LOOP
      r(k) := std_logic'image(v(i))(2);
      k := k + 1;
    END LOOP;
    RETURN r;
  END FUNCTION;
BEGIN
  U: SevenSegmDecoder PORT MAP (D(3), D(2), D(1), D(0), S(0), S(1), S(2), S(3), S(4), S(5), S(6));
  PROCESS
  BEGIN
    FOR v IN 0 TO 15 LOOP
      D <= std_logic_vector(to_unsigned(v, 4));
      WAIT FOR 1 ns;
      REPORT "RESULT digit" & integer'image(v) & " " & Image(S);
    END LOOP;
    D <= "10X1";
    WAIT FOR 1 ns;
    REPORT "RESULT unknown " & Image(S);
    WAIT;
  END PROCESS;
END sim;
)";
  const auto results = Simulate(temp.path() / "decoder", "VHDL_7SEGM_DEC", tb, "1us");
  // Segments a..g, '0' where lit.
  const auto pattern = [](const std::string& segments) {
    std::string p;
    for (char s = 'a'; s <= 'g'; ++s) p += segments.find(s) == std::string::npos ? '1' : '0';
    return p;
  };
  for (size_t v = 0; v < lit.size(); ++v) {
    const auto found = results.find("digit" + std::to_string(v));
    ASSERT_NE(found, results.end()) << v;
    EXPECT_EQ(found->second, pattern(lit[v])) << "digit " << v;
  }
  EXPECT_EQ(results.count("unknown") ? results.at("unknown") : "", pattern("g"));
}

}  // namespace
