/*
 * Scales 64-bit integers by multiplying into 128 bits and dividing that product, so the
 * intermediate result keeps its high half.
 */
#include "circuit/values/TimeScaling.h"

namespace zelk {

TUInt128 Mul64x64To128(uint64_t a, uint64_t b) {
  // The cast must come before the multiplication: a plain 64-bit product would already have lost
  // its upper bits.
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(p), static_cast<uint64_t>(p >> 64)};
}

TUInt128 Div128By64(TUInt128 dividend, uint64_t divisor) {
  if (divisor == 0) return {~uint64_t{0}, ~uint64_t{0}};
  const unsigned __int128 n = (static_cast<unsigned __int128>(dividend.Hi) << 64) | dividend.Lo;
  const unsigned __int128 q = n / divisor;
  return {static_cast<uint64_t>(q), static_cast<uint64_t>(q >> 64)};
}

int64_t MulDiv64(int64_t a, int64_t b, int64_t c) {
  const TUInt128 q =
      Div128By64(Mul64x64To128(static_cast<uint64_t>(a), static_cast<uint64_t>(b)), static_cast<uint64_t>(c));
  return static_cast<int64_t>(q.Lo);
}

}  // namespace zelk
