// Full and clipped paints of generated circuits at pitch 5, the editor's
// usual zoom: half the objects components (gates mostly, some blocks, inputs
// and displays), half wire segments between them.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"

namespace {

using namespace zelk;

void EnsureGuiApp() {
  if (QGuiApplication::instance()) return;
  static int argc = 1;
  static char name[] = "circuit_drawing_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

constexpr int32_t kPitch = 5;
constexpr int32_t kCell = 16;  // grid units per component cell

struct TCircuit {
  TCircuitDatabase db;
  std::vector<TDigitComp*> wires;
  std::vector<TDigitComp*> components;
  int32_t side = 0;  // cells per row

  explicit TCircuit(int objects) {
    const int count = objects / 2;
    side = static_cast<int32_t>(std::ceil(std::sqrt(count)));
    static constexpr int kinds[] = {2, 8, 14, 20, 26, 3, 9, 1, 0, 45, 32, 103, 111, 2, 14, 8};
    for (int i = 0; i < count; ++i) {
      const int32_t cx = (i % side) * kCell, cy = (i / side) * kCell;
      const int kind = kinds[i % 16];
      auto o = db.NewObject(kind, {cx + 3, cy + 13});
      if (kind == kindLed4) o->AuxData = std::make_unique<TSlotRecord>(5);
      if (kind == kindSwitch) o->Name = "Sw" + std::to_string(i);
      components.push_back(db.AddItem(std::move(o)));
      wires.push_back(db.AddItem(db.NewObject(kindWire, {cx + 1, cy + 15}, {cx + kCell - 1, cy + 15})));
    }
  }
  int32_t PixelSide() const { return side * kCell * kPitch; }
};

bool Visible(const TPixelRect& r, int width, int height) {
  return r.Right >= 0 && r.Bottom >= 0 && r.Left < width && r.Top < height;
}

void Paint(TDrawingEngine& engine, TCircuit& c, QImage& image, TPixelPoint origin, bool clip) {
  static const TDrawingColors colors = DefaultDrawingColors();
  QPainter painter(&image);
  engine.SetupPaint(painter, {kPitch, origin}, colors, {.SelectionColoring = true}, {.MarkOpenEnds = true});
  const int w = image.width(), h = image.height();
  for (TDigitComp* o : c.wires) {
    if (clip && !Visible(engine.ObjectPaintBounds(*o), w, h)) continue;
    engine.DrawWireSegment(o->P1, o->P2, o->Links[1], o->Links[2], o->Selected);
  }
  for (TDigitComp* o : c.components) {
    if (clip && !Visible(engine.ObjectPaintBounds(*o), w, h)) continue;
    engine.DrawComponent(*o);
  }
  engine.ResetPen();
}

void BM_FullPaint(benchmark::State& state) {
  EnsureGuiApp();
  TCircuit circuit(static_cast<int>(state.range(0)));
  QImage image(circuit.PixelSide(), circuit.PixelSide(), QImage::Format_RGB32);
  TDrawingEngine engine;
  // One paint before the timed loop: the image's pages are touched (faulted
  // in) there, so the loop measures painting and not the kernel.
  image.fill(Qt::white);
  Paint(engine, circuit, image, {0, 0}, false);
  for (auto _ : state) {
    image.fill(Qt::white);
    Paint(engine, circuit, image, {0, 0}, false);
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FullPaint)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A window showing a quarter of the circuit (half its width and height), in
// the middle; the objects outside it are skipped by their paint bounds.
void BM_QuarterPaint(benchmark::State& state) {
  EnsureGuiApp();
  TCircuit circuit(static_cast<int>(state.range(0)));
  const int32_t side = circuit.PixelSide() / 2;
  QImage image(side, side, QImage::Format_RGB32);
  TDrawingEngine engine;
  image.fill(Qt::white);
  for (auto _ : state) {
    image.fill(Qt::white);
    Paint(engine, circuit, image, {side / 2, side / 2}, true);
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_QuarterPaint)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same full paint without the fill of the picture, to show what the
// engine itself costs.
void BM_FullPaintNoClear(benchmark::State& state) {
  EnsureGuiApp();
  TCircuit circuit(static_cast<int>(state.range(0)));
  QImage image(circuit.PixelSide(), circuit.PixelSide(), QImage::Format_RGB32);
  image.fill(Qt::white);
  TDrawingEngine engine;
  for (auto _ : state) Paint(engine, circuit, image, {0, 0}, false);
}
BENCHMARK(BM_FullPaintNoClear)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
