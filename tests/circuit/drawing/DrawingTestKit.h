#pragma once
// Helpers of the drawing tests: a GUI application for the fonts, records made
// through the database's own calls, and paints onto offscreen images.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"

namespace zelk {

// The colouring of the object being drawn, set without drawing it.
struct TDrawingEngineProbe {
  static void SetColoring(TDrawingEngine& e, bool selected, bool erase, bool keep, TColorMode mode) {
    e.ObjectSelected = selected;
    e.EraseSelected = erase;
    e.KeepColor = keep;
    e.ColorMode = mode;
  }
};

}  // namespace zelk

namespace drawtest {

using namespace zelk;

inline void EnsureGuiApp() {
  if (QGuiApplication::instance()) return;
  static int argc = 1;
  static char name[] = "circuit_drawing_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

// Slot-record lengths of the special kinds.
inline size_t SlotRecordLength(int kind) {
  switch (kind) {
    case kindDip4:
    case kindDip4Bus:
      return 9;
    case kindDip8:
    case kindDip8Bus:
      return 18;
    case kindLed4:
    case kindLed4Bus:
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
      return 5;
    case kindLed8:
    case kindLed8Bus:
    case kindHex2:
    case kindHex2Bus:
      return 10;
    case kindVEX8:
      return 147;
    case kindTimer:
      return 8;
    case kindLegacyAdder:
      return 24;
    case kindFSM:
      return 35;
    default:
      return 0;
  }
}

// A component of any kind the way the editor would place it: segments from
// P1 to P1 + (length, 0), nodes, text boxes with their record, the special
// kinds with their slot records and a name on the named kinds.
inline TDigitComp* AddObject(TCircuitDatabase& db, int kind, TGridPoint p1, uint8_t orientation = 0,
                             const std::string& name = "") {
  std::unique_ptr<TDigitComp> o;
  if (kind == kindWire || kind == kindBus) {
    const TGridPoint p2 = orientation % 2 == 0 ? TGridPoint{p1.X + 12, p1.Y} : TGridPoint{p1.X, p1.Y + 12};
    o = db.NewObject(kind, p1, p2);
  } else if (kind == kindWireNode || kind == kindBusNode) {
    o = db.NewObject(kind, p1);
  } else if (kind == kindTextBox) {
    o = db.NewObject(kind, p1, TGridPoint{14, 6});  // text boxes stand upright
    auto data = std::make_unique<TTextBoxData>();
    data->Text = "Text box";
    data->Bordered = true;
    data->Opaque = true;
    data->BackgroundColor = 0xD4FFFF;
    data->BorderColor = 0x000078;
    data->FontHeightIndex = 1;
    data->TextMargin = 2;
    o->AuxData = std::move(data);
  } else {
    o = db.NewObject(kind, p1, orientation);
    if (const size_t n = SlotRecordLength(kind)) o->AuxData = std::make_unique<TSlotRecord>(n);
    if (kind == kindBusTap) o->BusFormat = {1, 3, 0, 0};
  }
  if (!name.empty()) o->Name = name;
  if (kind >= kindClock && kind <= kindPushButton) o->InitialValue = 1;
  if (kind >= kindDip4 && kind <= kindDip8Bus) o->InitialValue = 0x5A;
  return db.AddItem(std::move(o));
}

inline QImage BlankImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  return image;
}

struct TPaintOptions {
  int32_t Pitch = 5;
  TPixelPoint Origin{0, 0};
  bool KeepTables = false;
  TColorMode ColorMode = TColorMode::Normal;
  bool SelectionColoring = true;
  bool EraseSelected = false;
  TPenStyle WirePenStyle = TPenStyle::Solid;
  TPenMode PenMode = TPenMode::Copy;
  bool LiveValues = false;
  bool CompleteDrawing = true;
  bool MarkOpenEnds = false;
  bool GridVisible = false;
  bool FlatStyle = false;
  TDrawingColors Colors = DefaultDrawingColors();
};

// One paint of Body on Image with the engine.
inline void Paint(TDrawingEngine& engine, QImage& image, const TPaintOptions& o,
                  const std::function<void(TDrawingEngine&)>& body) {
  QPainter painter(&image);
  engine.SetupPaint(painter, {o.Pitch, o.Origin}, o.Colors,
                    {o.ColorMode, o.SelectionColoring, o.EraseSelected, o.WirePenStyle, o.PenMode},
                    {o.LiveValues, o.CompleteDrawing, o.MarkOpenEnds, o.GridVisible, o.FlatStyle}, o.KeepTables);
  body(engine);
  engine.ResetPen();
  painter.end();
}

// Draws an object the way a full paint does (segments by their own calls).
inline void DrawObject(TDrawingEngine& engine, TDigitComp& obj, const TFSMPinNames* interpreter = nullptr) {
  if (obj.Kind == kindWire)
    engine.DrawWireSegment(obj.P1, obj.P2, obj.Links.size() > 1 ? obj.Links[1] : 0,
                           obj.Links.size() > 2 ? obj.Links[2] : 0, obj.Selected);
  else if (obj.Kind == kindBus)
    engine.DrawBusSegment(obj);
  else
    engine.DrawComponent(obj, interpreter);
}

inline int CountDifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) n += (la[x] & 0xFFFFFF) != (lb[x] & 0xFFFFFF);
  }
  return n;
}

inline bool IsWhite(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }

// The contact sheet: every kind in all four orientations at one pitch, laid
// out on shelves.  Cells lists each object's pixel box on the sheet.
struct TSheetCell {
  int Kind;
  int Orientation;
  TPixelRect Box;
};

// OrientationMask: bit r selects orientation r.
QImage RenderContactSheet(int32_t pitch, int orientationMask = 15, std::vector<TSheetCell>* cells = nullptr);

}  // namespace drawtest
