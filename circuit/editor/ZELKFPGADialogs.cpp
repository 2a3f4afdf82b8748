// Only in builds that carry the VHDL export.
#ifdef ZELK_HAVE_VHDL

#include "ZELKFPGADialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ZELKExportVHDLDialog.h"

namespace zelk::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Makes a field that only displays text: it is read-only and takes no focus, so the Tab key passes
// it by and reaches the buttons.
QLineEdit* NameEdit(QWidget* parent, const QString& objectName) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(objectName);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

// The blank in front sets the text off from the field's border. The tool tip carries the full text
// for a path that is too long for the field.
void SetName(QLineEdit* e, const std::string& text) {
  e->setText(Q(" " + text));
  e->setToolTip(e->text());
  // setText leaves the cursor at the end, which would scroll a long path to its tail; going back
  // to 0 shows its beginning.
  e->setCursorPosition(0);
}

}  // namespace

// --- Launch -------------------------------------------------------------------------------

TLaunchCadDialog::TLauncher& TLaunchCadDialog::Launcher() {
  // The launcher is a function-local static returned by reference, so assigning to it replaces the
  // way every later launch is done. The default starts a detached process and returns at once,
  // with false if the program could not be started.
  static TLauncher launcher = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  return launcher;
}

QString& TLaunchCadDialog::CadProgram() {
  // The environment is read once, at the first call; a later change of the variable has no effect.
  // An unset or empty variable gives the built-in name, and the returned reference lets a caller
  // assign another program.
  static QString program = [] {
    const QByteArray configured = qgetenv("ZELK_CAD_PROGRAM");
    return configured.isEmpty() ? QStringLiteral("quartus") : QString::fromLocal8Bit(configured);
  }();
  return program;
}

// Builds the dialog with empty fields, which Setup fills before it is shown. The host services are
// kept by reference and must outlive the dialog.
TLaunchCadDialog::TLaunchCadDialog(platform::THostServices& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName(QStringLiteral("LaunchCadDialog"));
  setWindowTitle(QStringLiteral("Ready to Test on FPGA"));
  setWindowFlag(Qt::Tool);
  setFixedHeight(385);
  setMinimumWidth(600);
  auto* layout = new QVBoxLayout(this);
  auto* project = new QGridLayout();
  auto* chip = new QLabel(this);
  chip->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(40, 40));
  project->addWidget(chip, 0, 0, 2, 1);
  project->addWidget(new QLabel(QStringLiteral("FPGA Board:"), this), 0, 1);
  board_ = NameEdit(this, QStringLiteral("EditBoardNameBrand"));
  project->addWidget(board_, 0, 2, 1, 3);
  project->addWidget(new QLabel(QStringLiteral("Molvo Project:"), this), 1, 1);
  molvoProject_ = NameEdit(this, QStringLiteral("Edit_MolvoProject"));
  project->addWidget(molvoProject_, 1, 2);
  project->addWidget(new QLabel(QStringLiteral("in:"), this), 1, 3);
  projectPath_ = NameEdit(this, QStringLiteral("Edit_ProjectPath"));
  project->addWidget(projectPath_, 1, 4);
  project->setColumnStretch(4, 3);
  project->setColumnStretch(2, 1);
  layout->addLayout(project);

  auto* launchPanel = new QGridLayout();
  auto* info = new QLabel(this);
  info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
  launchPanel->addWidget(info, 0, 0, 3, 1, Qt::AlignTop);
  backupMessage_ = new QLabel(
      QStringLiteral("A backup copy of the previously existing VHDL and project files has been done."), this);
  backupMessage_->setObjectName(QStringLiteral("LabelBackupMessage"));
  launchPanel->addWidget(backupMessage_, 0, 1, 1, 4);
  launchPanel->addWidget(
      new QLabel(QStringLiteral("All project files saved, VHDL and project files construction ended!"), this), 1, 1,
      1, 4);
  launchPanel->addWidget(new QLabel(QStringLiteral("FPGA Project:"), this), 2, 1);
  fpgaProject_ = NameEdit(this, QStringLiteral("Edit_FPGAProject"));
  launchPanel->addWidget(fpgaProject_, 2, 2);
  launchPanel->addWidget(new QLabel(QStringLiteral("in:"), this), 2, 3);
  fpgaFolder_ = NameEdit(this, QStringLiteral("Edit_FPGASubFolder"));
  fpgaFolder_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFBF0; }"));
  launchPanel->addWidget(fpgaFolder_, 2, 4);
  launchPanel->setColumnStretch(4, 3);
  launchPanel->setColumnStretch(2, 1);
  layout->addLayout(launchPanel);

  auto* big = new QHBoxLayout();
  launch_ = new QPushButton(this);
  launch_->setObjectName(QStringLiteral("BitBtnLaunchCad"));
  launch_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  launch_->setIconSize(QSize(48, 48));
  launch_->setFixedSize(214, 139);
  openFolder_ = new QPushButton(QStringLiteral("Open FPGA Project Folder"), this);
  openFolder_->setObjectName(QStringLiteral("BitBtnOpenFolder"));
  openFolder_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  openFolder_->setIconSize(QSize(48, 48));
  openFolder_->setFixedSize(214, 139);
  big->addStretch(1);
  big->addWidget(launch_);
  big->addStretch(1);
  big->addWidget(openFolder_);
  big->addStretch(1);
  layout->addLayout(big, 1);

  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setToolTip(QStringLiteral("Close this window"));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  bottom->addWidget(close_);
  bottom->addWidget(help);
  layout->addLayout(bottom);
  // Close ends the dialog as rejected, while the two large buttons end it as accepted.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(launch_, &QPushButton::clicked, this, [this] { BitBtnLaunchCadClick(); });
  connect(openFolder_, &QPushButton::clicked, this, [this] { BitBtnOpenFolderClick(); });
  launch_->setDefault(true);
}

// Fills the dialog for one finished export. The projectFile argument is what gets launched,
// whereas projectFileName is only displayed; fpgaFolder is both displayed and opened.
void TLaunchCadDialog::Setup(bool backupsMade, const std::string& boardTitle, const std::string& projectFile,
                             const std::string& launchCaption, const std::string& fpgaFolder,
                             const std::string& projectFileName, const std::string& circuitFolder,
                             const std::string& circuitName) {
  backupMessage_->setVisible(backupsMade);
  // The size policy keeps the line's place when it is hidden.
  QSizePolicy keep = backupMessage_->sizePolicy();
  // Without this the rows below would move up whenever no backup was made.
  keep.setRetainSizeWhenHidden(true);
  backupMessage_->setSizePolicy(keep);
  setWindowTitle(QStringLiteral("Ready to Test on FPGA! (Project \"%1\")").arg(Q(circuitName)));
  SetName(board_, boardTitle);
  SetName(molvoProject_, circuitName);
  SetName(projectPath_, circuitFolder);
  SetName(fpgaProject_, projectFileName);
  SetName(fpgaFolder_, fpgaFolder);
  launch_->setText(Q(launchCaption));
  launch_->setToolTip(Q(launchCaption));
  // The plain strings are kept for the button handlers, because the edit fields hold them with a
  // leading blank that would spoil a path.
  projectFile_ = projectFile;
  folder_ = fpgaFolder;
  launch_->setFocus();
}

void TLaunchCadDialog::BitBtnLaunchCadClick() {
  // One argument, the plain path: blanks and quotes stay part of it.
  if (!Launcher()(CadProgram(), {Q(projectFile_)}))
    host_.MessageBox("Unable to start \"" + CadProgram().toStdString() + "\" for the project\r\n\"" + projectFile_ +
                         "\"!",
                     "Error", platform::MB_OK | platform::MB_ICONERROR);
  // The dialog closes after a failed start too, once the message has been answered.
  accept();
}

// Uses the folder opener of TOpenVHDLFolderDialog, so replacing that one changes both dialogs. As
// with the launch, the dialog closes whether or not the folder could be opened.
void TLaunchCadDialog::BitBtnOpenFolderClick() {
  if (!TOpenVHDLFolderDialog::FolderOpener()(Q(folder_)))
    host_.MessageBox("Unable to open the folder\r\n\"" + folder_ + "\"!", "Error",
                     platform::MB_OK | platform::MB_ICONERROR);
  accept();
}

// --- Summary ------------------------------------------------------------------------------

TFPGASummaryForm::TFPGASummaryForm(QWidget* parent) : QDialog(parent) {
  // Callback receives a code: 0 asks to edit the selected assignment, 1 to identify it on the
  // board, 2 to stop identifying, and 3 says that the window closes. SelectionTest runs before
  // codes 0 and 1, so signal_ and device_ then match the selected row.
  setObjectName(QStringLiteral("FPGASummaryForm"));
  setWindowTitle(QStringLiteral("FPGA Board: Signal Assignment Summary"));
  setWindowFlag(Qt::Tool);
  setMinimumSize(440, 300);
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabBar(this);
  tabs_->addTab(QStringLiteral("Molvo View"));
  tabs_->addTab(QStringLiteral("Board View"));
  tabs_->setStatusTip(QStringLiteral("Choose \"Molvo\" or \"Board\" point of view..."));
  layout->addWidget(tabs_);
  header_ = new QLabel(this);
  header_->setAutoFillBackground(true);
  header_->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; }"));
  layout->addWidget(header_);
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("DrawGridConnection"));
  grid_->setColumnCount(4);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(16);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grid_, 1);
  auto* bottom = new QHBoxLayout();
  identify_ = new QCheckBox(QStringLiteral("Identify on Board"), this);
  bottom->addWidget(identify_);
  bottom->addStretch(1);
  edit_ = new QPushButton(QStringLiteral("Edit Selected"), this);
  edit_->setToolTip(QStringLiteral("Edit Selected"));
  edit_->setStatusTip(QStringLiteral("Edit the Selected Assignment"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  bottom->addWidget(edit_);
  bottom->addWidget(close);
  bottom->addWidget(help);
  layout->addLayout(bottom);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // SetView changes view_ before it moves the tab, so the signal that this causes finds both equal
  // and does not call SetView a second time.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int v) {
    if (v != view_) SetView(v);
  });
  // Sends 1 only if the box is enabled and ticked and the row leads to a signal; in every other
  // case it sends 2, so an earlier identification does not linger.
  const auto identify = [this] {
    if (!Callback) return;
    if (identify_->isEnabled() && identify_->isChecked() && SelectionTest())
      Callback(1);
    else
      Callback(2);
  };
  connect(identify_, &QCheckBox::toggled, this, identify);
  // Each move to another row updates the Edit button, and in the board view it also renews the
  // identification.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this, identify] {
    edit_->setEnabled(SelectionTest());
    if (view_ == 1) identify();
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
    if (SelectionTest() && Callback) Callback(0);
  });
  connect(edit_, &QPushButton::clicked, this, [this] {
    if (SelectionTest() && Callback) Callback(0);
  });
  // The form starts in the circuit view, where identifying is not offered; SetView enables the box
  // for the board view.
  identify_->setEnabled(false);
}

// Only the pointers are kept, so both lists must stay alive and unchanged in size until SetLists
// is called again. A null list shows as an empty grid.
void TFPGASummaryForm::SetLists(const std::vector<TInOutReportItem>* circuit,
                                const std::vector<TInOutReportItem>* board) {
  circuit_ = circuit;
  board_ = board;
  signal_ = {-1, -1, -1};
  Rebuild();
}

// View 1 is the board's point of view; any other value counts as 0, the circuit's.
void TFPGASummaryForm::SetView(int view) {
  view_ = view == 1 ? 1 : 0;
  if (tabs_->currentIndex() != view_) tabs_->setCurrentIndex(view_);
  identify_->setEnabled(view_ == 1);
  Rebuild();
}

// Fills the grid from the current view's list, one row per entry in the same order. SelectionTest
// and ShowInOtherView rely on this, as they use the grid row directly as list index.
void TFPGASummaryForm::Rebuild() {
  const QStringList headers = view_ == 0 ? QStringList{QStringLiteral("In/Out Name"), QStringLiteral("VHDL Name"),
                                                       QStringLiteral("Board Resource"), QStringLiteral("Aux. Info")}
                                         : QStringList{QStringLiteral("Board Resource"), QStringLiteral("Aux. Info"),
                                                       QStringLiteral("In/Out Name"), QStringLiteral("VHDL Name")};
  header_->setText(view_ == 0 ? QStringLiteral(" Input/Output Connections ----> Board Resources:")
                              : QStringLiteral(" Board Resources ----> Input/Output Connections:"));
  grid_->setStatusTip(view_ == 0 ? QStringLiteral("Circuit Input/Output Connections, Mapped to the FPGA Board Resources.")
                                 : QStringLiteral("FPGA Board Resources, Mapped to the Circuit Input/Output Connections."));
  grid_->setHorizontalHeaderLabels(headers);
  const auto* list = List();
  grid_->setRowCount(list ? static_cast<int>(list->size()) : 0);
  if (!list) return;
  for (int r = 0; r < static_cast<int>(list->size()); ++r) {
    const TInOutReportItem& e = (*list)[static_cast<size_t>(r)];
    QColor colour = QColor(0xFF, 0xFF, 0xE1);
    // Starts with four empty texts, so a heading fills the first column and a blank row none.
    std::array<std::string, 4> texts{};
    switch (e.Kind) {
      case rkBlank: colour = palette().color(QPalette::Button); break;
      case rkInputsHeading: colour = QColor(0, 255, 255); texts[0] = e.Text; break;
      case rkOutputsHeading: colour = QColor(252, 211, 135); texts[0] = e.Text; break;
      case rkGroupHeading: colour = QColor(253, 228, 57); texts[0] = e.Text; break;
      case rkInput:
      case rkOutput:
        colour = e.Kind == rkInput ? QColor(230, 255, 255) : QColor(255, 255, 230);
        // Circuit rows put the signal's columns first and the board's after them; the default case
        // below swaps the pairs to match the headers of the board view.
        texts = {e.IoName, e.IoPort, e.Text, e.Detail};
        break;
      default:
        texts = {e.Text, e.Detail, e.IoName, e.IoPort};
        break;
    }
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(Q(texts[static_cast<size_t>(c)]));
      item->setBackground(colour);
      // The table takes ownership of the item and deletes the one that stood in the cell before.
      grid_->setItem(r, c, item);
    }
  }
  // A row left by ShowInOtherView can be selected only now that the cells exist. It is used once
  // and then reset, so a later rebuild does not jump back to it.
  if (pendingRow_ >= 0 && pendingRow_ < grid_->rowCount()) {
    grid_->setCurrentCell(pendingRow_, 0);
    grid_->scrollToItem(grid_->item(pendingRow_, 0));
  }
  pendingRow_ = -1;
}

// Works out what the current row stands for and returns true only if it leads to a circuit input
// or output. Both results are cleared first, so a failed test leaves no signal from an earlier
// row.
bool TFPGASummaryForm::SelectionTest() {
  signal_ = {-1, -1, -1};
  device_ = {-1, -1, -1};
  const int row = grid_->currentRow();
  const auto* list = List();
  if (!list || row < 0 || row >= static_cast<int>(list->size())) return false;
  const TInOutReportItem* e = &(*list)[static_cast<size_t>(row)];
  if (view_ == 1) {
    if (e->Kind != rkResource) return false;
    // The device is set before the signal is looked up: for a resource without a connection the
    // result is false, yet device_ still names the resource.
    device_ = {e->Group, e->Index, e->SubIndex};
    if (e->Line < 0 || !circuit_ || e->Line >= static_cast<int32_t>(circuit_->size())) return false;
    e = &(*circuit_)[static_cast<size_t>(e->Line)];
  }
  if (e->Kind != rkInput && e->Kind != rkOutput) return false;
  // The first number is 0 for an input and 1 for an output.
  signal_ = {e->Kind == rkInput ? 0 : 1, e->InfoIndex, e->Bit};
  return true;
}

// Switches to the other view and selects the entry that belongs to the current row. Line holds
// that entry's row in the other list; a negative one means there is no counterpart, and the view
// stays.
void TFPGASummaryForm::ShowInOtherView() {
  const int row = grid_->currentRow();
  const auto* list = List();
  if (!list || row < 0 || row >= static_cast<int>(list->size())) return;
  const int32_t line = (*list)[static_cast<size_t>(row)].Line;
  if (line < 0) return;
  // Has to be set before SetView, whose Rebuild picks it up.
  pendingRow_ = line;
  SetView(1 - view_);
}

// The Close button is connected to close() rather than reject(), so it comes through here like the
// title bar's button, and the owner gets code 3 while the form still exists.
void TFPGASummaryForm::closeEvent(QCloseEvent* e) {
  if (Callback) Callback(3);
  QDialog::closeEvent(e);
}

}  // namespace zelk::ui

#endif  // ZELK_HAVE_VHDL
