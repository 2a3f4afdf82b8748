#pragma once
// The emulator window on a fake clock, with recorded message boxes answered
// from a queue, file dialogs answered from a queue, a private settings file
// and a private runtime folder.

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/LayoutFaults.h"
#include "platform/qt/QtSettings.h"
#include "tests/common/TestPaths.h"
#include "micro/vorp/MainWindow.h"
#include "micro/SourceFile.h"
#include "tests/micro/EmulatorTestKit.h"

namespace vorptest {

using vex8test::Hex;
using vex8test::TBox;

inline QApplication& App() { return vex8test::TestApplication("vorp_tests"); }

struct TVorp {
  testing_support::TTempDir Dir;
  uint32_t Now = 1000;
  std::vector<TBox> Boxes;
  std::deque<int> Answers;              // IDYES, IDNO ...; IDOK when empty
  std::deque<std::string> FileAnswers;  // chosen names; "" cancels
  std::function<void(const std::string&)> DuringBox;
  Qt::KeyboardModifiers Keys = Qt::NoModifier;
  int Splashes = 0;
  unsigned Locks = 0;                          // bit 0 Caps Lock, bit 1 Num Lock
  std::function<bool(QPrinter&)> PrintDialog;  // unset: cancelled
  std::unique_ptr<vex8::vorp::TMainWindow> Form;

  std::string Path(const std::string& name) const { return (Dir.path() / name).string(); }
  std::string SettingsFile() const { return Path("settings.ini"); }

  explicit TVorp(std::vector<std::string> args = {}, bool connect = false) {
    App();
    std::filesystem::create_directories(Dir.path() / "run");
    ::setenv("MOLVO_RUNTIME_DIR", Path("run").c_str(), 1);
    const std::string settings = SettingsFile();
    platform::SetSettingsFactory(
        [settings] { return std::make_unique<QSettings>(QString::fromStdString(settings), QSettings::IniFormat); });
    Create(std::move(args), connect);
  }

  void Create(std::vector<std::string> args = {}, bool connect = false) {
    vex8::vorp::TStartOptions o;
    o.Arguments = std::move(args);
    o.ConnectSuite = connect;
    o.GuideFolder = Path("guide");
    o.Clock = [this] { return Now++; };
    o.MessageBox = [this](const std::string& text, const std::string&, unsigned flags) {
      Boxes.push_back({text, flags});
      if (DuringBox) DuringBox(text);
      if (Answers.empty()) return 1;
      const int a = Answers.front();
      Answers.pop_front();
      return a;
    };
    o.FileDialog = [this](std::string& name, const std::string&, bool) {
      if (FileAnswers.empty()) return false;
      name = FileAnswers.front();
      FileAnswers.pop_front();
      return !name.empty();
    };
    o.KeyboardState = [this] { return Keys; };
    o.Splash = [this] { ++Splashes; };
    o.LockKeys = [this] { return Locks; };
    o.PrintDialog = [this](QPrinter& printer) { return PrintDialog && PrintDialog(printer); };
    Form = std::make_unique<vex8::vorp::TMainWindow>(std::move(o));
    Form->resize(1000, 740);
  }

  ~TVorp() {
    if (Form) {
      Form->Editor()->document()->setModified(false);
      Form->close();
      Form.reset();
    }
    platform::SetSettingsFactory({});
  }

  vex8::vorp::TMainWindow& F() { return *Form; }
  void Trigger(const char* action) { Form->Action(action)->trigger(); }
  bool HasBox(const std::string& text) const {
    for (const TBox& b : Boxes)
      if (b.Text.find(text) != std::string::npos) return true;
    return false;
  }

  void WriteFile(const std::string& name, const std::vector<std::string>& lines) {
    ASSERT_TRUE(vex8::WriteSourceFile(Path(name), lines));
  }

  bool WaitStopped(int millis = 5000) { return vex8test::WaitStopped(*Form->Debugger(), millis); }
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What keeps a control of the debugger's tool bar from the user: a control
// left to the bar's "»" menu or lying outside the bar, the bar outside the
// page or the page outside its window, two controls over each other, a text
// without room.
inline QStringList DebuggerBarFaults(const vex8::ui::TEmulatorWindow* d) {
  QStringList faults;
  const QToolBar* bar = d->ToolBar();
  if (!d->rect().contains(bar->geometry())) faults << QStringLiteral("the bar lies outside the page");
  const QWidget* window = d->window();
  if (!window->rect().contains(QRect(d->mapTo(window, QPoint(0, 0)), d->size())))
    faults << QStringLiteral("the page lies outside its window");
  for (QAction* a : bar->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QWidget* w = bar->widgetForAction(a);
    QString name = a->text().isEmpty() ? a->objectName() : a->text();
    if (name.isEmpty() && w) name = testing_support::WidgetName(w);
    if (!w || !w->isVisible() || !bar->rect().contains(w->geometry())) faults << name + QStringLiteral(" is not shown");
  }
  const auto* extension = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
  if (extension && extension->isVisible()) faults << QStringLiteral("the bar shows its \u00bb");
  faults << testing_support::LayoutFaults(bar);
  return faults;
}

// The counters of the debugger's tool bar at their longest values: ten
// digits, eight, and three.
inline void ShowLongestCounters(vex8::ui::TEmulatorWindow* d) {
  d->CounterLabel(0)->setText(QString::fromStdString(vex8::TVEX8Cpu::FormatCount(9999999999ULL)));
  d->CounterLabel(1)->setText(QString::fromStdString(vex8::TVEX8Cpu::FormatCount(99999999ULL)));
  d->CounterLabel(2)->setText(QStringLiteral("999"));
  QCoreApplication::processEvents();
}

// The caption of the debugger's tool bar that reads Text.
inline QLabel* BarCaption(const vex8::ui::TEmulatorWindow* d, const QString& text) {
  for (QLabel* l : d->ToolBar()->findChildren<QLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

// Where W lies on the tool bar.
inline QRect OnBar(const vex8::ui::TEmulatorWindow* d, const QWidget* w) {
  return QRect(w->mapTo(d->ToolBar(), QPoint(0, 0)), w->size());
}

// A program looping over IN, INC, OUT and a store, with its port settings.
inline std::vector<std::string> LoopFile() {
  vex8::TVEX8Ports ports{};
  const int addresses[8] = {5, 1, 2, 3, 9, 1, 2, 3};
  for (int i = 0; i < 8; ++i) ports[static_cast<size_t>(i)].Address = addresses[i];
  std::vector<std::string> lines = {"LOOP: IN A,(5)", "  INC A", "  OUT (9),A", "  LD (8000H),A", "  JP LOOP"};
  vex8::WriteIOSettingBlock(ports, lines);
  return lines;
}

// Clicks the gutter beside a source line (0-based).
inline void ClickGutter(vex8::vorp::TMainWindow& f, int line) {
  QTextCursor c(f.Editor()->document()->findBlockByNumber(line));
  const QRect r = f.Editor()->cursorRect(c);
  const QPoint at(f.Editor()->Gutter()->width() / 2,
                  f.Editor()->viewport()->mapTo(f.Editor(), r.center()).y() - f.Editor()->Gutter()->y());
  QTest::mouseClick(f.Editor()->Gutter(), Qt::LeftButton, {}, at);
}

}  // namespace vorptest
