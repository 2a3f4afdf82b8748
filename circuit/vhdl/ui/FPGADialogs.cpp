// Only in builds that carry the VHDL export.
#ifdef ZELK_HAVE_VHDL

#include "circuit/vhdl/ui/FPGADialogs.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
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

#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ScreenPlace.h"
#include "circuit/vhdl/ui/ExportDialog.h"
#include "circuit/settings/Settings.h"
#include "platform/qt/QtText.h"
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <tuple>

namespace zelk::ui {

namespace {

using platform::Q;

// Read-only and out of the focus chain, so Tab moves between the buttons and does not stop at a
// field that can't be changed. The edit gets no geometry here; the caller has to place it.
QLineEdit* NameEdit(QWidget* parent, const QString& objectName) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(objectName);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  return e;
}

// The leading blank keeps the text off the edit's border. The tooltip repeats the text for when
// the edit is too narrow to show it whole. setText leaves the cursor at the end, which would
// scroll a long path to its tail, so the cursor goes back to 0 to show the beginning.
void SetName(QLineEdit* e, const std::string& text) {
  e->setText(Q(" " + text));
  e->setToolTip(e->text());
  e->setCursorPosition(0);
}

}  // namespace

// Both dialogs call this in their constructors after restoring the saved bounds, so the test for
// an explicit position sees the result of that restore.
void KeepInsideScreen(QWidget* window) {
  // A dialog without a place of its own opens centred over its owner; either
  // way it goes through the suite's placement, which keeps its frame on the
  // screen once the window manager has framed it.
  if (!window->testAttribute(Qt::WA_Moved)) {
    // The parent may be a widget inside a window, so its top-level window is taken as the owner.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A hidden owner counts as no owner: its frame would be no useful place to centre on, and a
    // null rectangle is passed instead.
    suite::PlaceCentredOnScreen(window, owner && owner->isVisible() ? owner->frameGeometry() : QRect());
  } else {
    suite::PlaceOnScreen(window, window->geometry());
  }
}

// --- Launch -------------------------------------------------------------------------------

TLaunchCadDialog::TLauncher& TLaunchCadDialog::Launcher() {
  // One launcher for the whole program, created on the first call. It is returned by reference, so
  // assigning to Launcher() replaces how the CAD program is started. The default starts a process
  // that outlives this one and returns whether the start succeeded.
  static TLauncher launcher = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  return launcher;
}

QString& TLaunchCadDialog::CadProgram() {
  // The environment is read once, on the first call; a later change of the variable has no effect,
  // but assigning to the returned reference does. An unset and an empty variable both give the
  // built-in name.
  static QString program = [] {
    const QByteArray configured = qgetenv("ZELK_CAD_PROGRAM");
    return configured.isEmpty() ? QStringLiteral("quartus") : QString::fromLocal8Bit(configured);
  }();
  return program;
}

TLaunchCadDialog::TLaunchCadDialog(platform::THostServices& host, TSettings& settings, QWidget* parent)
    : QDialog(parent), host_(host), settings_(settings) {
  setObjectName(QStringLiteral("LaunchCadDialog"));
  setWindowTitle(QStringLiteral("Ready to Test on FPGA"));
  setWindowFlag(Qt::Tool);
  // The height is fixed, so a resize by the user changes the width, and LayoutPanels computes with
  // the width alone.
  setFixedHeight(385);
  setMinimumWidth(600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The two upper panels place their rows themselves (LayoutPanels).
  panelProject_ = new QWidget(this);
  panelProject_->setObjectName(QStringLiteral("PanelProject"));
  panelProject_->setFixedHeight(72);
  layout->addWidget(panelProject_);
  auto* chip = new QLabel(panelProject_);
  chip->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(40, 40));
  chip->setGeometry(kGap, 14, 40, 40);
  // A caption at the left and its edit, placed by LayoutPanels.
  const auto named = [](QWidget* panel, const QString& caption, int top, const QString& editName) {
    (new QLabel(caption, panel))->setGeometry(56, top, kEditLeft - 60, 22);
    // The caption starts at 56 and is kEditLeft - 60 wide, so it ends 4 pixels before the edit's
    // left side at kEditLeft.
    return NameEdit(panel, editName);
  };
  const auto in = [](QWidget* panel, const QString& objectName) {
    auto* label = new QLabel(QStringLiteral("in:"), panel);
    label->setObjectName(objectName);
    return label;
  };
  // The tops passed here (10 and 40, and 50 in the launch panel) set the captions' rows.
  // LayoutPanels repeats them for the edits, so a row has to be moved in both places.
  board_ = named(panelProject_, QStringLiteral("FPGA Board:"), 10, QStringLiteral("EditBoardNameBrand"));
  molvoProject_ = named(panelProject_, QStringLiteral("Molvo Project:"), 40, QStringLiteral("Edit_MolvoProject"));
  inMolvo_ = in(panelProject_, QStringLiteral("LabelInFolderMolvo"));
  projectPath_ = NameEdit(panelProject_, QStringLiteral("Edit_ProjectPath"));

  panelLaunch_ = new QWidget(this);
  panelLaunch_->setObjectName(QStringLiteral("PanelLaunch"));
  layout->addWidget(panelLaunch_, 1);
  auto* info = new QLabel(panelLaunch_);
  info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  info->setGeometry(kInfoLeft, 8, 32, 32);
  backupMessage_ = new QLabel(
      QStringLiteral("A backup copy of the previously existing VHDL and project files has been done."), panelLaunch_);
  backupMessage_->setObjectName(QStringLiteral("LabelBackupMessage"));
  backupMessage_->setGeometry(56, 4, 520, 20);
  auto* ended =
      new QLabel(QStringLiteral("All project files saved, VHDL and project files construction ended!"), panelLaunch_);
  ended->setGeometry(56, 24, 520, 20);
  fpgaProject_ = named(panelLaunch_, QStringLiteral("FPGA Project:"), 50, QStringLiteral("Edit_FPGAProject"));
  inFpga_ = in(panelLaunch_, QStringLiteral("LabelInFolderFPGA"));
  fpgaFolder_ = NameEdit(panelLaunch_, QStringLiteral("Edit_FPGASubFolder"));
  fpgaFolder_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFBF0; }"));
  launch_ = new QPushButton(panelLaunch_);
  launch_->setObjectName(QStringLiteral("BitBtnLaunchCad"));
  launch_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  launch_->setIconSize(QSize(48, 48));
  launch_->setFixedSize(214, 139);
  openFolder_ = new QPushButton(QStringLiteral("Open FPGA Project Folder"), panelLaunch_);
  openFolder_->setObjectName(QStringLiteral("BitBtnOpenFolder"));
  openFolder_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  openFolder_->setIconSize(QSize(48, 48));
  openFolder_->setFixedSize(214, 139);

  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(8, 4, 8, 8);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(24, 24));
  bottom->addWidget(icon);
  bottom->addStretch(1);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setToolTip(QStringLiteral("Close this window"));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  bottom->addWidget(close_);
  bottom->addWidget(help);
  layout->addLayout(bottom);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(launch_, &QPushButton::clicked, this, [this] { BitBtnLaunchCadClick(); });
  connect(openFolder_, &QPushButton::clicked, this, [this] { BitBtnOpenFolderClick(); });
  // Enter starts the CAD program; Setup also puts the focus on this button.
  launch_->setDefault(true);
  // The size policy keeps the backup line's place when it is hidden.
  QSizePolicy keep = backupMessage_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  backupMessage_->setSizePolicy(keep);
  resize(minimumWidth(), 385);
  suite::RestoreFormBoundsPos(this, settings_.LaunchCad_Left, settings_.LaunchCad_Top, settings_.LaunchCad_Width,
                              settings_.LaunchCad_Height, suite::TFormPosition::Designed);
  KeepInsideScreen(this);
  // Must come after the last widget is created, because LayoutPanels uses both panels' edits and
  // buttons without checking them for null.
  LayoutPanels();
}

// Nothing in the two panels is held by a layout, so their rows have to be placed again for the new
// width.
void TLaunchCadDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  LayoutPanels();
}

// Accepting and rejecting both hide the dialog, so storing the bounds here covers the launch, the
// folder button and Close alike.
void TLaunchCadDialog::hideEvent(QHideEvent* e) {
  suite::GetFormBounds(this, settings_.LaunchCad_Left, settings_.LaunchCad_Top, settings_.LaunchCad_Width,
                       settings_.LaunchCad_Height);
  QDialog::hideEvent(e);
}

void TLaunchCadDialog::LayoutPanels() {
  // The panels span the window; their own width may lag behind the layout.
  const int W = width(), L = kEditLeft, g = kGap, w = kInWidth, c = kInfoLeft;
  // The free width is what remains after the left edge, the "in:" label, two gaps and the right
  // margin. The name gets a quarter of it, but at least kNameWidth, and the folder gets the rest.
  // With 400 free and a kNameWidth of 100 or less, the name is 100 wide and the folder 300.
  const int n = std::max((W - (L + g + w + g + c)) / 4, kNameWidth);
  const int folderLeft = L + n + g + w + g;
  // In a window too narrow for the minimum name width the rest would turn negative, so it stops at
  // 0.
  const int folderWidth = std::max(0, W - folderLeft - c);
  board_->setGeometry(L, 10, std::max(0, W - L - c), 22);
  // The two rows share their columns but lie in different panels, so 40 and 50 count from the top
  // of their own panel.
  for (auto [name, in, folder, top] :
       {std::tuple{molvoProject_, inMolvo_, projectPath_, 40}, std::tuple{fpgaProject_, inFpga_, fpgaFolder_, 50}}) {
    name->setGeometry(L, top, n, 22);
    in->setGeometry(L + n + g, top, w, 22);
    folder->setGeometry(folderLeft, top, folderWidth, 22);
  }
  // Spreads the buttons with equal space before, between and after them. At a width of 600 with
  // two buttons of 214, s is 172 / 3 = 57: the first button stands at 57, the second at 328, and
  // the pixel lost in the division ends up at the right.
  const int s = (W - launch_->width() - openFolder_->width()) / 3;
  launch_->move(s, 84);
  openFolder_->move(s + launch_->width() + s, 84);
}

// Fills the dialog for one finished export and can be called again for the next. It also keeps the
// two paths that the buttons use later, so it has to run before either button is clicked.
void TLaunchCadDialog::Setup(const TLaunchCadProject& p) {
  backupMessage_->setVisible(p.BackupsMade);
  setWindowTitle(QStringLiteral("Ready to Test on FPGA! (Project \"%1\")").arg(Q(p.CircuitName)));
  SetName(board_, p.BoardTitle);
  SetName(molvoProject_, p.CircuitName);
  SetName(projectPath_, p.CircuitFolder);
  SetName(fpgaProject_, p.ProjectFileName);
  SetName(fpgaFolder_, p.FPGAFolder);
  launch_->setText(Q(p.LaunchCaption));
  launch_->setToolTip(Q(p.LaunchCaption));
  // The edit shows just the file name; the launcher gets this path.
  projectFile_ = p.ProjectFile;
  folder_ = p.FPGAFolder;
  launch_->setFocus();
}

// Starts the CAD program with the project file kept by Setup. A failed start is reported with the
// program's name and the path, and the dialog closes in either case.
void TLaunchCadDialog::BitBtnLaunchCadClick() {
  // One argument, the plain path: blanks and quotes stay part of it.
  if (!Launcher()(CadProgram(), {Q(projectFile_)}))
    host_.MessageBox(
        "Unable to start \"" + CadProgram().toStdString() + "\" for the project\r\n\"" + projectFile_ + "\"!", "Error",
        platform::MB_OK | platform::MB_ICONERROR);
  accept();
}

// Uses the folder opener shared with the export's open-folder dialog, so replacing that one
// changes this button as well. As with the launch, a failure is reported and the dialog closes
// either way.
void TLaunchCadDialog::BitBtnOpenFolderClick() {
  if (!TOpenVHDLFolderDialog::FolderOpener()(Q(folder_)))
    host_.MessageBox("Unable to open the folder\r\n\"" + folder_ + "\"!", "Error",
                     platform::MB_OK | platform::MB_ICONERROR);
  accept();
}

// --- Summary ------------------------------------------------------------------------------

namespace {

// The eight saved column widths: Molvo View, then Board View.
std::array<int32_t*, 8> SummaryWidthSettings(TSettings& o) {
  // Pointers let one table serve for loading, saving and looking up the defaults; they are valid
  // as long as the settings object is. The order must match widths_[i / 4][i % 4]: entry 6 is
  // FPGASummDlg_ByBoard_C2 and belongs to widths_[1][2].
  return {&o.FPGASummDlg_ByMolvo_C0, &o.FPGASummDlg_ByMolvo_C1, &o.FPGASummDlg_ByMolvo_C2, &o.FPGASummDlg_ByMolvo_C3,
          &o.FPGASummDlg_ByBoard_C0, &o.FPGASummDlg_ByBoard_C1, &o.FPGASummDlg_ByBoard_C2, &o.FPGASummDlg_ByBoard_C3};
}

}  // namespace

TFPGASummaryDialog::TFPGASummaryDialog(TSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("FPGASummaryForm"));
  setWindowTitle(QStringLiteral("FPGA Board: Signal Assignment Summary"));
  setWindowFlag(Qt::Tool);
  // Closing just hides the dialog, so the view, the column widths and the rows are still there
  // when it is shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(440, 300);
  resize(minimumSize());
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("TabControlView"));
  tabs_->addTab(QStringLiteral("Molvo View"));
  tabs_->addTab(QStringLiteral("Board View"));
  tabs_->setStatusTip(QStringLiteral("Choose \"Molvo\" or \"Board\" point of view..."));
  layout->addWidget(tabs_);
  header_ = new QLabel(this);
  header_->setObjectName(QStringLiteral("PanelListHeader"));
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
  // With scrolling per item the scroll bar counts rows and not pixels. Remember and Rebuild rely
  // on this when they store a top row or compute one from a row number.
  grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  grid_->setWordWrap(false);
  // A table receives its mouse events on the viewport, so a filter on the grid itself would miss
  // the right clicks.
  grid_->viewport()->installEventFilter(this);
  layout->addWidget(grid_, 1);
  auto* bottom = new QHBoxLayout();
  identify_ = new QCheckBox(QStringLiteral("Identify on Board"), this);
  identify_->setObjectName(QStringLiteral("CheckBoxIdentify"));
  bottom->addWidget(identify_);
  bottom->addStretch(1);
  edit_ = new QPushButton(QStringLiteral("Edit Selected"), this);
  edit_->setObjectName(QStringLiteral("Button_EditSelect"));
  edit_->setToolTip(QStringLiteral("Edit Selected"));
  edit_->setStatusTip(QStringLiteral("Edit the Selected Assignment"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("Button_Close"));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  bottom->addWidget(edit_);
  bottom->addWidget(close);
  bottom->addWidget(help);
  layout->addLayout(bottom);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopupMenuGrid"));
  editItem_ = menu_->addAction(QStringLiteral("Edit Selected  (Dbl Clk)"));
  menu_->addSeparator();
  byMolvo_ = menu_->addAction(QStringLiteral("Show by Molvo View"));
  byBoard_ = menu_->addAction(QStringLiteral("Show by Board View"));
  // Shared by the menu item, the double click and the button. The request carries no row, so
  // SelectionTest runs first to bring signal_ and device_ up to date, and to drop the request on a
  // heading or an unassigned resource.
  const auto edit = [this] {
    if (SelectionTest() && Callback) Callback(TSummaryRequest::EditSelected);
  };
  connect(editItem_, &QAction::triggered, this, edit);
  connect(byMolvo_, &QAction::triggered, this, [this] { ShowInOtherView(); });
  connect(byBoard_, &QAction::triggered, this, [this] { ShowInOtherView(); });

  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The test skips a change to the view that is already on show, which would rebuild the grid for
  // nothing.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int v) {
    if (v != SummaryViewCode(view_)) SetView(SummaryViewFromCode(v));
  });
  // Uses clicked and not toggled, so restoring the check mark in showEvent does not trigger it;
  // the SetView that follows there applies the restored state.
  connect(identify_, &QCheckBox::clicked, this, [this] {
    ApplyIdentify(TSelectionTest::Run);
    grid_->setFocus();
  });
  // SelectionTest has just refreshed the selection, so ApplyIdentify is told not to run it again.
  // In the Molvo View the box is disabled and there is no device to follow, so moving between rows
  // sends no request.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
    edit_->setEnabled(SelectionTest());
    if (view_ == TSummaryView::Board) ApplyIdentify(TSelectionTest::Done);
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, edit);
  connect(edit_, &QPushButton::clicked, this, edit);
  // Identifying needs a row that stands for a device, so the box stays disabled until SetView
  // switches to the Board View.
  identify_->setEnabled(false);

  // Placement and column widths as the user left them.
  suite::RestoreFormBoundsPos(this, settings_.FPGASummDlg_Left, settings_.FPGASummDlg_Top, settings_.FPGASummDlg_Width,
                              settings_.FPGASummDlg_Height, suite::TFormPosition::Designed);
  KeepInsideScreen(this);
  const auto saved = SummaryWidthSettings(settings_);
  // A stored width below 20 is raised to 20, so no column starts too narrow to be seen or grabbed.
  for (size_t i = 0; i < saved.size(); ++i) widths_[i / 4][i % 4] = std::max(20, *saved[i]);
}

// The saved check mark and view are applied on the first show alone; later shows keep what the
// user chose in the meantime. The check mark is set before SetView because SetView ends by
// applying it.
void TFPGASummaryDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  identify_->setChecked(settings_.FPGASummDlg_Identify);
  SetView(SummaryViewFromCode(settings_.FPGASummDlg_PageTab));
}

// Starts a new summary. The dialog keeps the pointers and not the items, so the caller must keep
// both vectors alive, and call this or RefreshLists after replacing them. A null list gives an
// empty grid.
void TFPGASummaryDialog::SetLists(const std::vector<TInOutReportItem>* circuit,
                                  const std::vector<TInOutReportItem>* board) {
  circuit_ = circuit;
  board_ = board;
  // A row waiting to be selected belongs to the old lists and could point at an unrelated line of
  // the new ones.
  pendingRow_ = -1;
  signal_ = {};
  // A new summary starts from the circuit's side, and the tab says so.
  if (view_ != TSummaryView::Circuit) {
    // Must run before view_ changes, because the grid's widths and position are stored in the slot
    // of the current view.
    Remember();
    view_ = TSummaryView::Circuit;
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(0);
    identify_->setEnabled(false);
  }
  Rebuild();
}

// Unlike SetLists, this keeps the view, the scroll position and the current row, for lists that
// changed while the user works in them. Rebuild limits the row if the list has become shorter.
void TFPGASummaryDialog::RefreshLists(const std::vector<TInOutReportItem>* circuit,
                                      const std::vector<TInOutReportItem>* board) {
  circuit_ = circuit;
  board_ = board;
  const int top = grid_->verticalScrollBar()->value(), current = grid_->currentRow();
  Remember();
  // Stored explicitly, because Remember returns early on an empty grid and would leave an older
  // position in the slot.
  topRow_[Slot()] = top;
  currentRow_[Slot()] = current;
  Rebuild();
}

// Copies the grid's state to the slot of the current view, so callers run it before they change
// view_.
void TFPGASummaryDialog::Remember() {
  // A grid that has not been filled yet still has Qt's default column widths; storing them would
  // overwrite the widths loaded from the settings.
  if (grid_->rowCount() == 0 && grid_->currentRow() < 0) return;
  for (int c = 0; c < 4; ++c) widths_[Slot()][static_cast<size_t>(c)] = grid_->columnWidth(c);
  topRow_[Slot()] = grid_->verticalScrollBar()->value();
  currentRow_[Slot()] = grid_->currentRow();
}

// The order matters: the old view is remembered while view_ still names it, and the identify box
// is set before ApplyIdentify reads it.
void TFPGASummaryDialog::SetView(TSummaryView view) {
  Remember();
  view_ = view;
  if (tabs_->currentIndex() != SummaryViewCode(view_)) {
    // Reached when the view changes by code, as from ShowInOtherView; after a click on a tab the
    // index already matches. Blocking keeps the tab bar from reporting this change back as a
    // user's choice.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(SummaryViewCode(view_));
  }
  identify_->setEnabled(view_ == TSummaryView::Board);
  Rebuild();
  grid_->setFocus();
  // Rebuild blocks the grid's signals, so the selection handler has not run and the board must be
  // told here. On leaving the Board View the box is disabled, and this sends StopIdentifying.
  ApplyIdentify(TSelectionTest::Run);
}

// Run refreshes the selection first; Done means the caller has just done so. The result of
// SelectionTest is ignored on purpose: it is false for a resource without a signal, yet device_ is
// set and can be shown on the board.
void TFPGASummaryDialog::ApplyIdentify(TSelectionTest test) {
  if (!Callback) return;
  if (identify_->isEnabled() && identify_->isChecked()) {
    if (test == TSelectionTest::Run) SelectionTest();
    Callback(TSummaryRequest::IdentifyDevice);
  } else {
    Callback(TSummaryRequest::StopIdentifying);
  }
}

// Refills the grid from the current view's list and then restores its position. The column order
// of the headings must match the order of texts in the switch below.
void TFPGASummaryDialog::Rebuild() {
  const QStringList headers = view_ == TSummaryView::Circuit
                                  ? QStringList{QStringLiteral("In/Out Name"), QStringLiteral("VHDL Name"),
                                                QStringLiteral("Board Resource"), QStringLiteral("Aux. Info")}
                                  : QStringList{QStringLiteral("Board Resource"), QStringLiteral("Aux. Info"),
                                                QStringLiteral("In/Out Name"), QStringLiteral("VHDL Name")};
  header_->setText(view_ == TSummaryView::Circuit ? QStringLiteral(" Input/Output Connections ----> Board Resources:")
                                                  : QStringLiteral(" Board Resources ----> Input/Output Connections:"));
  grid_->setStatusTip(view_ == TSummaryView::Circuit
                          ? QStringLiteral("Circuit Input/Output Connections, Mapped to the FPGA Board Resources.")
                          : QStringLiteral("FPGA Board Resources, Mapped to the Circuit Input/Output Connections."));
  grid_->setUpdatesEnabled(false);
  // Lasts to the end of the method, so filling and selecting do not run the selection handler on a
  // half-filled grid. The edit button is therefore updated by hand at the end.
  const QSignalBlocker block(grid_);
  // Spans stay with their row numbers, so a band from the old list would otherwise cover cells of
  // a signal or resource line.
  grid_->clearSpans();
  grid_->setHorizontalHeaderLabels(headers);
  // A column the user never sized starts no narrower than its heading.
  static TSettings defaults;
  const auto designed = SummaryWidthSettings(defaults);
  for (int c = 0; c < 4; ++c) {
    // A reference, so a width raised to fit the heading is also kept in widths_ and later saved.
    int& width = widths_[Slot()][static_cast<size_t>(c)];
    if (width == *designed[4 * Slot() + static_cast<size_t>(c)])
      width = std::max(width, grid_->horizontalHeader()->sectionSizeHint(c));
    grid_->setColumnWidth(c, width);
  }
  const auto* list = List();
  grid_->setRowCount(list ? static_cast<int>(list->size()) : 0);
  for (int r = 0; list && r < static_cast<int>(list->size()); ++r) {
    const TInOutReportItem& e = (*list)[static_cast<size_t>(r)];
    QColor colour = QColor(0xFF, 0xFF, 0xE1);
    std::array<std::string, 4> texts{};
    // Blank lines and headings leave this true and become one cell over four columns; lines with
    // four texts of their own clear it.
    bool heading = true;
    switch (e.Kind) {
      case TSummaryLineKind::Blank:
        colour = palette().color(QPalette::Button);
        break;
      case TSummaryLineKind::InputsHeading:
        colour = QColor(0, 255, 255);
        texts[0] = e.Text;
        break;
      case TSummaryLineKind::OutputsHeading:
        colour = QColor(252, 211, 135);
        texts[0] = e.Text;
        break;
      case TSummaryLineKind::GroupHeading:
        colour = QColor(253, 228, 57);
        texts[0] = e.Text;
        break;
      case TSummaryLineKind::Input:
      case TSummaryLineKind::Output:
        heading = false;
        colour = e.Kind == TSummaryLineKind::Input ? QColor(230, 255, 255) : QColor(255, 255, 230);
        texts = {e.IoName, e.IoPort, e.Text, e.Detail};
        break;
      // Resource lines of the Board View come here: the same four texts, with the resource first
      // and the signal after it.
      default:
        heading = false;
        texts = {e.Text, e.Detail, e.IoName, e.IoPort};
        break;
    }
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(Q(texts[static_cast<size_t>(c)]));
      item->setBackground(colour);
      // The table takes ownership of the item and deletes the one it replaces, so refilling does
      // not leak.
      grid_->setItem(r, c, item);
    }
    // A heading reads as one band across the row.
    if (heading) grid_->setSpan(r, 0, 1, 4);
  }
  int current = currentRow_[Slot()], top = topRow_[Slot()];
  if (pendingRow_ >= 0 && pendingRow_ < grid_->rowCount()) {
    current = pendingRow_;
    // Leaves up to five rows of context above the target: row 12 puts row 7 at the top, row 3 puts
    // row 0 there.
    top = std::max(0, pendingRow_ - 5);
  }
  // Used once; otherwise the next rebuild would jump back to this row.
  pendingRow_ = -1;
  // The stored row may be -1 or beyond a shorter list: -1 becomes 0, and row 12 of 8 rows becomes
  // 7.
  if (grid_->rowCount() > 0) grid_->setCurrentCell(std::clamp(current, 0, grid_->rowCount() - 1), 0);
  grid_->setUpdatesEnabled(true);
  // Comes after setCurrentCell, which may scroll by itself to bring the cell into view.
  grid_->verticalScrollBar()->setValue(top);
  edit_->setEnabled(SelectionTest());
}

// Works out signal_ and device_ from the current row and returns whether a signal was found. Both
// are cleared first, so a failed test leaves no earlier choice behind. In the Molvo View device_
// stays empty.
bool TFPGASummaryDialog::SelectionTest() {
  signal_ = {};
  device_.reset();
  const int row = grid_->currentRow();
  const auto* list = List();
  if (!list || row < 0 || row >= static_cast<int>(list->size())) return false;
  const TInOutReportItem* e = &(*list)[static_cast<size_t>(row)];
  if (view_ == TSummaryView::Board) {
    if (e->Kind != TSummaryLineKind::Resource) return false;
    // Set before the link to a signal is checked, so an unassigned resource can still be
    // identified on the board although the result is false.
    device_ = TDeviceChoice{e->Group, e->Index, e->SubIndex};
    if (e->Line < 0 || !circuit_ || e->Line >= static_cast<int32_t>(circuit_->size())) return false;
    // Line is a row of the circuit list; from here on e is that signal's line, and both views
    // share the code below.
    e = &(*circuit_)[static_cast<size_t>(e->Line)];
  }
  if (e->Kind != TSummaryLineKind::Input && e->Kind != TSummaryLineKind::Output) return false;
  signal_ = {e->Kind == TSummaryLineKind::Input ? TIoSide::Inputs : TIoSide::Outputs, e->InfoIndex, e->Bit};
  return true;
}

// Line is the matching row in the other view's list, negative when there is none, so the jump
// works in both directions.
void TFPGASummaryDialog::ShowInOtherView() {
  const int row = grid_->currentRow();
  const auto* list = List();
  if (!list || row < 0 || row >= static_cast<int>(list->size())) return;
  const int32_t line = (*list)[static_cast<size_t>(row)].Line;
  if (line < 0) return;
  Remember();
  // Must be set before SetView, whose Rebuild selects this row in place of the one remembered for
  // that view.
  pendingRow_ = line;
  SetView(view_ == TSummaryView::Circuit ? TSummaryView::Board : TSummaryView::Circuit);
}

bool TFPGASummaryDialog::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grid_->viewport() &&
      (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
    auto* m = static_cast<QMouseEvent*>(e);
    const QModelIndex cell = grid_->indexAt(m->position().toPoint());
    if (m->button() == Qt::RightButton && cell.isValid()) {
      // The work is split over two events: the press selects the row, and the release opens the
      // menu, so that its items are set for a selection already made. Both are consumed and do not
      // reach the table.
      if (e->type() == QEvent::MouseButtonPress) {
        // The right button selects the row it is pressed on.
        grid_->setCurrentCell(cell.row(), cell.column());
        return true;
      }
      const auto* list = List();
      const bool linked =
          list && cell.row() < static_cast<int>(list->size()) && (*list)[static_cast<size_t>(cell.row())].Line >= 0;
      // Just the item leading to the other view is shown, and it is enabled when the row has a
      // counterpart there.
      byMolvo_->setVisible(view_ == TSummaryView::Board);
      byBoard_->setVisible(view_ == TSummaryView::Circuit);
      byMolvo_->setEnabled(linked);
      byBoard_->setEnabled(linked);
      editItem_->setEnabled(SelectionTest());
      menu_->popup(grid_->viewport()->mapToGlobal(m->position().toPoint()));
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Remember comes first, because widths the user has dragged exist in the grid alone until then.
// The other view's widths are already in widths_ from the last switch.
void TFPGASummaryDialog::SaveSettings() {
  Remember();
  suite::GetFormBounds(this, settings_.FPGASummDlg_Left, settings_.FPGASummDlg_Top, settings_.FPGASummDlg_Width,
                       settings_.FPGASummDlg_Height);
  const auto saved = SummaryWidthSettings(settings_);
  for (size_t i = 0; i < saved.size(); ++i) *saved[i] = widths_[i / 4][i % 4];
  settings_.FPGASummDlg_PageTab = SummaryViewCode(view_);
  settings_.FPGASummDlg_Identify = identify_->isChecked();
}

// The settings are written before the callback, so its receiver finds them up to date.
void TFPGASummaryDialog::closeEvent(QCloseEvent* e) {
  SaveSettings();
  if (Callback) Callback(TSummaryRequest::Closing);
  QDialog::closeEvent(e);
}

}  // namespace zelk::ui

#endif  // ZELK_HAVE_VHDL
