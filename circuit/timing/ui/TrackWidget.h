#pragma once
// The per-component track widgets beside the diagram: the caption of the
// track (kind prefix and name, with the active-low overline) at the rows the
// model laid out.  A widget names its track by index into the model's track
// list and checks it on every use, so a rebuilt network never leaves it
// pointing at a freed entry; the panel detaches all of them from the model
// before the window goes.

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "circuit/timing/TimingDiagram.h"

namespace zelk {

// The buttons of a track widget, as its owner is told of their clicks.
enum class TTrackButton { Name, Icon, Expand, Taller, Shorter, Grid, Step };

class TTrackWidget : public QWidget {
 public:
  TTrackWidget(TTimingDiagram* model, int index, QWidget* parent = nullptr);
  int Index() const { return index_; }
  // The track this widget shows, or none when the list changed under it.
  const TTrackInfo* Info() const;
  virtual void Detach() { model_ = nullptr; }
  virtual void Layout();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TTimingDiagram* model_;
  int index_;
};

// The pictures and hints of the small track buttons; the window may put its
// own in before the tracks are built.
struct TTrackButtonLooks {
  enum class TButton : uint8_t { Expand, Collapse, Taller, Shorter, Grid, Properties, TimeReference };
  static constexpr size_t kButtonCount = static_cast<size_t>(TButton::TimeReference) + 1;
  static constexpr size_t Index(TButton button) { return static_cast<size_t>(button); }
  std::array<QIcon, kButtonCount> Icons;  // in TButton order
  std::array<QString, kButtonCount> Hints;
  const QIcon& Icon(TButton button) const { return Icons[Index(button)]; }
  const QString& Hint(TButton button) const { return Hints[Index(button)]; }
  // The properties button's look while its track is the target of a
  // step-until command, in TStepKind order (Off has the plain look).
  std::array<QIcon, kStepKindCount> StepIcons;
  std::array<QString, kStepKindCount> StepHints;
  const QIcon& StepIcon(TStepKind kind) const { return StepIcons[static_cast<size_t>(kind)]; }
  const QString& StepHint(TStepKind kind) const { return StepHints[static_cast<size_t>(kind)]; }
  static TTrackButtonLooks Defaults();
};

// Where a shown sub-track label goes: the row pitch, the height of the
// panel, and whether it is the first shown label, whose vertical connector
// starts below its widget's bottom.
struct TSubTrackRow {
  int Pitch = 0;
  int PanelHeight = 0;
  bool FirstShown = false;
  int WidgetBottom = 0;
};

// One sub-track label (a bit, a port, a control signal) with its two tree
// connector lines, all children of the track panel.
class TSubTrackControl : public QLabel {
 public:
  TSubTrackControl(QWidget* panel, const std::string& name, const QString& hint);
  ~TSubTrackControl() override;
  int OverlinePosition() const { return overline_; }
  bool Shown() const { return shown_; }
  QFrame* VerticalConnector() const { return vertical_; }
  QFrame* HorizontalConnector() const { return horizontal_; }
  int LabelHeight() const { return labelHeight_; }
  // Width in a panel PanelWidth wide: the panel's share, or the whole
  // caption when that is wider (a narrow panel must not cut a name short).
  int LabelWidth(int panelWidth) const;
  // Places the label at row position Y and advances Y by the row pitch.
  void Place(int& y, const TSubTrackRow& row);
  // Hides the label and its connector lines.
  void Unplace();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int overline_ = 0;  // 1-based character of the overline, 0 none
  bool shown_ = false;
  int labelHeight_ = 13;
  QFrame* vertical_;
  QFrame* horizontal_;
};

// The full track widget: the name button with its small buttons around it
// (time reference, expand, taller, shorter, grid, properties), the bevels
// and, when expanded, the sub-track labels joined by connector lines.
// Every button and label is a child of the track panel, like the widget.
class TTrackControl : public TTrackWidget {
 public:
  TTrackControl(TTimingDiagram* model, int index, QWidget* panel, const TTrackButtonLooks* looks = nullptr);
  ~TTrackControl() override;

  // Zoom 1..16 as the model keeps it: height 14z + 1, pitch 14z + 8.
  bool CanGrow() const;
  bool CanShrink() const;
  bool ShowsGridButton() const;
  void Grow();
  void Shrink();
  void ToggleGrid();
  void SetExpanded(bool expanded);
  bool IsExpanded() const;
  int SubTrackCount() const { return static_cast<int>(subTracks_.size()); }
  TSubTrackControl* GetSubTrack(int n) const;
  // Bounds of the buttons at row position Y and the sub-track labels of the kind.
  void BuildSubTracks(int y, bool timeReferenceDown);
  void SetTimeReferenceDown(bool down);
  // Shows and places the widget and its labels for row position Y in a
  // panel PanelHeight high; Y moves past the rows it used.
  void PositionRows(int& y, int panelHeight);
  void Layout() override;
  void Detach() override;

  QToolButton* ExpandButton() const { return expand_; }
  QToolButton* TallerButton() const { return taller_; }
  QToolButton* ShorterButton() const { return shorter_; }
  QToolButton* GridButton() const { return grid_; }
  QToolButton* TimeReferenceButton() const { return timeReference_; }
  QToolButton* PropertiesButton() const { return properties_; }
  QFrame* BoxBevel() const { return box_; }
  QFrame* FrameBevel() const { return frame_; }
  int RowPosition() const { return rowPosition_; }
  // The widget (name button) or small button that stands for Button.
  QWidget* ButtonWidget(TTrackButton button);
  // Called after a button changed the model (the panel lays all tracks out again).
  std::function<void()> Changed;
  std::function<void(int)> PropertiesClicked;
  std::function<void(int)> TimeReferenceClicked;
  // Offered every click first (track index, button); true when the owner
  // handled it, and the widget then does nothing of its own.
  std::function<bool(int, TTrackButton)> Clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FreeSubTracks();
  TTimingDiagram* Model() const { return modelRef_; }
  TTrackInfo* MutableInfo() const;

  TTimingDiagram* modelRef_;
  TTrackButtonLooks looks_;
  QToolButton *expand_, *taller_, *shorter_, *grid_, *timeReference_, *properties_;
  QFrame *box_, *frame_;
  std::vector<TSubTrackControl*> subTracks_;
  int rowPosition_ = 0;
  bool pressed_ = false;
};

class TTrackPanel : public QWidget {
 public:
  explicit TTrackPanel(TTimingDiagram* model, QWidget* parent = nullptr);
  ~TTrackPanel() override;
  // One widget per track of the model, laid out at its rows.
  void Rebuild();
  // Forgets the model (the window is going).
  void Detach();
  const std::vector<TTrackWidget*>& Widgets() const { return widgets_; }
  // The full widget of track I (every widget the panel builds is one).
  TTrackControl* Control(int i) const;
  // Places every widget and label for the model's current rows.
  void LayoutControls();
  TTrackButtonLooks Looks = TTrackButtonLooks::Defaults();
  // The time-reference buttons are exclusive: one reference in the diagram.
  std::function<void(int)> PropertiesClicked;
  // Offered every button click of every widget first (see TTrackControl::Clicked).
  std::function<bool(int, TTrackButton)> ButtonClicked;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TTimingDiagram* model_;
  std::vector<TTrackWidget*> widgets_;
};

}  // namespace zelk
