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

#include "UFPGABindings.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace zelk::ui {

// The board drawn from its tables: small (the map window) or large.
class TFPGABoardPicture : public QWidget {
 public:
  TFPGABoardPicture(const TBoardTables& board, QWidget* parent = nullptr);
  void SetEnlarged(bool enlarged);
  bool Enlarged() const { return enlarged_; }
  // Markers (large-picture rectangles); Confirmed: red, else yellow.
  void SetMarkers(const std::vector<TDeviceRect>& rects, bool confirmed);
  const std::vector<TDeviceRect>& Markers() const { return markers_; }
  // The widget point of a large-picture point.
  QPoint ToWidget(int x, int y) const;
  // The device under a widget point: (group, index), group 0 for none.
  std::pair<int32_t, int32_t> DeviceAt(QPoint p) const;
  std::function<void(int32_t group, int32_t index)> OnDeviceClicked;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QRect Scaled(const TDeviceRect& r) const;
  const TBoardTables& board_;
  bool enlarged_ = false;
  bool confirmed_ = true;
  std::vector<TDeviceRect> markers_;
};

class TFPGABoardFrame : public QWidget {
 public:
  // Board none: the frame of no board.
  TFPGABoardFrame(const TBoardTables* board, QWidget* parent = nullptr);

  const TBoardTables* Board() const { return board_; }
  uint8_t BoardIndex() const { return board_ ? board_->BoardIndex : 0; }

  // Shows the editor's current binding (or clears the view without one).
  void ShowBinding(TFPGABindingEditor& editor);
  void SetLockState(bool locked);
  void SetUndoRedoEnabled(bool undo, bool redo);
  void EnableBoardArea(bool enabled);

  // The user's choice: control, extra, index, group.
  std::function<void(int control, int32_t extra, int32_t index, int32_t group)> OnAssignmentChange;
  // 0 lock, 1 undo, 2 redo.
  std::function<void(int code)> OnCommand;
  std::function<void()> OnSelectBoard;

  QComboBox* Combo(int32_t group) const;
  QComboBox* ClockSwitchCombo() const { return clockSwitch_; }
  QComboBox* SlowClockCombo() const { return slowClock_; }
  QComboBox* ClockLedCombo() const { return clockLed_; }
  QComboBox* LevelCombo() const { return level_; }
  QComboBox* SegmentCombo() const { return segment_; }
  QToolButton* UndoButton() const { return undo_; }
  QToolButton* RedoButton() const { return redo_; }
  QToolButton* LockButton() const { return lock_; }
  QPushButton* SelectBoardButton() const { return selectBoard_; }
  TFPGABoardPicture* Picture() const { return picture_; }
  // The marker rectangles of a binding (large picture), as drawn.
  std::vector<TDeviceRect> MarkersOf(const TBoardPinItem& item, bool micro) const;

 private:
  void Notify(int control, int32_t group);
  int32_t PackedOptions() const;

  const TBoardTables* board_;
  std::array<QComboBox*, 11> combos_{};
  std::array<QLabel*, 11> labels_{};
  QComboBox *clockSwitch_ = nullptr, *slowClock_ = nullptr, *clockLed_ = nullptr, *level_ = nullptr,
            *segment_ = nullptr;
  QToolButton *lock_ = nullptr, *undo_ = nullptr, *redo_ = nullptr, *enlarge_ = nullptr, *reduce_ = nullptr;
  QPushButton* selectBoard_ = nullptr;
  QWidget* deviceArea_ = nullptr;
  TFPGABoardPicture* picture_ = nullptr;
  QScrollArea* pictureArea_ = nullptr;
  int updating_ = 0;
};

}  // namespace zelk::ui
