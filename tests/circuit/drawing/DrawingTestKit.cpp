// The contact sheet of every kind in every orientation.

#include <QFont>
#include <algorithm>

#include "tests/circuit/drawing/DrawingTestKit.h"

namespace drawtest {

namespace {

// Grid units left free around each object for pins, names and captions.
constexpr int32_t kMargin = 5;
// Fixes the picture's width, 1200 pixels at pitch 5; only the height follows the contents.
constexpr int32_t kSheetWidth = 240;  // grid units

}  // namespace

// Measures every object at the origin, sorts by height, moves each to its cell, then paints. The
// objects live in the local database, so cells receives plain values, not pointers.
QImage RenderContactSheet(int32_t pitch, int orientationMask, std::vector<TSheetCell>* cells) {
  EnsureGuiApp();
  TCircuitDatabase db;
  struct TPlaced {
    TDigitComp* Object;
    int Orientation;
    TGridRect Cell;
  };
  std::vector<TPlaced> placed;
  for (int kind = 0; kind < kKindCount; ++kind) {
    for (int orientation = 0; orientation < 4; ++orientation) {
      if (!(orientationMask & (1 << orientation))) continue;
      const bool named = NamedCaptionKinds.Contains(kind) && kind != kindTextBox;
      TDigitComp* o = AddObject(db, kind, {0, 0}, static_cast<uint8_t>(orientation), named ? "Name" : "");
      const TGridRect b = o->Bounds;
      // Until the layout loop runs, Cell holds only a size: bounds of 10 by 6 give Right 20 and
      // Bottom 16.
      placed.push_back({o, orientation, {0, 0, (b.Right - b.Left) + 2 * kMargin, (b.Bottom - b.Top) + 2 * kMargin}});
    }
  }
  // Shelves of similar height keep the sheet compact.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const TPlaced& a, const TPlaced& b) { return a.Cell.Bottom > b.Cell.Bottom; });
  int32_t x = 0, y = 0, shelf = 0;
  for (TPlaced& p : placed) {
    const int32_t w = p.Cell.Right, h = p.Cell.Bottom;
    // At x = 230 a cell 20 wide would reach 250 and wraps; at x = 220 it just fits. The x > 0 test
    // keeps an overwide cell from leaving an empty shelf above it.
    if (x + w > kSheetWidth && x > 0) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    const TGridRect b = p.Object->Bounds;
    // Bounds need not start at the object's own point: with Left = -3 and x = 40 the shift is 48,
    // which puts the left edge at 45.
    db.OffsetObject(*p.Object, {x + kMargin - b.Left, y + kMargin - b.Top});
    p.Cell = {x, y, x + w, y + h};
    x += w;
    shelf = std::max(shelf, h);
  }
  // The last shelf was never added to y.
  const int32_t height = y + shelf;
  QImage image = BlankImage(kSheetWidth * pitch, height * pitch);
  {
    // Cell frames and kind numbers, drawn by the test so a reader can find
    // each symbol.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font("Liberation Mono");
    font.setPixelSize(std::max(8, pitch + 4));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(QColor(200, 200, 200));
    for (const TPlaced& p : placed) {
      // A one-pixel outline covers one pixel more than the rectangle's width, so the -1 keeps
      // neighbouring frames from overlapping.
      const QRect r(p.Cell.Left * pitch, p.Cell.Top * pitch, (p.Cell.Right - p.Cell.Left) * pitch - 1,
                    (p.Cell.Bottom - p.Cell.Top) * pitch - 1);
      painter.drawRect(r);
      painter.drawText(r.left() + 2, r.top() + font.pixelSize(),
                       QString("%1/%2").arg(p.Object->Kind).arg(p.Orientation));
    }
  }
  TDrawingEngine engine;
  TPaintOptions options;
  options.Pitch = pitch;
  options.MarkOpenEnds = true;
  // The frame painter is already closed here, because an image takes one active painter at a time.
  // Buses go first, then wires, then the rest on top.
  Paint(engine, image, options, [&](TDrawingEngine& e) {
    for (const TPlaced& p : placed)
      if (p.Object->Kind == kindBus) DrawObject(e, *p.Object);
    for (const TPlaced& p : placed)
      if (p.Object->Kind == kindWire) DrawObject(e, *p.Object);
    for (const TPlaced& p : placed)
      if (p.Object->Kind != kindWire && p.Object->Kind != kindBus) DrawObject(e, *p.Object);
  });
  if (cells) {
    cells->clear();
    // Entries follow the sorted layout, tallest first, not the order of kinds.
    for (const TPlaced& p : placed)
      cells->push_back({p.Object->Kind,
                        p.Orientation,
                        {p.Cell.Left * pitch, p.Cell.Top * pitch, p.Cell.Right * pitch, p.Cell.Bottom * pitch}});
  }
  return image;
}

}  // namespace drawtest
