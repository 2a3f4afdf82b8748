#pragma once
// Exact 64-bit time scaling: A * B / C through a 128-bit product, so that
// picosecond times scale without overflow.  Pure functions.

#include <cstdint>

namespace zelk {

struct TUInt128 {
  uint64_t Lo = 0;
  uint64_t Hi = 0;
  friend bool operator==(const TUInt128&, const TUInt128&) = default;
};

TUInt128 Mul64x64To128(uint64_t a, uint64_t b);
// Quotient of Dividend by Divisor; a divisor of 0 gives every bit set.
TUInt128 Div128By64(TUInt128 dividend, uint64_t divisor);
// A * B div C for non-negative A, B and positive C, without overflowing the
// product (the low half of the quotient).
int64_t MulDiv64(int64_t a, int64_t b, int64_t c);

}  // namespace zelk
