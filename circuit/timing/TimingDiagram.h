#pragma once
// The model behind the timing-diagram window: the time scale and its three
// panes (main view, magnifier, the part after the magnifier), conversions
// between times and pixels, the time texts, the track list, navigation with
// its view history, markers, start-value edits, the step-until mode, the
// input-edge editor with its undo and redo (the store's TEditHistory) and
// the value cursor.  It is created by the document container after the
// simulator and the transition store and freed before them.
//
// No Qt here: the window reaches the model through its operations and the
// model reaches the window only through TDiagramView, which the window
// attaches and detaches.  Track widgets are named by their index in the
// track list, never by pointer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/timing/EditHistory.h"
#include "circuit/timing/MarkerKind.h"
#include "circuit/records/InputVectors.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/values/TraceSites.h"

namespace zelk {}  // namespace zelk
namespace gant {
class TStateMachineInterpreter;
}
namespace zelk {

// One pixel spans Scale / 8 ps; the scale after creation and after a reset.
constexpr int64_t kDefaultTimeScale = 0x8000;
// Range of the horizontal scroll bar.
constexpr int32_t kScrollBarMax = 32000;

// History kinds of the view state.
enum class TViewHistoryKind : uint8_t {
  None = 0,
  ZoomIn = 1,
  ZoomOut = 2,
  ViewAll = 3,
  ScrollBar = 4,
  LittleStep = 5,
  Pan = 6,
  MagZoomIn = 7,
  MagZoomOut = 8,
  MagnifyAll = 9,
  MagStep = 10,
  MagLeftEdge = 11,
  MagRightEdge = 12,
  MagFit = 13,
  MagShow = 14,
  MagHide = 15,
};

struct TDiagramViewState {
  int64_t ViewStart = 0;
  int64_t Scale = kDefaultTimeScale;
  int64_t MagnifyFactor = 8;
  uint8_t MagnifierShown = 0;
  int32_t MagnifierLeft = 50;
  int32_t MagnifierWidth = 100;
  TViewHistoryKind HistoryKind = TViewHistoryKind::None;
  bool operator==(const TDiagramViewState&) const = default;
};

struct TDiagramPane {
  int32_t LeftX = 0;
  int32_t RightX = 0;
  int64_t Scale = kDefaultTimeScale;
  int64_t WideLeftX = 0;
  int64_t SixteenStart = 0;
  int64_t PixelOffset = 0;
  // Not zero before the first layout, so that no conversion divides by zero.
  int64_t ConversionScale = 1;
  int64_t DurationScale = 1;
  int64_t StartTime = 0;
  int64_t EndTime = 1;
  int64_t TraceStep = 1;
  int64_t ReferenceStep = 1;
  int64_t RulerStep = 0;
  int64_t RulerHalfStep = 0;
  std::array<uint8_t, 4> RulerFlags{};  // major, middle, minor ticks, labels
};

// Step-until kinds.
enum class TStepKind : uint8_t { Off = 0, Rise = 1, Fall = 2, AnyEdge = 3, DataChange = 4, Fetch = 5 };
constexpr size_t kStepKindCount = static_cast<size_t>(TStepKind::Fetch) + 1;

// A step through the view history.
enum class THistoryStep : uint8_t { Back, Forward };
// A zoom of the view or of the magnifier: in doubles the detail, out halves it.
enum class TZoomStep : uint8_t { In, Out };
// Where a pan moves the view: by 1/32, 1/4 or half of the visible time to
// either side, to time zero, to just before the simulation start, to the
// start cursor at 70% of the width (the start focus), or to centre the
// value cursor or the home cursor (HomeWhenFar only when it is off the
// middle by more than 3/8 of the visible time).
enum class TPanKind : uint8_t {
  LittleLeft,
  Left,
  HalfPageLeft,
  LittleRight,
  Right,
  HalfPageRight,
  Zero,
  Start,
  StartFocus,
  ValueCursor,
  HomeWhenFar,
  Home
};

// A time text in full (every unit down to pS) or compact (two units).
enum class TTimeTextForm : uint8_t { Compact, Full };
// A one-pixel step of the magnifier.
enum class TMagnifierStep : uint8_t { Left, Right };
// Whether an edge drag of the magnifier enters the view history.
enum class TDragHistory : uint8_t { Record, Skip };

// The view actions in the window's order.
enum class TViewAction : uint8_t {
  ScrollZero,
  HalfPageLeft,
  Left,
  LittleLeft,
  LittleRight,
  Right,
  HalfPageRight,
  ScrollHome,
  ScrollStart,
  ZoomIn,
  ZoomOut,
  MagZoomIn,
  MagZoomOut,
  HistoryBack,
  HistoryForward,
  MagLeft,
  MagRight,
  MagnifyAll
};
constexpr size_t kViewActionCount = static_cast<size_t>(TViewAction::MagnifyAll) + 1;

// What the model asks of the window.  Every operation has a harmless
// default so that a model without a window (tests, after the window went)
// keeps working.
class TDiagramView {
 public:
  virtual ~TDiagramView() = default;
  // Client width of the diagram paint box and width of the vertical scroll bar.
  virtual int32_t DiagramWidth() const { return 1000; }
  virtual int32_t VerticalScrollBarWidth() const { return 0; }
  virtual void ScrollBarMoved(int32_t /*position*/) {}
  virtual void ShowInformation(const std::string& /*text*/) {}
  virtual void ShowException(const std::string& /*text*/) {}
  virtual void SetViewAction(TViewAction /*action*/, bool /*visible*/, bool /*enabled*/, const std::string& /*hint*/) {}
  virtual void ValuePanelChanged(const std::string& /*caption*/, int32_t /*gridRow*/) {}
  virtual void TracksChanged() {}
};

// What the model asks of the simulator besides its public fields: the
// owner fills these in; an empty one is skipped.
struct TDiagramSimulatorCalls {
  std::function<void(TDigitComp&, int32_t)> SetInitialValue;
  std::function<bool(TDigitComp&)> SyncMicroComputerTime;
  std::function<void(TVerticalList&)> GetVerticalList;
  std::function<void(const TVerticalList&)> StoreVerticalList;
  // State-bit count, state code and name of a state machine's state; false
  // without its interpreter.
  std::function<bool(TDigitComp&, int32_t, int&, std::string&, std::string&)> StateTexts;
};

// One track widget as the model knows it.
struct TTrackInfo {
  int32_t EntryIndex = -1;  // observed entry = component index of the store
  int64_t ComponentID = 0;
  uint8_t Kind = 0;
  uint64_t ObservedMask = 0;
  int32_t Zoom = 1;  // 1, 2, 4, 8 or 16
  bool GridShown = true;
  bool Expanded = false;
  bool InputFont = false;              // navy for input components
  std::string Name;                    // cut, without the "!" marker
  int32_t OverlinePosition = 0;        // 1-based character of the overline start, 0 none
  std::string Caption;                 // prefix + name
  bool Unnamed = false;                // the component has no name: its widget shows the prefix too
  std::vector<uint8_t> SubTrackShown;  // rows k >= 1
  // Layout (from ScrollCountTrackList).
  int32_t RowPosition = 0;  // y of the widget's first row (main row top + 12)
  bool Visible = true;
  int32_t TrackHeight() const { return 14 * Zoom + 1; }
  int32_t RowPitch() const { return 14 * Zoom + 8; }
  int32_t RowCount() const;
};

// Where a laid-out row stands: drawn, above or below the visible area, or
// hidden (a sub-row not shown).
enum class TRowStatus : uint8_t { Hidden, Drawn, Above, Below };

// The time-reference lines: none, or at the reference track's rising
// edges, its falling ones or both.
enum class TReferenceEdges : uint8_t { Off, Rising, Falling, Both };
constexpr size_t ReferenceEdgesIndex(TReferenceEdges edges) { return static_cast<size_t>(edges); }

// One painted row.
struct TTrackRow {
  int32_t Row = 0;
  int32_t Component = -1;
  int32_t Track = 0;
  int32_t RowK = 0;
  TRowStatus Status = TRowStatus::Hidden;
  int32_t Top = 0;
  int32_t Bottom = 0;
};

// The value-cursor marks.
struct TValueMarks {
  int32_t MarkA = -1;
  int32_t MarkB = -1;
  uint8_t Band = 0;
  int32_t RowTop = -1;
  int32_t RowBottom = -1;
  TRowStatus RowStatus = TRowStatus::Hidden;
};

// Texts of one value-grid cell.
// The preview of an input edit in the diagram's pixels, drawn by the window
// as it follows the pointer: what a click would insert or pick, where a
// grabbed edge would land, or which edges a delete click would remove.
struct TEditPreview {
  struct TSegment {
    int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  };
  std::vector<TSegment> Levels;  // horizontal level lines
  std::vector<TSegment> Edges;   // the edges between them
  std::vector<int64_t> Guides;   // vertical guides at new edges
  std::vector<int64_t> DeleteMarks;
  bool Refused = false;  // a click here does nothing: a cross at RefusedX
  int64_t RefusedX = 0;
  bool ArrowLeft = false, ArrowRight = false;  // the edit goes on beyond the border
  int32_t RowTop = 0, RowBottom = 0, RowMid = 0;
  bool Empty() const { return Levels.empty() && Edges.empty() && Guides.empty() && DeleteMarks.empty() && !Refused; }
};

// What a click on an input row does: nothing, refused (too close to other
// edges), insert at the outcome's Times, or pick up the edge at the click
// or the next one.
enum class TClickRule : uint8_t { Nothing, Refused, Insert, PickEdge, PickNext };
struct TClickOutcome {
  TClickRule Rule = TClickRule::Nothing;
  TInsertTimes Times;
};

// Where a grabbed edge lands: nowhere (dropped too far off its room),
// refused (no room between its neighbours), or moved to NewTime: where it
// was dropped, or pushed clear of the previous or the next edge.
enum class TDropRule : uint8_t { Away, Move, AfterPrevious, BeforeNext, NoRoom };
struct TDropOutcome {
  TDropRule Rule = TDropRule::Away;
  int64_t NewTime = 0;
};
constexpr bool DropMoves(TDropRule rule) {
  return rule == TDropRule::Move || rule == TDropRule::AfterPrevious || rule == TDropRule::BeforeNext;
}

// An edge under a delete click: none (or not after the simulated time),
// one that may go, or one too close to the next to show its deletion.
enum class TEdgeClass : uint8_t { None, Deletable, TooClose };

// What an edit preview shows: an insert or pick, the drop of the grabbed
// edge, or a delete.
enum class TEditPreviewKind : uint8_t { Click, Drop, Delete };

struct TValueCellTexts {
  std::string T1, T2, T3, T4;
  int32_t X2 = 0, X3 = 0, X4 = 0;  // in units of W (letter width) plus the constant
};

class TTimingDiagram : public TBasicObject {
 public:
  // ScreenWidth is the width of the screen in pixels (the zoom-out limit and
  // the pixel clamp depend on it).
  TTimingDiagram(TSimulationShared& simulator, TTransitions& transitions, int32_t screenWidth = 1920);
  ~TTimingDiagram();
  TTimingDiagram(const TTimingDiagram&) = delete;
  TTimingDiagram& operator=(const TTimingDiagram&) = delete;

  // From 2, doubled while it is not above (the maximum time x 8 div
  // (ScreenWidth - 10)) div 2.
  static int64_t MaximumScaleFor(int32_t screenWidth);

  TSimulationShared& Simulator() const { return simulator_; }
  TTransitions& Transitions() const { return transitions_; }
  TEditHistory& EditHistory() { return edits_; }

  // --- window link
  void AttachView(TDiagramView* view);
  // Forgets everything the window gave (call before the window goes).
  void DetachView();
  TDiagramView* AttachedView() const { return view_; }
  // What the diagram asks of the simulator (the document sets it once).
  const TDiagramSimulatorCalls& GetSimulatorCalls() const { return SimulatorCalls; }
  void SetSimulatorCalls(TDiagramSimulatorCalls calls) { SimulatorCalls = std::move(calls); }

  // --- conversions
  static int64_t PixelToTimeOf(int64_t x, int64_t left, int64_t scale, int64_t sixteenStart) {
    return ((x - left) * 2 * scale + sixteenStart + 8) / 16;
  }
  static int64_t TimeToPixelOf(int64_t t, int64_t scale, int64_t sixteenStart, int64_t left) {
    return (16 * t - sixteenStart + scale + 2 * scale * left) / (2 * scale);
  }
  static int64_t PaneOffsetOf(int64_t x, int64_t left, int64_t scale, int64_t sixteenStart) {
    return sixteenStart + 2 * scale * (x - left);
  }
  static int64_t PixelsToDuration(int64_t scale, int64_t n) { return n * scale / 8; }
  static int64_t DoubleProduct(int64_t a, int64_t b) { return 2 * a * b; }
  static int64_t DurationToPixelsOf(int64_t scale, int64_t d) { return scale > 0 ? d * 8 / scale : 0; }
  int64_t DurationToPixels(int64_t d) const { return d * 8 / CurrentDurationScale; }
  int64_t ViewTimeToPixel(int64_t scale, int64_t t) const;
  // Selects the pane whose conversion the painter uses.
  void UsePane(int pane);
  int64_t PaneTimeToPixel(int64_t t) const;
  int64_t TimeToDiagramX(int64_t t) const;
  int PaneAtX(int64_t x) const;
  int64_t DiagramXToTime(int64_t x) const;
  int64_t VisibleDuration() const;
  int32_t DiagramWidth() const;
  void ComputePanes();
  static void ComputeRulerSteps(TDiagramPane& pane);

  // --- texts
  static std::string TimeText(int64_t t, TTimeTextForm form);
  std::string ScaleText() const;
  static std::string StateCodeText(int64_t value, int digits);
  // Name of the first state whose code text is Value in decimal, else "No Name!".
  static std::string StateNameText(int64_t value, const gant::TStateMachineInterpreter& machine);
  // The state texts from the machine's interpreter (the default of
  // SimulatorCalls.StateTexts); false without an interpreter.
  static bool MachineStateTexts(TDigitComp& component, int32_t value, int& bits, std::string& code, std::string& name);
  // The decimal separator of the compact time texts (the user's locale).
  static void SetDecimalSeparator(const std::string& separator);
  static const std::string& DecimalSeparator();

  // --- view history and navigation
  void PushViewHistory(TViewHistoryKind kind);
  bool ViewHistoryBack();
  bool ViewHistoryForward();
  void StepViewHistory(THistoryStep step);
  bool CanGoBack() const { return !viewUndo_.empty(); }
  bool CanGoForward() const { return !viewRedo_.empty(); }
  std::string BackHint() const;
  std::string ForwardHint() const;
  void ClearViewHistory();
  const std::vector<TDiagramViewState>& ViewUndoList() const { return viewUndo_; }
  void SaveViewState() { DragBackup = View; }
  void RestoreViewState() { View = DragBackup; }
  void ApplyViewState(const TDiagramViewState& state);

  void InitScrollBars();
  void SetScrollPosition(int32_t p);
  bool ScrollBarChanged(int32_t position);
  void SyncViewFromScrollBar();
  void SyncScrollBar();
  int32_t ScrollPosition() const { return scrollPosition_; }
  // The 128-bit mapping between a view start and a scroll position.
  static int32_t ScrollPositionOf(int64_t viewStart, int64_t total, int32_t max);
  static int64_t ViewStartOf(int32_t position, int64_t viewStart, int64_t total, int32_t max);

  void Zoom(TZoomStep step);
  void ResetZoom();
  int64_t ViewAll(int64_t duration);
  int64_t ViewAllResults();
  void Pan(TPanKind kind);

  bool ToggleMagnifier();
  void MagnifierZoom(TZoomStep step);
  void MagnifyAll();
  void MoveMagnifier(TMagnifierStep step);
  void DragMagnifierLeftEdge(int32_t x, TDragHistory history);
  void DragMagnifierRightEdge(int32_t x, TDragHistory history);
  bool ClampMagnifierEdge(TMarkerKind kind, int32_t& x) const;
  bool IsAwayFromMagnifierEdges(int32_t x) const;
  void FitMagnifierToWidth();
  void FitMagnifierInView();
  void ClampMagnifierFactor();
  // A factor read from the settings: a power of two from 1 to 512, else 8.
  static int64_t CheckedMagnifierFactor(int64_t factor);
  bool GetMagnifierShown() const { return View.MagnifierShown != 0; }
  void PutMagnifierShown(bool shown) { View.MagnifierShown = shown ? 1 : 0; }
  int64_t GetMagnifierFactor() const { return View.MagnifyFactor; }
  void PutMagnifierFactor(int64_t factor) { View.MagnifyFactor = CheckedMagnifierFactor(factor); }
  int32_t GetMagnifierLeft() const { return View.MagnifierLeft; }
  void PutMagnifierLeft(int32_t x) { View.MagnifierLeft = x; }
  int32_t GetMagnifierWidth() const { return View.MagnifierWidth; }
  void PutMagnifierWidth(int32_t w) { View.MagnifierWidth = w; }
  int32_t GetMagnifierRight() const { return View.MagnifierLeft + View.MagnifierWidth; }
  void UpdateViewActions(bool busy);
  int64_t DefaultCursorTime() const { return DiagramXToTime(60); }
  int64_t KeepTimeOnScreen(int64_t t) const;
  // Scrolls the new start T into view; when the run reached its end time,
  // the next end time lies a sixteenth of the width past it.
  void EnsureStartVisible(bool reached, int64_t t, int64_t& time);

  // --- markers, switches, start values, step-until
  TMarkerKind HitTestMarker(int32_t x);
  bool ClampMarkerTime(TMarkerKind kind, int64_t& t) const;
  int64_t MarkerTime(TMarkerKind kind) const;
  void SetTimeMeterActive(bool on);
  bool IsTimeMeterIncomplete() const;
  void SetValueCursorActive(bool on);
  void ToggleValueCursorFollow();
  void ToggleStartFocus();
  bool ChangeInitialBinaryValue(int32_t value, int track);
  bool ChangeInitialArray4Value(int32_t value, int track);
  bool ChangeInitialArray8Value(int32_t value, int track);
  bool ChangeClockParams(int32_t rateIndex, int32_t startLevel, int track);
  bool ChangeInitMSFObservedTracks(int track, uint64_t mask);
  bool ChangeInitMicroObservedTracks(int track, uint64_t mask);
  void ApplyInitialValues(TTrackInit mode);
  void SetStepMode(TStepKind kind, int track);
  bool StepButtonClick(int track);
  void SelectFetchStep(int64_t componentID);
  bool GetStepTrack(int& track) const;
  void ClearStepMode();
  void CancelStepMode();
  // Whether a step action applies to a track: visible and enabled.
  void StepActionState(int track, TStepKind kind, bool& visible, bool& enabled) const;

  // --- tracks
  void BuildTrackList();
  void FreeTrackControls() { Tracks.clear(); }
  bool HasTracks() const { return !Tracks.empty(); }
  int TrackCount() const { return static_cast<int>(Tracks.size()); }
  TTrackInfo* Track(int i) { return i >= 0 && i < TrackCount() ? &Tracks[static_cast<size_t>(i)] : nullptr; }
  const TTrackInfo* Track(int i) const {
    return i >= 0 && i < TrackCount() ? &Tracks[static_cast<size_t>(i)] : nullptr;
  }
  int TrackOfComponent(int32_t entryIndex) const;
  int TrackAt(int32_t y) const;
  void ScrollCountTrackList();
  void SaveTrackOrder();
  void LoadTrackOrder();
  void StoreTrackOrder();
  void MoveTrackOrder(int from, int to);
  static std::string TrackCaptionPrefix(uint8_t kind);
  // Name as a track shows it: "!" removed, cut to 10 characters + "...".
  static std::string TrackName(const std::string& name, int32_t& overline);
  static int RowTrackIndex(uint8_t kind, int k);
  // The per-track settings (out-of-range indexes are ignored); each lays the
  // tracks out again and keeps the stored order current.
  void GrowTrack(int track);
  void ShrinkTrack(int track);
  void ToggleTrackGrid(int track);
  void SetTrackExpanded(int track, bool expanded);
  // Labels of the sub-tracks of array components ("Sw 0", "Led 3", "High 1"...).
  static std::vector<std::string> SubTrackLabels(uint8_t kind);
  // Sub-track labels of a track in row order (array bits, a state machine's
  // signals with its interpreter, a micro computer's with its board), and
  // the description a label's hint puts in front of its name.
  std::vector<std::string> SubTrackNames(int track) const;
  static std::string SubTrackDescription(uint8_t kind, int label, int machineInputs);
  // Whether sub-track Label is traced: array bits always; the state row and
  // the clock always; other signals of state machines and micro computers
  // by their bit of the track's mask.
  static bool SubTrackTraced(uint8_t kind, uint64_t mask, int label, int machineInputs);
  // Inputs of the state machine on a track (0 for other kinds).
  int MachineInputsOf(int track) const;
  // Sizes SubTrackShown by the labels and sets it from the mask.
  void UpdateSubTrackRows(int track);
  void StoreTrackRow(const TTrackRow& row);
  void TrimTrackRows(size_t n);
  void ClearTrackRows() { TrackRows.clear(); }

  // --- input-edge editing
  bool FindInputRow(int32_t y, uint8_t& kind, int32_t& rowY, int32_t& rowK, int& track);
  bool ChangeInputTransition(uint8_t& changed, uint8_t& dragging, int64_t t);
  TClickOutcome ClickRule(int64_t t, const TEditEdge& edge) const;
  TDropOutcome DropRule(int64_t t, const TEdgeNeighbours& around) const;
  bool InsertInputTransition(const TTransitionCluster& current, int64_t currentIndex, TInsertTimes times);
  bool MoveInputTransition(int32_t component, int32_t track, int64_t newTime, int64_t edgeIndex);
  bool DeleteInputTransition(int64_t edgeIndex, int64_t closingIndex);
  TEdgeClass ClassifyEdgeAt(int64_t t, TEdgeNear& near);
  TEdgeClass EdgeClassAt(int64_t t);
  bool DeleteEdgeAt(int64_t t);
  // The preview of Kind at time T on the edit target's row, for a view
  // Width pixels wide; false when there is nothing to show.
  bool EditPreviewAt(TEditPreviewKind kind, int64_t t, int32_t width, TEditPreview& preview);
  void Undo();
  void Redo();
  bool IsEditUndoListEmpty() const { return edits_.UndoEmpty(); }
  bool IsEditRedoListEmpty() const { return edits_.RedoEmpty(); }
  std::string GetUndoCaption() const { return edits_.UndoCaption(); }
  std::string GetRedoCaption() const { return edits_.RedoCaption(); }
  void ClearEditLists() {
    edits_.Clear();
    EndDrag();
  }
  void EndDrag() {
    DragComponent = -1;
    DragTrack = 0;
    DragEdge = -1;
  }
  void ForgetEditTarget() { EditComponent = -1; }

  // --- value cursor and panel
  bool PlaceValueCursor(int32_t x, int32_t y, int64_t time);
  bool MoveValueCursorToTime(int64_t& newTime, int64_t t);
  void RefreshValueCursor();
  void ClearValueCursorMarks() { Marks = {}; }
  void ClearValueCursor();
  void SaveValueCursor();
  void RestoreValueCursor();
  bool IsValueCursorOnRow() const { return Marks.RowStatus != TRowStatus::Hidden; }
  int32_t CursorGridRowOf(int64_t index, int64_t count) const;
  static int32_t LevelToY(int32_t level, int32_t top, int32_t bottom);
  std::string ValuePanelCaption() const;
  static std::string KindCaption(uint8_t kind);
  // Texts of grid row Row for the selected track; false when the row shows nothing.
  bool ValueCellTexts(int32_t row, TValueCellTexts& texts);
  static void HexValueTexts(int32_t value, int digits, std::string& shortText, std::string& longText);
  // Hex digits of a bus track (dip switch and display values, micro computer
  // ports), 0 for other tracks.
  static int HexDigitsOf(uint8_t kind, int track);
  bool GetValueTimeAt(int32_t row, int64_t& time);
  std::string GetValueTimeText(int32_t row);
  bool IsInstructionTrackSelected() const;
  void ShowObjectCodeAtRow(int32_t row);

  // --- view state and panes (read-only; the operations above move them)
  const TDiagramViewState& GetView() const { return View; }
  // The view as it was when a drag began.
  const TDiagramViewState& GetDragBackup() const { return DragBackup; }
  // Shows the diagram from time Start / at Scale, as they are (no history,
  // no clamp: the caller computes the panes).
  void SetViewStart(int64_t start) { View.ViewStart = start; }
  void SetScale(int64_t scale) { View.Scale = scale; }
  const std::array<TDiagramPane, 3>& GetPanes() const { return Panes; }
  int64_t GetMaximumScale() const { return MaximumScale; }
  int64_t GetViewEndTime() const { return ViewEndTime; }
  int64_t GetPixelOffset() const { return CurrentPixelOffset; }
  int64_t GetConversionScale() const { return CurrentConversionScale; }
  int64_t GetPixelClamp() const { return PixelClamp; }
  // Whether a magnifier edge drag keeps the magnifier's width (a setting).
  bool GetMagnifierKeepsWidth() const { return MagnifierKeepsWidth; }
  void SetMagnifierKeepsWidth(bool keep) { MagnifierKeepsWidth = keep; }

  // --- cursors
  // End, Home or Value while the user places it (it is drawn by the pointer).
  bool IsCursorMoving(TMarkerKind kind) const {
    switch (kind) {
      case TMarkerKind::End:
        return EndCursorMoving != 0;
      case TMarkerKind::Home:
        return HomeCursorMoving != 0;
      case TMarkerKind::Value:
        return ValueCursorMoving != 0;
      default:
        return false;
    }
  }
  void SetCursorMoving(TMarkerKind kind, bool moving);
  void StopCursorMoves() { EndCursorMoving = HomeCursorMoving = ValueCursorMoving = 0; }
  bool IsHomeCursorEnabled() const { return HomeCursorEnabled != 0; }
  void SetHomeCursorEnabled(bool enabled) { HomeCursorEnabled = enabled ? 1 : 0; }
  bool IsValueCursorEnabled() const { return ValueCursorEnabled != 0; }
  bool IsTimeMeterOn() const { return TimeMeterOn != 0; }
  bool GetValueCursorFollows() const { return ValueCursorFollows != 0; }

  // --- time reference and step mode
  int32_t GetReferenceTrack() const { return ReferenceTrack; }
  TReferenceEdges GetReferenceMode() const { return ReferenceMode; }
  // The track whose edges the diagram draws as lines, and which edges.
  void SetReference(int32_t track, TReferenceEdges mode) {
    ReferenceTrack = track;
    ReferenceMode = mode;
  }
  TStepKind GetStepModeKind() const { return StepModeKind; }
  int64_t GetStepReferenceID() const { return StepReferenceID; }

  // --- track list, rows and vertical scroll
  const std::vector<TTrackInfo>& GetTracks() const { return Tracks; }
  const std::vector<TTrackRow>& GetTrackRows() const { return TrackRows; }
  const TVerticalList& GetTrackOrder() const { return TrackOrder; }
  // Scrolls the track list to the vertical scroll bar's Position.
  void ScrollTracksTo(int32_t position) {
    VerticalScrollPosition = position;
    ScrollCountTrackList();
  }
  int32_t GetVerticalScrollPosition() const { return VerticalScrollPosition; }
  int32_t GetVerticalScrollMax() const { return VerticalScrollMax; }

  // --- value panel and edit target
  const TValueMarks& GetMarks() const { return Marks; }
  int32_t GetCursorGridRow() const { return CursorGridRow; }
  int32_t GetVisibleGridRows() const { return VisibleGridRows; }
  // The value grid shows Rows rows (at least 2).
  void SetVisibleGridRows(int32_t rows) { VisibleGridRows = rows; }
  // The input row an edit click chose: component, its track, and the row's y.
  void SetEditTarget(int32_t component, int32_t track) {
    EditComponent = component;
    EditTrack = track;
  }
  void SetEditTarget(int32_t component, int32_t track, int32_t rowY) {
    SetEditTarget(component, track);
    EditRowY = rowY;
  }
  int32_t GetDragComponent() const { return DragComponent; }
  int64_t GetDragEdge() const { return DragEdge; }

 private:
  // Tests set the few states a window reaches only through a stored circuit
  // or a painted row.
  friend struct TTimingDiagramProbe;

  // Fields.
  TDiagramSimulatorCalls SimulatorCalls;
  TVerticalList TrackOrder;
  int32_t ReferenceTrack = 0;
  TReferenceEdges ReferenceMode = TReferenceEdges::Off;
  uint8_t ScrollEventsOn = 1;
  std::array<TDiagramPane, 3> Panes{};
  TDiagramViewState View;
  TDiagramViewState DragBackup;
  bool MagnifierKeepsWidth = false;
  int64_t MaximumScale = 2;
  int64_t ViewEndTime = 0;
  int64_t CurrentPixelOffset = 0;
  int64_t CurrentConversionScale = 1;
  int64_t CurrentDurationScale = 1;
  int64_t PixelClamp = 0;
  // Cursor and marker flags.
  uint8_t EndCursorMoving = 0, HomeCursorMoving = 0, ValueCursorMoving = 0;
  uint8_t TimeMeterOn = 0, HomeCursorEnabled = 0, ValueCursorEnabled = 0, StartFocus = 0;
  TStepKind StepModeKind = TStepKind::Off;
  // The step reference follows its component (the track list may be reordered).
  int64_t StepReferenceID = -1;
  std::vector<TTrackInfo> Tracks;
  std::vector<TTrackRow> TrackRows;
  uint8_t ValueCursorFollows = 0;
  int32_t VisibleGridRows = 2;
  int32_t ValueGridRow = 0;
  TValueMarks Marks;
  TValueMarks SavedMarks;
  int32_t CursorGridRow = 0;
  int32_t VerticalScrollPosition = 0;
  int32_t VerticalScrollMax = 0;
  // Edit target and drag state.
  int32_t EditComponent = -1;
  int32_t EditTrack = 0;
  int32_t EditRowY = 0;
  int32_t EditRowHeight = 0;
  int32_t DragComponent = -1;
  int32_t DragTrack = 0;
  int64_t DragEdge = -1;

  void Report(TTraceSite site, const std::exception& error) const;
  void AfterEditStep(const TEditEntry* entry, TEditStep step);
  int64_t NextStopFor(const TTrackInfo& track, TStepKind kind) const;
  void RefreshValuePanel();
  void SetMarksFromStore();
  bool ApplyObservedTracks(int track, uint64_t mask, bool micro);

  TSimulationShared& simulator_;
  TTransitions& transitions_;
  TEditHistory edits_;
  TDiagramView* view_ = nullptr;
  TDiagramView fallbackView_;
  std::vector<TDiagramViewState> viewUndo_;
  std::vector<TDiagramViewState> viewRedo_;  // front = next forward step
  int32_t scrollPosition_ = 0;
};

}  // namespace zelk
