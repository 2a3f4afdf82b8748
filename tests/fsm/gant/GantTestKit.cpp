/*
 * Builds a main window that a test can run unattended: message boxes, file and print dialogs, the
 * date, held keys and the automatic clock are hooks that read a shared recorder and a fake clock.
 * A test queues its answers in the recorder, triggers an action by name or sends mouse events to
 * the chart, then looks at the recorded boxes or the model. The settings store must point at the
 * private file before the window is made. Results are compared as table bytes, file content or
 * VHDL text.
 */
#include "tests/fsm/gant/GantTestKit.h"

#include <fstream>
#include <iterator>

#include "tests/common/RecordingHost.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "fsm/ui/InOutDialog.h"

// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace ganttest {

// QApplication keeps references to argc and argv, so they are static. The application is created
// on the first call and never deleted, so it outlives each window.
QApplication& App() {
  static int argc = 1;
  static char name[] = "gant_ui_tests";
  static char* argv[] = {name, nullptr};
  // Must run before the constructor, which picks the platform. A platform already chosen in the
  // environment, such as xcb under xvfb-run, is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// dir_ is declared before file_, so the folder exists when the path is built. The factory holds
// its own copy of the path and opens a new QSettings on it at each call.
TTempSettings::TTempSettings() : file_(dir_.path() / "settings.ini") {
  const QString path = QString::fromStdString(file_.string());
  SetSettingsFactory([path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}

// The empty factory is set before dir_ is destroyed, so nothing opens settings in a folder that is
// gone.
TTempSettings::~TTempSettings() { SetSettingsFactory({}); }

bool TRecorderType::Saw(const std::string& part) const {
  for (const auto& b : Boxes)
    if (b.find(part) != std::string::npos) return true;
  return false;
}

TTestWindow::TTestWindow() : TTestWindow(std::function<void(QSettings&)>()) {}

TTestWindow::TTestWindow(const std::function<void(QSettings&)>& prepare) {
  App();
  // The block ends before the window is made, and the destructor of QSettings writes the values to
  // the file.
  if (prepare) {
    QSettings s(QString::fromStdString(Settings.File().string()), QSettings::IniFormat);
    prepare(s);
  }
  TStartOptions o;
  o.UseSuite = false;
  o.ShowSplash = false;
  // The hooks share ownership of the recorder and do not hold this. They read it at call time, so
  // a test can change the answers while the window is open.
  auto rec = Rec;
  o.Hooks.MessageBox = [rec](const std::string& text, const std::string&, unsigned) {
    rec->Boxes.push_back(text);
    if (rec->Answers.empty()) return static_cast<int>(platform::IDOK);
    // With Answers = {IDNO} the first box gets IDNO and the second IDOK.
    const int a = rec->Answers.front();
    rec->Answers.erase(rec->Answers.begin());
    return a;
  };
  o.Hooks.FileDialog = [rec](bool, const std::string&, const std::string&, const std::string&) {
    ++rec->FileDialogs;
    if (rec->FileAnswers.empty()) return std::string();
    std::string a = rec->FileAnswers.front();
    rec->FileAnswers.erase(rec->FileAnswers.begin());
    return a;
  };
  o.Hooks.PrintDialog = [rec](QPrinter& printer) { return rec->PrintDialog ? rec->PrintDialog(printer) : false; };
  o.Hooks.DateTimeText = [] { return std::string(kFixedDate); };
  o.Hooks.ForceCloseKeys = [rec] { return rec->CtrlShift; };
  // Each source made here drives the same clock, so a test can fire ticks without reaching the
  // window's own source.
  o.Hooks.TickSource = [clock = Clock]() -> std::unique_ptr<TTickSource> {
    return std::make_unique<TFakeTicks>(clock);
  };
  form_ = std::make_unique<TMainWindow>(std::move(o));
  form_->show();
}

TTestWindow::~TTestWindow() {
  // Nothing is left to ask on the way out.
  if (form_) {
    // Replaces leftover answers; with an empty list the hook would answer IDOK to a question about
    // saving.
    Rec->Answers.assign(4, platform::IDNO);
    form_.reset();
  }
}

// The slots run before this returns, so an action that opens a modal dialog needs its OnModal call
// first. A failed ASSERT leaves only this helper, not the test.
void TTestWindow::Trigger(const char* action) {
  QAction* a = form_->Action(action);
  ASSERT_NE(a, nullptr) << action;
  a->trigger();
}

void Drag(TChartView& view, QPoint a, QPoint b) {
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(&view, b);
  // QTest's move carries no button; the view is told of the held button directly.
  view.MoveTo(b, Qt::LeftButton);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, b);
}

void Click(TChartView& view, QPoint a) {
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, a);
}

namespace {

// For {"A", "B"} row 0 is renamed to A, then B is typed and added. The Add button also confirms
// the rename. The field is cleared only before the first name, so Add has to leave it empty for
// the next. An empty list keeps the default entry.
void SetPage(TInOutDialog& d, int page, const std::vector<std::string>& names) {
  auto& pg = d.Pages[page];
  d.PageControl->setCurrentIndex(page);
  // The default entry is renamed to the first name, the rest are added.
  for (size_t k = 0; k < names.size(); ++k) {
    if (k == 0) {
      pg.List->setCurrentRow(0);
      QTest::mouseClick(pg.Rename, Qt::LeftButton);
      pg.Edit->clear();
    }
    QTest::keyClicks(pg.Edit, QString::fromStdString(names[k]));
    QTest::mouseClick(pg.Add, Qt::LeftButton);
  }
}

}  // namespace

void NewChart(TTestWindow& w, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
              const std::vector<std::string>& stateVars) {
  // Queued before the trigger, because FileNew stays inside the dialog's event loop until OK is
  // clicked.
  OnModal<TInOutDialog>([inputs, outputs, stateVars](TInOutDialog& d) {
    // No inputs means the default entry is deleted; empty outputs or state variables keep theirs.
    if (inputs.empty()) {
      d.Pages[0].List->setCurrentRow(0);
      QTest::mouseClick(d.Pages[0].Delete, Qt::LeftButton);
    } else {
      SetPage(d, 0, inputs);
    }
    SetPage(d, 1, outputs);
    SetPage(d, 2, stateVars);
    QTest::mouseClick(d.OkButton, Qt::LeftButton);
  });
  w.Trigger("FileNew");
}

std::vector<uint8_t> Image(TMainWindow& form) {
  std::vector<uint8_t> bytes;
  form.Model().Table.SaveToBytes(bytes);
  return bytes;
}

}  // namespace ganttest

// Binary mode keeps line ends as stored. A file that can't be opened gives an empty string.
std::string ganttest::ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ganttest::ServiceVHDL(const std::filesystem::path& fsmFile) {
  const std::string image = ReadFile(fsmFile);
  testing_support::TRecordingHost host;
  TMachineModel conv;
  std::string text;
  if (conv.ConvertImageToVHDL(std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()), "machine", text,
                              host) <= 0)
    return std::string();
  return text;
}

// Cuts from the marker up to the newline, which stays: "a\n-- VHDL Code generated on (x)\nb"
// becomes "a\n\nb". Text without the marker comes back unchanged.
std::string ganttest::WithoutDateLine(const std::string& text) {
  const auto at = text.find("-- VHDL Code generated on (");
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(text.find('\n', at));
}
