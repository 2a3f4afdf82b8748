#pragma once
// The tap and split dialogs: TTapPropertiesDialog chooses the bus line of one tap
// (and, after an insertion in auto-increment mode, whether the next tap
// takes the following or the preceding line); TTapSelectionDialog shifts the
// lines of all selected taps, live, through a step callback;
// TSplitPropertiesDialog shows which lines pass to which sub-bus.

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "circuit/database/DatabaseRecords.h"
#include "circuit/database/ModesAndResults.h"
#include "circuit/values/BusAliases.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zelk::ui {

class TTapPropertiesDialog : public QDialog {
 public:
  explicit TTapPropertiesDialog(QWidget* parent = nullptr);
  // The tap as the database describes it; width below 1: on no bus.
  void Setup(const TBusTapInfo& tap, TTapSequence sequence);
  void GetResult(int32_t& wireIndex, int32_t& direction) const;
  // The label the preview shows, and whether it is shown as an error.
  std::string CurrentLabel() const { return label_; }
  bool ErrorPreview() const { return error_; }
  // The preview text without a leading "!" and whether it is negated.
  static std::string PreviewText(const std::string& label, bool& negated);

  QListWidget* WireList = nullptr;
  QGroupBox* BusGroup = nullptr;
  QGroupBox* NextWireGroup = nullptr;
  QRadioButton* IncrementChoice = nullptr;
  QRadioButton* DecrementChoice = nullptr;
  QLabel* Preview = nullptr;
  QLabel* BusName = nullptr;
  QLabel* FirstIndex = nullptr;
  QLabel* LastIndex = nullptr;
  QLabel* Size = nullptr;

 private:
  void ItemChosen(int row);
  void UpdateNextWire();
  void ShowPreview();
  std::string AliasOfRow(int row) const;

  bool nextWireMode_ = false;
  int32_t width_ = -1;
  int32_t lowest_ = 0;
  int32_t direction_ = 1;
  TBusAliasesArray rowAliases_;
  std::string label_;
  bool error_ = false;
};

class TTapSelectionDialog : public QDialog {
 public:
  explicit TTapSelectionDialog(QWidget* parent = nullptr);
  // Step -1, 0 or +1; answers whether a further step down and up is possible.
  std::function<void(TTapSelectionDialog& dialog, int step, bool& canDecrement, bool& canIncrement)> OnStep;
  void Step(int step);
  QPushButton* IncrementButton = nullptr;
  QPushButton* DecrementButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class TSplitPropertiesDialog : public QDialog {
 public:
  explicit TSplitPropertiesDialog(QWidget* parent = nullptr);
  // Index 0 the full bus A, 1 sub-bus B, 2 sub-bus C; width 0: not connected.
  void SetData(const TSplitWiringInfo& split);
  QTableWidget* Grid = nullptr;
  QLabel* NameText = nullptr;
  QLabel* PrefixText = nullptr;
  QLabel* Picture = nullptr;
};

}  // namespace zelk::ui
