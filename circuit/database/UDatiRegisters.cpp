// Pin tables of the presettable counters and the shift registers, plain and
// bus versions, built by width.

#include "UDati.h"

namespace zelk::catalog {

void AddRegisterTables(TKindTables& tables) {
  tables[kindCounter4] = {Empty().Extra(3),
                          In(6, 5, 4, 4, -16, "U/!D"),
                          In(1, 1, 0, -2, -4, "Ck").NameAt(2, 0),
                          In(5, 3, 5, 8, -16, "!Ld"),
                          In(4, 2, 7, 8, 2, "!CL"),
                          In(2, 4, 0, -2, -6, "En"),
                          In(10, 6, 4, 12, -16, "P3"),
                          In(9, 7, 4, 14, -16, "P2"),
                          In(8, 8, 4, 16, -16, "P1"),
                          In(7, 9, 4, 18, -16, "P0"),
                          Out(3, 14, 2, 24, -6, "Tc"),
                          Out(42, 10, 6, 12, 2, "Q3"),
                          Out(41, 11, 6, 14, 2, "Q2"),
                          Out(40, 12, 6, 16, 2, "Q1"),
                          Out(39, 13, 6, 18, 2, "Q0")};
  // The bus version starts as a copy, so the plain table must be complete first; slots 0 to 5 and
  // slot 10 carry over unchanged, and both tables have 15 slots.
  TCompPinArray bus = tables[kindCounter4];
  bus[6] = In(10, 6, 4, 16, -16, "P3|P0").NameAt(0, -1).NameSize(1).Bus(4, 6, 3);
  // Kernel pin and ordinal stay those of the plain pins: i = 1 gives kernel pin 9 and ordinal 7,
  // as P2 has in slot 7. The last Bus argument falls from 3 to 0 along the four slots.
  for (int i = 1; i < 4; ++i) bus[6 + i] = In(10 - i, 6 + i, 4, 0, 0).Follower().Bus(4, 6, 3 - i);
  bus[11] = Out(42, 10, 6, 16, 2, "Q3|Q0").NameAt(0, 1).NameSize(1).Bus(4, 11, 3);
  for (int i = 1; i < 4; ++i) bus[11 + i] = Out(42 - i, 10 + i, 6, 0, 0).Follower().Bus(4, 11, 3 - i);
  tables[kindCounter4Bus] = bus;
}

}  // namespace zelk::catalog
