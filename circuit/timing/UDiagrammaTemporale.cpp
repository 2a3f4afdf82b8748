/*
 * Derives the zoom-out limit and the pixel clamp from the screen width, and frees the store's
 * tracks when the diagram goes.
 */
#include "UDiagrammaTemporale.h"

namespace zelk {

int64_t TODiagramma::MaximumScaleFor(int32_t screenWidth) {
  // Widths up to 11 count as one usable pixel, which keeps the divisor above zero.
  const int64_t usable = screenWidth > 11 ? screenWidth - 10 : 1;
  const int64_t limit = kMaxSimulationTime * 8 / usable / 2;
  int64_t scale = 2;
  while (scale <= limit) scale *= 2;
  return scale;
}

TODiagramma::TODiagramma(TOSimulatore& simulator, TTransitions& transitions, int32_t screenWidth)
    : simulator_(simulator), transitions_(transitions) {
  PixelClamp = 2 * static_cast<int64_t>(screenWidth > 0 ? screenWidth : 1);
  MaximumScale = MaximumScaleFor(screenWidth);
}

TODiagramma::~TODiagramma() {
  TrackOrder.Clear();
  transitions_.FreeTracks();
}

}  // namespace zelk
