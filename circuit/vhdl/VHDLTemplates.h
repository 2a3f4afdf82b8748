#pragma once
// The per-kind VHDL templates of the export: which template a component kind
// uses, loading a template's text, turning its entity header into a
// COMPONENT declaration, and collecting the templates a circuit uses into
// the components file.  The template texts live in resources/vhdl and are
// compiled into the library.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk {

// A template that the program does not carry.
class EResNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TEmbeddedTemplate {
  std::string_view Name;
  std::string_view Text;
};
// Every template compiled into the program, in name order.
const std::vector<TEmbeddedTemplate>& EmbeddedVHDLTemplates();

// Per kind: used by the circuit, and the entity name of its template once
// the declarations are built.
struct TCompTypeVHDL {
  bool Used = false;
  std::string EntityName;
};
using TCompTypeArray = std::array<TCompTypeVHDL, kKindCount>;

// Replaces Lines with the lines of the named template (CR LF or LF).
// Raises EResNotFound ("Resource %s not found") for an unknown name.
void LoadVHDLTemplate(std::string_view name, std::vector<std::string>& lines);

// The template of a kind; empty for kinds without one.
std::string GetVHDLTemplateName(int kind);

// How a COMPONENT declaration closes: with "  --" before the next one, or
// with an empty line as the last of its list.
enum class TDeclarationEnd : uint8_t { Separator, Last };
// Appends the COMPONENT declaration of the entity in Lines to Declarations
// and gives the entity name (empty when the text has no "ENTITY ... IS"
// line, and then nothing is appended).  False when the port clause did not
// open as expected (the declaration is still completed).
bool EntityToComponent(const std::vector<std::string>& lines, TDeclarationEnd end, std::string& entityName,
                       std::vector<std::string>& declarations);

// For every used kind in ascending order that has a template: stores the
// entity name in Types and, the first time a template is met, appends its
// text to ComponentsText and its declaration to Declarations.
void AddUsedComponentTemplates(std::vector<std::string>& componentsText, std::vector<std::string>& declarations,
                               int highestUsedKind, TCompTypeArray& types);

}  // namespace zelk
