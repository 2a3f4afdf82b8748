#pragma once
// TTimerDialog, the interrupt timer dialog: the timer's label and its
// interval in clock cycles, with an expert panel that computes the interval
// from a wanted time and the clock period the circuit will run with.

#include <QDialog>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zelk {
class TSlotRecord;
}

namespace zelk::ui {

class TTimerDialog : public QDialog {
 public:
  explicit TTimerDialog(QWidget* parent = nullptr);

  void SetData(const std::string& label, const TSlotRecord& record);
  // The record's interval (slot 7) is set only when the dialog holds a valid one.
  void GetData(std::string& label, TSlotRecord& record) const;
  int64_t Interval() const { return interval_; }

  // Requested times in 100 ns units (row 0 is "----- Select -----").
  static int64_t RequestedTime(int row);
  static constexpr int kRequestedRows = 46;
  // The interval for a requested time (100 ns units) at clock-table row Clock.
  static int64_t ComputeInterval(int64_t requested, int clockRow);

  QLineEdit* EditLabel = nullptr;
  QLineEdit* EditInterval = nullptr;
  QComboBox* RequestedList = nullptr;
  QComboBox* ClockList = nullptr;
  QPushButton* ExpertButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QWidget* ExpertPanel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void IntervalEdited();
  void ExpertChanged();
  void ToggleExpert();

  int64_t interval_ = 0;
  bool settingText_ = false;
};

}  // namespace zelk::ui
