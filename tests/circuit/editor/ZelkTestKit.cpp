/*
 * Gives the editor tests one shared Qt application, a settings store in a temporary folder, and
 * main windows that run unattended. Each window's message boxes, file dialogs, key state and
 * document requests go to callbacks over shared containers, which a test fills with answers
 * beforehand and reads afterwards. The application is created before any window.
 */
#include "tests/circuit/editor/ZelkTestKit.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "circuit/drawing/DrawCanvas.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/settings/Settings.h"

// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace zelktest {

QApplication& App() {
  // Static because QApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "circuit_editor_tests";
  static char* argv[] = {name, nullptr};
  // Must precede the constructor below, which picks the platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    zelk::InstallFontSubstitutions();
    return a;
  }();
  return *app;
}

TTempSettings::TTempSettings() : file_(dir_.path() / "settings.ini") {
  const QString path = QString::fromStdString(file_.string());
  ui::SetSettingsFactory([path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}

TTempSettings::~TTempSettings() { ui::SetSettingsFactory({}); }

int TBoxRecorder::operator()(const std::string& text, const std::string&, unsigned flags) {
  Boxes.push_back({text, flags});
  // The callback runs before an answer is taken, so it can still add one for this very box.
  if (OnBox) OnBox(text);
  if (!Answers.empty()) {
    const int answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }
  // The low four bits hold the button set: MB_YESNO with a question icon is 0x24, masked to 4, and
  // answers IDNO.
  return (flags & 0x0F) == platform::MB_YESNOCANCEL || (flags & 0x0F) == platform::MB_YESNO ? platform::IDNO
                                                                                            : platform::IDOK;
}

bool TBoxRecorder::Saw(const std::string& part) const {
  for (const TBoxType& b : Boxes)
    if (b.Text.find(part) != std::string::npos) return true;
  return false;
}

TTestWindow::TTestWindow(bool useSettings, std::function<uint32_t()> clock, bool realEditor,
                         const std::function<void(ui::TStartOptions&)>& adjust) {
  App();
  ui::TStartOptions options;
  options.ConnectSuite = false;
  options.UseSettingsStore = useSettings;
  options.Clock = std::move(clock);
  // Copying the shared pointer keeps the recorder alive without capturing this; replacing the
  // member later has no effect here.
  auto boxes = Boxes;
  options.MessageBox = [boxes](const std::string& text, const std::string& caption, unsigned flags) {
    return (*boxes)(text, caption, flags);
  };
  auto answers = FileAnswers;
  options.FileDialog = [answers](std::string& name, const std::string&, const std::string&, ui::TFileDialogKind) {
    if (answers->empty()) return false;
    // An empty name also cancels, but uses up its entry.
    name = answers->front();
    answers->erase(answers->begin());
    return !name.empty();
  };
  auto keys = Keys;
  options.KeyboardState = [keys] { return *keys; };
  auto documents = Documents;
  options.DocumentViewer = [documents](const QString& name, const QString&) {
    documents->push_back(name.toStdString());
  };
  if (!realEditor) options.EditorFactory = [](ui::TMainWindow&) { return std::make_unique<ui::TEditorController>(); };
  if (adjust) adjust(options);
  form_ = std::make_unique<ui::TMainWindow>(std::move(options));
}

TTestWindow::~TTestWindow() = default;

}  // namespace zelktest
