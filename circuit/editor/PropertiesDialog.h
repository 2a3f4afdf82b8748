#pragma once
// TPropertiesDialog, the component properties dialog: the label of every
// component that has one, the clock period and start level of a clock, the
// start value of switches, push-buttons and dip-switch arrays, and the
// signals of a state-machine block or a microcomputer board that the timing
// diagram traces.
//
// Use: create, call exactly one setup, exec() (QDialog::Accepted = OK),
// read the results, free.  The Edit* setups and Get*Result serve the main
// window; the Setup* setups and the *Changed / Get*TracedSignals results
// serve the timing window (see circuit/editor/README.md).

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/timing/ui/FSMTraceSetup.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zelk {
struct TDigitComp;
}

namespace zelk::ui {

// Traced-signal sets: bit 63 is always set in a set the dialog builds.
inline constexpr uint64_t kTracedSetMarker = uint64_t{1} << 63;

// A component's file as the dialog shows it.
struct TComponentFileInfo {
  std::string Name;
  int32_t Size = 0;
  double DateTime = 0;  // days since 30 December 1899 (the file date of the database)
};

class TPropertiesDialog : public QDialog {
 public:
  explicit TPropertiesDialog(QWidget* parent = nullptr);

  // --- Main window ---------------------------------------------------------------
  void EditClock(const std::string& label, int32_t periodIndex, int32_t value);
  void EditSwitchInput(const std::string& label, int32_t value);
  void EditPushButton(const std::string& label, int32_t value);
  // Kind 105, 106 (4 switches), 107, 108 (8 switches).
  void EditDipSwitch(const std::string& label, int kind, int32_t value);
  void EditLabelOnly(const std::string& kindCaption, const std::string& label);
  void EditFSM(const std::string& label, const TComponentFileInfo& file);
  void EditVEX8Board(TDigitComp* component, const std::string& label, bool programLoaded,
                     const TComponentFileInfo& file);

  void GetClockResult(std::string& label, int32_t& periodIndex, int32_t& value) const;
  void GetValueResult(std::string& label, int32_t& value) const;
  void GetPressedResult(std::string& label, int32_t& value) const;
  std::string GetLabel() const;

  // --- Timing window (ReadOnly: the simulation has started) ------------------------
  void SetupClock(const std::string& label, int32_t periodIndex, bool readOnly, int32_t value);
  void SetupSwitchInput(const std::string& label, int32_t value, bool readOnly);
  void SetupPushButton(const std::string& label, int32_t value, bool readOnly);
  void SetupDipSwitch(const std::string& label, int kind, bool readOnly, int32_t value);
  void SetupVEX8Board(const std::string& label, bool readOnly, uint64_t traced);
  void SetupFSM(const TFSMTraceSetup& setup);

  // Each true when the new value differs from the old one.
  bool ClockChanged(int32_t& periodIndex, int32_t& value, int32_t oldPeriodIndex, int32_t oldValue) const;
  bool InitialValueChanged(int32_t& value, int32_t oldValue) const;
  bool PressedValueChanged(int32_t& value, int32_t oldValue) const;
  bool GetVEX8TracedSignals(uint64_t& traced, uint64_t oldTraced) const;
  bool GetFSMTracedSignals(uint64_t& traced, uint64_t oldTraced) const;

  // The label, or "unnamed" for an empty label or "!".
  static std::string DisplayName(const std::string& label);
  // The dialog hint of the last setup, and the status-bar message a setup
  // for the timing window gives (also sent to StatusSink when assigned).
  std::string Hint() const { return hint_; }
  std::string StatusText() const { return status_; }
  std::function<void(const std::string&)> StatusSink;

  // The board being edited (EditVEX8Board), for the caller.
  TDigitComp* VEX8Component = nullptr;

  // Controls, by their names.
  QLineEdit* EditLabel = nullptr;
  QComboBox* PeriodsListBox = nullptr;
  QComboBox* LevelListBox = nullptr;
  QLabel* ValueLabel = nullptr;  // push-button: the level while released
  QListWidget* CheckListBoxInputs = nullptr;
  QListWidget* CheckListBoxOutputs = nullptr;
  QLabel* StaticTextROMNotLoaded = nullptr;
  QPushButton* OKButton = nullptr;
  // The panels, indexes of their array.
  enum TPanel { pnLabel, pnClock, pnValue, pnExplanation, pnFSMFile, pnVEX8File, pnObserved, pnCount };
  QFrame* Panel(TPanel which) const { return panels_[static_cast<size_t>(which)]; }

  // The rows the check lists were sized for.
  int TracedRows() const { return tracedRows_; }

  static void FillLowHighList(QComboBox* list, int32_t value);
  static void FillHex4List(QComboBox* list, int32_t value);
  static void FillHex8List(QComboBox* list, int32_t value);

 private:
  void ShowPanels(std::initializer_list<TPanel> shown);
  void DisableEditing();
  void SetTracedRows(int rows);
  void SetReadOnlyTexts(bool readOnly, const std::string& readOnlyText, const std::string& hint,
                        const std::string& status);
  void ShowFileInfo(TPanel panel, const TComponentFileInfo& file);
  void UpdateExplanation();
  void Finish();
  uint64_t CollectTraced(const std::vector<int>& inputBits, const std::vector<int>& outputBits) const;
  void FillTracedList(QListWidget* list, const std::vector<std::string>& names, const std::vector<int>& bits,
                      uint64_t traced);

  std::array<QFrame*, pnCount> panels_{};
  QLabel* levelCaption_ = nullptr;
  QLabel* labelCaption_ = nullptr;
  QLabel* fileName_[2] = {};
  QLabel* fileSize_[2] = {};
  QLabel* fileDate_[2] = {};
  QLabel* fileTime_[2] = {};
  std::string hint_;
  std::string status_;
  bool programLoaded_ = false;
  int tracedRows_ = 0;
  int fsmInputs_ = 0;
  int fsmOutputs_ = 0;
  std::vector<int> inputBits_;
  std::vector<int> outputBits_;
};

// Keeps a top-level window 5 pixels inside the available area of its screen.
void KeepOnScreen(QWidget* window);
// A dialog as wide as its title needs in the window manager's title bar.
void WidenForTitle(QWidget* window);
// Moves a dialog so that its top left is at Global, then keeps it on screen.
void PlaceDialogNear(QWidget* dialog, const QPoint& global);

}  // namespace zelk::ui
