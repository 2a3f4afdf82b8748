/*
 * Runs a VHDL export in a modal window and shows its progress and results. RunVHDLExportDialog
 * turns away a circuit without a file, then InitializeConversion derives the folders from the
 * path, hands them to the model and starts the frame. From there a timer drives the model step by
 * step, and SyncView copies new files, log lines and progress into the widgets. When the model
 * reports the end, ConversionEnded keeps the result data and opens the results window, which the
 * Results button can open again.
 */
#include "circuit/vhdl/ui/ExportDialog.h"

// Only in builds that carry the VHDL export.
#ifdef ZELK_HAVE_VHDL

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "circuit/values/TraceSites.h"
#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/vhdl/VHDLExchange.h"
#include "platform/qt/QtText.h"

namespace zelk::ui {

namespace {

using platform::Q;

QFont CourierFont(int points) {
  QFont font(QStringLiteral("Courier New"), points);
  // The hint makes Qt choose another typewriter font where Courier New isn't installed, so the
  // columns of code still line up.
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

// A read-only edit whose hint is its whole text.
QLineEdit* NameEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  return edit;
}

// Tool tip and status tip repeat the text, so a path wider than the field can still be read in
// full.
void SetNameText(QLineEdit* edit, const std::string& text) {
  edit->setText(Q(" " + text));
  edit->setToolTip(edit->text());
  edit->setStatusTip(edit->text());
  // Setting the text leaves the cursor at its end, which would scroll a long path so that its
  // beginning is hidden.
  edit->setCursorPosition(0);
}

QPlainTextEdit* NewMemo(QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setReadOnly(true);
  memo->setFont(CourierFont(8));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setStatusTip(QStringLiteral("VHDL Code"));
  // Tab stops of 12 dialog units: three characters of the font.
  memo->setTabStopDistance(QFontMetricsF(memo->font()).horizontalAdvance(QLatin1Char(' ')) * 3);
  return memo;
}

}  // namespace

// --- Frame -----------------------------------------------------------------------------------

TExportVHDLFrame::TExportVHDLFrame(platform::THostServices& host, QWidget* parent)
    : TExportVHDLFrame(std::make_unique<TVHDLExchangeExport>(host), parent) {}

// Takes ownership of the model and builds the widgets around it. Nothing runs yet: the model must
// be prepared through Model() before StartConversion is called.
TExportVHDLFrame::TExportVHDLFrame(std::unique_ptr<TVHDLExchangeExport> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setMinimumSize(400, 300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splitter_);

  tabs_ = new QTabWidget(splitter_);
  tabs_->setObjectName(QStringLiteral("VHDLTabControl"));
  tabs_->setStatusTip(QStringLiteral("VHDL files"));
  tabs_->setUsesScrollButtons(true);
  splitter_->addWidget(tabs_);

  panel_ = new QWidget(splitter_);
  panel_->setObjectName(QStringLiteral("PanelMessages"));
  // TExportDialog compares the stored panel height with this same 80 when it sizes the splitter;
  // keep the two in step.
  panel_->setMinimumHeight(80);
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(0, 2, 0, 0);
  panelLayout->setSpacing(2);
  auto* header = new QHBoxLayout();
  header->addWidget(new QLabel(QStringLiteral(" Messages:       "), panel_));
  progress_ = new QProgressBar(panel_);
  progress_->setObjectName(QStringLiteral("ProgressBarMessages"));
  progress_->setRange(0, TVHDLExport::kProgressMax);
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(12);
  progress_->setStyleSheet(
      QStringLiteral("QProgressBar { background: #008080; border: 1px solid gray; } "
                     "QProgressBar::chunk { background: #00FFFF; }"));
  // Stays hidden until SyncView finds that the model wants progress shown.
  progress_->setVisible(false);
  header->addWidget(progress_, 1);
  panelLayout->addLayout(header);
  log_ = new QPlainTextEdit(panel_);
  log_->setObjectName(QStringLiteral("InfoLogger"));
  log_->setReadOnly(true);
  log_->setFont(CourierFont(9));
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setStatusTip(QStringLiteral("Message Window"));
  log_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFFBF0; }"));
  panelLayout->addWidget(log_);
  splitter_->addWidget(panel_);
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("TxRxTimer"));
  // One step per tick of a millisecond returns to the event loop in between, so the window keeps
  // painting and can be closed during a conversion.
  timer_->setInterval(1);
  connect(timer_, &QTimer::timeout, this, [this] { TxRxTimerStep(); });
}

// The model goes first: it ends a converter still running and removes its block.
TExportVHDLFrame::~TExportVHDLFrame() {
  // The tick uses the model, so the timer stops before the model is destroyed.
  timer_->stop();
  model_.reset();
}

void TExportVHDLFrame::StartConversion() {
  tabs_->clear();
  log_->clear();
  // Must go back to zero together with the cleared log, or SyncView would skip that many lines of
  // the new run.
  shownLogLines_ = 0;
  model_->StartConversion();
  SyncView();
  // The start itself may leave the model with no steps to do; then the timer isn't needed, and the
  // SyncView above has already shown the outcome.
  if (model_->StepsEnabled()) timer_->start();
}

void TExportVHDLFrame::TxRxTimerStep() {
  // A modal box shown by a step runs the event loop: no step inside a step.
  if (stepping_) return;
  if (!model_->StepsEnabled()) {
    timer_->stop();
    return;
  }
  stepping_ = true;
  model_->TxRxTimerStep();
  stepping_ = false;
  // Asked again after the step, because that step may have been the last one. The view is still
  // brought up to date once more below.
  if (!model_->StepsEnabled()) timer_->stop();
  SyncView();
}

// Adds just what is new since the last call, so it is cheap enough to run after each step. With 2
// tabs shown and 5 files in the model, it creates tabs 2, 3 and 4; the log continues at
// shownLogLines_ in the same way. A tab gets its text when it is created and isn't refilled later.
void TExportVHDLFrame::SyncView() {
  const auto& files = model_->FileTabs();
  // Tabs are only ever added during a conversion, so the first ones stay.
  while (tabs_->count() > static_cast<int>(files.size())) tabs_->removeTab(tabs_->count() - 1);
  for (size_t i = static_cast<size_t>(tabs_->count()); i < files.size(); ++i) {
    QPlainTextEdit* memo = NewMemo(tabs_);
    memo->setPlainText(Q(TVHDLExport::TabText(files[i])));
    tabs_->addTab(memo, style()->standardIcon(QStyle::SP_FileIcon), Q(files[i].Caption));
  }
  const auto& lines = model_->LogLines();
  // Fewer lines than already shown means that the model began a new log, so the window is emptied
  // and written again from the first line.
  if (lines.size() < shownLogLines_) {
    log_->clear();
    shownLogLines_ = 0;
  }
  for (; shownLogLines_ < lines.size(); ++shownLogLines_) log_->appendPlainText(Q(lines[shownLogLines_]));
  // The maximum is set before the value, since QProgressBar ignores a value outside its current
  // range.
  progress_->setMaximum(model_->GetProgressMax());
  progress_->setVisible(model_->ProgressVisible());
  if (model_->ProgressVisible()) progress_->setValue(model_->ProgressValue());
}

bool TExportVHDLFrame::Finished() const { return model_->IsFinished(); }

// An index without a tab gives a null widget, which the cast passes on, so the result is then an
// empty string.
QString TExportVHDLFrame::TabText(int index) const {
  const auto* memo = qobject_cast<QPlainTextEdit*>(tabs_->widget(index));
  return memo ? memo->toPlainText() : QString();
}

// --- Results dialog --------------------------------------------------------------------------

TOpenVHDLFolderDialog::TFolderOpener& TOpenVHDLFolderDialog::FolderOpener() {
  // One opener serves the whole program. It is returned by reference, so assigning to
  // FolderOpener() replaces it for each dialog from then on.
  static TFolderOpener opener = [](const QString& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  };
  return opener;
}

// Keeps a reference to the settings, which must outlive the dialog because the destructor writes
// to them. The name fields stay empty until ShowResults is called.
TOpenVHDLFolderDialog::TOpenVHDLFolderDialog(TSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Vhdl Conversion Results"));
  setWindowFlag(Qt::Tool);
  setFixedHeight(344);
  setMinimumWidth(600);
  auto* layout = new QGridLayout(this);
  auto* image = new QLabel(this);
  image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  image->setAlignment(Qt::AlignTop);
  layout->addWidget(image, 0, 0, 3, 1);

  backupMessage_ =
      new QLabel(QStringLiteral("A backup copy of the previously existing VHDL files has been done."), this);
  layout->addWidget(backupMessage_, 0, 1, 1, 4);
  auto* ended = new QLabel(QStringLiteral("All VHDL files saved, VHDL convertion ended!"), this);
  QFont bold = ended->font();
  bold.setBold(true);
  ended->setFont(bold);
  layout->addWidget(ended, 1, 1, 1, 4);

  project_ = NameEdit(this);
  projectPath_ = NameEdit(this);
  topFile_ = NameEdit(this);
  subFolder_ = NameEdit(this);
  layout->addWidget(new QLabel(QStringLiteral("Molvo Project:"), this), 2, 1);
  layout->addWidget(project_, 2, 2);
  layout->addWidget(new QLabel(QStringLiteral("in:"), this), 2, 3);
  layout->addWidget(projectPath_, 2, 4);
  layout->addWidget(new QLabel(QStringLiteral("VHDL Top File:"), this), 3, 1);
  layout->addWidget(topFile_, 3, 2);
  layout->addWidget(new QLabel(QStringLiteral("in:"), this), 3, 3);
  layout->addWidget(subFolder_, 3, 4);
  // The names take a quarter of the width, the folders the rest.
  layout->setColumnStretch(2, 1);
  layout->setColumnStretch(4, 3);

  openFolder_ =
      new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Open VHDL Sub Folder"), this);
  openFolder_->setIconSize(QSize(32, 32));
  openFolder_->setMinimumHeight(56);
  openFolder_->setMinimumWidth(260);
  auto* centre = new QHBoxLayout();
  centre->addStretch(1);
  centre->addWidget(openFolder_);
  centre->addStretch(1);
  layout->setRowStretch(4, 1);
  layout->addLayout(centre, 5, 0, 1, 5);
  layout->setRowStretch(6, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  buttons->addWidget(close);
  buttons->addWidget(help);
  layout->addLayout(buttons, 7, 0, 1, 5);

  connect(openFolder_, &QPushButton::clicked, this, [this] { BitBtnOpenFolderClick(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // The default size comes first, so that bounds restored from the settings can replace it. The
  // height is fixed at 344, which leaves the width to vary.
  resize(600, 344);
  RestoreResultsDialogBounds(settings_, this);
}

// Storing here covers both ways out, the Close button and opening the folder.
TOpenVHDLFolderDialog::~TOpenVHDLFolderDialog() { StoreResultsDialogBounds(settings_, this); }

// Fills the fields and remembers the folder for the button, so it has to be called before the
// dialog is shown.
void TOpenVHDLFolderDialog::ShowResults(bool backupsMade, const std::string& circuitFileName,
                                        const std::string& vhdlFolder, const std::string& topFileName,
                                        const std::string& projectFolder) {
  backupMessage_->setVisible(backupsMade);
  SetNameText(project_, circuitFileName);
  SetNameText(projectPath_, projectFolder);
  SetNameText(topFile_, topFileName);
  SetNameText(subFolder_, vhdlFolder);
  openFolder_->setToolTip(Q("Open VHDL Sub Folder (\"" + vhdlFolder + "\")"));
  // Kept apart from the visible field, whose text starts with the blank that SetNameText adds and
  // would not work as a path.
  folder_ = Q(vhdlFolder);
}

void TOpenVHDLFolderDialog::BitBtnOpenFolderClick() {
  // The opener's answer isn't used: the dialog closes whether or not the folder could be shown.
  FolderOpener()(folder_);
  accept();
}

// --- Export dialog ---------------------------------------------------------------------------

TExportDialog::TExportDialog(platform::THostServices& host, TSettings& settings, QWidget* parent)
    : QDialog(parent), host_(host), settings_(settings) {
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  setMinimumSize(638, 478);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  frame_ = new TExportVHDLFrame(host, this);
  frame_->setObjectName(QStringLiteral("ExportVHDLFrame"));
  layout->addWidget(frame_, 1);

  auto* bottom = new QHBoxLayout();
  auto* icon = new QLabel(this);
  // A program without a window icon gets the style's computer icon, so the label isn't left empty.
  icon->setPixmap(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                                                      : QApplication::windowIcon().pixmap(32, 32));
  bottom->addWidget(icon);
  auto* names = new QGridLayout();
  projectPath_ = NameEdit(this);
  projectPath_->setObjectName(QStringLiteral("Edit_ProjectPath"));
  subFolder_ = NameEdit(this);
  subFolder_->setObjectName(QStringLiteral("Edit_VHDLSubFolder"));
  names->addWidget(new QLabel(QStringLiteral("Project Folder:"), this), 0, 0);
  names->addWidget(projectPath_, 0, 1);
  names->addWidget(new QLabel(QStringLiteral("VHDL Subfolder:"), this), 1, 0);
  names->addWidget(subFolder_, 1, 1);
  bottom->addLayout(names, 1);
  results_ = new QPushButton(QStringLiteral("Results"), this);
  results_->setObjectName(QStringLiteral("Button_OpenFolder"));
  results_->setToolTip(QStringLiteral("Open the \"Vhdl Conversion Results\" window"));
  results_->setStatusTip(results_->toolTip());
  close_ = new QPushButton(QStringLiteral("Cancel"), this);
  close_->setObjectName(QStringLiteral("Button_Close"));
  close_->setToolTip(QStringLiteral("Close the window"));
  close_->setStatusTip(close_->toolTip());
  close_->setDefault(true);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  bottom->addWidget(results_);
  bottom->addWidget(close_);
  bottom->addWidget(help);
  layout->addLayout(bottom);
  status_ = new QStatusBar(this);
  // The dialog has a size grip of its own, enabled above; a second one in the status bar would be
  // redundant.
  status_->setSizeGripEnabled(false);
  layout->addWidget(status_);

  connect(results_, &QPushButton::clicked, this, [this] { ButtonOpenFolderClick(); });
  // The button closes the dialog under either caption. During a conversion this ends exec(), and
  // destroying the dialog takes the frame and its model along.
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);

  resize(638, 478);
  // Marks the height as unknown unless the restore call below sets one.
  int messageHeight = -1;
  RestoreExportDialogBounds(settings_, this, messageHeight);
  // The files get most of the height; the messages keep what they had.
  const int messages = messageHeight > 80 ? messageHeight : 130;
  // At a height of 478 with the default 130 for messages, the files get 478 - 120 - 130 = 228.
  // They are given at least 100, and QSplitter scales both numbers to the space it really has.
  frame_->SplitterMessage()->setSizes({std::max(height() - 120 - messages, 100), messages});
}

TExportDialog::~TExportDialog() = default;

// For "/work/adder.pbs" the file name is "adder.pbs", the circuit name "adder", the project folder
// "/work/" and the VHDL folder "/work/adder_VHDL". The model gets its converter path and end
// callback first, then these names, and is started last.
bool TExportDialog::InitializeConversion(TCircuitDatabase& db, const std::string& path,
                                         const std::string& converterPath) {
  try {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string fileName = file.filename().string();
    const std::string circuitName = file.stem().string();
    std::string projectFolder = file.parent_path().string();
    // The slash is added when missing: "/work" becomes "/work/", while the root folder "/" stays
    // as it is.
    if (projectFolder.empty() || projectFolder.back() != '/') projectFolder += '/';
    const std::string vhdlFolder = projectFolder + circuitName + "_VHDL";

    setWindowTitle(Q("Export VHDL (from \"" + fileName + "\")"));
    SetNameText(projectPath_, projectFolder);
    SetNameText(subFolder_, vhdlFolder);
    // There is no result to show until ConversionEnded has filled ended_ and enables the button
    // again.
    results_->setEnabled(false);

    TVHDLExchangeExport& model = frame_->Model();
    model.SetConverterPath(converterPath.empty() ? TVHDLExchangeExport::DefaultConverterPath(
                                                       QCoreApplication::applicationDirPath().toStdString())
                                                 : converterPath);
    // Registered before the start, so that the end is reported however early it comes.
    model.SetOnConversionEnded([this](TVHDLExport&, bool backups, const std::string& circuitFile,
                                      const std::string& folder, const std::string& top, const std::string& project) {
      ConversionEnded(backups, circuitFile, folder, top, project);
    });
    model.InitConversion(db, {.ProjectFolder = projectFolder,
                              .CircuitFileName = fileName,
                              .CircuitName = circuitName,
                              .VHDLFolder = vhdlFolder});
    frame_->StartConversion();
    return true;
  } catch (const std::exception& e) {
    // The failure may come after the timer was started. A modal box runs the event loop, so
    // without this stop the steps would go on behind it.
    frame_->TxRxTimer()->stop();
    host_.ShowException(platform::WithTrace(TraceText(TTraceSite::ExportToVHDLDlgInitializeConversion), e.what()));
    return false;
  }
}

void TExportDialog::ConversionEnded(bool backupsMade, const std::string& circuitFileName, const std::string& vhdlFolder,
                                    const std::string& topFileName, const std::string& projectFolder) {
  frame_->TxRxTimer()->stop();
  close_->setText(QStringLiteral("Close"));
  results_->setEnabled(true);
  // Stored before the results window opens, because ButtonOpenFolderClick reads its data from
  // here, now and at later clicks.
  ended_ = {backupsMade, circuitFileName, vhdlFolder, topFileName, projectFolder};
  // The call below blocks until the results window is closed, so the last files and messages are
  // brought into view first.
  frame_->SyncView();
  ButtonOpenFolderClick();
}

// Builds a new window for each call from the data in ended_, so it can be opened as often as
// wanted.
void TExportDialog::ButtonOpenFolderClick() {
  TOpenVHDLFolderDialog dialog(settings_, this);
  dialog.ShowResults(ended_.Backups, ended_.CircuitFileName, ended_.VHDLFolder, ended_.TopFileName,
                     ended_.ProjectFolder);
  dialog.exec();
}

// Status tips of the child widgets travel up through their parents to this dialog. Showing them
// here and returning true keeps them from going on to the window behind; an empty tip clears the
// bar.
bool TExportDialog::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    status_->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

// Saves the bounds and the message panel's height while the widgets still exist. Should the
// splitter not report two sizes, -1 is stored, the same mark for an unknown height that the
// constructor starts from.
void TExportDialog::hideEvent(QHideEvent* e) {
  const QList<int> sizes = frame_->SplitterMessage()->sizes();
  StoreExportDialogBounds(settings_, this, sizes.size() == 2 ? sizes[1] : -1);
  QDialog::hideEvent(e);
}

void RunVHDLExportDialog(QWidget* parent, TCircuitDatabase& db, platform::THostServices& host, TSettings& settings) {
  const std::string path = db.FullFileName();
  if (path.empty()) {
    host.MessageBox("The circuit must be saved in a file before its VHDL export!", "Digital Circuit Simulator",
                    platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  TExportDialog dialog(host, settings, parent);
  // When the preparation fails, the user has already seen the error box, so the dialog isn't
  // shown. On success the timer is running, but its ticks need the event loop that exec()
  // provides.
  if (dialog.InitializeConversion(db, path)) dialog.exec();
}

}  // namespace zelk::ui

#endif  // ZELK_HAVE_VHDL
