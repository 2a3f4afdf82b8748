#pragma once
// Paints the timing diagram and its ruler from the model onto any QPainter
// (the window's paint boxes, or a QImage in tests and benchmarks).  Only
// rows that meet the clip are scanned; the store's paint scan skips what is
// closer than three pixels, so a paint costs per pixel, not per transition.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/timing/TimingDiagram.h"

namespace zelk {

// The diagram's colours (their defaults as at start-up).
struct TTimingColours {
  QColor Background{0xF0, 0xF0, 0xF0};
  QColor Magnifier{0xFF, 0xFF, 0xE8};
  QColor Trace{0, 0, 0};
  QColor SecondTrace{0x80, 0, 0};
  QColor HighZ{0, 0, 0};
  QColor SecondHighZ{0x80, 0, 0};
  QColor ArraySubRow{0, 0, 0x80};
  QColor Text{0, 0, 0x80};
  QColor Grid{0x80, 0, 0};
  QColor Reference{0x80, 0, 0};
  QColor Highlight{0xFF, 0xFF, 0xFF};
  QColor Shadow{0xA0, 0xA0, 0xA0};
  QColor MagnifierFrame{0x00, 0x78, 0xD7};
  QColor MagnifierText{0, 0, 0x80};
  QColor ValueLink{0, 0x80, 0};
  // The time meter's label: the window colour under navy text.
  QColor MeterLabelBack{0xFF, 0xFF, 0xFF};
  QColor MeterLabelText{0, 0, 0x80};
  // The edit previews (drawn in XOR over the background).
  QColor EditPreview{0xFF, 0, 0xFF};
  // The magnifier borders are drawn in XOR so a drag can move them: this
  // pen shows MagnifierFrame over the background.
  QColor MagnifierXor() const { return QColor::fromRgb((MagnifierFrame.rgb() ^ Background.rgb()) | 0xFF000000u); }
  QColor Marker(TMarkerKind kind) const;
};

class TDiagramPainter {
 public:
  explicit TDiagramPainter(TTimingDiagram& model);

  TTimingColours Colours;
  QFont Font;
  // Whether the magnifier label stands on the lens' left.
  bool MagnifierLabelOnLeft = false;

  // The whole diagram (Filter -1), or only row RowFilter of the track of
  // component Filter.  Nothing without tracks.
  void PaintDiagram(QPainter& painter, int width, int height, int filter = -1, int rowFilter = 0);
  void PaintRuler(QPainter& painter, int width, int height);
  // The magnifier borders on the ruler at X1 and X2, in XOR: drawn again at
  // the same place they go (the window moves them while the lens is dragged).
  void PaintRulerBorders(QPainter& painter, int x1, int x2, int height);
  // The value link between the value cursor's row in the diagram and its
  // row in the value grid (rows GridLineWidth + 16 pixels apart, GridRows
  // of them); answers the caption of the panel above.
  std::string PaintValueLink(QPainter& painter, int gridLineWidth, int gridRows);
  // Label texts of the buses.
  static std::string HexLabel(int32_t value, int digits);
  static std::string DecimalLabel(int32_t value);
  // Fill operations of the last diagram paint (to keep band painting batched).
  int FillCount() const { return fills_; }
  // The time meter's label of the last paint (text and place; empty when
  // the meter was not complete or found no room).
  const QString& TimeMeterText() const { return meterText_; }
  QRect TimeMeterLabel() const { return meterLabel_; }
  // Where the last ruler paint put its time labels, left to right per pane.
  const std::vector<QRect>& RulerLabels() const { return rulerLabels_; }

 private:
  struct TPaintRow {
    int top, bottom, half, mid;
  };
  // What a row shows: its track's kind, the row's place among the track's
  // rows (0 the main row) and the store's track behind it.
  struct TRowSource {
    uint8_t kind;
    int k, track;
  };
  // A band between trace lines A and B over x1..x2, each line from its y1
  // at x1 to its y2 at x2.
  struct TBand {
    int x1, x2, yA1, yA2, yB1, yB2;
  };
  enum class THatch : uint8_t { Unknown, HighZ, Dense };
  static constexpr size_t HatchIndex(THatch hatch) { return static_cast<size_t>(hatch); }
  // Main rows draw in the trace colours, a state machine's, a micro
  // computer's and an array's sub-rows in the second ones.
  enum class TTraceTone : uint8_t { Main, Second };
  // Hatch in the current row's tone.
  const QBrush& Hatch(THatch hatch) const;
  void BuildHatches();
  void PaintPane(QPainter& painter, int pane, int width, int height, int filter, int rowFilter);
  void PaintRowBackground(QPainter& painter, const TTrackInfo& track, const TPaintRow& row, int width, int pane);
  void PaintBitTrace(QPainter& painter, const TPaintRow& row, int left, int right);
  void PaintBus(QPainter& painter, const TPaintRow& row, const TRowSource& source, TSignalList* list);
  // A clock (or a micro computer's clock row) in the pane's columns; Width
  // is where a clock too fast to draw ends its dense box.
  void PaintClockOrTrace(QPainter& painter, const TTrackInfo& track, const TPaintRow& row, const TDiagramPane& pane,
                         int width);
  void BandFill(QPainter& painter, const TBand& band, TTraceValue code);
  void DenseBox(QPainter& painter, const TPaintRow& row, int64_t x1, int64_t x2);
  void Label(QPainter& painter, const TPaintRow& row, int64_t x1, int64_t x2, const QString& text);
  void Outline(QPainter& painter, const TPaintRow& row, int64_t x1, int64_t x2, bool open);
  void PaintMarkers(QPainter& painter, int height);
  void PaintMagnifierLabel(QPainter& painter);
  int64_t PaneX(int64_t t) const;
  void Fill(QPainter& painter, const QRect& rect, const QBrush& brush);

  TTimingDiagram& model_;
  // Each hatch in the main tone and the second one.
  std::array<std::array<QBrush, 2>, static_cast<size_t>(THatch::Dense) + 1> hatches_;
  QBrush referenceHatch_[2], gridHatch_[2];
  std::vector<QLine> lines_;
  std::vector<QRect> denseRects_;
  TTraceTone tone_ = TTraceTone::Main;
  int fills_ = 0;
  int64_t paneLeft_ = 0, paneRight_ = 0;
  QString meterText_;
  QRect meterLabel_;
  std::vector<QRect> rulerLabels_;
};

// A line from the first point to the second, the second point left out, as
// the classic line calls draw it.
void SegmentWithoutEnd(QPainter& painter, int x1, int y1, int x2, int y2);

}  // namespace zelk
