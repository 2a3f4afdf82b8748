#pragma once
// TTimingChartPainter, the painter of the timing simulation: the state row, the
// clock, the inputs and the outputs, one 40-pixel column per clock period,
// each edge at its offset after the clock edge.

#include <QColor>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace gant {
class TTimingSimulation;
}

namespace gant::ui {

// Where the painter draws: the window's own paint box (state codes in white
// there) or a picture for the clipboard, in the painter's ForeColour.
enum class TPaintTarget : uint8_t { PaintBox, Picture };

class TTimingChartPainter {
 public:
  int Scale = 1;
  int DX = 0;  // x origin of the next column
  QColor ForeColour = Qt::white;

  // Draws from column C0 (first row F) at DX, stopping at Width pixels so a
  // paint costs the visible columns only; DX ends after the last column drawn.
  void Draw(QPainter& p, const TTimingSimulation& sim, int c0, int f, int width, TPaintTarget target);
  // The value marks of sample N at DX.
  void DrawValueLabels(QPainter& p, const TTimingSimulation& sim, int n, int f);

  static int Baseline(int row) { return 35 + 35 * row; }

 private:
  bool EdgeAt(const TTimingSimulation& sim, int k, int n);
  static bool SameStateAt(const TTimingSimulation& sim, int n);

  int direction_ = 2;
  std::vector<std::string> changed_;
};

}  // namespace gant::ui
