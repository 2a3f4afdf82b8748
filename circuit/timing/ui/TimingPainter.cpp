/*
 * Paints the timing diagram, its time ruler and the link between a trace row and the value grid.
 * PaintDiagram computes the panes, builds the hatches and paints the panes one by one, then lays
 * the magnifier edges and the markers on top. Within a pane a row goes to the clock, bus or
 * bit-trace painter, which pulls its points from the transition store. That store holds one
 * current paint track, so SetPaintTrack must come before the reads and one row must be finished
 * before the next begins. UsePane likewise selects the pane before times are turned into pixels.
 */
#include "circuit/timing/ui/TimingPainter.h"

#include <QFontMetrics>
#include <QPolygon>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/database/CircuitHost.h"
#include "circuit/database/CircuitDatabase.h"

namespace zelk {

namespace {

// Room kept between two ruler labels.
constexpr int kRulerLabelGap = 6;

// The values name the look of the whole tile. BuildHatches also uses Horizontal and Vertical for
// fills one pixel thick, where the tile shows as a dotted line.
enum class TPattern : uint8_t { Horizontal, Vertical, Diagonal, Dots, Stairs };

// An 8 x 8 hatch: background with the pattern drawn in a second colour.
QBrush HatchBrush(TPattern pattern, const QColor& background, const QColor& colour) {
  // The image becomes a texture brush that repeats every 8 pixels from the brush origin, not from
  // the filled rectangle, so neighbouring fills continue one pattern without a seam.
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(background);
  const QRgb c = colour.rgb();
  auto set = [&](int x, int y) { image.setPixel(x, y, c); };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      switch (pattern) {
        case TPattern::Horizontal:
          if (y == 0 || y == 4) set(x, y);
          break;
        case TPattern::Vertical:
          if (x == 0 || x == 4) set(x, y);
          break;
        case TPattern::Diagonal:
          // Marks pixels where x and y leave the same remainder by 4, which gives diagonals 4
          // pixels apart: (0,0), (1,1), (4,0) and (5,1) are set, (1,0) is not.
          if (x % 4 == y % 4) set(x, y);
          break;
        case TPattern::Dots:
          if ((x == 0 || x == 4) && y == 0)
            set(x, y);
          else if (x == 0 && y == 4)
            set(x, y);
          break;
        case TPattern::Stairs:
          // Columns 0 and 4 run from row 0 to 5 and columns 2 and 6 from row 2 to 7, so
          // neighbouring bars are offset by two rows and still join up when the tile repeats.
          if ((x == 0 || x == 4) && y < 6) set(x, y);
          if ((x == 2 || x == 6) && y >= 2) set(x, y);
          break;
      }
    }
  return QBrush(image);
}

// The lowest int32_t value counts as level 0; other levels pass unchanged. Without this, that
// value would put a trace point far outside its row.
int32_t LevelOf(int32_t level) { return (level > 0x7FFFFFFF || level < -0x7FFFFFFF) ? 0 : level; }

}  // namespace

QColor TTimingColours::Marker(TMarkerKind kind) const {
  switch (kind) {
    case TMarkerKind::PrevStart:
      return QColor(0x80, 0x80, 0x80);
    case TMarkerKind::Start:
      return QColor(0xFF, 0, 0);
    case TMarkerKind::End:
      return QColor(0, 0, 0xFF);
    case TMarkerKind::Home:
      return QColor(0, 0x80, 0x80);
    case TMarkerKind::Value:
      return QColor(0, 0x80, 0);
    case TMarkerKind::CursorI:
    case TMarkerKind::CursorII:
      return QColor(0x80, 0, 0x80);
    default:
      return QColor(0, 0, 0);
  }
}

TDiagramPainter::TDiagramPainter(TTimingDiagram& model) : model_(model) {
  Font.setFamily("Liberation Sans");
  // A size in pixels keeps the text independent of the screen's resolution setting, which matters
  // because rows, ruler ticks and label gaps are also fixed in pixels.
  Font.setPixelSize(11);
  // Crisp labels, as on the classic paint boxes.
  Font.setStyleStrategy(QFont::NoAntialias);
}

// A negative value stands for unknown and gives one X per digit, at least one and without the h
// suffix. So value 0x1A with 4 digits gives "001Ah", and -1 with 2 digits gives "XX". A value with
// more digits than asked for is not cut to that width.
std::string TDiagramPainter::HexLabel(int32_t value, int digits) {
  if (value < 0) return std::string(static_cast<size_t>(std::max(1, digits)), 'X');
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
  return std::string(buffer) + "h";
}

std::string TDiagramPainter::DecimalLabel(int32_t value) { return value < 0 ? "X" : std::to_string(value); }

// Must run before anything is hatched; PaintDiagram calls it on each paint of a diagram with
// tracks, so a changed colour takes effect at the next paint. Index 0 of the reference and grid
// brushes has the normal background and index 1 the magnifier's. The reference brush fills a
// rectangle 1 pixel wide and the grid brush one 1 pixel high, so both show as one coloured pixel
// in four.
void TDiagramPainter::BuildHatches() {
  const TTimingColours& c = Colours;
  referenceHatch_[0] = HatchBrush(TPattern::Horizontal, c.Background, c.Reference);
  referenceHatch_[1] = HatchBrush(TPattern::Horizontal, c.Magnifier, c.Reference);
  gridHatch_[0] = HatchBrush(TPattern::Vertical, c.Background, c.Grid);
  gridHatch_[1] = HatchBrush(TPattern::Vertical, c.Magnifier, c.Grid);
  hatches_[HatchIndex(THatch::Unknown)] = {HatchBrush(TPattern::Diagonal, c.Background, c.Trace),
                                           HatchBrush(TPattern::Diagonal, c.Background, c.SecondTrace)};
  hatches_[HatchIndex(THatch::HighZ)] = {HatchBrush(TPattern::Dots, c.Background, c.HighZ),
                                         HatchBrush(TPattern::Dots, c.Background, c.SecondHighZ)};
  hatches_[HatchIndex(THatch::Dense)] = {HatchBrush(TPattern::Stairs, c.Background, c.Trace),
                                         HatchBrush(TPattern::Stairs, c.Background, c.SecondTrace)};
}

// The tone comes from tone_, which PaintPane sets per row before calling the trace painters. It
// chooses between the two brushes that BuildHatches stored for the hatch.
const QBrush& TDiagramPainter::Hatch(THatch hatch) const {
  return hatches_[HatchIndex(hatch)][tone_ == TTraceTone::Second ? 1 : 0];
}

// Counts the fill as well as doing it. Code here that fills through drawRect, drawRects or
// drawPolygon raises fills_ itself, and PaintDiagram sets the count back to zero at its start.
void TDiagramPainter::Fill(QPainter& painter, const QRect& rect, const QBrush& brush) {
  ++fills_;
  painter.fillRect(rect, brush);
}

// The result belongs to the pane last chosen with UsePane. PaintPane and PaintRuler make that call
// before their first conversion; a conversion made earlier would use another pane's scale.
int64_t TDiagramPainter::PaneX(int64_t t) const { return model_.PaneTimeToPixel(t); }

// The bottom 16 pixels are kept out of the panes. A filter of -1 paints the whole diagram;
// otherwise only the row rowFilter of the tracks with that entry index is painted. Without tracks
// nothing is drawn, markers included.
void TDiagramPainter::PaintDiagram(QPainter& painter, int width, int height, int filter, int rowFilter) {
  fills_ = 0;
  if (!model_.HasTracks()) return;
  const int h = height - 16;
  model_.ComputePanes();
  BuildHatches();
  painter.save();
  painter.setFont(Font);
  const int panes = model_.GetView().MagnifierShown ? 3 : 1;
  for (int pane = 0; pane < panes; ++pane) PaintPane(painter, pane, width, h, filter, rowFilter);
  // The panes are clipped to rows 0 to h - 2, so this two-tone edge at h - 1 and h lies just
  // outside them and no trace can run over it.
  painter.setPen(Colours.Highlight);
  painter.drawLine(0, h - 1, width, h - 1);
  painter.setPen(Colours.Shadow);
  painter.drawLine(0, h, width, h);
  if (model_.GetView().MagnifierShown) {
    painter.save();
    // In XOR a second drawing of the same line removes it, so a drag can take these edges away
    // without a repaint, provided colour and extent match. The inner save and restore keep the
    // mode from reaching the label and markers drawn next.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Colours.MagnifierXor(), 0));
    // Down to the last row above the bottom edge, as the drag overlays draw them.
    for (const int x : {model_.GetView().MagnifierLeft, model_.GetMagnifierRight()})
      painter.drawLine(x, 0, x, height - 18);
    painter.restore();
    PaintMagnifierLabel(painter);
  }
  PaintMarkers(painter, h);
  painter.restore();
}

// Paints one pane's reference marks and then its rows. Only the first pane of an unfiltered paint
// records row positions in the model; a filtered repaint and the other panes leave the stored rows
// as they were.
void TDiagramPainter::PaintPane(QPainter& painter, int pane, int width, int h, int filter, int rowFilter) {
  const TDiagramPane& p = model_.GetPanes()[static_cast<size_t>(pane)];
  model_.UsePane(pane);
  paneLeft_ = p.LeftX;
  paneRight_ = p.RightX;
  const bool full = pane == 0 && filter == -1;
  TSimulationShared& sim = model_.Simulator();
  TTransitions& store = model_.Transitions();
  painter.save();
  const QRect clip(p.LeftX, 0, p.RightX - p.LeftX, h - 1);
  painter.setClipRect(clip, Qt::IntersectClip);
  // This is the caller's clip cut with the pane, so a partial repaint also skips rows outside the
  // damaged area. It has to be read after setClipRect.
  const QRect bounds = painter.clipBoundingRect().toAlignedRect();
  if (pane == 1) Fill(painter, QRect(p.LeftX, 0, p.RightX - p.LeftX + 1, h - 1), Colours.Magnifier);
  // Time-reference marks.
  if (model_.GetReferenceMode() != TReferenceEdges::Off) {
    if (const TTrackInfo* ref = model_.Track(model_.GetReferenceTrack())) {
      const int track = ref->Kind == kKindMicro ? 1 : 0;
      const TObservedSignal* entry =
          store.Group(ref->EntryIndex) ? store.Group(ref->EntryIndex)->ObservedEntry() : nullptr;
      // An input's edges are known to the end of the pane, while other signals are drawn only as
      // far as the simulation's StartTime. The rows below use the same rule.
      const int64_t drawnEnd = entry && entry->IsInput ? p.EndTime : sim.StartTime;
      store.SetPaintTrack(ref->EntryIndex, track,
                          {.Start = p.StartTime, .End = p.EndTime, .DrawnEnd = drawnEnd, .Step = p.ReferenceStep});
      int64_t t = 0;
      uint8_t code = 0;
      bool dense = false;
      while (store.PaintTrack() && store.NextEdge(t, code, dense)) {
        // An edge to code 1 counts as rising and one to code 0 as falling. In the Both mode an
        // edge is marked whatever its code.
        if ((code == 1 && model_.GetReferenceMode() == TReferenceEdges::Rising) ||
            (code == 0 && model_.GetReferenceMode() == TReferenceEdges::Falling) ||
            model_.GetReferenceMode() == TReferenceEdges::Both) {
          const int64_t x = PaneX(t);
          Fill(painter, QRect(static_cast<int>(x), 0, 1, h), referenceHatch_[pane == 1 ? 1 : 0]);
        }
      }
    }
  }
  int rowNumber = 0;
  for (const TTrackInfo& track : model_.GetTracks()) {
    if (filter != -1 && track.EntryIndex != filter) continue;
    const int n = track.Expanded ? static_cast<int>(track.SubTrackShown.size()) : 0;
    int top = track.RowPosition - 12;
    const int th = track.TrackHeight();
    TItemManager* group = store.Group(track.EntryIndex);
    const TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
    // Row k = 0 is the track itself and 1 to n are its sub-rows. A shown sub-row moves top down by
    // one pitch; a hidden one leaves it, so the next shown sub-row closes up.
    for (int k = 0; k <= n; ++k) {
      bool visible = track.Visible;
      if (k >= 1) {
        if (track.SubTrackShown[static_cast<size_t>(k - 1)])
          top += track.RowPitch();
        else
          visible = false;
      }
      // The lower half is measured up from the bottom, so an odd height leaves its spare pixel at
      // the top. With top 100 and height 21 the bottom is 121, half is 10 and mid is 111.
      TPaintRow row{top, top + th, th / 2, top + th - th / 2};
      const bool above = bounds.top() + 12 >= row.bottom;
      const bool below = bounds.bottom() <= row.top + 2;
      const bool draw = visible && !above && !below;
      // Tested only after top has moved on, so a single repainted row lands where the full paint
      // puts it.
      if (filter != -1 && k != rowFilter) continue;
      const int trackIndex = TTimingDiagram::RowTrackIndex(track.Kind, k);
      if (full) {
        // Rows are recorded before the undrawn ones are skipped, so the model also knows about
        // rows out of sight. Above and Below are tested before Hidden, which is therefore left for
        // invisible rows that would lie inside the clip.
        model_.StoreTrackRow({rowNumber, track.EntryIndex, trackIndex, k,
                              draw    ? TRowStatus::Drawn
                              : above ? TRowStatus::Above
                              : below ? TRowStatus::Below
                                      : TRowStatus::Hidden,
                              row.top, row.bottom});
        ++rowNumber;
      }
      if (!draw || !group) continue;
      PaintRowBackground(painter, track, row, width, pane);
      tone_ = TTraceTone::Main;
      painter.setPen(Colours.Trace);
      const int64_t drawnEnd = entry && entry->IsInput ? p.EndTime : sim.StartTime;
      const uint8_t kind = track.Kind;
      const bool secondColour = (kind == kKindFSM || kind == kKindMicro) && k != 0;
      // Sub-rows of tracks with a hexadecimal value get their own pen colour but share the second
      // tone's hatches. The micro kind is excluded here because secondColour already covers its
      // sub-rows.
      const bool arraySub = TTimingDiagram::HexDigitsOf(kind, 0) > 0 && kind != kKindMicro && k != 0;
      if (secondColour || arraySub) {
        tone_ = TTraceTone::Second;
        painter.setPen(secondColour ? Colours.SecondTrace : Colours.ArraySubRow);
      }
      if (kind == kKindClock || (kind == kKindMicro && trackIndex == 0)) {
        PaintClockOrTrace(painter, track, row, p, static_cast<int>(bounds.right()) + 1);
        continue;
      }
      store.SetPaintTrack(track.EntryIndex, trackIndex,
                          {.Start = p.StartTime, .End = p.EndTime, .DrawnEnd = drawnEnd, .Step = p.TraceStep});
      TSignalList* list = store.PaintTrack();
      if (!list) continue;
      if (list->ListKind() == TListKind::Integer) {
        PaintBus(painter, row, {kind, k, trackIndex}, list);
      } else {
        PaintBitTrace(painter, row, p.LeftX, p.RightX);
      }
    }
  }
  painter.restore();
  // Drops rows left over from an earlier paint that had more of them; entries 0 to rowNumber - 1
  // have just been written.
  if (full) model_.TrimTrackRows(static_cast<size_t>(rowNumber));
}

// Adds grid lines as the zoom grows: the base line, then middle and top from zoom 4, quarters from
// 8 and eighths from 16. That is 1 + 2 + 2 + 4 lines at most, which fills the array exactly, so
// another line needs a larger one. With top 100, mid 120 and bottom 140 the quarters fall at 110
// and 130, the eighths at 105, 115, 125 and 135.
void TDiagramPainter::PaintRowBackground(QPainter& painter, const TTrackInfo& track, const TPaintRow& row, int width,
                                         int pane) {
  const QBrush& brush = gridHatch_[pane == 1 ? 1 : 0];
  std::array<int, 9> lines{};
  size_t count = 0;
  lines[count++] = row.bottom;
  if (track.GridShown && track.Zoom >= 4) {
    lines[count++] = row.mid;
    lines[count++] = row.top + 1;
  }
  if (track.GridShown && track.Zoom >= 8) {
    const int q1 = (row.top + 1 + row.mid) / 2, q3 = (row.bottom + row.mid) / 2;
    lines[count++] = q1;
    lines[count++] = q3;
    if (track.Zoom >= 16) {
      lines[count++] = (row.top + 1 + q1) / 2;
      lines[count++] = (row.mid + q1) / 2;
      lines[count++] = (row.mid + q3) / 2;
      lines[count++] = (row.bottom + q3) / 2;
    }
  }
  for (size_t i = 0; i < count; ++i) Fill(painter, QRect(0, lines[i], width, 1), brush);
}

// Stands for activity too fine to draw at this scale. Spans under 3 pixels are dropped, since the
// outline would leave hardly any hatch. The outline adds a pixel to the rectangle's size, so the
// box reaches x2 and row.bottom themselves.
void TDiagramPainter::DenseBox(QPainter& painter, const TPaintRow& row, int64_t x1, int64_t x2) {
  if (x2 - x1 < 3) return;
  painter.save();
  painter.setBrush(Hatch(THatch::Dense));
  ++fills_;
  painter.drawRect(QRect(static_cast<int>(x1), row.top + 1, static_cast<int>(x2 - x1), row.bottom - row.top - 1));
  painter.restore();
}

// Hatches the space strictly between the two lines of an undefined stretch and leaves the lines to
// the caller. The corners are copied out of the band, so the swap below does not touch the
// caller's values.
void TDiagramPainter::BandFill(QPainter& painter, const TBand& band, TTraceValue code) {
  auto [x1, x2, yA1, yA2, yB1, yB2] = band;
  const int width = x2 - x1;
  if (width <= 0 || x2 <= std::max(x1, 0)) return;
  const QBrush& brush = Hatch(code == TTraceValue::HighZ ? THatch::HighZ : THatch::Unknown);
  const int from = std::max(x1, 0);
  // Either line may be the upper one (a recorded band keeps its low level in A).
  if (yA1 + yA2 > yB1 + yB2) {
    // Screen y grows downwards, so the line with the smaller sum is the upper one. With A at 120
    // and B at 100 they change places, and the fill covers rows 101 to 119.
    std::swap(yA1, yB1);
    std::swap(yA2, yB2);
  }
  if (yA1 == yA2 && yB1 == yB2) {
    // A flat band is one rectangle, however wide.
    if (yB1 - yA1 - 1 > 0) Fill(painter, QRect(from, yA1 + 1, x2 - from, yB1 - yA1 - 1), brush);
    return;
  }
  // A sloping band: one polygon between the two lines.
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  ++fills_;
  const QPolygon area({QPoint(x1, yA1 + 1), QPoint(x2 - 1, yA2 + 1), QPoint(x2 - 1, yB2 - 1), QPoint(x1, yB1 - 1)});
  painter.drawPolygon(area);
  painter.restore();
}

// Joins successive wave points into segments, each drawn between the previous point and the
// current one. Undefined bands are painted at once, while dense boxes and lines are collected and
// drawn at the end in that order, so the lines stay visible over the hatching.
void TDiagramPainter::PaintBitTrace(QPainter& painter, const TPaintRow& row, int left, int right) {
  TTransitions& store = model_.Transitions();
  const int64_t high = kHighLevel, low = kLowLevel;
  // Maps the low level to mid + half, the row's bottom, and the high level to mid - half. With mid
  // 111 and half 10 these are 121 and 101; a level beyond either limit lands outside them in
  // proportion.
  auto yOf = [&](int64_t level) {
    return static_cast<int>(row.mid -
                            ((2 * LevelOf(static_cast<int32_t>(level)) - (high + low)) * row.half) / (high - low));
  };
  int64_t entryTime = 0, lastEntry = INT64_MIN, entryX = 0;
  TTransitionItem item;
  bool havePrevious = false;
  int64_t px = 0, pA = 0, pB = 0;
  bool pDefined = true;
  int lastX2 = left;
  int lastYA = 0, lastYB = 0;
  const QPen pen = painter.pen();
  // Lines and neighbouring dense boxes are drawn in one call each at the end.
  lines_.clear();
  int64_t denseFrom = -1, denseTo = -1;
  denseRects_.clear();
  auto flushDense = [&] {
    if (denseFrom >= 0 && denseTo - denseFrom >= 3)
      denseRects_.emplace_back(static_cast<int>(denseFrom), row.top + 1, static_cast<int>(denseTo - denseFrom),
                               row.bottom - row.top - 1);
    denseFrom = -1;
  };
  while (store.NextWavePoint(entryTime, item)) {
    // Points of one entry share a base pixel and add only their own offset to it, so the base is
    // worked out again only when the entry changes. INT64_MIN makes the first point compute it.
    if (entryTime != lastEntry) {
      lastEntry = entryTime;
      entryX = (16 * entryTime + model_.GetPixelOffset()) / model_.GetConversionScale();
    }
    const int64_t x = entryX + model_.DurationToPixels(item.Time - entryTime);
    // A defined point has one level, so B repeats A and the later code can treat both kinds as a
    // pair of lines.
    const bool defined = (item.Value & kWaveUndefined) == 0;
    const int64_t a = item.LevelA, b = defined ? item.LevelA : item.LevelB;
    if (!havePrevious) {
      havePrevious = true;
      px = x;
      pA = a;
      pB = b;
      pDefined = defined;
      lastYA = yOf(a);
      lastYB = yOf(b);
      continue;
    }
    // Picks the visible part of the segment. One that crosses the whole pane is cut at both sides;
    // one lying wholly outside is skipped but still becomes the previous point, so the next
    // segment can be interpolated from it.
    const bool before = px <= left, after = x > right;
    int64_t x1, x2;
    bool clippedStart = false, clippedEnd = false;
    if (before && after) {
      x1 = left;
      x2 = right;
      clippedStart = clippedEnd = true;
    } else if (before) {
      x1 = left;
      x2 = x;
      clippedStart = true;
      if (!(x > left)) {
        px = x;
        pA = a;
        pB = b;
        pDefined = defined;
        continue;
      }
    } else if (after) {
      x1 = px;
      x2 = right;
      clippedEnd = true;
      if (!(px <= right)) {
        px = x;
        pA = a;
        pB = b;
        pDefined = defined;
        continue;
      }
    } else {
      x1 = lastX2;
      x2 = x;
    }
    // The flag on a point marks the stretch that ends there as dense. It extends the open box when
    // it starts no more than one pixel past the box's end; otherwise the open box is closed and a
    // new one begun. The last y values are set to the box's top and bottom so that the following
    // lines start from its edge.
    if (item.Value & kWaveFlag) {
      if (denseFrom >= 0 && x1 <= denseTo + 1) {
        denseTo = std::max(denseTo, x2);
      } else {
        flushDense();
        denseFrom = x1;
        denseTo = x2;
      }
      lastYA = row.top + 1;
      lastYB = row.bottom;
    } else {
      auto interpolate = [&](int64_t at, int64_t l1, int64_t l2) {
        // Two points on the same pixel would divide by zero, so the first level is used. Otherwise
        // the level is linear in x: from level 0 at pixel 10 to 100 at pixel 30, a cut at pixel 15
        // gives 0 + 5 * 100 / 20 = 25.
        if (x == px) return l1;
        return l1 + (at - px) * (l2 - l1) / (x - px);
      };
      // An unclipped start goes on from the previous segment's end.
      int yA1 = lastYA, yB1 = lastYB;
      if (clippedStart) {
        yA1 = yOf(interpolate(x1, pA, a));
        yB1 = yOf(interpolate(x1, pB, b));
      }
      const int yA2 = clippedEnd ? yOf(interpolate(x2, pA, a)) : yOf(a);
      const int yB2 = clippedEnd ? yOf(interpolate(x2, pB, b)) : yOf(b);
      flushDense();
      if (pDefined && defined) {
        lines_.emplace_back(static_cast<int>(x1), yA1, static_cast<int>(x2), yA2);
      } else {
        // If either end is undefined the stretch is a band. The current point's value chooses the
        // hatch, and both border lines are queued to go over it.
        BandFill(painter, {static_cast<int>(x1), static_cast<int>(x2), yA1, yA2, yB1, yB2},
                 WaveItemTraceValue(item.Value));
        lines_.emplace_back(static_cast<int>(x1), yA1, static_cast<int>(x2), yA2);
        lines_.emplace_back(static_cast<int>(x1), yB1, static_cast<int>(x2), yB2);
      }
      lastYA = yA2;
      lastYB = yB2;
    }
    lastX2 = static_cast<int>(x2);
    px = x;
    pA = a;
    pB = b;
    pDefined = defined;
  }
  flushDense();
  painter.setPen(pen);
  if (!denseRects_.empty()) {
    const QBrush brush = painter.brush();
    painter.setBrush(Hatch(THatch::Dense));
    ++fills_;
    painter.drawRects(denseRects_.data(), static_cast<int>(denseRects_.size()));
    painter.setBrush(brush);
  }
  if (!lines_.empty()) painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
}

// Draws the clock as a wave when half a period is at least one trace step, and otherwise as one
// dense box across the row. With a period of 100 and a step of 60, half a period is 50 and the box
// is drawn.
void TDiagramPainter::PaintClockOrTrace(QPainter& painter, const TTrackInfo& track, const TPaintRow& row,
                                        const TDiagramPane& pane, int width) {
  const int left = pane.LeftX, right = pane.RightX;
  const int64_t step = pane.TraceStep;
  TTransitions& store = model_.Transitions();
  TItemManager* group = store.Group(track.EntryIndex);
  const TObservedSignal* entry = group ? group->ObservedEntry() : nullptr;
  // The rate index comes from a file: check it before reading the table.
  const int32_t rate = entry ? entry->ClockRateIndex : -1;
  const bool drawable = IsClockRateIndex(rate) && ClockRates[static_cast<size_t>(rate)].Period / 2 >= step;
  if (!drawable) {
    DenseBox(painter, row, 0, width + 1);
    return;
  }
  const TDiagramPane& p = model_.GetPanes()[static_cast<size_t>(model_.PaneAtX(left))];
  const int trackIndex = track.Kind == kKindMicro ? 0 : 0;
  // The drawn end is the pane's end and not the simulation's StartTime, so a clock runs on across
  // the whole pane.
  store.SetPaintTrack(track.EntryIndex, trackIndex,
                      {.Start = p.StartTime, .End = p.EndTime, .DrawnEnd = p.EndTime, .Step = step});
  if (store.PaintTrack()) PaintBitTrace(painter, row, left, right);
}

// A label that does not fit is left out, not shortened. The start is held at pixel 0, so the label
// of a segment that began off screen stays readable: for a segment from -40 to 50 the room is 50 -
// 0 - 6 = 44, and a 43-pixel text is drawn at x = 4. The pen is put back because the outline is
// drawn next with the trace colour.
void TDiagramPainter::Label(QPainter& painter, const TPaintRow& row, int64_t x1, int64_t x2, const QString& text) {
  x1 = std::max<int64_t>(x1, 0);
  const QFontMetrics metrics(painter.font());
  if (!(metrics.horizontalAdvance(text) < x2 - x1 - 6)) return;
  const QPen pen = painter.pen();
  painter.setPen(Colours.Text);
  painter.drawText(static_cast<int>(x1 + 4), row.top + 2 + metrics.ascent(), text);
  painter.setPen(pen);
}

// Draws the frame of one bus value, pointed at both ends, or without a right end when open. The
// limits bring far-off coordinates into range before they are narrowed to int.
void TDiagramPainter::Outline(QPainter& painter, const TPaintRow& row, int64_t x1l, int64_t x2l, bool open) {
  const int x1 = static_cast<int>(std::clamp<int64_t>(x1l, -10000, 100000));
  const int x2 = static_cast<int>(std::clamp<int64_t>(x2l, -10000, 100000));
  const int t = row.top + 1, b = row.bottom, m = row.mid, d = x2 - x1;
  if (!open) {
    // The full shape needs 2 pixels for each point. At d = 4 its flat top shrinks to a single
    // pixel at x1 + 2; below that the steeper shape for 2 or 3 pixels takes over, then a plain
    // upright line, and at zero width nothing.
    if (d >= 4) {
      const QPoint points[] = {{x2 - 2, b}, {x1 + 2, b}, {x1, m}, {x1 + 2, t}, {x2 - 2, t}, {x2, m}, {x2 - 2, b}};
      painter.drawPolyline(points, 7);
    } else if (d >= 2) {
      const QPoint points[] = {{x2 - 1, b}, {x1 + 1, b}, {x1, b - 5}, {x1, t + 5}, {x1 + 1, t},
                               {x2 - 1, t}, {x2, t + 5}, {x2, b - 5}, {x2 - 1, b}};
      painter.drawPolyline(points, 9);
    } else if (d == 1) {
      painter.drawLine(x1, b, x1, t);
    }
  } else if (d >= 2) {
    const QPoint points[] = {{x2, b}, {x1 + 2, b}, {x1, m}, {x1 + 2, t}, {x2 + 1, t}};
    painter.drawPolyline(points, 5);
  } else if (d == 1) {
    const QPoint points[] = {{x1 + 1, b}, {x1, b - 5}, {x1, t + 5}, {x1 + 1, t}};
    painter.drawPolyline(points, 4);
  }
}

// A value is drawn only when the next time arrives, because that time ends its stretch. The text
// shown is therefore prevValue's, between prevTime and time, and the first value read draws
// nothing by itself.
void TDiagramPainter::PaintBus(QPainter& painter, const TPaintRow& row, const TRowSource& source, TSignalList* list) {
  const uint8_t kind = source.kind;
  const int k = source.k, track = source.track;
  const int digits = TTimingDiagram::HexDigitsOf(kind, track);
  TTransitions& store = model_.Transitions();
  int64_t time = 0, prevTime = 0;
  int32_t value = 0, prevValue = 0;
  bool atEnd = false, havePrevious = false;
  TVEX8Computer* board = kind == kKindMicro ? list->GetMicroComputer() : nullptr;
  // Skipped stretches are drawn together at the end, neighbours merged.
  denseRects_.clear();
  auto dense = [&](int64_t x1, int64_t x2) {
    // QRect::right() is one less than x + width, so the + 2 allows a one-pixel gap. A box from 10
    // to 20 has right() 19 and takes in a stretch that starts at 21, but not one at 22.
    if (!denseRects_.empty() && x1 <= denseRects_.back().right() + 2) {
      denseRects_.back().setRight(static_cast<int>(std::max<int64_t>(x2 - 1, denseRects_.back().right())));
    } else {
      denseRects_.emplace_back(static_cast<int>(x1), row.top + 1, static_cast<int>(x2 - x1), row.bottom - row.top - 1);
    }
  };
  while (store.NextIntegerValue(time, value, atEnd)) {
    if (!havePrevious) {
      havePrevious = true;
      prevTime = time;
      prevValue = value;
      continue;
    }
    const int64_t x1 = PaneX(prevTime), x2 = PaneX(time);
    if (value & kIntegerDense) {
      if (x2 - x1 >= 1) dense(x1, x2);
      // The flag describes the stretch just handled. Left in, it would become part of prevValue
      // and spoil the next label.
      value &= ~kIntegerDense;
    } else {
      QString text;
      if (kind == kKindFSM && track == 0) {
        int bits = 0;
        std::string code, name;
        TDigitComp* component = list->Component();
        const auto& states = model_.GetSimulatorCalls().StateTexts;
        // Row 0 shows the state's code and the other rows its name. A negative state is unknown;
        // if the callback is absent or finds nothing, the row falls back to the plain number or a
        // fixed text.
        if (prevValue < 0)
          text = k == 0 ? "X" : "?";
        else if (component && states && states(*component, prevValue, bits, code, name))
          text = QString::fromStdString(k == 0 ? code : name);
        else
          text = k == 0 ? QString::number(prevValue) : QString("No Name!");
      } else if (kind == kKindMicro && track == 1) {
        std::string address, mnemonic, operands;
        // Without a board the row shows no label.
        if (board &&
            board->GetInstructionTexts(prevValue, address, mnemonic, operands, vex8::TInstructionTextForm::Padded) &&
            !address.empty()) {
          const QFontMetrics metrics(painter.font());
          const int64_t space = x2 - std::max<int64_t>(x1, 0) - 6;
          const QString all = QString::fromStdString(address + " " + mnemonic + " " + operands);
          const QString two = QString::fromStdString(address + " " + mnemonic);
          // Takes the longest form that fits. The room is measured as in Label, with the same
          // start at 0 and margin of 6, so a form chosen here for its width also passes there. The
          // bare address is the last resort and Label may still drop it.
          text = metrics.horizontalAdvance(all) < space   ? all
                 : metrics.horizontalAdvance(two) < space ? two
                                                          : QString::fromStdString(address);
        }
      } else if (kind == kKindTimer) {
        text = QString::fromStdString(DecimalLabel(prevValue));
      } else {
        text = QString::fromStdString(HexLabel(prevValue, std::max(1, digits)));
      }
      if (!text.isEmpty()) Label(painter, row, x1, x2, text);
      Outline(painter, row, x1, x2, atEnd);
    }
    prevTime = time;
    prevValue = value;
  }
  // Narrow boxes are removed only after merging, so several 1-pixel stretches side by side still
  // show: 10 to 11, 11 to 12 and 12 to 13 make one box of width 3.
  std::erase_if(denseRects_, [](const QRect& r) { return r.width() < 3; });
  if (!denseRects_.empty()) {
    const QBrush brush = painter.brush();
    painter.setBrush(Hatch(THatch::Dense));
    ++fills_;
    painter.drawRects(denseRects_.data(), static_cast<int>(denseRects_.size()));
    painter.setBrush(brush);
  }
}

void TDiagramPainter::PaintMagnifierLabel(QPainter& painter) {
  const QString text = "x " + QString::number(model_.GetView().MagnifyFactor);
  QFont font = Font;
  font.setPixelSize(9);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int left = model_.GetView().MagnifierLeft, width = model_.GetView().MagnifierWidth;
  int x1, x2;
  // Both sides give a box 6 pixels wider than the text, for 3 pixels of room at either end. With
  // left 100, width 50 and a 20-pixel text it runs from 102 to 128 on the left or from 121 to 147
  // on the right.
  if (MagnifierLabelOnLeft) {
    x1 = left + 2;
    x2 = left + metrics.horizontalAdvance(text) + 8;
  } else {
    x1 = left + width - metrics.horizontalAdvance(text) - 9;
    x2 = left + width - 3;
  }
  painter.setPen(Colours.MagnifierFrame);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(x1, 1, x2 - x1, metrics.height()));
  painter.setPen(Colours.MagnifierText);
  painter.drawText(x1 + 3, 1 + metrics.ascent(), text);
  painter.setFont(Font);
}

void TDiagramPainter::PaintMarkers(QPainter& painter, int height) {
  TSimulationShared& sim = model_.Simulator();
  const int64_t start = model_.GetView().ViewStart, end = model_.GetViewEndTime();
  // The glyphs take the paint box's height (rows end 17 above its bottom).
  const int boxHeight = height + 16;
  // Cleared first, so with the meter off or a cursor unset no label from an earlier paint remains.
  meterLabel_ = QRect();
  meterText_.clear();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Answers the marker's x, or -1 when it was not drawn. A negative time means the marker is not
  // set. The two cursors skip the view test, so the time meter can still be drawn when one of them
  // is out of view.
  auto marker = [&](TMarkerKind kind, int64_t t, bool viewTest) {
    if (t < 0 || (viewTest && (t < start || t > end))) return -1;
    const int x = static_cast<int>(model_.TimeToDiagramX(t));
    painter.setPen(QPen(Colours.Marker(kind), 0));
    TDiagramOverlay::MarkerGlyph(painter, kind, x, boxHeight);
    return x;
  };
  // The previous start is left out when it lies within 2 pixels of the current one, where the two
  // signs would cover each other.
  if (std::abs(model_.DurationToPixels(sim.PrevStartTime - sim.StartTime)) > 2)
    marker(TMarkerKind::PrevStart, sim.PrevStartTime, true);
  marker(TMarkerKind::Start, sim.StartTime, true);
  // A marker being dragged is skipped here because the overlay draws it in XOR on the finished
  // image; a copy painted underneath would stay behind at the old place.
  if (model_.IsHomeCursorEnabled() && !model_.IsCursorMoving(TMarkerKind::Home))
    marker(TMarkerKind::Home, sim.MarkerTime, true);
  if (!model_.IsCursorMoving(TMarkerKind::End)) marker(TMarkerKind::End, sim.EndTime, true);
  const int x1 = marker(TMarkerKind::CursorI, sim.CursorITime, false);
  const int x2 = marker(TMarkerKind::CursorII, sim.CursorIITime, false);
  if (model_.IsTimeMeterOn() && sim.CursorITime >= 0 && sim.CursorIITime >= 0 && x1 != -1 && x2 != -1) {
    // The time between the two cursors, measured at the bottom.
    meterText_ = QString::fromStdString(
        " " + TTimingDiagram::TimeText(sim.CursorIITime - sim.CursorITime, TTimeTextForm::Full) + " ");
    const TMeterColours colours{Colours.Marker(TMarkerKind::CursorI), Colours.MeterLabelBack, Colours.MeterLabelText};
    meterLabel_ =
        TDiagramOverlay::TimeMeter(painter, x1, x2, QSize(model_.DiagramWidth(), boxHeight), meterText_, colours);
  }
  if (model_.IsValueCursorEnabled()) {
    // Comes before GetMarks so that the marks are up to date, and runs even while the value cursor
    // is being dragged and its marker is not painted here.
    model_.RefreshValueCursor();
    if (!model_.IsCursorMoving(TMarkerKind::Value)) {
      const int x = marker(TMarkerKind::Value, sim.ValueCursorTime, true);
      const TValueMarks& marks = model_.GetMarks();
      if (x != -1 && model_.IsValueCursorOnRow())
        TDiagramOverlay::ValueMarks(painter, x, marks.MarkA, marks.MarkB, marks.Band != 0);
    }
  }
  painter.restore();
}

void TDiagramPainter::PaintRuler(QPainter& painter, int width, int height) {
  model_.ComputePanes();
  rulerLabels_.clear();
  painter.save();
  painter.setFont(Font);
  const QFontMetrics metrics(Font);
  const int panes = model_.GetView().MagnifierShown ? 3 : 1;
  // A tick is a light line at x - 1 beside a dark one at x, which looks engraved. Types 1, 2 and 3
  // are the fine, half and major ticks, drawn up from the ruler's bottom.
  auto tick = [&](int64_t x, int type) {
    const int length = type == 1 ? 5 : type == 2 ? 8 : type == 3 ? 15 : height;
    painter.setPen(Colours.Highlight);
    painter.drawLine(static_cast<int>(x - 1), height - length, static_cast<int>(x - 1), height);
    painter.setPen(Colours.Shadow);
    painter.drawLine(static_cast<int>(x), height - length, static_cast<int>(x), height);
  };
  for (int pane = 0; pane < panes; ++pane) {
    const TDiagramPane& p = model_.GetPanes()[static_cast<size_t>(pane)];
    model_.UsePane(pane);
    const int64_t s = p.RulerStep, s2 = p.RulerHalfStep;
    // A step of zero would divide by zero just below and never move the loop on.
    if (s <= 0) continue;
    // Starts on the major tick at or before the pane and stops after the one past its end. With a
    // step of 100, a pane from 230 to 510 runs from 200 up to, but not including, 600.
    int64_t t = (p.StartTime / s) * s;
    const int64_t end = (p.EndTime / s + 1) * s;
    int64_t lastX = -1;
    // Labels stand every Every-th major tick, counted from time 0 so they
    // keep their ticks while the view scrolls: as many as fit with a gap.
    int64_t every = 1;
    if (p.RulerFlags[3]) {
      const int64_t spacing = std::max<int64_t>(1, PaneX(t + s) - PaneX(t));
      int widest = 0;
      for (int64_t u = t; u < end && PaneX(u) <= p.RightX; u += s)
        widest = std::max(widest, metrics.horizontalAdvance(
                                      QString::fromStdString(TTimingDiagram::TimeText(u, TTimeTextForm::Compact))));
      // Tries the steps in rising order until a label and its gap fit. With ticks 20 pixels apart
      // and a widest label of 34, 40 pixels are needed, so every second tick is labelled. If none
      // is enough, 1000 stays.
      for (const int64_t step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        every = step;
        if (step * spacing >= widest + kRulerLabelGap) break;
      }
    }
    int64_t labelsEnd = std::numeric_limits<int64_t>::min() / 2;
    painter.save();
    painter.setClipRect(QRect(p.LeftX, -1, p.RightX - p.LeftX, height + 2), Qt::IntersectClip);
    if (pane == 1) painter.fillRect(QRect(p.LeftX - 2, -2, p.RightX - p.LeftX + 4, height + 4), Colours.Magnifier);
    while (t < end && lastX <= p.RightX) {
      const int64_t t0 = t;
      const int64_t x = PaneX(t);
      lastX = x;
      if (x >= p.LeftX && p.RulerFlags[0]) tick(x, 3);
      // Moves t to the half tick, so the fine ticks can be placed on both sides of it. With s =
      // 100 and s2 = 50, a pass from 200 puts them at 210 to 240 and 260 to 290. The two advances
      // by s2 must add up to s, or t would leave the major ticks.
      t += s2;
      if (p.RulerFlags[2])
        for (int i = 1; i <= 4; ++i)
          if (const int64_t xi = PaneX(t - i * s2 / 5); xi >= p.LeftX) tick(xi, 1);
      if (p.RulerFlags[1] && PaneX(t) >= p.LeftX) tick(PaneX(t), 2);
      if (p.RulerFlags[2])
        for (int i = 1; i <= 4; ++i)
          if (const int64_t xi = PaneX(t + i * s2 / 5); xi >= p.LeftX) tick(xi, 1);
      t += s2;
      if (x >= p.LeftX && p.RulerFlags[3] && (t0 / s) % every == 0) {
        const QString label = QString::fromStdString(TTimingDiagram::TimeText(t0, TTimeTextForm::Compact));
        const int w = metrics.horizontalAdvance(label);
        // The label must end before the pane's right edge and keep its gap from the one before.
        // This second test still prevents overlaps when even the largest label step was too small.
        if (x + 3 + w - 1 < p.RightX && x + 3 >= labelsEnd + kRulerLabelGap) {
          painter.setPen(Colours.Text);
          painter.drawText(static_cast<int>(x + 3), metrics.ascent(), label);
          labelsEnd = x + 3 + w;
          rulerLabels_.emplace_back(static_cast<int>(x + 3), 0, w, metrics.height());
        }
      }
    }
    painter.restore();
  }
  (void)width;
  painter.restore();
  // Drawn after the clip and painter state are restored, so both edges appear whole over the
  // finished panes.
  if (model_.GetView().MagnifierShown)
    PaintRulerBorders(painter, model_.GetView().MagnifierLeft, model_.GetMagnifierRight(), height);
}

// As with the diagram's edges, a second call with the same positions removes the lines, so a paint
// must make an uneven number of calls for them to show.
void TDiagramPainter::PaintRulerBorders(QPainter& painter, int x1, int x2, int height) {
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Colours.MagnifierXor(), 0));
  for (const int x : {x1, x2}) painter.drawLine(x, 0, x, height - 1);
  painter.restore();
}

// Draws the connection from the value cursor's row, on the left, to its line in the value grid, on
// the right, and answers the panel's caption. The caption is returned even if the link cannot be
// drawn; without a row it is a fixed text.
std::string TDiagramPainter::PaintValueLink(QPainter& painter, int gridLineWidth, int gridRows) {
  const TValueMarks& marks = model_.GetMarks();
  if (!model_.IsValueCursorOnRow()) return " Values";
  const std::string caption = model_.ValuePanelCaption();
  const int pitch = gridLineWidth + 16;
  // The middle of the grid line: with a line width of 4 the pitch is 20, and grid row 2 gives e =
  // 50 and f = 49.
  const int e = pitch * model_.GetCursorGridRow() + pitch / 2;
  const int f = e - 1;
  // The height at which the link leaves the diagram: near the top for a row above the view, the
  // row's middle for a drawn one, and near the bottom for one below. With pitch 20 and 10 grid
  // rows the last is 200 - 10 - 4 = 186.
  int a = 8;
  if (marks.RowStatus == TRowStatus::Drawn)
    a = (marks.RowTop + marks.RowBottom) / 2 + 1;
  else if (marks.RowStatus == TRowStatus::Below)
    a = pitch * gridRows - pitch / 2 - 4;
  // Catches a negative grid row, for which e falls below zero: row -1 at pitch 20 gives -10.
  if (e - 6 < 0) return caption;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Colours.ValueLink, 0));
  auto line = [&](int x1, int y1, int x2, int y2) { SegmentWithoutEnd(painter, x1, y1, x2, y2); };
  auto polyline = [&](std::initializer_list<QPoint> points) {
    const QPoint* previous = nullptr;
    for (const QPoint& p : points) {
      if (previous) line(previous->x(), previous->y(), p.x(), p.y());
      previous = &p;
    }
  };
  const int top = marks.RowTop, bottom = marks.RowBottom;
  if (marks.RowStatus == TRowStatus::Drawn) {
    // A brace over the full height of the row, with its point at a, where the link begins.
    polyline({{0, top}, {2, top + 2}, {2, a - 2}, {4, a}, {2, a + 2}, {2, bottom - 1}, {-1, bottom + 2}});
    line(6, a, 8, a);
  }
  if (std::abs(f - a) > 10) {
    line(8, a - 2, 13, a - 2);
    line(8, a - 1, 13, a - 1);
    line(6, a, 13, a);
    line(8, a + 1, 13, a + 1);
    line(8, a + 2, 13, a + 2);
  }
  if (marks.RowStatus == TRowStatus::Above || marks.RowStatus == TRowStatus::Below) {
    // Turns the arrowhead up for a row above the view and down for one below. Its three lines
    // paint 5, 3 and 1 pixels, because line() leaves out the end point.
    const int d = marks.RowStatus == TRowStatus::Above ? -1 : 1;
    line(1, a + 6 * d, 6, a + 6 * d);
    line(2, a + 7 * d, 5, a + 7 * d);
    line(3, a + 8 * d, 4, a + 8 * d);
    polyline({{3, a + 5 * d}, {3, a}, {6, a}});
  }
  // The upright part stops one clear pixel short of the box around e. With a = 100 and e = 50 it
  // is painted from 100 up to 56, while the box's lower edge is at 54. Within 10 pixels no upright
  // is drawn.
  if (f < a - 10)
    line(10, a, 10, e + 5);
  else if (a + 10 < f)
    line(10, a, 10, e - 6);
  polyline({{14, e - 5}, {6, e - 5}, {6, e + 4}, {14, e + 4}, {14, e - 5}});
  line(12, e - 3, 12, e + 1);
  line(11, e - 3, 11, e + 2);
  line(10, e, 10, e + 3);
  line(9, e - 3, 9, e + 2);
  line(8, e - 3, 8, e + 1);
  line(16, f, 24, f);
  line(20, e - 4, 20, e + 3);
  line(21, e - 3, 21, e + 2);
  line(22, e - 2, 22, e + 1);
  painter.restore();
  return caption;
}

// Paints a line without its last pixel, so chained segments paint a shared corner once: from 6 to
// 8 it sets pixels 6 and 7. The end moves back by one in each direction that changes, which is
// exact for level, upright and 45-degree lines. Equal ends draw nothing, and a single remaining
// pixel is drawn as a point.
void SegmentWithoutEnd(QPainter& painter, int x1, int y1, int x2, int y2) {
  const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
  if (dx == 0 && dy == 0) return;
  x2 -= dx;
  y2 -= dy;
  if (x1 == x2 && y1 == y2)
    painter.drawPoint(x1, y1);
  else
    painter.drawLine(x1, y1, x2, y2);
}

}  // namespace zelk
