#pragma once
// "Test On FPGA": the expert in which the user chooses one of the DE
// boards, binds the circuit's inputs and outputs bit by bit to devices of
// the board (from the lists, by clicking the schematic or the board
// picture) with undo and redo, generates the VHDL files and the CAD
// project, and opens the launch dialog.  Bindings go back into the circuit
// only when the user keeps them on closing.

#include <QDialog>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostServices.h"
#include "circuit/database/BasicObject.h"
#include "circuit/vhdl/FPGABindings.h"
#include "circuit/vhdl/ui/FPGADialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace zelk {
struct TPixelRect;
class TCircuitDatabase;
class TVHDLBoardExport;
}  // namespace zelk

namespace zelk::ui {

struct TSettings;

class TExportVHDLFrame;
class TFPGABoardFrame;
enum class TFrameCommand : uint8_t;
class TFPGASummaryDialog;
class TLaunchCadDialog;

// The picture of a circuit I/O kind in the I/O list (-1: none); the next
// index is its highlighted picture.
int IoPictureIndex(uint8_t kind);
void DrawIoPicture(QPainter& p, QRect r, int picture);

class TFPGAExpertDialog : public QDialog {
 public:
  // Settings: the program's, where the dialogs' places are kept.
  TFPGAExpertDialog(platform::THostServices& host, TSettings& settings, QWidget* parent = nullptr);
  ~TFPGAExpertDialog() override;

  // Prepares the expert for the circuit saved as Path; false after the
  // exception box when it cannot.
  bool InitializeExpert(TCircuitDatabase& db, const std::string& path, const std::string& converterPath = {});

  // The schematic: drawing (canvas, zoom, pixel rectangle) and its bounds.
  std::function<void(QPainter&, int32_t scale, const TPixelRect& rect)> PaintCircuit;
  std::function<TGridRect()> CircuitBounds;
  // The launch dialog is shown modally through this (tests answer it).
  std::function<void(TLaunchCadDialog&)> ShowLaunchDialog;

  // Actions of the window, as its buttons run them.
  void SelectBoardItem(int item);
  void SelectIo(TIoSide tab, int item, int bit);
  void ClickSchematic(QPoint gridPoint);
  void ButtonGenerateClick();
  void ButtonSummaryClick();
  void ButtonTestOnFPGAClick();
  void BtnOpenFolderClick();

  QComboBox* ComboBoxFPGABoard() const { return boardCombo_; }
  QLineEdit* EditFPGASubFolder() const { return subFolder_; }
  QToolButton* BtnOpenFolder() const { return openFolder_; }
  QTabWidget* PageControl() const { return pages_; }
  QTabBar* TabControlInOuts() const { return ioTabs_; }
  QListWidget* ListBoxInputOutput() const { return ioList_; }
  QListWidget* ListBoxPinNum() const { return pinList_; }
  QWidget* PaintBoxSchematic() const { return schematic_; }
  QScrollArea* ScrollBoxSchematic() const { return schematicArea_; }
  QToolButton* ZoomInButton() const { return zoomIn_; }
  QToolButton* ZoomOutButton() const { return zoomOut_; }
  QSplitter* SplitterIo() const { return split_; }
  TFPGABoardFrame* BoardFrame() const { return frame_; }
  TExportVHDLFrame* ExportFrame() const { return export_; }
  TFPGASummaryDialog* SummaryForm() const { return summary_; }
  QPushButton* ButtonGenerate() const { return generate_; }
  QPushButton* ButtonSummary() const { return summaryButton_; }
  QPushButton* ButtonTestOnFPGA() const { return test_; }
  QPushButton* ButtonClose() const { return close_; }
  TFPGABindingEditor* Editor() const { return editor_.get(); }
  TVHDLBoardExport& Model() const;
  bool Generating() const { return generating_; }
  bool Generated() const { return generated_; }
  bool Locked() const { return locked_; }
  int SchematicZoom() const { return zoom_; }

  // The summary's callback (0 edit, 1 identify, 2 stop, 3 closing).
  void SummaryCallback(TSummaryRequest request);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void reject() override;

 private:
  void BuildWindow();
  void FillIoList();
  void ShowCurrentBinding();
  void UpdateControls();
  void AssignmentChanged(TBoardControl control, int32_t extra, int32_t index, TDeviceGroup group);
  void Command(TFrameCommand command);
  void AfterBindingChange();
  void PollConversion();
  void ConversionEnded(bool backupsMade);
  bool AskToKeepChanges();
  void LayoutSchematic();
  void SetZoom(int zoom);
  // The schematic's pixel origin at the zoom, the marker in pixels and scrolling to a point.
  QPoint ExtentOrigin() const;
  QRect MarkerPixels() const;
  void ScrollSchematicTo(QPoint centre);
  bool CentreMarker();

  platform::THostServices& host_;
  TSettings& settings_;
  TCircuitDatabase* db_ = nullptr;
  std::string circuitFolder_, circuitFile_, circuitName_;
  QComboBox* boardCombo_ = nullptr;
  QLineEdit *projectPath_ = nullptr, *subFolder_ = nullptr;
  QToolButton* openFolder_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QWidget* boardPage_ = nullptr;
  QWidget* frameHost_ = nullptr;
  QTabBar* ioTabs_ = nullptr;
  QListWidget* ioList_ = nullptr;
  QListWidget* pinList_ = nullptr;
  QWidget* pinPanel_ = nullptr;
  QScrollArea* schematicArea_ = nullptr;
  QSplitter* split_ = nullptr;
  int boardImageHeight_ = 120;
  QWidget* schematic_ = nullptr;
  QToolButton *zoomIn_ = nullptr, *zoomOut_ = nullptr;
  QPushButton *summaryButton_ = nullptr, *generate_ = nullptr, *test_ = nullptr, *close_ = nullptr;
  TFPGABoardFrame* frame_ = nullptr;
  TExportVHDLFrame* export_ = nullptr;
  TFPGASummaryDialog* summary_ = nullptr;
  std::unique_ptr<TFPGABindingEditor> editor_;
  std::vector<TInOutReportItem> reportCircuit_, reportBoard_;
  int shownItem_ = -1;
  // Above 0 while the lists are refilled (their row changes are not the user's).
  int refreshing_ = 0;
  int zoom_ = 3;
  bool locked_ = false, generating_ = false, generated_ = false, bindingsModified_ = false;
  bool conversionStarted_ = false, closing_ = false;
  // The circuit's names are added when the dialog opens.
  TLaunchCadProject launch_;
};

}  // namespace zelk::ui
