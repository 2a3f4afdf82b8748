/*
 * Shows the VHDL text generated from a chart in a dialog and lets the user copy or save it.
 * ShowVHDL runs the generator and keeps two forms of the result: text_ holds the Windows-1252
 * bytes with CR LF ends, and the memo a Unicode copy with LF ends. Copy takes the memo, so after a
 * failed build it copies the error message; Save writes text_ and is disabled while text_ is
 * empty. SaveClick also relies on the folder and entity that the last ShowVHDL stored. The hooks,
 * where set, replace the message box, the save dialog and the date text.
 */
#include "fsm/ui/VHDLCodeWindow.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/Cp1252.h"
#include "fsm/VHDLGenerator.h"
#include "platform/HostServices.h"
#include "platform/SafeFile.h"
#include "platform/TracedError.h"

namespace gant::ui {

namespace fs = std::filesystem;

TVHDLCodeWindow::TVHDLCodeWindow(const TChartModel& chart, TVHDLWindowHooks hooks, QWidget* parent)
    : QDialog(parent), chart_(chart), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("FormCodiceVHDL"));
  setWindowTitle(QStringLiteral("VHDL Code"));
  setMinimumSize(450, 350);
  auto* lay = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lay->addWidget(memo_, 1);
  auto* row = new QHBoxLayout;
  auto button = [this, row](const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    if (hint) b->setToolTip(QString::fromLatin1(hint));
    row->addWidget(b);
    return b;
  };
  copy_ = button("ButtonCopy", "Copy", "Copy all VHDL text on the clipboard");
  save_ = button("ButtonSave", "Save", "Save VHDL Code on a .VHD file");
  print_ = button("ButtonPrint", "Print...", nullptr);
  print_->setVisible(false);
  help_ = button("ButtonHelp", "Help", nullptr);
  help_->setEnabled(false);
  row->addStretch(1);
  close_ = button("ButtonClose", "Close", "Close this window");
  lay->addLayout(row);
  connect(copy_, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(save_, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 480);
}

void TVHDLCodeWindow::ShowVHDL(const std::string& fileName, const std::string& folder, const std::string& entity,
                               const TSignalLists& lists, bool show) {
  (void)fileName;
  // Kept for SaveClick, which proposes this folder and the entity's name as the target.
  folder_ = folder;
  entity_ = entity;
  text_.clear();
  // The generator reports through a host; its message lands in the memo.
  class TCapture : public platform::THostServices {
   public:
    // Answers OK at once, so no box opens while the generator runs.
    int MessageBox(const std::string&, const std::string&, unsigned) override { return platform::IDOK; }
    void ShowException(const std::string& m) override { Message = m; }
    void ProcessMessages() override {}
    std::string Message;
  } host;
  TVHDLGenerator generator(chart_);
  if (hooks_.DateTimeText) generator.DateTimeText = hooks_.DateTimeText;
  if (generator.BuildSaveVHDLFile(entity, lists, &text_, host)) {
    memo_->setPlainText(
        QString::fromStdString(platform::Cp1252ToUtf8(text_)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  } else {
    // The generator may have written part of the text before it failed; clearing it keeps Save
    // disabled below.
    text_.clear();
    const std::string message = platform::WithTrace("TFormCodiceVHDL.VisualizzaVHDL", host.Message);
    memo_->setPlainText(QString::fromStdString(message));
    if (hooks_.Box) hooks_.Box(message, platform::MB_OK | platform::MB_ICONERROR);
  }
  // A failed build leaves no VHDL: nothing to save.
  save_->setEnabled(!text_.empty());
  // exec() returns only when the dialog is closed; with show false the memo and Text() are filled
  // without an event loop.
  if (show) exec();
}

void TVHDLCodeWindow::CopyClick() { QGuiApplication::clipboard()->setText(memo_->toPlainText()); }

// False means that nothing was written, either because the dialog was cancelled or because the
// write failed; only the failure shows a message.
bool TVHDLCodeWindow::SaveClick() {
  const std::string filter = "VHDL files (*.vhd)|*.vhd";
  std::string target;
  if (hooks_.SaveDialog) {
    target = hooks_.SaveDialog(filter, folder_, entity_ + ".vhd");
  } else {
    target =
        QFileDialog::getSaveFileName(this, QString(), QString::fromStdString((fs::path(folder_) / entity_).string()),
                                     QStringLiteral("VHDL files (*.vhd)"))
            .toStdString();
  }
  if (target.empty()) return false;
  // A name typed without an extension gets one: "adder" becomes "adder.vhd", while "adder.txt"
  // stays as it is.
  if (fs::path(target).extension().empty()) target += ".vhd";
  // A failure keeps the old file as it was.
  platform::TSaveFailure failure;
  if (!platform::ReplaceFileAtomically(target, text_, &failure)) {
    const std::string message = "Error writing file \"" + target + "\"\r\n" + platform::SaveFailureReason(failure);
    if (hooks_.Box)
      hooks_.Box(message, platform::MB_OK | platform::MB_ICONERROR);
    else
      QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(message));
    return false;
  }
  return true;
}

}  // namespace gant::ui
