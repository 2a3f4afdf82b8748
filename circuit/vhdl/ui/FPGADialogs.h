#pragma once
// Two windows of the Test-on-FPGA expert: the launch dialog that opens the
// written project in the CAD program (started with an argument list, the
// project file as its one argument, never through a shell) or opens the
// project folder; and the assignment summary with its "Molvo View" (the
// circuit's side) and "Board View" (the board's side).

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/HostServices.h"
#include "circuit/vhdl/FPGABindings.h"
#include "circuit/vhdl/FPGADefinitions.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace zelk::ui {

struct TSettings;

// Moves Window, frame included, inside the available screen (shrinking it
// when it is larger); one without a place yet is centred over its owner.
void KeepInsideScreen(QWidget* window);

// What the launch dialog shows: the written CAD project and the circuit it
// was written for.
struct TLaunchCadProject {
  bool BackupsMade = false;
  std::string BoardTitle;
  std::string ProjectFile;  // full path of the CAD project file
  std::string LaunchCaption;
  std::string FPGAFolder;
  std::string ProjectFileName;
  std::string CircuitFolder;
  std::string CircuitName;
};

// What the summary asks of the expert: edit the binding of the selected
// signal, mark the selected device on the board, stop marking it, or let
// the summary go (it is closing).
enum class TSummaryRequest : uint8_t { EditSelected = 0, IdentifyDevice = 1, StopIdentifying = 2, Closing = 3 };

// The summary's two views, in the order of its tabs: the circuit's side
// ("Molvo View") and the board's.  The number is the tab index, also kept
// in the settings; any number but the board's reads as the circuit's.
enum class TSummaryView : uint8_t { Circuit = 0, Board = 1 };
constexpr TSummaryView SummaryViewFromCode(int32_t code) {
  return code == 1 ? TSummaryView::Board : TSummaryView::Circuit;
}
constexpr int32_t SummaryViewCode(TSummaryView view) { return static_cast<int32_t>(view); }

class TLaunchCadDialog : public QDialog {
 public:
  // Starts Program with Arguments, detached; tests replace it.
  using TLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
  static TLauncher& Launcher();
  // The CAD program: "quartus" unless configured otherwise.
  static QString& CadProgram();

  // Settings: the program's, where the dialog's place is kept.
  TLaunchCadDialog(platform::THostServices& host, TSettings& settings, QWidget* parent = nullptr);

  void Setup(const TLaunchCadProject& project);
  void BitBtnLaunchCadClick();
  void BitBtnOpenFolderClick();

  QLabel* LabelBackupMessage() const { return backupMessage_; }
  QLineEdit* EditBoardNameBrand() const { return board_; }
  QLineEdit* EditFPGAProject() const { return fpgaProject_; }
  QLineEdit* EditFPGASubFolder() const { return fpgaFolder_; }
  QPushButton* BitBtnLaunchCad() const { return launch_; }
  QPushButton* BitBtnOpenFolder() const { return openFolder_; }
  QPushButton* ButtonClose() const { return close_; }
  QLabel* LabelInFolderMolvo() const { return inMolvo_; }
  QLineEdit* EditMolvoProject() const { return molvoProject_; }
  QLineEdit* EditProjectPath() const { return projectPath_; }
  QWidget* PanelProject() const { return panelProject_; }

  // The designed layout values: left of the board edit, left of the FPGA
  // picture, width of "in:", left of the information picture, designed
  // width of the project-name edits.
  static constexpr int kEditLeft = 150, kGap = 8, kInWidth = 20, kInfoLeft = 12, kNameWidth = 120;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void LayoutPanels();
  platform::THostServices& host_;
  TSettings& settings_;
  QWidget *panelProject_ = nullptr, *panelLaunch_ = nullptr;
  QLabel *inMolvo_ = nullptr, *inFpga_ = nullptr;
  QLabel* backupMessage_ = nullptr;
  QLineEdit *board_ = nullptr, *molvoProject_ = nullptr, *projectPath_ = nullptr, *fpgaProject_ = nullptr,
            *fpgaFolder_ = nullptr;
  QPushButton *launch_ = nullptr, *openFolder_ = nullptr, *close_ = nullptr;
  std::string projectFile_, folder_;
};

class TFPGASummaryDialog : public QDialog {
 public:
  explicit TFPGASummaryDialog(TSettings& settings, QWidget* parent = nullptr);

  // Takes the lists (owned by the expert) and shows the current view.
  void SetLists(const std::vector<TInOutReportItem>* circuit, const std::vector<TInOutReportItem>* board);
  void SetView(TSummaryView view);
  TSummaryView View() const { return view_; }
  // The selection test of the current row: the signal (none: no item) and the device.
  bool SelectionTest();
  const TIoSelection& SelectedSignal() const { return signal_; }
  std::optional<TDeviceChoice> SelectedDevice() const { return device_; }
  // Jumps to the row of the other view that the current row points at.
  void ShowInOtherView();
  // New lists on show without moving (a binding changed).
  void RefreshLists(const std::vector<TInOutReportItem>* circuit, const std::vector<TInOutReportItem>* board);
  QMenu* PopupMenuGrid() const { return menu_; }
  QAction* EditSelectedItem() const { return editItem_; }
  QAction* ShowbyMolvoView() const { return byMolvo_; }
  QAction* ShowbyBoardView() const { return byBoard_; }

  std::function<void(TSummaryRequest request)> Callback;

  QTabBar* TabControlView() const { return tabs_; }
  QTableWidget* Grid() const { return grid_; }
  QLabel* Header() const { return header_; }
  QCheckBox* CheckBoxIdentify() const { return identify_; }
  QPushButton* ButtonEditSelect() const { return edit_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Rebuild();
  void Remember();
  // Whether the selection test of the current row is still to run or ran already.
  enum class TSelectionTest : uint8_t { Run, Done };
  void ApplyIdentify(TSelectionTest test);
  void SaveSettings();
  const std::vector<TInOutReportItem>* List() const { return view_ == TSummaryView::Circuit ? circuit_ : board_; }
  // The view's slot in the per-view arrays.
  size_t Slot() const { return static_cast<size_t>(view_); }
  TSettings& settings_;
  const std::vector<TInOutReportItem>* circuit_ = nullptr;
  const std::vector<TInOutReportItem>* board_ = nullptr;
  TSummaryView view_ = TSummaryView::Circuit;
  int pendingRow_ = -1;
  std::array<std::array<int, 4>, 2> widths_{};
  std::array<int, 2> topRow_{0, 0}, currentRow_{1, 1};
  bool shownOnce_ = false;
  QMenu* menu_ = nullptr;
  QAction *editItem_ = nullptr, *byMolvo_ = nullptr, *byBoard_ = nullptr;
  TIoSelection signal_;
  std::optional<TDeviceChoice> device_;
  QTabBar* tabs_ = nullptr;
  QLabel* header_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QCheckBox* identify_ = nullptr;
  QPushButton* edit_ = nullptr;
};

}  // namespace zelk::ui
