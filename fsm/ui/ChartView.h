#pragma once
// The chart's paint box: one sheet at a zoom with its grid, the objects, the
// inverting feedback of drags, and the editing by mouse and keys (tools,
// snapping, placement rules, rubber band, move, line ends, Delete, Esc,
// hover text).  The chart model is TChartModel; this draws and drives it.

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "fsm/ui/EditRules.h"
#include "fsm/ui/Settings.h"
#include "fsm/ChartModel.h"

class QPainter;

namespace gant::ui {

enum TTool : uint8_t {
  ToolNone = 0,
  ToolSelect = 1,
  ToolState = 2,
  ToolCondOutput = 3,
  ToolDecision = 4,
  ToolLine = 5
};

// Drawing modes of PaintObjects; from Selected on only the selection is drawn.
enum class TDrawMode : uint8_t {
  All,
  Screen,
  Selected,
  SelectedHighlighted,
  MoveAllowed,
  MoveRefused,
  Erase,
};

struct TFeedback {
  bool Shown = false;
  int Kind = 0;
  TPoint Corner1, Corner2, Anchor, Moving;
};

// What the chart view tells its owner.
struct TChartEvents {
  std::function<void()> Modified;
  std::function<void()> SelectionChanged;     // refresh the property window
  std::function<void()> ToolBackToSelection;  // a block was placed
  std::function<void(int panel, const QString&)> Status;
};

class TChartView : public QWidget {
 public:
  TChartView(TChartModel& chart, TSettings& options, QWidget* parent = nullptr);

  TChartModel& Chart() { return chart_; }
  TChartEvents Events;

  // Layout, zoom and paper.
  void SetLayout(bool repaint);
  int Zoom() const { return zoom_; }
  void SetZoom(int zoom);
  void ZoomIn();
  void ZoomOut();
  int MarginPixels() const { return margin_; }
  int PaperIndex() const { return PaperIndexOfCode(chart_.PaperCode); }
  void SetPaperIndex(int index);
  // False (and the old paper kept, with the warning) when the drawing does
  // not fit the new paper.
  bool ChangePaper(int index, const std::function<void(const std::string&)>& warn);
  void SetPageView(bool on);
  std::string PaperName() const;
  // Drawing area in chart units.
  TRect DrawingArea() const { return {0, 0, areaW_, areaH_}; }

  // Tools and selection.
  TTool Tool() const { return tool_; }
  void SetTool(TTool tool);
  void ClearSelection();
  void SelectAll();
  void UpdateSelectionFrame();
  void ReleaseSelection();
  bool Dragging() const { return rubber_ || move_ || lineEnd_ != 0 || inserting_; }

  // The sixteen drawing colours of this window (a print may swap them).
  std::array<QColor, 16>& Colours() { return colours_; }

  // Painting.
  // Paints the sheet, the grid, the objects and the shown feedback into the
  // screen buffer (what paintEvent shows).
  void RenderBuffer();
  const QImage& Buffer() const { return buffer_; }
  void Repaint();
  void PaintObjects(QPainter& p, TDrawMode mode, QPoint origin, int zoom);
  void ShowFeedback(const TFeedback& fb);
  void HideFeedback();
  const TFeedback& Feedback() const { return fb_; }
  void HighlightState(int32_t code);

  // The picture of the selection (of all objects when none is selected),
  // with 20 units around it; a null image when it is larger than we accept.
  QImage SelectionPicture(std::string& error);

  // Pixel position of a chart point at the current zoom (64-bit safe).
  QPoint ToPixel(int64_t x, int64_t y) const;

  // Handlers (public so that tests and the window can feed them).
  void PressAt(QPoint pixel, Qt::MouseButton button);
  void MoveTo(QPoint pixel, Qt::MouseButtons buttons);
  void ReleaseAt(QPoint pixel, Qt::MouseButton button);
  bool KeyDown(int key, Qt::KeyboardModifiers mods);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  struct TPaintState;
  void DrawSheet(QPainter& p);
  void DrawGrid(QPainter& p);
  void DrawObject(QPainter& p, const TObjRecord& o, TDrawMode mode, bool selected, const TPaintState& ps);
  void DrawFeedback(QPainter& p, const TFeedback& fb);
  void XorFeedback(const TFeedback& fb);

  TPoint Grid20(QPoint pixel) const;
  TPoint Grid10(QPoint pixel) const;
  TPoint BlockPosition(QPoint pixel, TTool tool) const;
  TPoint IntoArea(TPoint p) const;
  // A rubber band from P, Fixed its other corner: a new band, or the frame
  // of a multiple selection taken by a corner (drawn with its handles).
  enum class TRubberBand : uint8_t { New, SelectionFrame };
  void StartRubber(TPoint p, TPoint fixed, TRubberBand band);
  void StartMove(QPoint pixel);
  void SelectInRect(TPoint a, TPoint b);
  void SetModified();
  void AfterChange();
  void Hover(QPoint pixel);
  void CancelDrag();
  int InsertFeedbackKind(TTool tool, bool allowed) const;
  static TBlockKind BlockKindOf(TTool tool);
  // A refused drag: the selection drawn again with its frame.
  void RestoreSelectionFrame();

  TChartModel& chart_;
  TSettings& options_;
  std::array<QColor, 16> colours_;
  TTool tool_ = ToolSelect;
  int zoom_ = 4;
  int margin_ = 24;
  int width_ = 0, height_ = 0;
  int32_t areaW_ = 0, areaH_ = 0;
  bool pageView_ = true;
  bool rubber_ = false;
  bool multipleRubber_ = false;
  bool move_ = false;
  bool mouseUp_ = true;
  int lineEnd_ = 0;
  TObjRecord* editLine_ = nullptr;
  bool inserting_ = false;
  TPoint grab_, offset_;
  TRect moveBounds_;
  // Where a move's outline is drawn plainly before it is inverted into the
  // buffer; black outside the rectangle being drawn.
  QImage overlay_;
  bool plainFeedback_ = false;
  TFeedback fb_;
  bool hideSelected_ = false;  // the selected objects are erased while dragged
  QImage buffer_;
};

}  // namespace gant::ui
