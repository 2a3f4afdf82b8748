/*
 * Maps component kind numbers to template names, looks up the embedded text of a name and rewrites
 * its entity header as a COMPONENT declaration. AddUsedComponentTemplates ties these together: it
 * walks the used kinds in ascending order, loads each distinct template once and leaves the entity
 * name in the caller's type array. The name table is built on first use and not changed
 * afterwards.
 */
#include "circuit/vhdl/VHDLTemplates.h"

#include <algorithm>
#include <map>

namespace zelk {

namespace {

// The cast keeps bytes above 127 from turning negative where char is signed, which would make them
// count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Changes ASCII letters alone and keeps the length, so a position found in the result also fits
// the original string. EntityToComponent relies on this.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Families of six gates (2, 3, 4, 5, 6, 8 inputs), current and legacy kinds.
void AddGates(std::map<int, std::string>& names, int first, const char* family) {
  static const char* const inputs[] = {"2", "3", "4", "5", "6", "8"};
  // With first 2 and family AND, kinds 2 to 7 become VHDL_AND2 to VHDL_AND8. The sizes skip 7, so
  // the input count comes from the list and not from i.
  for (int i = 0; i < 6; ++i) names[first + i] = std::string("VHDL_") + family + inputs[i];
}

void AddWidths(std::map<int, std::string>& names, int first, const char* prefix, std::initializer_list<int> widths) {
  int kind = first;
  for (int w : widths) names[kind++] = std::string(prefix) + std::to_string(w);
}

const std::map<int, std::string>& TemplateTable() {
  static const std::map<int, std::string> table = [] {
    std::map<int, std::string> t;
    t[0] = "VHDL_BUFFER";
    t[1] = t[123] = "VHDL_NOT";
    const char* const families[] = {"AND", "NAND", "OR", "NOR", "EXOR"};
    for (int f = 0; f < 5; ++f) {
      AddGates(t, 2 + 6 * f, families[f]);
      AddGates(t, 124 + 6 * f, families[f]);
    }
    for (int k = 0; k < 4; ++k) {
      const std::string n = std::to_string(2 << k);
      t[32 + k] = "VHDL_MUX_" + n + "_1";
      t[36 + k] = "VHDL_DEMUX_" + n + "_1";
      // The second range has just three sizes: k = 2 gives 8, so kinds 34 and 161 share
      // VHDL_MUX_8_1, while kind 35 with 16 inputs has no twin.
      if (k < 3) {
        t[159 + k] = t[32 + k];
        t[162 + k] = t[36 + k];
      }
    }
    t[40] = t[165] = "VHDL_DECOD4";
    t[41] = t[166] = "VHDL_DECOD8";
    t[42] = "VHDL_DECOD16";
    t[43] = t[167] = "VHDL_DECOD138";
    t[44] = t[168] = "VHDL_ENCODER147";
    t[45] = t[154] = "VHDL_FF_D_PET";
    t[46] = t[155] = "VHDL_FF_D_NET";
    t[47] = "VHDL_FF_E_PET";
    t[48] = "VHDL_FF_E_NET";
    t[49] = t[156] = "VHDL_FF_JK_PET";
    t[50] = t[157] = "VHDL_FF_JK_NET";
    t[51] = "VHDL_SR";
    t[52] = t[158] = "VHDL_SR_LATCH";
    t[53] = "VHDL_D_LATCH";
    // Both rounds store the same names four kinds apart: kinds 54 and 58 both get VHDL_COUNTER_4.
    for (int bus = 0; bus < 2; ++bus) {
      AddWidths(t, 54 + 4 * bus, "VHDL_COUNTER_", {4, 8, 16, 32});
      AddWidths(t, 62 + 4 * bus, "VHDL_PIPO_", {4, 8, 16, 32});
      AddWidths(t, 70 + 4 * bus, "VHDL_PISO_", {4, 8, 16, 32});
      AddWidths(t, 78 + 4 * bus, "VHDL_SIPO_", {4, 8, 16, 32});
      AddWidths(t, 86 + 4 * bus, "VHDL_UNIV_", {4, 8, 16, 32});
    }
    t[120] = "VHDL_VEX8_CPU";
    t[121] = "VHDL_INT_TIMER";
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(2 << i);
      t[169 + 3 * i] = "VHDL_SISO_" + n;
      t[170 + 3 * i] = "VHDL_PISO_" + n;
      t[171 + 3 * i] = "VHDL_SIPO_" + n;
      t[178 + i] = "VHDL_UNIV_" + n;
      t[181 + i] = "VHDL_PIPO_" + n;
      t[184 + i] = "VHDL_COUNTER_" + n;
    }
    return t;
  }();
  return table;
}

}  // namespace

void LoadVHDLTemplate(std::string_view name, std::vector<std::string>& lines) {
  const auto& all = EmbeddedVHDLTemplates();
  const auto it =
      std::find_if(all.begin(), all.end(), [&](const TEmbeddedTemplate& t) { return SameName(t.Name, name); });
  if (it == all.end()) throw EResNotFound("Resource " + std::string(name) + " not found");
  // Cleared after the lookup, so an unknown name leaves the caller's list as it was.
  lines.clear();
  const std::string_view text = it->Text;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
}

std::string GetVHDLTemplateName(int kind) {
  const auto& table = TemplateTable();
  const auto it = table.find(kind);
  return it == table.end() ? std::string() : it->second;
}

bool EntityToComponent(const std::vector<std::string>& lines, TDeclarationEnd end, std::string& entityName,
                       std::vector<std::string>& declarations) {
  entityName.clear();
  bool result = true;
  bool inside = false;
  for (const std::string& line : lines) {
    const std::string l = TrimLeft(line);
    const std::string u = Upper(l);
    if (!inside) {
      const size_t at = u.find("ENTITY ");
      if (at == std::string::npos) continue;
      const std::string rest = TrimLeft(std::string_view(l).substr(at + 7));
      const size_t is = Upper(rest).find(" IS");
      // The name and IS must stand on one line; otherwise the name stays empty and nothing is
      // appended.
      if (is == std::string::npos) return result;
      entityName = Trim(std::string_view(rest).substr(0, is));
      declarations.push_back("  COMPONENT " + entityName + " IS");
      inside = true;
      continue;
    }
    // The first line after the header that holds END and a space closes the declaration, so the
    // architecture that follows isn't read.
    if (u.find("END ") != std::string::npos) {
      declarations.push_back("  END COMPONENT;");
      declarations.push_back(end == TDeclarationEnd::Last ? "" : "  --");
      return result;
    }
    const size_t port = u.find("PORT");
    if (port == std::string::npos) {
      declarations.push_back(std::string(10, ' ') + l);
      continue;
    }
    const size_t paren = u.find('(');
    if (paren != std::string::npos && paren >= 1) {
      // The text after the parenthesis is joined to a fixed opening: "Port (A : in bit;" becomes
      // "PORT( A : in bit;", indented by four.
      declarations.push_back("    PORT( " + Trim(std::string_view(l).substr(paren + 1)));
    } else {
      declarations.push_back("    " + l);
      result = false;
    }
  }
  return result;
}

void AddUsedComponentTemplates(std::vector<std::string>& componentsText, std::vector<std::string>& declarations,
                               int highestUsedKind, TCompTypeArray& types) {
  // With no used kind the highest is -1 and neither loop runs; the upper limit keeps the index
  // inside the array.
  const int last = std::min(highestUsedKind, kKindCount - 1);
  // The distinct templates in order of their first kind, so that the last
  // declaration is known before it is written.
  std::vector<std::string> order;
  for (int kind = 0; kind <= last; ++kind) {
    if (!types[static_cast<size_t>(kind)].Used) continue;
    const std::string name = GetVHDLTemplateName(kind);
    if (!name.empty() && std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  }
  std::map<std::string, std::string> entities;  // template name -> entity name
  std::vector<std::string> lines;
  for (int kind = 0; kind <= last; ++kind) {
    TCompTypeVHDL& type = types[static_cast<size_t>(kind)];
    if (!type.Used) continue;
    const std::string name = GetVHDLTemplateName(kind);
    if (name.empty()) continue;
    const auto known = entities.find(name);
    // Kinds can share a template: with 1 and 123 both used, VHDL_NOT is added at 1, and 123 just
    // takes over its entity name. A second copy would declare the entity twice.
    if (known != entities.end()) {
      type.EntityName = known->second;
      continue;
    }
    LoadVHDLTemplate(name, lines);
    componentsText.insert(componentsText.end(), lines.begin(), lines.end());
    // The first pass entered this name in the list, so back() has an element to return.
    EntityToComponent(lines, name == order.back() ? TDeclarationEnd::Last : TDeclarationEnd::Separator, type.EntityName,
                      declarations);
    entities[name] = type.EntityName;
  }
}

}  // namespace zelk
