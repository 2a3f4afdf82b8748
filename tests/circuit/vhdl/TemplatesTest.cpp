// The per-kind templates: the kind table, every template's entity and port
// order against the catalogue's port positions, the COMPONENT declaration
// made from an entity header, and the assembly of the components file.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "circuit/vhdl/VHDLNetlist.h"
#include "circuit/vhdl/VHDLTemplates.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"

namespace {

using namespace zelk;
using namespace vhdltest;

// Each pair is a kind number and the template it must map to. The mapping is many to one: kinds 1
// and 123 both give VHDL_NOT, and 2 and 124 both give VHDL_AND2, so a kind cannot be recovered
// from a template name.
TEST(VhdlTemplates, KindTable) {
  const std::vector<std::pair<int, std::string>> table = {
      {0, "VHDL_BUFFER"},      {1, "VHDL_NOT"},          {123, "VHDL_NOT"},       {2, "VHDL_AND2"},
      {7, "VHDL_AND8"},        {124, "VHDL_AND2"},       {129, "VHDL_AND8"},      {13, "VHDL_NAND8"},
      {14, "VHDL_OR2"},        {141, "VHDL_OR8"},        {22, "VHDL_NOR4"},       {31, "VHDL_EXOR8"},
      {153, "VHDL_EXOR8"},     {32, "VHDL_MUX_2_1"},     {35, "VHDL_MUX_16_1"},   {161, "VHDL_MUX_8_1"},
      {36, "VHDL_DEMUX_2_1"},  {39, "VHDL_DEMUX_16_1"},  {164, "VHDL_DEMUX_8_1"}, {40, "VHDL_DECOD4"},
      {42, "VHDL_DECOD16"},    {166, "VHDL_DECOD8"},     {43, "VHDL_DECOD138"},   {167, "VHDL_DECOD138"},
      {44, "VHDL_ENCODER147"}, {168, "VHDL_ENCODER147"}, {45, "VHDL_FF_D_PET"},   {155, "VHDL_FF_D_NET"},
      {47, "VHDL_FF_E_PET"},   {48, "VHDL_FF_E_NET"},    {156, "VHDL_FF_JK_PET"}, {50, "VHDL_FF_JK_NET"},
      {51, "VHDL_SR"},         {52, "VHDL_SR_LATCH"},    {158, "VHDL_SR_LATCH"},  {53, "VHDL_D_LATCH"},
      {54, "VHDL_COUNTER_4"},  {61, "VHDL_COUNTER_32"},  {65, "VHDL_PIPO_32"},    {66, "VHDL_PIPO_4"},
      {72, "VHDL_PISO_16"},    {77, "VHDL_PISO_32"},     {78, "VHDL_SIPO_4"},     {85, "VHDL_SIPO_32"},
      {86, "VHDL_UNIV_4"},     {93, "VHDL_UNIV_32"},     {120, "VHDL_VEX8_CPU"},  {121, "VHDL_INT_TIMER"},
      {169, "VHDL_SISO_2"},    {170, "VHDL_PISO_2"},     {171, "VHDL_SIPO_2"},    {172, "VHDL_SISO_4"},
      {176, "VHDL_PISO_8"},    {177, "VHDL_SIPO_8"},     {178, "VHDL_UNIV_2"},    {180, "VHDL_UNIV_8"},
      {181, "VHDL_PIPO_2"},    {183, "VHDL_PIPO_8"},     {184, "VHDL_COUNTER_2"}, {186, "VHDL_COUNTER_8"},
  };
  for (const auto& [kind, name] : table) EXPECT_EQ(GetVHDLTemplateName(kind), name) << "kind " << kind;
  // A kind without a template gives an empty string, not an error, and that holds for -1 too. The
  // port test further down relies on this to skip such kinds.
  for (int kind : {94, 99, 100, 105, 109, 110, 118, 119, 122, 187, 188, 189, -1})
    EXPECT_EQ(GetVHDLTemplateName(kind), "") << "kind " << kind;
}

// The entity of every template of the logic kinds.
const std::map<std::string, std::string>& Entities() {
  // The lambda fills the map once, on the first call; later calls return a reference to the same
  // constant map.
  static const std::map<std::string, std::string> entities = [] {
    // These 17 names follow no common pattern and are listed by hand; the loops below derive the
    // rest, 83 entries in all.
    std::map<std::string, std::string> e = {
        {"VHDL_BUFFER", "Buffer_gate"},       {"VHDL_NOT", "NOT_gate"},
        {"VHDL_DECOD4", "Decoder_2_4"},       {"VHDL_DECOD8", "Decoder_3_8"},
        {"VHDL_DECOD16", "Decoder_4_16"},     {"VHDL_DECOD138", "Decoder_138"},
        {"VHDL_ENCODER147", "Encoder_147"},   {"VHDL_FF_D_PET", "DpetFF"},
        {"VHDL_FF_D_NET", "DnetFF"},          {"VHDL_FF_E_PET", "EpetFF"},
        {"VHDL_FF_E_NET", "EnetFF"},          {"VHDL_FF_JK_PET", "JKpetFF"},
        {"VHDL_FF_JK_NET", "JKnetFF"},        {"VHDL_SR", "SRFF"},
        {"VHDL_SR_LATCH", "SRlatchFF"},       {"VHDL_D_LATCH", "DlatchFF"},
        {"VHDL_INT_TIMER", "InterruptTimer"},
    };
    // Gates have no width 7, so this gives 5 families times 6 widths. For example "VHDL_NAND8"
    // maps to "NAND8_gate".
    for (const char* family : {"AND", "NAND", "OR", "NOR", "EXOR"})
      for (int n : {2, 3, 4, 5, 6, 8})
        e[std::string("VHDL_") + family + std::to_string(n)] = family + std::to_string(n) + "_gate";
    // The template names put the width first in both cases, but the demultiplexer's entity puts it
    // last: "VHDL_DEMUX_4_1" maps to "Demultiplexer_1_4".
    for (int n : {2, 4, 8, 16}) {
      e["VHDL_MUX_" + std::to_string(n) + "_1"] = "Multiplexer_" + std::to_string(n) + "_1";
      e["VHDL_DEMUX_" + std::to_string(n) + "_1"] = "Demultiplexer_1_" + std::to_string(n);
    }
    for (int n : {2, 4, 8, 16, 32}) {
      const std::string w = std::to_string(n);
      e["VHDL_COUNTER_" + w] = "Counter" + w;
      e["VHDL_PIPO_" + w] = "PiPo" + w;
      e["VHDL_PISO_" + w] = "PiSo" + w;
      e["VHDL_SIPO_" + w] = "SiPo" + w;
      e["VHDL_UNIV_" + w] = "Universal" + w;
    }
    // This family stops at width 8, so it cannot join the loop above, which runs to 32.
    for (int n : {2, 4, 8}) e["VHDL_SISO_" + std::to_string(n)] = "SiSo" + std::to_string(n);
    return e;
  }();
  return entities;
}

// A catalogue pin name as a VHDL port name ("!CL" is nCL).
std::string PortNameOfPin(std::string_view pin) {
  // The slash cannot stand in a VHDL identifier, and the replacement below would leave it in,
  // giving "U/nD"; hence the fixed answer.
  if (pin == "U/!D") return "UD";
  std::string n(pin);
  for (char& c : n)
    if (c == '!') c = 'n';
  return n;
}

// VHDL identifiers ignore case, so names are compared in lower case. The cast to unsigned char is
// needed because tolower is undefined for negative char values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every logic kind's template declares the entity of the table and its ports
// in the order of the kind's port positions, with the pins' directions and
// names; so the slot lists of the netlist meet the template's ports.
TEST(VhdlTemplates, EveryKindsPortsFollowItsPortPositions) {
  std::set<std::string> seen;
  TCircuitDatabase maker;
  for (int kind = 0; kind < kKindCount; ++kind) {
    const std::string name = GetVHDLTemplateName(kind);
    // VHDL_VEX8_CPU has no entry in Entities(), so at() below would throw if that kind were let
    // through.
    if (name.empty() || kind == kindVEX8) continue;
    seen.insert(name);
    SCOPED_TRACE("kind " + std::to_string(kind) + " " + name);
    std::vector<std::string> lines, declaration;
    LoadVHDLTemplate(name, lines);
    std::string entity;
    EXPECT_TRUE(EntityToComponent(lines, TDeclarationEnd::Last, entity, declaration));
    EXPECT_EQ(entity, Entities().at(name));
    const std::vector<TTemplatePort> ports = TemplatePorts(name);
    // The port count is taken from a real object of the kind, so the template is checked against
    // the same count the netlist code works with. A mismatch ends the whole test, as the pairing
    // below would mean nothing.
    const auto probe = maker.NewObject(kind, {0, 0});
    ASSERT_EQ(static_cast<int>(ports.size()), CountVHDLPorts(*probe));
    for (const TCompPinRecord& r : CatalogPinRecords(kind)) {
      // Ordinals count from 1, so ordinal 3 is ports[2]; a record with 0 or less has no port
      // position.
      if (r.PinOrdinal <= 0) continue;
      const TTemplatePort& port = ports.at(static_cast<size_t>(r.PinOrdinal - 1));
      // A placeholder still occupies a port position, so its port must exist, but it has no
      // direction or pin name to compare.
      if (r.Direction == TPinDirection::Placeholder) {
        EXPECT_EQ(port.Name, "Max");  // the timer's limit has no pin
        continue;
      }
      EXPECT_EQ(port.Output, r.Direction == TPinDirection::Output) << port.Name;
      if (!r.PinName.empty() && r.Width < 2) {  // a bus pin shows "P3|P0"
        EXPECT_EQ(Lower(port.Name), Lower(PortNameOfPin(r.PinName)));
      }
    }
  }
  // at() above throws for a name missing from the table, so every name seen is in it. Equal sizes
  // then prove the reverse: each table entry is reached by some kind, and a new template needs an
  // entry in both places.
  EXPECT_EQ(seen.size(), Entities().size());
}

TEST(VhdlTemplates, TemplatesKeepTheLayoutTheReaderNeeds) {
  for (const auto& [name, entity] : Entities()) {
    std::vector<std::string> lines;
    LoadVHDLTemplate(name, lines);
    SCOPED_TRACE(name);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], std::string(68, '-'));
    const auto at = std::find(lines.begin(), lines.end(), "ENTITY " + entity + " IS");
    // Both iterators are dereferenced or used as range bounds below, so a missing line must end
    // the test here.
    ASSERT_NE(at, lines.end());
    const auto end = std::find(at, lines.end(), "END " + entity + ";");
    ASSERT_NE(end, lines.end());
    EXPECT_EQ(*(end + 1), std::string(68, '-'));
    EXPECT_EQ(*(end + 2), "ARCHITECTURE behavioral OF " + entity + " IS");
    // Templates are appended one after another in the components file, so the empty last line
    // keeps a gap between units.
    EXPECT_EQ(lines.back(), "");
    // With no earlier "END ", the first one after the entity line is the entity's own. Likewise,
    // nothing before the header may contain "ENTITY", not even a comment.
    for (auto l = at + 1; l != end; ++l) EXPECT_EQ(l->find("END "), std::string::npos) << *l;
    for (auto l = lines.begin(); l != at; ++l) EXPECT_EQ(l->find("ENTITY"), std::string::npos) << *l;
    for (const std::string& l : lines) EXPECT_EQ(l.find("GENERIC"), std::string::npos) << l;
  }
}

TEST(VhdlTemplates, UnknownTemplateIsAResourceError) {
  std::vector<std::string> lines{"kept"};
  try {
    LoadVHDLTemplate("VHDL_NOPE", lines);
    FAIL() << "no exception";
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Resource VHDL_NOPE not found");
  }
}

TEST(VhdlTemplates, EntityHeaderBecomesAComponentDeclaration) {
  std::vector<std::string> lines, declarations;
  LoadVHDLTemplate("VHDL_AND2", lines);
  std::string entity;
  EXPECT_TRUE(EntityToComponent(lines, TDeclarationEnd::Separator, entity, declarations));
  EXPECT_EQ(entity, "AND2_gate");
  // Port lines are trimmed and indented again: the first follows "    PORT( ", which is 10
  // characters wide, and the next ones get 10 blanks so that they align. Separator closes the
  // declaration with "  --", whereas Last closes it with an empty line.
  EXPECT_EQ(declarations, (std::vector<std::string>{"  COMPONENT AND2_gate IS", "    PORT( I0,I1: IN std_logic;",
                                                    "          O: OUT std_logic );", "  END COMPONENT;", "  --"}));

  struct TCase {
    const char* What;
    std::vector<std::string> Lines;
    bool Result;
    std::string Entity;
    std::vector<std::string> Declaration;
  };
  // The result and the output are independent: a port clause opened on its own line returns false
  // yet still yields a declaration, while text without a recognised entity line returns true with
  // nothing added.
  const std::vector<TCase> cases = {
      {"lower case, blanks, last",
       {"  entity  Thing   is", "port (A : in std_logic;", "   B : out std_logic);", "end Thing;"},
       true,
       "Thing",
       {"  COMPONENT Thing IS", "    PORT( A : in std_logic;", "          B : out std_logic);", "  END COMPONENT;",
        ""}},
      {"no IS on the entity line", {"ENTITY Thing", "  PORT( A: IN std_logic );", "END Thing;"}, true, "", {}},
      {"port clause opened on its own line",
       {"ENTITY Thing IS", "  PORT", "  ( A: IN std_logic );", "END Thing;"},
       false,
       "Thing",
       {"  COMPONENT Thing IS", "    PORT", "          ( A: IN std_logic );", "  END COMPONENT;", ""}},
      {"no entity at all", {"-- nothing", "ARCHITECTURE a OF b IS"}, true, "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> out;
    // The old value shows that the name is cleared even when no entity is found.
    std::string name = "stale";
    EXPECT_EQ(EntityToComponent(c.Lines, TDeclarationEnd::Last, name, out), c.Result) << c.What;
    EXPECT_EQ(name, c.Entity) << c.What;
    EXPECT_EQ(out, c.Declaration) << c.What;
  }
}

TEST(VhdlTemplates, UsedKindsShareOneUnitAndOneDeclarationPerTemplate) {
  TCompTypeArray types{};
  // Kinds 1 and 123 share the NOT template, and 54 and 58 the 4-bit counter, so four used kinds
  // need only two units.
  for (int kind : {1, 54, 58, 123}) types[static_cast<size_t>(kind)].Used = true;
  std::vector<std::string> text, declarations;
  AddUsedComponentTemplates(text, declarations, 123, types);
  EXPECT_EQ(types[1].EntityName, "NOT_gate");
  EXPECT_EQ(types[123].EntityName, "NOT_gate");
  EXPECT_EQ(types[54].EntityName, "Counter4");
  EXPECT_EQ(types[58].EntityName, "Counter4");
  // A kind not marked as used keeps an empty entity name.
  EXPECT_EQ(types[2].EntityName, "");

  std::vector<std::string> notGate, counter;
  LoadVHDLTemplate("VHDL_NOT", notGate);
  LoadVHDLTemplate("VHDL_COUNTER_4", counter);
  // Units appear in the order of the first kind that uses them: NOT for kind 1, then the counter
  // for 54. Kinds 58 and 123 add no text.
  std::vector<std::string> expected = notGate;
  expected.insert(expected.end(), counter.begin(), counter.end());
  EXPECT_EQ(text, expected);
  EXPECT_EQ(std::count(declarations.begin(), declarations.end(), "  COMPONENT NOT_gate IS"), 1);
  EXPECT_EQ(std::count(declarations.begin(), declarations.end(), "  COMPONENT Counter4 IS"), 1);
  // Two declarations need one separator between them; the last ends with the empty line instead.
  EXPECT_EQ(std::count(declarations.begin(), declarations.end(), "  --"), 1);
  EXPECT_EQ(declarations.back(), "");
}

}  // namespace
