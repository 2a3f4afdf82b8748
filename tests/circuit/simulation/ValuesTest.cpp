/*
 * Checks the circuit simulator's value helpers against exact results: 128-bit multiply and divide,
 * conversions between kernel, trace and integer levels, packed wave words, and the text form of
 * bus aliases. The tests share no state and need no order. Arithmetic runs on chosen operands and
 * then against python3, level conversions run through tables of pairs, and the alias tests encode
 * to text and decode it again. Some expected numbers are stored codes, so a change to them alters
 * how saved data reads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <type_traits>
#include <utility>

#include "tests/common/TestPaths.h"
#include "circuit/values/BusAliases.h"
#include "circuit/values/LogicLevels.h"
#include "circuit/values/TimeScaling.h"
#include "circuit/values/TransitionItem.h"

using namespace zelk;

TEST(TimeScaling, ScalesWithoutOverflowingTheProduct) {
  // 1e15 * 1e5 is 1e20, above the signed 64-bit limit of about 9.2e18, though the result 1e14
  // fits. Multiplying in 64 bits before dividing would fail here.
  EXPECT_EQ(MulDiv64(1'000'000'000'000'000LL, 100'000, 1'000'000), 100'000'000'000'000LL);
  const uint64_t a = (uint64_t{1} << 63) - 12345;
  const uint64_t b = (uint64_t{1} << 63) + 999;
  const TUInt128 p = Mul64x64To128(a, b);
  // Both factors are near 2^63, so the product is near 2^126 and reaches the high half. Dividing
  // by either factor must give the other exactly, with a zero high half.
  EXPECT_NE(p.Hi, 0u);
  EXPECT_EQ(Div128By64(p, a), (TUInt128{b, 0}));
  EXPECT_EQ(Div128By64(p, b), (TUInt128{a, 0}));
  // A zero divisor yields all ones in both halves instead of trapping.
  EXPECT_EQ(Div128By64({5, 0}, 0), (TUInt128{~uint64_t{0}, ~uint64_t{0}}));
}

// python3's big integers are the reference for the 128-bit arithmetic.
TEST(TimeScaling, AgreesWithPythonOnRandomOperands) {
  if (!testing_support::HaveProgram("python3")) GTEST_SKIP() << "python3 not installed";
  std::mt19937_64 rng(20261214);
  std::ostringstream script, expected;
  script << "import sys\n";
  for (int i = 0; i < 300; ++i) {
    const uint64_t a = rng() >> (rng() % 64);
    const uint64_t b = rng() >> (rng() % 64);
    // The low bit is forced on because python raises an error on division by zero. A small divisor
    // can leave a quotient wider than 64 bits, so both its halves are printed.
    const uint64_t c = (rng() >> (rng() % 64)) | 1;
    script << "p=" << a << "*" << b << "; print(p & ((1<<64)-1), p >> 64, (p//" << c << ") & ((1<<64)-1), (p//" << c
           << ") >> 64)\n";
    const TUInt128 p = Mul64x64To128(a, b);
    const TUInt128 q = Div128By64(p, c);
    expected << p.Lo << " " << p.Hi << " " << q.Lo << " " << q.Hi << "\n";
  }
  testing_support::TTempDir dir;
  const auto file = dir.path() / "mul.py";
  {
    // The inner scope closes the stream, so the script is flushed before python3 opens it.
    std::ofstream out(file);
    out << script.str();
  }
  int status = 0;
  const std::string got = testing_support::RunCommand("python3 '" + file.string() + "'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(got, expected.str());
}

// The three encodings are distinct types: none converts to another without
// one of the named conversions.
static_assert(!std::is_convertible_v<TLogicState, TTraceValue>);
static_assert(!std::is_convertible_v<TTraceValue, TLogicState>);
// The codes overlap but disagree: 2 is HighZ as a TLogicState and Unknown as a TTraceValue, so a
// silent pass through uint8_t would swap the two.
static_assert(!std::is_convertible_v<uint8_t, TTraceValue>);
static_assert(!std::is_convertible_v<TLogicState, uint8_t>);
static_assert(!std::is_convertible_v<TTraceValue, int32_t>);

TEST(LevelConversions, FollowTheirTables) {
  const std::pair<TLogicState, TTraceValue> kernelToTrace[] = {
      {TLogicState::Low, TTraceValue::Low},       {TLogicState::High, TTraceValue::High},
      {TLogicState::HighZ, TTraceValue::HighZ},   {TLogicState::Unknown, TTraceValue::Unknown},
      {TLogicState::Error, TTraceValue::Unknown}, {LogicStateFromCode(200), TTraceValue::Unknown}};
  for (auto [k, t] : kernelToTrace) EXPECT_EQ(KernelStateToTraceValue(k), t) << int(LogicStateCode(k));

  // Not the inverse of the table above: a kernel HighZ sent through a trace value and back comes
  // out as Unknown.
  const std::pair<TTraceValue, TLogicState> traceToKernel[] = {{TTraceValue::Low, TLogicState::Low},
                                                               {TTraceValue::High, TLogicState::High},
                                                               {TTraceValue::Unknown, TLogicState::Unknown},
                                                               {TTraceValue::HighZ, TLogicState::Unknown},
                                                               {TraceValueFromCode(9), TLogicState::Unknown}};
  for (auto [t, k] : traceToKernel) EXPECT_EQ(TraceValueToKernelState(t), k) << int(TraceValueCode(t));

  const std::pair<TTraceValue, int32_t> traceToInt[] = {{TTraceValue::Low, 0},
                                                        {TTraceValue::High, 1},
                                                        {TTraceValue::Unknown, -1},
                                                        {TTraceValue::HighZ, -2},
                                                        {TraceValueFromCode(9), -1}};
  for (auto [t, i] : traceToInt) EXPECT_EQ(TraceValueToInteger(t), i) << int(TraceValueCode(t));

  // kIntLevelFlag on top of 0 or 1 leaves the level as it is, but 2 with the flag is no level and
  // reads as Unknown, as does a plain 7.
  const std::pair<int32_t, TTraceValue> intToTrace[] = {{0, TTraceValue::Low},
                                                        {1, TTraceValue::High},
                                                        {-2, TTraceValue::HighZ},
                                                        {-1, TTraceValue::Unknown},
                                                        {7, TTraceValue::Unknown},
                                                        {1 | kIntLevelFlag, TTraceValue::High},
                                                        {0 | kIntLevelFlag, TTraceValue::Low},
                                                        {2 | kIntLevelFlag, TTraceValue::Unknown}};
  for (auto [i, t] : intToTrace) EXPECT_EQ(IntegerToTraceValue(i), t) << i;

  // The numbers kept in files and packed words.
  const std::pair<TTraceValue, uint8_t> traceCodes[] = {
      {TTraceValue::Low, 0}, {TTraceValue::High, 1}, {TTraceValue::Unknown, 2}, {TTraceValue::HighZ, 3}};
  for (auto [t, c] : traceCodes) {
    EXPECT_EQ(TraceValueCode(t), c);
    EXPECT_EQ(TraceValueFromCode(c), t);
  }
  const std::pair<TLogicState, uint8_t> stateCodes[] = {{TLogicState::Low, 0},
                                                        {TLogicState::High, 1},
                                                        {TLogicState::HighZ, 2},
                                                        {TLogicState::Unknown, 3},
                                                        {TLogicState::Error, 4}};
  for (auto [k, c] : stateCodes) {
    EXPECT_EQ(LogicStateCode(k), c);
    EXPECT_EQ(LogicStateFromCode(c), k);
  }

  EXPECT_EQ(NotTraceValue(TTraceValue::Low), TTraceValue::High);
  EXPECT_EQ(NotTraceValue(TTraceValue::High), TTraceValue::Low);
  EXPECT_EQ(NotTraceValue(TTraceValue::HighZ), TTraceValue::Unknown);
  EXPECT_EQ(TraceValueText(TTraceValue::Low), "\"0\"");
  EXPECT_EQ(TraceValueText(TTraceValue::Unknown), "\"X\"");
  EXPECT_EQ(TraceValueText(TTraceValue::HighZ), "\"Z\"");
  EXPECT_EQ(TraceValueText(TraceValueFromCode(8)), "\"?\"");
  EXPECT_EQ(TraceValueLongText(TTraceValue::HighZ), "(high-Z)");
  EXPECT_EQ(TraceValueLongText(TraceValueFromCode(4)), "(error)");
}

TEST(Bits, PackAndTest) {
  EXPECT_EQ(BitsToInteger(std::vector<uint8_t>{1, 0, 1}), 5);
  EXPECT_EQ(BitsToInteger(std::vector<uint8_t>{1, 2, 1}), -1);
  EXPECT_EQ(BitsToInteger(std::vector<uint8_t>{}), 0);
  // 5 is binary 101, so bit 2 is 1 and bit 1 is 0. A negative value stands for a level and comes
  // back whole: read as bits, bit 3 of -2 would be 1.
  EXPECT_EQ(IntegerBitValue(2, 5), 1);
  EXPECT_EQ(IntegerBitValue(1, 5), 0);
  EXPECT_EQ(IntegerBitValue(3, -2), -2);
}

TEST(WaveWords, InitWaveItemBuildsLevelsAndPenPoints) {
  TTransitionItem item;
  TPenPoints pen;
  EXPECT_EQ(InitWaveItem(TTraceValue::High, item, pen, 5000), 0);
  EXPECT_EQ(item.Time, 5000);
  // 0x81 is trace code 1 with bit 0x80 set. The HighZ word below, 0x183, is code 3 with 0x80 and
  // also 0x100, the bit that marks a level as not defined.
  EXPECT_EQ(item.Value, 0x81u);
  EXPECT_EQ(item.LevelA, 16383);
  EXPECT_EQ(item.LevelB, 0);
  EXPECT_TRUE(IsWaveHigh(item.Value));
  EXPECT_TRUE(IsWaveDefinedLevel(item.Value));
  EXPECT_EQ(pen.A.Time, 5000);
  EXPECT_EQ(pen.A.Level, 16383);
  EXPECT_EQ(pen.B.Level, 0);

  InitWaveItem(TTraceValue::HighZ, item, pen, -10000);
  EXPECT_EQ(item.Value, 0x183u);
  EXPECT_EQ(item.LevelA, 32767);
  EXPECT_FALSE(IsWaveDefinedLevel(item.Value));
  EXPECT_EQ(WaveItemTraceValue(item.Value), TTraceValue::HighZ);
  EXPECT_EQ(WaveItemTraceValue(0x85), TTraceValue::Unknown);
  EXPECT_EQ(WaveLevelY(0x81), 32767);
  EXPECT_EQ(WaveLevelY(0x80), 0);
  EXPECT_EQ(WaveMidLevelY(), 16383);

  uint32_t w = 1;
  SetWaveFlagged(w, true);
  EXPECT_TRUE(IsWaveFlagged(w));
  SetWaveDefinedLevel(w, false);
  // 1 plus 0x1000 for the flag and 0x100 for the undefined level. Clearing both must bring back 1,
  // so each setter leaves the other bits alone.
  EXPECT_EQ(w, 0x1101u);
  SetWaveFlagged(w, false);
  SetWaveDefinedLevel(w, true);
  EXPECT_EQ(w, 1u);
  EXPECT_TRUE(SameWaveValue(0x181, 1));
  // A word matches the bare code in its low bits: 0x181 matches 1 but not 129, which is 0x81 with
  // the 0x80 bit still in it.
  EXPECT_FALSE(SameWaveValue(0x181, 129));
}

TEST(BusAliases, EncodeAndDecode) {
  TBusAliasesArray aliases(64);
  aliases[0] = "first";
  aliases[10] = "tenth";
  std::string text;
  EncodeBusAliases("A", "B", aliases, text);
  // A non-empty alias becomes a colon, its index as three uppercase hex digits and its text, so
  // slot 10 is written 00A. Empty slots are left out, and decoding restores them as empty strings.
  EXPECT_EQ(text, "A|B:000first:00Atenth");

  std::string name, second;
  TBusAliasesArray back;
  EXPECT_TRUE(DecodeBusAliases(text, name, second, back));
  EXPECT_EQ(name, "A");
  EXPECT_EQ(second, "B");
  EXPECT_EQ(back, aliases);

  EncodeBusAliases("DATA", "", {}, text);
  EXPECT_EQ(text, "DATA");
  name = second = "old";
  EXPECT_TRUE(DecodeBusAliases("DATA", name, second, back));
  EXPECT_EQ(name, "DATA");
  EXPECT_EQ(second, "old") << "parts the text does not reach keep their values";
  EXPECT_FALSE(DecodeBusAliases("", name, second, back));
}

TEST(BusAliases, ABusWithAliasesButNoSecondNameKeepsThem) {
  TBusAliasesArray aliases(64);
  aliases[3] = "clk";
  std::string text;
  EncodeBusAliases("D", "", aliases, text);
  // With aliases present the bar is written even for an empty second name. On decoding it replaces
  // x with an empty string, where text without a bar leaves the old value.
  EXPECT_EQ(text, "D|:003clk");
  std::string name, second = "x";
  TBusAliasesArray back;
  DecodeBusAliases(text, name, second, back);
  EXPECT_EQ(name, "D");
  EXPECT_EQ(second, "");
  EXPECT_EQ(back, aliases);

  // The form older circuits stored, without the "|".
  TBusAliasesArray legacy;
  second = "kept";
  DecodeBusAliases("D:003clk", name, second, legacy);
  EXPECT_EQ(name, "D");
  EXPECT_EQ(second, "kept");
  EXPECT_EQ(legacy, aliases);
  // Not well-formed groups: the whole text is the name.
  DecodeBusAliases("D:xyz", name, second, legacy);
  EXPECT_EQ(name, "D:xyz");
}

TEST(BusAliases, DecodingStopsAtABadGroup) {
  std::string name, second;
  TBusAliasesArray back;
  DecodeBusAliases("N|S:001one:00atwo:002three", name, second, back);
  // The lowercase a in 00a is no hex digit here, so reading ends there: slot 1 is already filled,
  // and the well-formed group 002 after it is not used.
  ASSERT_EQ(back.size(), 64u);
  EXPECT_EQ(back[1], "one");
  EXPECT_EQ(back[2], "");
  DecodeBusAliases("N|S:040big", name, second, back);  // index 64 is above the range
  // Hex 040 is 64, one past the last slot. Wrapped around 64 slots it would land in slot 0, which
  // must stay empty.
  EXPECT_EQ(back[0], "");
  EXPECT_EQ(HexDigitValue('a'), 1000);
  EXPECT_EQ(HexDigitValue('F'), 15);
}
