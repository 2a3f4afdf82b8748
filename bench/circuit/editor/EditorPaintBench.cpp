// Paints of the main window's paint box for a generated circuit of 2000
// gates and 4000 wires: the area of a window (1280 x 900 pixels) in the
// middle of the drawing at zoom 5 and 9, through the paint box as the
// screen asks for it, and the renderer alone into an image.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawCanvas.h"
#include "circuit/editor/MainWindow.h"
#include "tests/circuit/editor/ZelkCircuits.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

constexpr int kGates = 2000;
const QRect kWindowArea(0, 0, 1280, 900);

QApplication& App() {
  static int argc = 1;
  static char name[] = "circuit_editor_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    InstallFontSubstitutions();
    return a;
  }();
  return *app;
}

// One window with the generated circuit, made once.
TMainWindow& Window() {
  static TMainWindow* form = [] {
    App();
    TStartOptions options;
    options.ConnectSuite = false;
    options.UseSettingsStore = false;
    options.MessageBox = [](const std::string&, const std::string&, unsigned) { return platform::IDOK; };
    auto* f = new TMainWindow(options);
    f->Database().SetPaperFormat(5);
    zelktest::BuildGeneratedCircuit(f->Database(), kGates);
    f->Database().ClearSelection();
    f->resize(1320, 1000);
    f->show();
    QCoreApplication::processEvents();
    return f;
  }();
  return *form;
}

// The exposed area: a window's worth around the middle of the drawing.
QRect MiddleArea(TMainWindow& form) {
  const TGridRect d = [&] {
    TGridRect r;
    form.Database().GetBoundingRect(TObjectScope::All, r);
    return r;
  }();
  const TPixelPoint centre = form.GridToPixel({(d.Left + d.Right) / 2, (d.Top + d.Bottom) / 2});
  return kWindowArea.translated(centre.X - kWindowArea.width() / 2, centre.Y - kWindowArea.height() / 2);
}

// The paint box scrolled to the middle of the drawing repaints what the
// window shows.
void BM_CanvasRepaint(benchmark::State& state) {
  TMainWindow& form = Window();
  form.SetZoomLevel(static_cast<int>(state.range(0)));
  const QRect middle = MiddleArea(form);
  form.SetHorzScrollPosition(middle.x());
  form.SetVertScrollPosition(middle.y());
  QCoreApplication::processEvents();
  const QRect area = form.Canvas()->visibleRegion().boundingRect();
  for (auto _ : state) form.Canvas()->repaint(area);
  state.counters["objects"] = form.Database().ItemCount();
  state.counters["width"] = area.width();
  state.counters["height"] = area.height();
}
BENCHMARK(BM_CanvasRepaint)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_PaintEditor(benchmark::State& state) {
  TMainWindow& form = Window();
  form.SetZoomLevel(static_cast<int>(state.range(0)));
  const QRect area = MiddleArea(form);
  QImage image(area.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.translate(-area.x(), -area.y());
    form.PaintEditor(painter, area);
  }
}
BENCHMARK(BM_PaintEditor)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

// The whole drawing at zoom 1 (everything visible: no object culled).
void BM_PaintEverything(benchmark::State& state) {
  TMainWindow& form = Window();
  form.SetZoomLevel(1);
  TGridRect d;
  form.Database().GetBoundingRect(TObjectScope::All, d);
  const TPixelPoint a = form.GridToPixel({d.Left - 10, d.Top - 10});
  const TPixelPoint b = form.GridToPixel({d.Right + 10, d.Bottom + 10});
  const QRect area(a.X, a.Y, b.X - a.X, b.Y - a.Y);
  QImage image(area.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.translate(-area.x(), -area.y());
    form.PaintEditor(painter, area);
  }
}
BENCHMARK(BM_PaintEverything)->Unit(benchmark::kMillisecond);

}  // namespace
