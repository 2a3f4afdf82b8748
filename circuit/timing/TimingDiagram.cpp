/*
 * Keeps the horizontal view of a timing diagram and converts between simulation time in
 * picoseconds and pixels, over one pane or, with the magnifier shown, three. A view command
 * usually saves View in the history, changes it, lets ComputePanes derive Panes from it and then
 * moves the scroll bar to match. The pane conversions read Panes and not View, so ComputePanes
 * must run between a change of View and the next conversion. The rest builds texts for times,
 * scales, history hints and state machine states, and tells the attached view which actions are
 * enabled.
 */
#include "circuit/timing/TimingDiagram.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "circuit/database/CircuitHost.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/AuxData.h"
#include "circuit/values/TraceSites.h"
#include "fsm/StateMachineInterpreter.h"
#include "platform/TracedError.h"

namespace zelk {

namespace {

using TInt128 = __int128;

// One separator is shared by all diagrams of the process. It is created on first use, so it does
// not depend on the order of static initialisation.
std::string& DecimalSeparatorStore() {
  static std::string separator = ".";
  return separator;
}

// The digits are a minimum: 7 with three digits gives 007, and a longer number is not cut.
std::string Padded(int64_t value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", digits, static_cast<long long>(value));
  return buffer;
}

int64_t Clamp64(TInt128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}

}  // namespace

// The track itself takes one row; shown sub tracks add theirs only while the track is expanded.
int32_t TTrackInfo::RowCount() const {
  int32_t rows = 1;
  if (Expanded)
    for (uint8_t shown : SubTrackShown) rows += shown ? 1 : 0;
  return rows;
}

int64_t TTimingDiagram::MaximumScaleFor(int32_t screenWidth) {
  const int64_t usable = screenWidth > 11 ? screenWidth - 10 : 1;
  // A pixel covers Scale / 8 picoseconds. The result is the first power of two above this limit,
  // so the usable pixels then span more than half of kMaxSimulationTime.
  const int64_t limit = kMaxSimulationTime * 8 / usable / 2;
  int64_t scale = 2;
  while (scale <= limit) scale *= 2;
  return scale;
}

TTimingDiagram::TTimingDiagram(TSimulationShared& simulator, TTransitions& transitions, int32_t screenWidth)
    : simulator_(simulator), transitions_(transitions), edits_(transitions) {
  // Far-off pixel positions are cut at two screen widths on either side, so a trace still runs out
  // of the picture without huge coordinates.
  PixelClamp = 2 * static_cast<int64_t>(screenWidth > 0 ? screenWidth : 1);
  MaximumScale = MaximumScaleFor(screenWidth);
  SimulatorCalls.StateTexts = &TTimingDiagram::MachineStateTexts;
}

void TTimingDiagram::SetCursorMoving(TMarkerKind kind, bool moving) {
  const uint8_t flag = moving ? 1 : 0;
  if (kind == TMarkerKind::End) EndCursorMoving = flag;
  if (kind == TMarkerKind::Home) HomeCursorMoving = flag;
  if (kind == TMarkerKind::Value) ValueCursorMoving = flag;
}

// The edit histories work on transitions_, so they are cleared before FreeTracks. The store itself
// is only referenced here and outlives the diagram.
TTimingDiagram::~TTimingDiagram() {
  edits_.ClearRedo();
  edits_.ClearUndo();
  TrackRows.clear();
  ClearViewHistory();
  TrackOrder.Clear();
  transitions_.FreeTracks();
}

// Only the pointer is kept, so DetachView must be called before the view goes away. A new view
// starts without reference edges.
void TTimingDiagram::AttachView(TDiagramView* view) {
  view_ = view;
  ReferenceTrack = 0;
  ReferenceMode = TReferenceEdges::Off;
}

void TTimingDiagram::DetachView() { view_ = nullptr; }

void TTimingDiagram::Report(TTraceSite site, const std::exception& error) const {
  const std::string text = platform::WithTrace(TraceText(site), error.what());
  // Without a view the text is dropped; callers get no sign of it.
  if (view_) view_->ShowException(text);
}

// ---------------------------------------------------------------------------
// Conversions

int32_t TTimingDiagram::DiagramWidth() const {
  // Without a view the fallback supplies the width. It is at least 1, so callers can count on a
  // positive width.
  const int32_t width = (view_ ? view_ : &fallbackView_)->DiagramWidth();
  return width > 0 ? width : 1;
}

int64_t TTimingDiagram::ViewTimeToPixel(int64_t scale, int64_t t) const {
  if (t < 0) return -PixelClamp;
  // Adding scale before dividing by 2 * scale rounds to the nearest pixel. At scale 32, four
  // picoseconds per pixel, an offset of 6 gives (96 + 32) / 64 = 2 and an offset of 5 gives 112 /
  // 64 = 1.
  const int64_t x = ((t - View.ViewStart) * 16 + scale) / (2 * scale);
  return std::clamp(x, -PixelClamp, PixelClamp);
}

// Loads the factors that PaneTimeToPixel uses, so it must be called before converting times for
// another pane, and again after ComputePanes.
void TTimingDiagram::UsePane(int pane) {
  const TDiagramPane& p = Panes[static_cast<size_t>(std::clamp(pane, 0, 2))];
  CurrentPixelOffset = p.PixelOffset;
  CurrentConversionScale = p.ConversionScale;
  CurrentDurationScale = p.DurationScale;
}

int64_t TTimingDiagram::PaneTimeToPixel(int64_t t) const {
  if (t < 0) return -PixelClamp;
  // The offset already contains the pane's left edge, its start time and the rounding term, which
  // leaves one multiplication and one division per point.
  const int64_t x = (16 * t + CurrentPixelOffset) / CurrentConversionScale;
  return std::clamp(x, -PixelClamp, PixelClamp);
}

int64_t TTimingDiagram::TimeToDiagramX(int64_t t) const {
  const TInt128 sixteen = TInt128{t} * 16;
  int pane = 0;
  // Panes 1 and 2 keep old values while the magnifier is hidden, so they may be looked at only
  // when it is shown.
  if (View.MagnifierShown && sixteen >= Panes[1].SixteenStart) pane = sixteen < Panes[2].SixteenStart ? 1 : 2;
  const TDiagramPane& p = Panes[static_cast<size_t>(pane)];
  const TInt128 x = (sixteen - p.SixteenStart + p.Scale + TInt128{2} * p.Scale * p.LeftX) / (TInt128{2} * p.Scale);
  // Times outside the window end up two pixels beyond its edge at most, which keeps a cursor there
  // out of sight.
  return Clamp64(std::clamp<TInt128>(x, -2, DiagramWidth() + 2));
}

// The left edge belongs to the magnifier and the right edge to the pane after it, so each x has
// exactly one pane.
int TTimingDiagram::PaneAtX(int64_t x) const {
  if (!View.MagnifierShown || x < View.MagnifierLeft) return 0;
  return x < View.MagnifierLeft + View.MagnifierWidth ? 1 : 2;
}

int64_t TTimingDiagram::DiagramXToTime(int64_t x) const {
  const TDiagramPane& p = Panes[static_cast<size_t>(PaneAtX(x))];
  return PixelToTimeOf(x, p.LeftX, p.Scale, p.SixteenStart);
}

// Measured through the panes, so the shorter time span under the magnifier is taken into account.
// Very narrow windows count as 64 pixels.
int64_t TTimingDiagram::VisibleDuration() const {
  return DiagramXToTime(std::max<int64_t>(64, DiagramWidth())) - DiagramXToTime(0);
}

// The half step is the first of 5, 50, 500 and so on that covers about 25 pixels. At scale 64 the
// limit is 5 * 40 = 200, so the half step is 500, the step 1000 and p is 500 * 8 / 64 = 62 pixels.
// The flags tell which details have room at that spacing.
void TTimingDiagram::ComputeRulerSteps(TDiagramPane& pane) {
  int64_t s = 5;
  const int64_t limit = 5 * (5 * pane.Scale / 8);
  while (s < limit) s *= 10;
  pane.RulerHalfStep = s;
  pane.RulerStep = 2 * s;
  const int64_t p = s * 8 / pane.Scale;
  pane.RulerFlags = {static_cast<uint8_t>(p > 2), static_cast<uint8_t>(p > 4), static_cast<uint8_t>(p > 18),
                     static_cast<uint8_t>(p > 8)};
}

void TTimingDiagram::ComputePanes() {
  const int32_t width = DiagramWidth();
  auto derive = [](TDiagramPane& p) {
    p.WideLeftX = p.LeftX;
    // Start, left edge and rounding term in one number, for PaneTimeToPixel.
    p.PixelOffset = 2 * p.Scale * p.LeftX + p.Scale - p.SixteenStart;
    p.ConversionScale = 2 * p.Scale;
    p.DurationScale = p.Scale;
    p.StartTime = PixelToTimeOf(p.LeftX, p.LeftX, p.Scale, p.SixteenStart);
    p.EndTime = PixelToTimeOf(p.RightX + 1, p.LeftX, p.Scale, p.SixteenStart);
    // The time of about three pixels, and of six for the next step; at small scales the division
    // gives 0, hence the minimum of 1.
    p.TraceStep = std::max<int64_t>(1, 3 * p.Scale / 8);
    p.ReferenceStep = std::max<int64_t>(1, 6 * p.Scale / 8);
    ComputeRulerSteps(p);
  };
  TDiagramPane& p0 = Panes[0];
  p0.LeftX = 0;
  p0.RightX = View.MagnifierShown ? View.MagnifierLeft : width;
  p0.Scale = View.Scale;
  p0.SixteenStart = 16 * View.ViewStart;
  derive(p0);
  ViewEndTime = p0.EndTime;
  if (!View.MagnifierShown) return;
  // Each pane starts at the exact offset where the one before it ends, in sixteenths of a
  // picosecond, so no time is lost or shown twice at the magnifier's edges.
  int64_t carry = PaneOffsetOf(p0.RightX, p0.LeftX, p0.Scale, p0.SixteenStart);
  TDiagramPane& p1 = Panes[1];
  p1.LeftX = View.MagnifierLeft;
  p1.RightX = View.MagnifierLeft + View.MagnifierWidth;
  // A scale of 0 would break the divisions of every conversion, so both the factor and the result
  // are kept at 1 or more.
  p1.Scale = std::max<int64_t>(1, View.Scale / std::max<int64_t>(1, View.MagnifyFactor));
  p1.SixteenStart = carry;
  derive(p1);
  ViewEndTime = p1.EndTime;
  carry = PaneOffsetOf(p1.RightX, p1.LeftX, p1.Scale, p1.SixteenStart);
  TDiagramPane& p2 = Panes[2];
  p2.LeftX = p1.RightX;
  p2.RightX = width;
  p2.Scale = View.Scale;
  p2.SixteenStart = carry;
  derive(p2);
  ViewEndTime = p2.EndTime;
}

// ---------------------------------------------------------------------------
// Texts

void TTimingDiagram::SetDecimalSeparator(const std::string& separator) { DecimalSeparatorStore() = separator; }
const std::string& TTimingDiagram::DecimalSeparator() { return DecimalSeparatorStore(); }

std::string TTimingDiagram::TimeText(int64_t t, TTimeTextForm form) {
  static constexpr int64_t kUnits[8] = {86400000000000000, 3600000000000000, 60000000000000, 1000000000000,
                                        1000000000,        1000000,          1000,           1};
  static constexpr const char* kFullSuffix[8] = {"d ", "h ", "' ", "\" ", "m ", "\xC2\xB5 ", "n ", "pS"};
  static constexpr int kWidth[8] = {1, 2, 2, 2, 3, 3, 3, 3};
  static constexpr const char* kCompactUnit[4] = {" S", " mS", " \xC2\xB5S", " nS"};
  const bool negative = t < 0;
  // Negating as an unsigned number also works for the smallest int64_t, whose positive value does
  // not fit the signed type.
  uint64_t rest = negative ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
  int64_t parts[8];
  for (int i = 0; i < 8; ++i) {
    parts[i] = static_cast<int64_t>(rest / static_cast<uint64_t>(kUnits[i]));
    rest %= static_cast<uint64_t>(kUnits[i]);
  }
  std::string text = negative ? "-" : "";
  if (form == TTimeTextForm::Full) {
    bool started = false;
    for (int i = 0; i < 8; ++i) {
      // Leading zero units are left out, but the last one is always written, so 0 gives 0pS. Once
      // a unit is out, the lower ones follow with padding: 1500 gives 1n 500pS.
      if (!started && parts[i] == 0 && i < 7) continue;
      text += started ? Padded(parts[i], kWidth[i]) : std::to_string(parts[i]);
      text += kFullSuffix[i];
      started = true;
    }
    return text;
  }
  int count = 0;
  if (parts[0] != 0) {
    text += std::to_string(parts[0]) + "d ";
    ++count;
  }
  for (int i = 1; i <= 2 && count < 2; ++i) {
    // Compact form shows at most two units. After days the hours appear even when zero, as in 1d
    // 00h, and the minutes do the same after hours.
    if (count == 0 && parts[i] == 0) continue;
    text += Padded(parts[i], 2) + (i == 1 ? "h " : "' ");
    ++count;
  }
  if (count >= 2) return text;
  if (count == 1) {
    if (parts[0] != 0) return text;  // days and hours make two parts
    // Only minutes were written, so the seconds make the second part.
    return text + Padded(parts[3], 2) + " S";
  }
  for (int i = 3; i <= 6; ++i) {
    if (parts[i] == 0) continue;
    // The next lower unit makes the fraction, and anything smaller is cut: 1234567 gives 1.234
    // with the microsecond unit. Trailing zeros go, but one digit stays, so 2000 gives 2.0 nS.
    std::string fraction = Padded(parts[i + 1], 3);
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
    return text + std::to_string(parts[i]) + DecimalSeparator() + fraction + kCompactUnit[i - 3];
  }
  if (parts[7] != 0) return text + std::to_string(parts[7]) + " pS";
  // Only a time of 0 gets here, and its compact text is empty.
  return negative ? std::string() : text;
}

std::string TTimingDiagram::ScaleText() const {
  // Above scale 8 a pixel spans more than one picosecond: scale 64 reads 8 pS/pixel. At 8 or below
  // the text turns around, and scale 2 reads 4 pixels/pS.
  if (View.Scale > 8) return TimeText(View.Scale / 8, TTimeTextForm::Compact) + "/pixel      ";
  return std::to_string(8 / std::max<int64_t>(1, View.Scale)) + " pixels/pS      ";
}

// The highest bit comes first, so 5 with four digits gives 0101. A digit count outside 1 to 32
// gives an empty text.
std::string TTimingDiagram::StateCodeText(int64_t value, int digits) {
  if (digits < 1 || digits > 32) return {};
  std::string text;
  for (int bit = digits - 1; bit >= 0; --bit) text += ((value >> bit) & 1) ? '1' : '0';
  return text;
}

// ---------------------------------------------------------------------------
// View history

void TTimingDiagram::PushViewHistory(TViewHistoryKind kind) {
  using enum TViewHistoryKind;
  // Repeated scrolls and magnifier moves make one step back, not many.
  const bool coalescing = kind == ViewAll || kind == ScrollBar || kind == LittleStep || kind == MagStep ||
                          kind == MagLeftEdge || kind == MagRightEdge || kind == MagFit;
  // The entry already on the list holds the view from before the whole series, so adding another
  // would only split it.
  if (!viewUndo_.empty() && viewUndo_.back().HistoryKind == kind && coalescing) return;
  // This copies the view as it is now, so commands must call here before they change View. A new
  // step also drops the steps that could be redone.
  TDiagramViewState state = View;
  state.HistoryKind = kind;
  viewUndo_.push_back(state);
  viewRedo_.clear();
}

void TTimingDiagram::ApplyViewState(const TDiagramViewState& state) {
  const bool wasShown = View.MagnifierShown != 0;
  View = state;
  View.MagnifyFactor = CheckedMagnifierFactor(View.MagnifyFactor);
  // The window may have another width than when the state was saved, so a magnifier that comes
  // back is fitted again.
  if (View.MagnifierShown && !wasShown) FitMagnifierInView();
}

bool TTimingDiagram::ViewHistoryBack() {
  if (viewUndo_.empty()) return false;
  const TDiagramViewState entry = viewUndo_.back();
  TDiagramViewState current = View;
  // The saved view takes over the kind of the step being undone, so that ForwardHint can name the
  // command it would redo.
  current.HistoryKind = entry.HistoryKind;
  viewRedo_.insert(viewRedo_.begin(), current);
  ApplyViewState(entry);
  viewUndo_.pop_back();
  return true;
}

bool TTimingDiagram::ViewHistoryForward() {
  if (viewRedo_.empty()) return false;
  const TDiagramViewState entry = viewRedo_.front();
  // Pushed directly, since PushViewHistory can clear the redo list, and with it the steps still
  // ahead.
  viewUndo_.push_back(View);
  ApplyViewState(entry);
  viewRedo_.erase(viewRedo_.begin());
  return true;
}

// The history stores View alone, so the panes and the scroll bar have to be rebuilt after a step.
void TTimingDiagram::StepViewHistory(THistoryStep step) {
  const bool changed = step == THistoryStep::Back ? ViewHistoryBack() : ViewHistoryForward();
  if (!changed) return;
  FitMagnifierToWidth();
  ComputePanes();
  SyncScrollBar();
}

namespace {
const char* BackHintOf(TViewHistoryKind kind) {
  using enum TViewHistoryKind;
  switch (kind) {
    case ZoomIn:
      return "Undo the previous \"Zoom In\" command";
    case ZoomOut:
      return "Undo the previous \"Zoom Out\" command";
    case ViewAll:
      return "Undo the previous \"View All\" command";
    case ScrollBar:
    case LittleStep:
    case Pan:
      return "Undo the previous pan/scroll operation";
    case MagZoomIn:
      return "Undo the previous \"Magnifier Zoom In\" command";
    case MagZoomOut:
      return "Undo the previous \"Magnifier Zoom Out\" command";
    case MagnifyAll:
      return "Undo the previous \"Magnifier Zoom All Diagram\" command";
    case MagStep:
    case MagLeftEdge:
    case MagRightEdge:
      return "Undo the previous \"Magnifier Move/Resize\" command";
    case MagShow:
      return "Undo the previous \"Magnifier Show\" command";
    case MagHide:
      return "Undo the previous \"Magnifier Hide\" command";
    // None and MagFit end here; the hint then has nothing before its bar and keeps only the
    // general text.
    default:
      return "";
  }
}
const char* ForwardHintOf(TViewHistoryKind kind) {
  using enum TViewHistoryKind;
  switch (kind) {
    case ZoomIn:
      return "Redo the \"Zoom In\" command";
    case ZoomOut:
      return "Redo the \"Zoom Out\" command";
    case ViewAll:
      return "Redo the \"View All\" command";
    case ScrollBar:
    case LittleStep:
    case Pan:
      return "Redo the pan/scroll operation";
    case MagZoomIn:
      return "Redo the \"Magnifier Zoom In\" command";
    case MagZoomOut:
      return "Redo the \"Magnifier Zoom Out\" command";
    case MagnifyAll:
      return "Redo the \"Magnifier Zoom All Diagram\" command";
    case MagStep:
    case MagLeftEdge:
    case MagRightEdge:
      return "Redo the \"Magnifier Move/Resize\" command";
    case MagShow:
      return "Redo the \"Magnifier Show\" command";
    case MagHide:
      return "Redo the \"Magnifier Hide\" command";
    default:
      return "";
  }
}
}  // namespace

std::string TTimingDiagram::BackHint() const {
  return std::string(BackHintOf(viewUndo_.empty() ? TViewHistoryKind::None : viewUndo_.back().HistoryKind)) +
         "|Go back in the view history list and Scroll and Zoom the diagram accordingly";
}

std::string TTimingDiagram::ForwardHint() const {
  // The redo list has its next step at the front, while the undo list has it at the back.
  return std::string(ForwardHintOf(viewRedo_.empty() ? TViewHistoryKind::None : viewRedo_.front().HistoryKind)) +
         "|Go forward in the view history list and Scroll and Zoom the diagram accordingly";
}

void TTimingDiagram::ClearViewHistory() {
  viewUndo_.clear();
  viewRedo_.clear();
}

// ---------------------------------------------------------------------------
// Scroll bar

int32_t TTimingDiagram::ScrollPositionOf(int64_t viewStart, int64_t total, int32_t max) {
  if (total <= 0) return 0;
  // The product is formed in 128 bits, since a long time multiplied by the bar's range may not fit
  // 64.
  const TInt128 p = TInt128{viewStart} * max / total;
  return static_cast<int32_t>(std::clamp<TInt128>(p, 0, max));
}

int64_t TTimingDiagram::ViewStartOf(int32_t position, int64_t viewStart, int64_t total, int32_t max) {
  if (position == 0 || max <= 0) return 0;
  const TInt128 coarse = TInt128{position} * total / max;
  // The bar is coarser than the time scale, so the part of viewStart below one bar step is carried
  // over. With max 100, total 10000 and viewStart 1234, own is 1200; position 20 gives 2000 + 34 =
  // 2034, and position 12 gives back 1234.
  const TInt128 own = (TInt128{viewStart} * max / total) * total / max;
  return Clamp64(coarse + (TInt128{viewStart} - own));
}

void TTimingDiagram::InitScrollBars() {
  scrollPosition_ = 0;
  VerticalScrollPosition = 0;
  if (view_) view_->ScrollBarMoved(0);
}

void TTimingDiagram::SetScrollPosition(int32_t p) {
  // Moving the view's bar may call back into ScrollBarChanged. With events off that call is
  // ignored; otherwise the program's own move would enter the history and shift the view.
  ScrollEventsOn = 0;
  scrollPosition_ = std::clamp(p, 0, kScrollBarMax);
  if (view_) view_->ScrollBarMoved(scrollPosition_);
  ScrollEventsOn = 1;
}

bool TTimingDiagram::ScrollBarChanged(int32_t position) {
  if (!ScrollEventsOn) return false;
  PushViewHistory(TViewHistoryKind::ScrollBar);
  scrollPosition_ = std::clamp(position, 0, kScrollBarMax);
  SyncViewFromScrollBar();
  ComputePanes();
  return true;
}

void TTimingDiagram::SyncViewFromScrollBar() {
  // The bar covers the recorded time, or the visible span if that is longer. SyncScrollBar must
  // use the same total, or positions would not convert back.
  const int64_t total = std::max(VisibleDuration(), transitions_.LastTime());
  View.ViewStart = total > 0 ? ViewStartOf(scrollPosition_, View.ViewStart, total, kScrollBarMax) : 0;
  if (View.ViewStart < 0) View.ViewStart = 0;
}

void TTimingDiagram::SyncScrollBar() {
  const int64_t total = std::max(VisibleDuration(), transitions_.LastTime());
  SetScrollPosition(ScrollPositionOf(View.ViewStart, total, kScrollBarMax));
}

// ---------------------------------------------------------------------------
// Zoom and pan

void TTimingDiagram::Zoom(TZoomStep step) {
  PushViewHistory(step == TZoomStep::In ? TViewHistoryKind::ZoomIn : TViewHistoryKind::ZoomOut);
  const int32_t width = DiagramWidth();
  const int64_t home = simulator_.MarkerTime;
  // Only a set home cursor anchors the zoom.
  const bool anchored = HomeCursorEnabled && home >= 0;
  int64_t anchorX = 0;
  if (anchored) {
    const int64_t left = DiagramXToTime(15);
    const int64_t right = DiagramXToTime(width - 15);
    // A home cursor outside the window, or within 15 pixels of its edge, is first brought back to
    // that margin, so there is a visible point to zoom around.
    if (home < left)
      View.ViewStart = std::max<int64_t>(0, View.ViewStart - (left - home));
    else if (home > right)
      View.ViewStart += home - right;
    ComputePanes();
    anchorX = TimeToDiagramX(home);
  }
  if (step == TZoomStep::In) {
    if (View.Scale > 1) View.Scale /= 2;
    // The pane scale is Scale / MagnifyFactor, so a factor above the scale would bring it to 0.
    if (View.MagnifierShown && View.MagnifyFactor > View.Scale) View.MagnifyFactor = View.Scale;
  } else if (View.Scale < MaximumScale) {
    View.Scale *= 2;
  }
  if (anchored) {
    ComputePanes();
    // anchorX now shows another time. Moving the start by the difference puts the home cursor back
    // on its pixel: if the pixel shows 900 and home is 1000, the view moves on by 100.
    View.ViewStart += home - DiagramXToTime(anchorX);
  }
  if (View.ViewStart < 0) View.ViewStart = 0;
  ComputePanes();
  SyncScrollBar();
}

void TTimingDiagram::ResetZoom() {
  View.Scale = kDefaultTimeScale;
  InitScrollBars();
  // The bar was just set to 0, and position 0 gives a view start of exactly 0.
  SyncViewFromScrollBar();
  ComputePanes();
}

int64_t TTimingDiagram::ViewAll(int64_t duration) {
  const int64_t w = DiagramWidth() - 30;
  // Nothing recorded: the scale stays.
  if (duration > 0 && w > 0) {
    const TInt128 d = duration;
    TInt128 n;
    const int64_t factor = View.MagnifyFactor;
    const int64_t magLeft = View.MagnifierLeft, magWidth = View.MagnifierWidth;
    // A magnified pixel covers only 1 / factor of the time of a plain one, so the width is counted
    // in units of 1 / factor pixel. With w 1000, a magnifier 200 wide further left and factor 8,
    // that is 800 * 8 + 200 = 6600 units.
    if (View.MagnifierShown && w >= magLeft && w <= magLeft + magWidth)
      n = d * 8 * factor / std::max<TInt128>(1, TInt128{magLeft} * factor + magWidth);
    else if (View.MagnifierShown && w > magLeft + magWidth)
      n = d * 8 * factor / std::max<TInt128>(1, TInt128{w - magWidth} * factor + magWidth);
    else
      n = d * 8 / w;
    // The first power of two above n: a duration of 1000 on 770 pixels gives n = 10 and scale 16,
    // which draws it 500 pixels wide. The next line keeps the magnified scale at 1 or more.
    TInt128 scale = 1;
    while (n != 0 && scale <= n) scale *= 2;
    scale = std::max<TInt128>(scale, View.MagnifierShown ? factor : 1);
    View.Scale = static_cast<int64_t>(std::min<TInt128>(scale, MaximumScale));
  }
  SetScrollPosition(0);
  View.ViewStart = 0;
  ComputePanes();
  // Returns the time 15 pixels to the right of the end of the duration.
  return DiagramXToTime(TimeToDiagramX(duration) + 15);
}

int64_t TTimingDiagram::ViewAllResults() {
  PushViewHistory(TViewHistoryKind::ViewAll);
  return ViewAll(transitions_.LastTime());
}

void TTimingDiagram::Pan(TPanKind kind) {
  using enum TPanKind;
  PushViewHistory(kind == LittleLeft || kind == LittleRight ? TViewHistoryKind::LittleStep : TViewHistoryKind::Pan);
  const int32_t width = DiagramWidth();
  const int64_t d = std::max<int64_t>(64, VisibleDuration());
  int64_t start = View.ViewStart;
  switch (kind) {
    case LittleLeft:
      start -= d / 32;
      break;
    case Left:
      start -= 8 * d / 32;
      break;
    case HalfPageLeft:
      start -= 16 * d / 32;
      break;
    case LittleRight:
      start += d / 32;
      break;
    case Right:
      start += 8 * d / 32;
      break;
    case HalfPageRight:
      start += 16 * d / 32;
      break;
    case Zero:
      start = 0;
      break;
    case Start:
      start = simulator_.StartTime - d / 8;
      break;
    case StartFocus:
      // The pixel is 70 percent of the width, so the start time lands right of the middle with
      // room for what came before it.
      start += simulator_.StartTime - DiagramXToTime((width / 2) * 2 * 70 / 100);
      break;
    case ValueCursor:
      start += simulator_.ValueCursorTime - DiagramXToTime(width / 2);
      break;
    case HomeWhenFar: {
      // s is the start that would centre the home cursor. The view moves only if the cursor is
      // more than 3/8 of the visible span off centre, so small moves do not make the picture jump.
      const int64_t s = simulator_.MarkerTime - d / 2;
      if (s - start > 3 * d / 8 || start - s > 3 * d / 8) start = s;
      break;
    }
    case Home:
      start += simulator_.MarkerTime - DiagramXToTime(width / 2);
      break;
  }
  if (start < 0) start = 0;
  // The whole visible span must stay below the limit, so the view stops one span before it and the
  // user is told.
  if (start > kMaxSimulationTime - d) {
    if (view_)
      view_->ShowInformation("Simulation time can't exceed " + std::to_string(kMaxSimulationTime / 1000) + " nS");
    start = std::max<int64_t>(0, kMaxSimulationTime - d);
  }
  View.ViewStart = start;
  ComputePanes();
  SyncScrollBar();
}

// ---------------------------------------------------------------------------
// Magnifier

int64_t TTimingDiagram::CheckedMagnifierFactor(int64_t factor) {
  // A power of two has a single bit set, so factor & (factor - 1) is 0 for 16 but 8 for 12.
  // Anything else, or a value outside 1 to 512, becomes 8.
  if (factor < 1 || factor > 512 || (factor & (factor - 1)) != 0) return 8;
  return factor;
}

bool TTimingDiagram::ToggleMagnifier() {
  // The kind is chosen from the state before the flip, and the old view is saved with it.
  PushViewHistory(View.MagnifierShown ? TViewHistoryKind::MagHide : TViewHistoryKind::MagShow);
  View.MagnifierShown = View.MagnifierShown ? 0 : 1;
  if (View.MagnifierShown) {
    FitMagnifierInView();
    ClampMagnifierFactor();
  }
  ComputePanes();
  return View.MagnifierShown != 0;
}

void TTimingDiagram::FitMagnifierInView() {
  const int64_t e = DiagramWidth() - (view_ ? view_->VerticalScrollBarWidth() : 0) - 10;
  const int64_t sum = int64_t{View.MagnifierLeft} + View.MagnifierWidth;
  if (sum > e && sum > 0) {
    // Left edge and width shrink by the same ratio: with e 800, left 600 and width 400 become 480
    // and 320, and the right edge is at 800. The sum is taken beforehand because the left edge
    // changes first.
    View.MagnifierLeft = static_cast<int32_t>(e * View.MagnifierLeft / sum);
    View.MagnifierWidth = static_cast<int32_t>(e * View.MagnifierWidth / sum);
  }
}

void TTimingDiagram::FitMagnifierToWidth() {
  const int64_t d = DiagramWidth() - 8;
  const int64_t c = int64_t{View.MagnifierLeft} + View.MagnifierWidth;
  if (c >= d && c > 0) {
    PushViewHistory(TViewHistoryKind::MagFit);
    // Shrinks in proportion like FitMagnifierInView, but not below a left edge of 8 and a width of
    // 30, the same limits ClampMagnifierEdge applies to a drag.
    View.MagnifierLeft = static_cast<int32_t>(std::max<int64_t>(8, View.MagnifierLeft * d / c));
    View.MagnifierWidth = static_cast<int32_t>(std::max<int64_t>(30, View.MagnifierWidth * d / c));
  }
}

void TTimingDiagram::ClampMagnifierFactor() {
  View.MagnifyFactor = CheckedMagnifierFactor(View.MagnifyFactor);
  if (View.MagnifierShown && View.MagnifyFactor > View.Scale) View.MagnifyFactor = View.Scale;
}

void TTimingDiagram::MagnifierZoom(TZoomStep step) {
  if (!View.MagnifierShown) return;
  if (step == TZoomStep::In) {
    PushViewHistory(TViewHistoryKind::MagZoomIn);
    if (View.MagnifyFactor < View.Scale && View.MagnifyFactor < 512) View.MagnifyFactor *= 2;
  } else {
    PushViewHistory(TViewHistoryKind::MagZoomOut);
    if (View.MagnifyFactor >= 2) View.MagnifyFactor /= 2;
  }
  ComputePanes();
  SyncScrollBar();
}

void TTimingDiagram::MagnifyAll() {
  if (!View.MagnifierShown) return;
  PushViewHistory(TViewHistoryKind::MagnifyAll);
  View.Scale = std::max<int64_t>(1, View.Scale / std::max<int64_t>(1, View.MagnifyFactor));
  View.MagnifyFactor = 1;
  // Keeps the time at the magnifier's left edge on its pixel. It must come before ComputePanes,
  // while Panes[1] still describes the old magnifier. With new scale 8, left edge 100 and offset
  // 3200, the start is (3200 - 1600) / 16 = 100.
  View.ViewStart = std::max<int64_t>(0, (Panes[1].SixteenStart - 2 * View.Scale * View.MagnifierLeft) / 16);
  ComputePanes();
  SyncScrollBar();
}

void TTimingDiagram::MoveMagnifier(TMagnifierStep step) {
  PushViewHistory(TViewHistoryKind::MagStep);
  if (step == TMagnifierStep::Right) {
    if (View.MagnifierLeft + View.MagnifierWidth < DiagramWidth() - 8) ++View.MagnifierLeft;
  } else if (View.MagnifierLeft > 8) {
    --View.MagnifierLeft;
  }
  ComputePanes();
}

void TTimingDiagram::DragMagnifierLeftEdge(int32_t x, TDragHistory history) {
  RestoreViewState();
  if (history == TDragHistory::Record) PushViewHistory(TViewHistoryKind::MagLeftEdge);
  View.MagnifierLeft = x;
  // The right edge stays where it was when the drag began: from left 100 and width 200, x 150
  // leaves a width of 150. With MagnifierKeepsWidth the whole magnifier moves instead.
  if (!MagnifierKeepsWidth) View.MagnifierWidth = DragBackup.MagnifierLeft + DragBackup.MagnifierWidth - x;
  ComputePanes();
}

void TTimingDiagram::DragMagnifierRightEdge(int32_t x, TDragHistory history) {
  // Restoring comes before saving, so the history gets the restored view and not a width from the
  // middle of the drag.
  if (history == TDragHistory::Record) {
    RestoreViewState();
    PushViewHistory(TViewHistoryKind::MagRightEdge);
  }
  View.MagnifierWidth = x - View.MagnifierLeft;
  ComputePanes();
}

bool TTimingDiagram::ClampMagnifierEdge(TMarkerKind kind, int32_t& x) const {
  const int32_t l = DragBackup.MagnifierLeft, w = DragBackup.MagnifierWidth, width = DiagramWidth();
  const int32_t old = x;
  if (kind == TMarkerKind::MagLeft) {
    // With left 100, width 200 and a window of 1000, the left edge may go to 792 when the width is
    // kept, and otherwise to 270, which leaves 30 pixels. The result tells whether x was already
    // allowed.
    const int32_t limit = MagnifierKeepsWidth ? width - w - 8 : l + w - 30;
    if (x > limit) x = limit;
    if (x < 8) x = 8;
  } else if (kind == TMarkerKind::MagRight) {
    if (x < l + 30) x = l + 30;
    if (x > width - 8) x = width - 8;
  } else {
    x = -1;
    return false;
  }
  return x == old;
}

bool TTimingDiagram::IsAwayFromMagnifierEdges(int32_t x) const {
  if (!View.MagnifierShown) return true;
  // Within three pixels counts as being on an edge.
  return std::abs(x - View.MagnifierLeft) > 3 && std::abs(x - GetMagnifierRight()) > 3;
}

void TTimingDiagram::UpdateViewActions(bool busy) {
  if (!view_) return;
  const bool on = !busy;
  const bool shown = View.MagnifierShown != 0;
  const int32_t width = DiagramWidth();
  const int64_t d = VisibleDuration();
  const int64_t start = View.ViewStart;
  auto set = [&](TViewAction action, bool visible, bool enabled, const std::string& hint = {}) {
    // While busy, actions keep their visibility but are all disabled.
    view_->SetViewAction(action, visible, on && enabled, hint);
  };
  set(TViewAction::ZoomIn, true, View.Scale >= 2);
  set(TViewAction::ZoomOut, true, View.Scale < MaximumScale);
  set(TViewAction::MagZoomIn, shown, shown && View.MagnifyFactor < View.Scale && View.MagnifyFactor < 512);
  set(TViewAction::MagZoomOut, shown, shown && View.MagnifyFactor >= 2);
  set(TViewAction::MagLeft, shown, shown && View.MagnifierLeft >= 9);
  set(TViewAction::MagRight, shown, shown && View.MagnifierLeft + View.MagnifierWidth < width - 8);
  set(TViewAction::MagnifyAll, shown, shown && View.MagnifyFactor >= 2);
  set(TViewAction::HistoryBack, true, CanGoBack(), BackHint());
  set(TViewAction::HistoryForward, true, CanGoForward(), ForwardHint());
  for (TViewAction action :
       {TViewAction::ScrollZero, TViewAction::HalfPageLeft, TViewAction::Left, TViewAction::LittleLeft})
    set(action, true, start > 0);
  for (TViewAction action : {TViewAction::LittleRight, TViewAction::Right, TViewAction::HalfPageRight})
    set(action, true, true);
  // Scrolling to the start is offered only when the start time lies left of the view, or in its
  // last 1/32 or beyond.
  const int64_t upTo = simulator_.StartTime;
  set(TViewAction::ScrollStart, true, upTo < start || upTo >= start + 31 * (d / 32));
  const int64_t home = simulator_.MarkerTime;
  set(TViewAction::ScrollHome, true,
      HomeCursorEnabled && home >= 0 && (home <= start + d / 32 || home >= start + 31 * (d / 32)));
}

int64_t TTimingDiagram::KeepTimeOnScreen(int64_t t) const {
  const int32_t width = DiagramWidth();
  if (t > DiagramXToTime(2) && t < DiagramXToTime(width - 2)) return t;
  // A time off the screen is replaced by the one 80 pixels left of the middle.
  return DiagramXToTime(width / 2 - 80);
}

void TTimingDiagram::EnsureStartVisible(bool reached, int64_t t, int64_t& time) {
  const int32_t width = DiagramWidth();
  // Pan recomputes the panes, so the conversion below already uses the new view.
  if (!(t > DiagramXToTime(0) && t < DiagramXToTime(width - 2))) Pan(TPanKind::Start);
  if (reached) time = DiagramXToTime(TimeToDiagramX(t) + width / 16);
}

}  // namespace zelk

namespace zelk {

std::string TTimingDiagram::StateNameText(int64_t value, const gant::TStateMachineInterpreter& machine) {
  const std::string code = std::to_string(value);
  // Codes are compared as decimal text, so a stored code with a leading zero does not match. The
  // first match wins.
  for (const gant::TStateNameEntry& entry : machine.StateNames)
    if (entry.CodeText == code) return entry.Name;
  return "No Name!";
}

bool TTimingDiagram::MachineStateTexts(TDigitComp& component, int32_t value, int& bits, std::string& code,
                                       std::string& name) {
  // Called through SimulatorCalls.StateTexts. On false the output arguments are left untouched, so
  // the caller must not read them.
  if (component.Kind != kKindFSM) return false;
  const TFSMBlockData* data = FSMBlockDataOf(component);
  const gant::TStateMachineInterpreter* machine = data ? data->Interpreter.get() : nullptr;
  if (!machine) return false;
  bits = std::clamp(machine->StateVarCount, 0, 32);
  code = StateCodeText(value, bits);
  name = StateNameText(value, *machine);
  return true;
}

}  // namespace zelk
