#pragma once
// The pin tables of a circuit: one copy of every kind's pin records, built
// with the database and shared by the objects of the kind (their PinTable),
// and what is read from them: which pins drive and the identifiers of pins.
// A kind outside the catalogue has an empty table.

#include <cstdint>
#include <string>

#include "circuit/database/ComponentCatalogue.h"

namespace zelk {

class TPinTables {
 public:
  TPinTables() { BuildCatalogPinTables(tables_); }

  // Empty (null) for a kind outside 0..kKindCount-1.
  const TCompPinTable& GetPinTable(int kind) const;
  // The catalogue's display name; empty outside the catalogue.
  static std::string GetKindName(int kind);
  // "Unknown Comp" when the identifier names no kind.
  static std::string GetKindNameOfID(int64_t id);
  // Segments and nodes drive on every pin; a component on the slots its
  // table marks as outputs, and on any slot its table lacks.
  bool IsOutputPin(int32_t pin, int kind) const;
  // The identifier of the pin of an object of that kind whose identifier
  // gives the serial number.
  int64_t MakePinIDOfKind(int kind, int32_t pin, int64_t id) const;

 private:
  TCompPinTables tables_;
};

}  // namespace zelk
