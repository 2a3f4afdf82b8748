// Encoders, decoders and demultiplexers; the '138 and '147 against their
// published function tables over every input combination.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/simulation/Coders.h"
#include "circuit/simulation/Gates.h"
#include "tests/circuit/simulation/KernelTestKit.h"

using namespace zelk;
using kernel_test::TDeviceBench;
using kernel_test::TSeen;
using kernel_test::TWarningSeen;

namespace {

// Does a function-table row ("HLX...") match the levels (true = H)?
bool RowMatches(const std::string& row, const std::vector<bool>& levels) {
  // Levels needs at least as many entries as the row has characters. An X accepts either level, so
  // "XHXXXX" matches every input set whose second level is HIGH.
  for (size_t i = 0; i < row.size(); ++i)
    if (row[i] != 'X' && (row[i] == 'H') != levels[i]) return false;
  return true;
}

}  // namespace

// 3-line to 8-line decoder: inputs G1 G2A G2B C B A, outputs Y0..Y7.
TEST(Decoder138, MatchesThePublishedFunctionTableForEveryInput) {
  // The first three rows are the disabled states and overlap one another, for instance when G1 is
  // LOW and G2A HIGH. The search below takes the first match, which does no harm because all three
  // give the same outputs.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"XHXXXX", "HHHHHHHH"}, {"XXHXXX", "HHHHHHHH"}, {"LXXXXX", "HHHHHHHH"}, {"HLLLLL", "LHHHHHHH"},
      {"HLLLLH", "HLHHHHHH"}, {"HLLLHL", "HHLHHHHH"}, {"HLLLHH", "HHHLHHHH"}, {"HLLHLL", "HHHHLHHH"},
      {"HLLHLH", "HHHHHLHH"}, {"HLLHHL", "HHHHHHLH"}, {"HLLHHH", "HHHHHHHL"},
  };
  TDeviceBench b;
  const int32_t dec = b.C.AddDecoder(TDecoderType::Chip138);
  // Table column order as roles: G1, G2A, G2B, C, B, A.
  const std::vector<int32_t> inputs = {drG1, drG2A, drG2B, 3, 2, 1};
  std::vector<int32_t> outputs;
  for (int i = 0; i < 8; ++i) outputs.push_back(drY0 + i);
  b.Attach(dec, inputs, outputs);
  b.C.SetDelay(dec, TDelayType::Rise, 5000);
  b.C.SetDelay(dec, TDelayType::Fall, 4000);
  b.C.Reset();
  TKernelTime t = 0;
  for (int code = 0; code < 64; ++code) {
    std::vector<bool> levels;
    // The highest bit goes to the first column. Code 32 is 100000, so G1 is HIGH and the rest LOW;
    // that matches "HLLLLL" and expects only Y0 LOW.
    for (int i = 0; i < 6; ++i) levels.push_back((code >> (5 - i)) & 1);
    // The step of 20000 is longer than both delays (5000 and 4000), so each code has settled when
    // the outputs are read at t + 19999, and nothing carries over into the next one.
    t += 20000;
    for (size_t i = 0; i < inputs.size(); ++i) b.Apply(inputs[i], levels[i] ? TLogicState::High : TLogicState::Low, t);
    b.RunTo(t + 19999);
    const std::string* expected = nullptr;
    for (const auto& row : table)
      if (RowMatches(row.first, levels)) {
        expected = &row.second;
        break;
      }
    // Stops the test if the table misses an input combination, since the pointer is dereferenced
    // below.
    ASSERT_NE(expected, nullptr) << code;
    std::string got;
    // Any level other than HIGH or LOW becomes '?', which no table row contains, so an undefined
    // output fails the comparison.
    for (int32_t role : outputs)
      got += b.Q(role) == TLogicState::High ? 'H' : b.Q(role) == TLogicState::Low ? 'L' : '?';
    EXPECT_EQ(got, *expected) << "inputs G1 G2A G2B C B A = " << code;
  }
  // All inputs were driven to defined levels, so no combination may raise a warning, the disabled
  // ones included.
  EXPECT_TRUE(b.Warnings.empty());
}

// 10-line decimal to 4-line BCD priority encoder: inputs 1..9, outputs D C B A.
TEST(Encoder147, MatchesThePublishedFunctionTableForEveryInput) {
  // Inputs and outputs are active LOW, and the highest numbered LOW input wins. Input 9 is 1001 in
  // BCD, which inverted gives LHHL. Each row requires HIGH on all inputs above its own, so exactly
  // one row matches any code.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"HHHHHHHHH", "HHHH"}, {"XXXXXXXXL", "LHHL"}, {"XXXXXXXLH", "LHHH"}, {"XXXXXXLHH", "HLLL"}, {"XXXXXLHHH", "HLLH"},
      {"XXXXLHHHH", "HLHL"}, {"XXXLHHHHH", "HLHH"}, {"XXLHHHHHH", "HHLL"}, {"XLHHHHHHH", "HHLH"}, {"LHHHHHHHH", "HHHL"},
  };
  TDeviceBench b;
  const int32_t enc = b.C.AddEncoder(TEncoderType::Chip147);
  std::vector<int32_t> inputs;
  // Input n has the role 10 + n, so inputs 1 to 9 are roles 11 to 19.
  for (int i = 1; i <= 9; ++i) inputs.push_back(10 + i);
  const std::vector<int32_t> outputs = {4, 3, 2, 1};  // D C B A
  b.Attach(enc, inputs, outputs);
  b.C.SetDelay(enc, TDelayType::Rise, 5000);
  b.C.SetDelay(enc, TDelayType::Fall, 4000);
  b.C.Reset();
  TKernelTime t = 0;
  for (int code = 0; code < 512; ++code) {
    std::vector<bool> levels;
    // Here the lowest bit goes to the first column, the reverse of the decoder test. Code 255
    // leaves only bit 8 clear, so input 9 alone is LOW.
    for (int i = 0; i < 9; ++i) levels.push_back((code >> i) & 1);
    t += 20000;
    for (size_t i = 0; i < inputs.size(); ++i) b.Apply(inputs[i], levels[i] ? TLogicState::High : TLogicState::Low, t);
    b.RunTo(t + 19999);
    const std::string* expected = nullptr;
    for (const auto& row : table)
      if (RowMatches(row.first, levels)) {
        expected = &row.second;
        break;
      }
    ASSERT_NE(expected, nullptr) << code;
    std::string got;
    for (int32_t role : outputs)
      got += b.Q(role) == TLogicState::High ? 'H' : b.Q(role) == TLogicState::Low ? 'L' : '?';
    EXPECT_EQ(got, *expected) << "inputs 1..9 = " << code;
  }
}

// An undefined input matters only if it could outrank the highest LOW one. With 5 LOW, an unknown
// 7 might be the active input, so no output can be decided; an open 3 loses to 5 either way, and
// the outputs stay at the inverted 0101. Out lists A first, whereas the table test above reads D
// first.
TEST(Encoder147, AnOpenInputAboveTheActiveOneMakesEveryOutputUnknown) {
  struct TCaseType {
    const char* Name;
    std::vector<std::pair<int, TLogicState>> Inputs;  // input number (1..9) and level; others HIGH
    TLogicState Out[4];                               // outputs A B C D
  };
  const TCaseType cases[] = {
      {"9 active",
       {{9, TLogicState::Low}, {2, TLogicState::Low}},
       {TLogicState::Low, TLogicState::High, TLogicState::High, TLogicState::Low}},
      {"unknown above",
       {{5, TLogicState::Low}, {7, TLogicState::Unknown}},
       {TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown}},
      {"open below",
       {{5, TLogicState::Low}, {3, TLogicState::HighZ}},
       {TLogicState::Low, TLogicState::High, TLogicState::Low, TLogicState::High}},
      {"open only",
       {{1, TLogicState::HighZ}},
       {TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown, TLogicState::Unknown}},
  };
  for (const TCaseType& k : cases) {
    SCOPED_TRACE(k.Name);
    TDeviceBench b;
    const int32_t enc = b.C.AddEncoder(TEncoderType::Chip147);
    std::vector<int32_t> inputs;
    for (int i = 1; i <= 9; ++i) inputs.push_back(10 + i);
    b.Attach(enc, inputs, {1, 2, 3, 4});
    b.C.Reset();
    // All inputs start HIGH, then the listed ones are overridden at the same time 0. The order of
    // the two loops matters, because the later level has to stand.
    for (int i = 1; i <= 9; ++i) b.Apply(10 + i, TLogicState::High, 0);
    for (auto [input, v] : k.Inputs) b.Apply(10 + input, v, 0);
    b.Settle();
    for (int j = 0; j < 4; ++j) EXPECT_EQ(b.Q(1 + j), k.Out[j]) << k.Name << " output " << j;
  }
  // Type value 3 must not fail on construction: it gives an encoder without pins and with a
  // fallback name.
  TEncoder other(1, static_cast<TEncoderType>(3));
  EXPECT_EQ(other.GetPinCount(), 0);
  EXPECT_EQ(other.InstanceName(), "Enc_??");
}

TEST(Decoder, EnableAndSelectRules) {
  struct TShape {
    TDecoderType Type;
    int Selects, Outputs, Pins;
    const char* Name;
  };
  // Pins is the selects plus the outputs plus one enable, as in 4 + 10 + 1 = 15. The 3-to-8 type
  // has full pins but reports the fallback name.
  for (const TShape& s :
       {TShape{TDecoderType::Lines2to4, 2, 4, 7, "Dec2to4"}, TShape{TDecoderType::Lines3to8, 3, 8, 12, "Dec_??"},
        TShape{TDecoderType::Lines4to10, 4, 10, 15, "Dec4to10"},
        TShape{TDecoderType::Lines4to16, 4, 16, 21, "Dec4to16"}}) {
    SCOPED_TRACE(s.Name);
    TDeviceBench b;
    const int32_t dec = b.C.AddDecoder(s.Type);
    TADecoder& d = *b.Get<TADecoder>(dec);
    EXPECT_EQ(d.GetPinCount(), s.Pins);
    EXPECT_EQ(d.InstanceName(), s.Name);
    EXPECT_EQ(d.MapPin(drEnable), s.Selects + 1);
    std::vector<int32_t> inputs = {drEnable}, outputs;
    for (int k = 1; k <= s.Selects; ++k) inputs.push_back(k);
    for (int i = 0; i < s.Outputs; ++i) outputs.push_back(drY0 + i);
    b.Attach(dec, inputs, outputs);
    b.C.SetDelay(dec, TDelayType::Rise, 7);
    b.C.SetDelay(dec, TDelayType::Fall, 3);
    b.C.Reset();
    TKernelTime t = 0;
    // Runs through every select code, even those beyond the outputs. For the 4-to-10 decoder,
    // codes 10 to 15 equal no output index, so all ten outputs must be LOW.
    for (int code = 0; code < (1 << s.Selects); ++code) {
      t += 100;
      b.Apply(drEnable, TLogicState::High, t);
      // Select role k carries bit k - 1 of the code, so role 1 is the lowest bit.
      for (int k = 1; k <= s.Selects; ++k) b.Apply(k, (code >> (k - 1)) & 1 ? TLogicState::High : TLogicState::Low, t);
      b.RunTo(t + 99);
      for (int i = 0; i < s.Outputs; ++i)
        EXPECT_EQ(b.Q(drY0 + i), i == code ? TLogicState::High : TLogicState::Low)
            << s.Name << " code " << code << " Y" << i;
    }
    // Enable LOW: every output LOW after the smaller delay, posted whatever was scheduled.
    t += 100;
    b.Apply(drEnable, TLogicState::Low, t);
    b.RunTo(t);
    // Stopping at t, before the delay of 3 has passed, leaves the changes countable. In the 2-to-4
    // case only Y3 is HIGH after the last code, yet all four outputs have a change pending.
    EXPECT_EQ(d.GetPendingChanges(), s.Outputs);
    b.RunTo(t + 99);
    for (int i = 0; i < s.Outputs; ++i) EXPECT_EQ(b.Q(drY0 + i), TLogicState::Low) << s.Name;
    // Enable undefined: warning and UNKNOWN everywhere; select undefined: UNKNOWN without warning.
    t += 100;
    b.Apply(drEnable, TLogicState::HighZ, t);
    b.RunTo(t + 99);
    // Comparing the whole list also proves that the defined codes and the disabling above raised
    // no warning.
    EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{t, TRunningError::InvalidEnable, dec}})) << s.Name;
    for (int i = 0; i < s.Outputs; ++i) EXPECT_EQ(b.Q(drY0 + i), TLogicState::Unknown) << s.Name;
    t += 100;
    b.Apply(drEnable, TLogicState::High, t);
    b.Apply(1, TLogicState::Unknown, t);
    b.RunTo(t + 99);
    // The count is still the one from the undefined enable, so the unknown select added none.
    EXPECT_EQ(b.Warnings.size(), 1u) << s.Name;
    for (int i = 0; i < s.Outputs; ++i) EXPECT_EQ(b.Q(drY0 + i), TLogicState::Unknown) << s.Name;
  }
}

TEST(Decoder, Listed2To4And138Cases) {
  {
    // 2-to-4 with select 10: Y2 HIGH after the rise delay, others LOW after the fall delay.
    TDeviceBench b;
    const int32_t dec = b.C.AddDecoder(TDecoderType::Lines2to4);
    b.Attach(dec, {drEnable, 1, 2}, {drY0, drY0 + 1, drY0 + 2, drY0 + 3});
    b.C.SetDelay(dec, TDelayType::Rise, 7);
    b.C.SetDelay(dec, TDelayType::Fall, 3);
    b.C.Reset();
    b.Apply(drEnable, TLogicState::High, 0);
    b.Apply(2, TLogicState::High, 0);
    b.Apply(1, TLogicState::Low, 0);
    b.Settle();
    EXPECT_EQ(b.QChanges(drY0 + 2), (std::vector<TSeen>{{7, TLogicState::High}}));
    EXPECT_EQ(b.QChanges(drY0), (std::vector<TSeen>{{3, TLogicState::Low}}));
    b.Apply(drEnable, TLogicState::Low, 100);
    b.Settle();
    // Disabling at 100 takes the smaller of the delays 7 and 3, hence LOW at 103.
    EXPECT_EQ(b.QChanges(drY0 + 2), (std::vector<TSeen>{{7, TLogicState::High}, {103, TLogicState::Low}}));
  }
  {
    // '138 enabled with select 000: the first evaluation schedules all eight outputs.
    TDeviceBench b;
    const int32_t dec = b.C.AddDecoder(TDecoderType::Chip138);
    b.Attach(dec, {drG1, drG2A, drG2B, 1, 2, 3}, {drY0, drY0 + 1});
    b.C.Reset();
    for (int32_t role : {drG2A, drG2B, 1, 2, 3}) b.Apply(role, TLogicState::Low, 0);
    b.Apply(drG1, TLogicState::High, 0);
    b.RunTo(0);
    // All eight count as pending although only Y0 and Y1 are attached. Time has to stop at 0 here,
    // since settling would use the changes up.
    EXPECT_EQ(b.C.Component(dec)->GetPendingChanges(), 8);
    b.Settle();
    EXPECT_EQ(b.Q(drY0), TLogicState::Low);
    EXPECT_EQ(b.Q(drY0 + 1), TLogicState::High);
    b.Apply(drG2B, TLogicState::Unknown, 100);
    b.Settle();
    EXPECT_EQ(b.Q(drY0), TLogicState::Unknown);
    // An undefined gate input is reported once and makes the output UNKNOWN, as an undefined
    // enable does in the other decoders.
    EXPECT_EQ(b.Warnings.size(), 1u);
  }
}

// Select changes closer together than the rise and fall delays differ: the
// outputs end on the decoded pattern.
TEST(Decoder, OutputsEndOnThePatternWhenChangesOvertakeEachOther) {
  TDeviceBench b;
  const int32_t dec = b.C.AddDecoder(TDecoderType::Lines2to4);
  b.Attach(dec, {drEnable, 1, 2}, {drY0, drY0 + 1, drY0 + 2, drY0 + 3});
  b.C.SetDelay(dec, TDelayType::Rise, 9);
  b.C.SetDelay(dec, TDelayType::Fall, 2);
  b.C.Reset();
  b.Apply(drEnable, TLogicState::High, 0);
  b.Apply(1, TLogicState::Low, 0);
  b.Apply(2, TLogicState::Low, 0);
  b.Apply(1, TLogicState::High, 50);  // code 1: Y1 rises at 59
  b.Apply(1, TLogicState::Low, 52);   // code 0 again: Y1 falls at 54, overtaking the rise
  b.Settle();
  // The only change seen is the first LOW, at 0 + 2. The rise due at 59 must be dropped when the
  // fall is posted for 54; otherwise Y1 would end HIGH with code 0 selected. The fall itself shows
  // nothing, as Y1 is LOW already.
  EXPECT_EQ(b.QChanges(drY0 + 1), (std::vector<TSeen>{{2, TLogicState::Low}}));
  EXPECT_EQ(b.Q(drY0), TLogicState::High);
  // The decoder's own pin value has to agree with the recorded output.
  EXPECT_EQ(b.C.Component(dec)->GetPinValue(b.C.Component(dec)->MapPin(drY0 + 1)), TLogicState::Low);
}

TEST(Demultiplexer, RoutesItsDataToTheSelectedOutput) {
  TDeviceBench b;
  const int32_t dmx = b.C.AddDemultiplexer(2);
  TDemultiplexer& d = *b.Get<TDemultiplexer>(dmx);
  // Two selects give four outputs, and with the data input that makes 7 pins. Roles are not pin
  // numbers: the selects, roles 2 and 3, sit on pins 4 and 7, with outputs on pins between them.
  EXPECT_EQ(d.GetPinCount(), 7);
  // 255 stands for no selection, both before the first evaluation and after an undefined select.
  EXPECT_EQ(d.GetSelected(), 255);
  EXPECT_EQ(d.MapPin(1), 1);
  EXPECT_EQ(d.MapPin(2), 4);
  EXPECT_EQ(d.MapPin(3), 7);
  EXPECT_EQ(d.MapPin(8), 2);
  EXPECT_EQ(d.MapPin(11), 6);
  b.Attach(dmx, {1, 2, 3}, {8, 9, 10, 11});
  b.C.SetDelay(dmx, TDelayType::Output, 5);
  b.C.Reset();
  b.Apply(1, TLogicState::High, 0);
  b.Apply(2, TLogicState::Low, 0);
  // Role 3 is the low select bit and role 2 the high one, so raising role 3 alone moves the data
  // from role 8 to role 9.
  b.Apply(3, TLogicState::Low, 0);
  b.Settle();
  EXPECT_EQ(b.Q(8), TLogicState::High);
  for (int32_t role : {9, 10, 11}) EXPECT_EQ(b.Q(role), TLogicState::Low);
  // Select 0 -> 1: output 0 goes LOW and output 1 HIGH, both after the delay.
  b.Apply(3, TLogicState::High, 100);
  b.Settle();
  // Both directions use the single output delay of 5, so the old and new outputs switch together
  // at 105.
  EXPECT_EQ(b.QChanges(8), (std::vector<TSeen>{{5, TLogicState::High}, {105, TLogicState::Low}}));
  EXPECT_EQ(b.QChanges(9), (std::vector<TSeen>{{5, TLogicState::Low}, {105, TLogicState::High}}));
  // Data at HIZ drives the selected output UNKNOWN.
  b.Apply(1, TLogicState::HighZ, 200);
  b.Settle();
  EXPECT_EQ(b.Q(9), TLogicState::Unknown);
  // Only the selected output follows the undefined data; the others stay LOW.
  EXPECT_EQ(b.Q(8), TLogicState::Low);
  // An undefined select: warning, every output UNKNOWN, nothing selected.
  b.Apply(2, TLogicState::Unknown, 300);
  b.Settle();
  for (int32_t role : {8, 9, 10, 11}) EXPECT_EQ(b.Q(role), TLogicState::Unknown);
  EXPECT_EQ(b.Warnings, (std::vector<TWarningSeen>{{300, TRunningError::InvalidControls, dmx}}));
  EXPECT_EQ(d.GetSelected(), 255);
  // Selecting again sets the others to LOW.
  b.Apply(2, TLogicState::High, 400);
  b.Apply(1, TLogicState::Low, 400);
  b.Settle();
  // Role 3 has been HIGH since 100, so role 2 HIGH selects output 3, which is role 11. It is LOW
  // because the data is now LOW.
  EXPECT_EQ(b.Q(11), TLogicState::Low);
  for (int32_t role : {8, 9, 10}) EXPECT_EQ(b.Q(role), TLogicState::Low);
  // Nine selects are refused through the error code, which can be read from the constructed
  // object.
  EXPECT_EQ(TDemultiplexer(1, 9).GetErrorCode(), TComponentError::DemuxSelects);
}
