/*
 * Answers questions about pins and kinds from the per-kind tables filled at construction. Lookups
 * are bounds-checked and fall back to an empty table or text, and pin identifiers are built on the
 * same output test that other callers can ask directly.
 */
#include "circuit/database/PinTables.h"

#include "circuit/database/BasicObject.h"

namespace zelk {

const TCompPinTable& TPinTables::GetPinTable(int kind) const {
  // A static object, because the function returns a reference that must outlive the call.
  static const TCompPinTable kNone;
  if (kind < 0 || kind >= kKindCount) return kNone;
  return tables_[static_cast<size_t>(kind)];
}

std::string TPinTables::GetKindName(int kind) {
  if (kind < 0 || kind >= kKindCount) return {};
  return std::string(ComponentLabels[static_cast<size_t>(kind)].DisplayName);
}

std::string TPinTables::GetKindNameOfID(int64_t id) {
  int kind = 0;
  if (!TBasicObject::GetKindOfID(id, kind)) return "Unknown Comp";
  return GetKindName(kind);
}

bool TPinTables::IsOutputPin(int32_t pin, int kind) const {
  if (SegmentAndNodeKinds.Contains(kind)) return true;
  if (pin < 0) return true;
  const TCompPinTable& table = GetPinTable(kind);
  // Slots beyond the table count as outputs: with 8 entries, pin 7 is looked up and pin 8 answers
  // true.
  if (!table || pin >= static_cast<int32_t>(table->size())) return true;
  return (*table)[static_cast<size_t>(pin)].Direction == TPinDirection::Output;
}

// The kind comes from the argument, not from the identifier, of which only the serial bits are
// kept. The input bit is set first and cleared again for driving pins; a kind outside the
// catalogue adds code 0 and counts as driving.
int64_t TPinTables::MakePinIDOfKind(int kind, int32_t pin, int64_t id) const {
  const int64_t code = (kind >= 0 && kind < kKindCount) ? static_cast<int64_t>(ComponentCodes[kind]) : 0;
  int64_t result = (id & kSerialMask) | code | (static_cast<int64_t>(pin) & kObjectMarker) | kInputPinBit;
  if (IsOutputPin(pin, kind)) result &= ~kInputPinBit;
  return result;
}

}  // namespace zelk
