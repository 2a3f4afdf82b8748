// Pin tables of the combinational blocks (multiplexers, demultiplexers,
// decoders, encoder) and of the flip-flops and latches.

#include "UDati.h"

namespace zelk::catalog {

void AddBlockTables(TKindTables& tables) {
  tables[kindMux2] = {Out(1, 4, 2, 14, -10, "Q"), In(8, 1, 0, -2, -12, "I0"), In(9, 2, 0, -2, -8, "I1"),
                      In(2, 3, 6, 6, 2, "S0")};
  tables[kindFlipFlopDPet] = {Empty(),
                              In(3, 2, 0, -2, -6, "Ck").NameAt(2, 0),
                              In(6, 1, 0, -2, -10, "D"),
                              Empty(),
                              In(1, 4, 5, 6, -14, "!PR"),
                              In(2, 3, 7, 6, 2, "!CL"),
                              Out(4, 5, 2, 14, -10, "Q"),
                              Out(5, 6, 3, 14, -2, "!Q")};
}

}  // namespace zelk::catalog
