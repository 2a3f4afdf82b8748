// One step of dragging a selection with the mouse: the move handler of the
// editor (new outline position) and the repaint of the paint box that it
// asks for (circuit of the exposed area, then the XOR outline of every
// selected object over it), for 501 and 1500 selected objects of a
// generated circuit at zoom 5 in a window of 1320 x 1000 pixels.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <map>
#include <memory>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawCanvas.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/MainWindow.h"
#include "tests/circuit/editor/ZelkCircuits.h"

// The application of every benchmark of this program (offscreen unless a
// platform is set), made once.
QApplication& EditorApp() {
  static int argc = 1;
  static char name[] = "circuit_editor_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance()) : [] {
    auto* a = new QApplication(argc, argv);
    zelk::InstallFontSubstitutions();
    return a;
  }();
  return *app;
}

namespace {

using namespace zelk;
using namespace zelk::ui;

// A window per circuit size, made once, with everything selected.
TMainWindow& DragWindow(int gates) {
  static std::map<int, TMainWindow*> windows;
  auto it = windows.find(gates);
  if (it != windows.end()) return *it->second;
  EditorApp();
  TStartOptions options;
  options.ConnectSuite = false;
  options.UseSettingsStore = false;
  options.MessageBox = [](const std::string&, const std::string&, unsigned) { return platform::IDOK; };
  auto* form = new TMainWindow(options);
  form->Database().SetPaperFormat(5);
  zelktest::BuildGeneratedCircuit(form->Database(), gates);
  form->resize(1320, 1000);
  form->show();
  // The hover check reads the real pointer, which is nowhere near.
  for (QTimer* t : form->findChildren<QTimer*>())
    if (t->interval() == 50) t->stop();
  form->SetZoomLevel(5);
  form->ScrollToOrigin();
  QCoreApplication::processEvents();
  windows.emplace(gates, form);
  return *form;
}

void BM_DragStep(benchmark::State& state) {
  TMainWindow& form = DragWindow(static_cast<int>(state.range(0)));
  TEditor* editor = TEditor::Of(form);
  if (!editor) {
    state.SkipWithError("no editor");
    return;
  }
  form.ResetEditorState();
  editor->SelectAllObjects();
  QCoreApplication::processEvents();
  // Grab the selection where it shows in the window and start the drag.
  const TGridRect f = editor->Frame();
  const TGridPoint grip{f.Left + 11, f.Top + 11};
  const TPixelPoint p = form.GridToPixel(grip);
  editor->MouseMove(Qt::NoModifier, p.X, p.Y);
  editor->MouseDown(Qt::LeftButton, Qt::NoModifier, p.X, p.Y);
  editor->MouseMove(Qt::NoModifier, p.X + 10, p.Y + 10);
  QCoreApplication::processEvents();
  int step = 0;
  for (auto _ : state) {
    // Two snap steps to and fro, so the outline moves at every step.
    const int d = (++step & 1) ? 20 : 10;
    editor->MouseMove(Qt::NoModifier, p.X + d, p.Y + d);
    QCoreApplication::processEvents();
  }
  state.counters["selected"] = form.Database().SelectionCount();
  editor->MouseUp(Qt::RightButton, Qt::NoModifier, p.X, p.Y);
  form.ResetEditorState();
}
BENCHMARK(BM_DragStep)->Arg(167)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
