/*
 * Draws a timing simulation as 40-pixel columns, one per sample, and 35-pixel rows, one per
 * signal. Draw paints the state hexagons from DX without moving it, then the waveforms column by
 * column, moving DX along, so the caller must set DX before each call. EdgeAt and SameStateAt
 * compare a sample with the one before it, which decides how far into the column a level changes.
 * DrawValueLabels adds the 0 and 1 marks to a single column and leaves DX where it is.
 */
#include "fsm/ui/TimingPainter.h"

#include <QFont>
#include <QPainter>

#include "fsm/TimingSimulation.h"

namespace gant::ui {

namespace {

void Line(QPainter& p, int x1, int y1, int x2, int y2) { p.drawLine(x1, y1, x2, y2); }

// Text with its top-left corner at (x, y).
void TextAt(QPainter& p, int x, int y, const QString& text) {
  // drawText takes the baseline as its y, so the ascent is added to get there from the top edge.
  const QFontMetrics m(p.font());
  p.drawText(x, y + m.ascent(), text);
}

QFont SmallFont() {
  QFont f(QStringLiteral("Small Fonts"));
  f.setPointSize(6);
  return f;
}

}  // namespace

bool TTimingChartPainter::EdgeAt(const TTimingSimulation& sim, int k, int n) {
  if (n <= 0) return false;
  const auto& s = sim.Samples();
  const int now = s[static_cast<size_t>(n)][static_cast<size_t>(k)];
  const int before = s[static_cast<size_t>(n - 1)][static_cast<size_t>(k)];
  if (now == before) return false;
  direction_ = now > before ? 1 : 0;
  return true;
}

bool TTimingChartPainter::SameStateAt(const TTimingSimulation& sim, int n) {
  const auto& h = sim.StateHistory();
  // A position without a predecessor, or beyond the history, counts as an unchanged state.
  if (n <= 0 || static_cast<size_t>(n) >= h.size()) return true;
  return h[static_cast<size_t>(n - 1)].Name == h[static_cast<size_t>(n)].Name;
}

void TTimingChartPainter::Draw(QPainter& p, const TTimingSimulation& sim, int c0, int f, int width,
                               TPaintTarget target) {
  const int I = sim.Inputs(), O = sim.Outputs();
  const int lastRow = I + O;
  changed_.assign(static_cast<size_t>(I), std::string());
  const QPen wave(ForeColour, 1, Qt::SolidLine);
  p.setPen(wave);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const int ylast = Baseline(lastRow);
  c0 = std::max(c0, 0);
  // The state row.
  const auto& history = sim.StateHistory();
  // Top of the state row, moved up by the scrolled rows: with 3 signals Baseline(3) is 140, so B
  // is 150 for f = 0 and 115 for f = 1.
  const int B = ylast + 10 - 35 * f;
  QFont nameFont(QStringLiteral("Arial"));
  nameFont.setPointSize(10);
  QFont codeFont(QStringLiteral("Courier New"));
  codeFont.setPointSize(6);
  for (int n = c0; n < static_cast<int>(history.size()); ++n) {
    const int x = DX + 40 * (n - c0);
    if (x >= width) break;
    p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    Line(p, x + 4, B + 25, x, B + 37);
    Line(p, x, B + 37, x + 4, B + 50);
    Line(p, x + 4, B + 25, x + 36, B + 25);
    Line(p, x + 4, B + 50, x + 36, B + 50);
    Line(p, x + 36, B + 25, x + 40, B + 37);
    Line(p, x + 40, B + 37, x + 36, B + 50);
    p.setFont(nameFont);
    p.setPen(Qt::red);
    TextAt(p, x + 5, B, QString::fromStdString(history[static_cast<size_t>(n)].Name.substr(0, 3)));
    p.setFont(codeFont);
    p.setPen(target == TPaintTarget::PaintBox ? QColor(Qt::white) : ForeColour);
    TextAt(p, x + 5, B + 35, QString::fromStdString(history[static_cast<size_t>(n)].CodeText));
  }
  // The waveforms.
  const auto& samples = sim.Samples();
  const int last = static_cast<int>(samples.size()) - 1;
  const QPen separator(Qt::red, 1, Qt::DotLine);
  for (int n = c0; n <= last; ++n) {
    const int x = DX, x2 = x + 40;
    if (x >= width) break;
    // Changes are measured against the previous sample even when that one is scrolled out of view.
    // Row 0 belongs to the clock, hence 1 + k for input k.
    bool same = true;
    if (n > 0) {
      same = SameStateAt(sim, n);
      for (int k = 0; k < I; ++k)
        changed_[static_cast<size_t>(k)] = samples[static_cast<size_t>(n)][static_cast<size_t>(1 + k)] !=
                                                   samples[static_cast<size_t>(n - 1)][static_cast<size_t>(1 + k)]
                                               ? sim.InputNames()[static_cast<size_t>(k)]
                                               : std::string();
    }
    // The conditional yields a temporary string, which the reference keeps alive for this pass.
    // Beyond the history the state name is empty.
    const std::string& state =
        static_cast<size_t>(n) < history.size() ? history[static_cast<size_t>(n)].Name : std::string();
    for (int k = f; k <= lastRow; ++k) {
      const int Y = Baseline(k) - 35 * f;
      p.setPen(separator);
      Line(p, x2, Y - 35, x2, ylast + 25 - 35 * f);
      p.setPen(wave);
      if (k == 0) {
        Line(p, x, Y - 15, x + 5, Y - 10);
        Line(p, x, Y - 15, x - 5, Y - 10);
        Line(p, x, Y, x, Y - 20);
        Line(p, x, Y - 20, x + 20, Y - 20);
        Line(p, x + 20, Y, x + 20, Y - 20);
        Line(p, x + 20, Y, x2, Y);
        continue;
      }
      const int v = samples[static_cast<size_t>(n)][static_cast<size_t>(k)];
      const int y = v == 1 ? Y - 20 : Y;
      // The first column drawn has no visible predecessor, so its levels start flat.
      const bool edge = n > c0 && EdgeAt(sim, k, n);
      if (n == last) {
        p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
        p.setFont(SmallFont());
        if (v == 1) {
          TextAt(p, x + 32, Y - 20, QStringLiteral("1"));
          Line(p, x + 30, Y - 10, x2, Y - 10);
          Line(p, x + 30, Y - 20, x + 30, Y - 10);
        } else {
          TextAt(p, x + 32, Y - 10, QStringLiteral("0"));
          Line(p, x + 30, Y - 10, x2, Y - 10);
          Line(p, x + 30, Y, x + 30, Y - 10);
        }
        p.setPen(wave);
      }
      const bool isOutput = k > I;
      // With 2 inputs, rows 1 and 2 are the inputs and row 3 is output 3 - 2 - 1 = 0.
      const std::string name = isOutput ? sim.OutputNames()[static_cast<size_t>(k - I - 1)] : std::string();
      const bool conditional = isOutput && sim.IsConditionalOutput(state, name);
      if (!edge) {
        // The level is the same before and after, but state and input both changed. The output is
        // drawn with a short pulse to the other level, from the state offset 4 to the
        // input-dependent offset 12.
        if (isOutput && !same && conditional && sim.DependsOnChangedInput(state, changed_) && n > c0) {
          const int other = v == 1 ? Y : Y - 20;
          Line(p, x, y, x + 4, y);
          Line(p, x + 4, y, x + 4, other);
          Line(p, x + 4, other, x + 12, other);
          Line(p, x + 12, other, x + 12, y);
          Line(p, x + 12, y, x2, y);
        } else {
          Line(p, x, y, x2, y);
        }
      } else {
        // Pixels from the clock edge to the level change: 10 for an input, 4 for an output that
        // follows the state. A conditional output gets 12 when the state changed and depends on a
        // changed input, 4 when only the state matters, and 10 when the state stayed, since then
        // an input moved it.
        int d = 4;
        if (!isOutput) {
          d = 10;
        } else if (conditional) {
          if (!same)
            d = sim.DependsOnChangedInput(state, changed_) ? 12 : 4;
          else
            d = 10;
        }
        const int old = y == Y ? Y - 20 : Y;
        Line(p, x, old, x + d, old);
        Line(p, x + d, old, x + d, y);
        Line(p, x + d, y, x2, y);
      }
    }
    DX = x2;
  }
}

void TTimingChartPainter::DrawValueLabels(QPainter& p, const TTimingSimulation& sim, int n, int f) {
  const auto& samples = sim.Samples();
  // A column without a sample gets no marks, so callers may pass a position to the right of the
  // diagram.
  if (n < 0 || n >= static_cast<int>(samples.size())) return;
  const QPen wave(ForeColour, 1, Qt::SolidLine);
  p.setFont(SmallFont());
  // Row 0, the clock, carries no value mark, so the rows start at 1 even when nothing is scrolled.
  for (int k = std::max(f, 1); k <= sim.Inputs() + sim.Outputs(); ++k) {
    const int Y = Baseline(k) - 35 * f;
    p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    if (samples[static_cast<size_t>(n)][static_cast<size_t>(k)] == 1) {
      TextAt(p, DX + 32, Y - 18, QStringLiteral("1"));
      Line(p, DX + 30, Y - 8, DX + 40, Y - 8);
      Line(p, DX + 30, Y - 18, DX + 30, Y - 8);
    } else {
      TextAt(p, DX + 32, Y - 10, QStringLiteral("0"));
      Line(p, DX + 30, Y - 10, DX + 40, Y - 10);
      Line(p, DX + 30, Y, DX + 30, Y - 10);
    }
    p.setPen(wave);
  }
}

}  // namespace gant::ui
