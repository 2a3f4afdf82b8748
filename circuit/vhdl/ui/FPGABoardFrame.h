#pragma once
// The board frame of the Test-on-FPGA expert: the chosen board's devices
// as lists (switches, keys, clocks with their slow mode, LEDs, displays,
// segments, header pins), the lock, undo and redo buttons, and a picture
// of the board drawn from its rectangle tables on which a click picks a
// device and markers show the current binding.  Without a board it shows
// the "Select a FPGA Board" button.

#include <QWidget>
#include <array>
#include <functional>

#include "circuit/vhdl/FPGABindings.h"

#include <QComboBox>

class QGridLayout;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolButton;

namespace zelk::ui {

// How an item of a device list is drawn: free, held by the binding on show
// (grey), or held by another input or output (struck out).
enum class TItemState : uint8_t { Free = 0, Current = 1, Taken = 2 };
// The buttons above the board: lock the bindings, undo, redo.
enum class TFrameCommand : uint8_t { ToggleLock = 0, Undo = 1, Redo = 2 };
// What the slow-clock frame sets for the binding on show: nothing (no
// clock), the slow clock, or the micro-computer's step by step mode.
enum class TSlowClockMode : uint8_t { None, SlowClock, StepByStep };
// The slow-clock frame's captions: enabled by, pulses (or steps), LED.
enum class TSlowClockCaption : uint8_t { EnabledBy, Pulses, Led };

// The board drawn from its tables: small (the map window) or large.  A
// drag pans it, a double click zooms in or out at the point, the right
// button opens its menu; a click on a device picks it.
class TFPGABoardPicture : public QWidget {
 public:
  TFPGABoardPicture(const TBoardTables& board, QScrollArea* area);
  // Shows the large or the small picture without moving.
  void SetEnlarged(bool enlarged);
  bool Enlarged() const { return enlarged_; }
  // Switches to the other size keeping At (a point of the picture shown so far) in the middle.
  void Zoom(bool enlarged, QPoint at);
  // Markers (large-picture rectangles); Confirmed: red, else yellow.
  void SetMarkers(const std::vector<TDeviceRect>& rects, bool confirmed);
  const std::vector<TDeviceRect>& Markers() const { return markers_; }
  bool Confirmed() const { return confirmed_; }
  // Brings the first marker towards the middle unless it is near it already.
  void ScrollToMarker();
  // The widget point of a large-picture point.
  QPoint ToWidget(int x, int y) const;
  // The large-picture point of a widget point.
  QPoint FromWidget(QPoint p) const;
  // The device under a widget point: (group, index), group None for none.
  std::pair<TDeviceGroup, int32_t> DeviceAt(QPoint p) const;
  QMenu* PopupMenuImage() const { return menu_; }
  QAction* EnlargeViewAction() const { return enlargeView_; }
  QAction* ReduceViewAction() const { return reduceView_; }
  std::function<void(TDeviceGroup group, int32_t index)> OnDeviceClicked;
  std::function<void()> OnZoomed;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QRect Scaled(const TDeviceRect& r) const;
  void ScrollBy(QPoint delta);
  const TBoardTables& board_;
  QScrollArea* area_;
  bool enlarged_ = false;
  bool confirmed_ = true;
  std::vector<TDeviceRect> markers_;
  bool dragging_ = false, dragMoved_ = false, zoomPending_ = false;
  QPoint dragAnchor_, lastClick_;
  QMenu* menu_ = nullptr;
  QAction *enlargeView_ = nullptr, *reduceView_ = nullptr;
};

// A device list: tells when its drop-down list closes.
class TDeviceCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnPopupHidden;
  void hidePopup() override;
};

class TFPGABoardFrame : public QWidget {
 public:
  // Board none: the frame of no board.
  TFPGABoardFrame(const TBoardTables* board, QWidget* parent = nullptr);
  ~TFPGABoardFrame() override;

  const TBoardTables* Board() const { return board_; }
  uint8_t BoardIndex() const { return board_ ? board_->BoardIndex : 0; }

  // Shows the editor's current binding (or clears the view without one).
  void ShowBinding(TFPGABindingEditor& editor);
  void SetLockState(bool locked);
  void SetUndoRedoEnabled(bool undo, bool redo);
  void EnableBoardArea(bool enabled);

  // The user's choice: control, extra, index, group.
  std::function<void(TBoardControl control, int32_t extra, int32_t index, TDeviceGroup group)> OnAssignmentChange;
  std::function<void(TFrameCommand command)> OnCommand;
  // Whether a device or an option of device Index is free and whether the
  // binding on show holds it; taken ones are drawn struck out.
  std::function<bool(const TResourceQuery& query, bool& isCurrent)> OnQueryResource;
  std::function<void()> OnSelectBoard;

  QComboBox* Combo(TDeviceGroup group) const;
  QComboBox* ClockSwitchCombo() const { return clockSwitch_; }
  QComboBox* SlowClockCombo() const { return slowClock_; }
  QComboBox* ClockLedCombo() const { return clockLed_; }
  QComboBox* LevelCombo() const { return level_; }
  QComboBox* SegmentCombo() const { return segment_; }
  // The device panels' scroll box and how many columns they take now.
  QScrollArea* DeviceScroll() const { return deviceScroll_; }
  int PanelColumns() const { return panelColumns_; }
  // The slow-clock frame's title and its three captions (enabled by, pulses, LED).
  QLabel* SlowClockTitle() const { return slowTitle_; }
  QLabel* SlowClockLabel(TSlowClockCaption which) const { return slowLabels_[static_cast<size_t>(which)]; }
  QToolButton* UndoButton() const { return undo_; }
  QToolButton* RedoButton() const { return redo_; }
  QToolButton* LockButton() const { return lock_; }
  QPushButton* SelectBoardButton() const { return selectBoard_; }
  TFPGABoardPicture* Picture() const { return picture_; }
  // The marker rectangles of a binding (large picture), as drawn.
  std::vector<TDeviceRect> MarkersOf(const TBoardPinItem& item, bool micro) const;
  // A device pointed at (yellow markers).
  void ShowDevice(TDeviceGroup group, int32_t index, int32_t extra);
  // The markers of the binding on show again.
  void ShowBindingMarkers();
  // How item Item of a device list is drawn.
  TItemState ItemState(TBoardControl control, TDeviceGroup group, int item) const;
  // The board picture's height, kept by the expert.
  int BoardImageHeight() const;
  void SetBoardImageHeight(int height);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 public:
 private:
  void Notify(TBoardControl control, TDeviceGroup group);
  int32_t PackedOptions() const;
  void Highlighted(TBoardControl control, TDeviceGroup group, int item);
  int32_t MainIndexOf(TBoardControl control, TDeviceGroup group) const;
  void UpdateZoomControls();

  const TBoardTables* board_;
  TPerDeviceGroup<QComboBox*> combos_{};
  TPerDeviceGroup<QLabel*> labels_{};
  QComboBox *clockSwitch_ = nullptr, *slowClock_ = nullptr, *clockLed_ = nullptr, *level_ = nullptr,
            *segment_ = nullptr;
  // The four device panels: two columns where they fit, else one.
  std::array<QWidget*, 4> panels_{};
  QGridLayout* panelGrid_ = nullptr;
  QScrollArea* deviceScroll_ = nullptr;
  int panelColumns_ = 0;
  void ArrangePanels();
  QLabel* slowTitle_ = nullptr;
  std::array<QLabel*, 3> slowLabels_{};
  void ShowSlowClockCaptions(TSlowClockMode mode);
  QToolButton *lock_ = nullptr, *undo_ = nullptr, *redo_ = nullptr, *enlarge_ = nullptr, *reduce_ = nullptr;
  QPushButton* selectBoard_ = nullptr;
  QWidget* deviceArea_ = nullptr;
  TFPGABoardPicture* picture_ = nullptr;
  QScrollArea* pictureArea_ = nullptr;
  QSplitter* split_ = nullptr;
  int updating_ = 0;
  int pendingImageHeight_ = 0;
  bool micro_ = false;
  std::vector<TDeviceRect> bindingMarkers_;
};

}  // namespace zelk::ui
