/*
 * Supplies the colour tables the simulator paints with and turns their entries into displayable
 * colours. A table starts as the built-in defaults or the black-and-white variant, and
 * PrepareWorkingColours derives from it a copy whose XOR-painted entries are already combined with
 * the page colour. Other entries may stay symbolic system colour codes until ResolveColour looks
 * them up in the application palette; ToQtColour goes through the same lookup.
 */
#include "circuit/settings/Colours.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <iterator>

namespace zelk::ui {

namespace {

// Tag in the top byte; the low byte holds the system colour number, so kSystemColour | 15 is
// FF00000Fh and resolves to the button face.
constexpr TColor kSystemColour = 0xFF000000u;

// Entries 0..92 of the default table.
constexpr TColor kDefaults[] = {
    0xFFFFFF,           0x808000,           0x800000,          0x000000, 0x808000,
    0x000000,           0xE8FFFF,           0x808080,          0x00A000, 0x000000,  // 0..9
    0xA0A070,           0x40402D,           0x606043,          0xA0A070, 0xE8FFFF,
    0xA0A070,           0x000000,           0x0000FF,          0xFF00FF, 0x000080,  // 10..19
    0xFF0000,           0xFF0000,           0x000080,          0xFF0000, 0x0000FF,
    0x0000A8,           0x808080,           0x90D0E8,          0xA0D0D0, 0xFF0000,  // 20..29
    0xFF0000,           0xFFF0F0,           0x0030C0,          0x60C0FF, 0xC8C8C8,
    0xFFFF80,           0xFF0000,           0x000000,          0x808080, 0x202020,  // 30..39
    0xE0E0E0,           0x2040FF,           0x0000FF,          0x000080, 0x808080,
    0x808080,           0x800000,           0x800000,          0x000080, 0x000080,  // 40..49
    0x000080,           kSystemColour | 15, 0xE8FFFF,          0x000000, 0x000080,
    0x000000,           0x000080,           0x800000,          0x800000,  // 50..58
    0x000080,           0x000080,           kSystemColour | 5, 0xFFFF00, 0x00FFFF,
    kSystemColour | 13, 0x000080,           0x000000,  // 59..66
    0x008080,           0x000000,           0x000080,          0x000000, 0x800000,
    0x000000,           0xFF0000,           0x000000,          0x008000, 0x000000,  // 67..76
    0x008000,           0x000000,           0x000080,          0x000000, 0xFF0000,
    0x000000,           0xFF9933,           0x000000,          0x800000,  // 77..85
    kSystemColour | 5,  0x800000,           0x000000,          0xFF00FF, 0xFF0000,
    0x008000,           0x000000,  // 86..92
};
// The array takes its length from the list above, so a dropped or extra entry stops the build
// here.
static_assert(std::size(kDefaults) == kCircuitColourCount);

// Entries that are white in the monochrome table.
constexpr int kMonochromeWhite[] = {0, 6, 12, 14, 26, 27, 28, 31, 33, 34, 35, 40};

}  // namespace

TColours DefaultCircuitColours() {
  TColours c;
  std::copy(std::begin(kDefaults), std::end(kDefaults), c.Entries.begin());
  return c;
}

TColours MonochromeColours() {
  TColours c;  // black everywhere
  for (int i : kMonochromeWhite) c[i] = 0xFFFFFF;
  return c;
}

// Source must be an unprepared table, since a prepared one would have its XOR entries combined
// with the page a second time. Example: red 0000FFh on a white page FFFFFFh is stored as FFFF00h,
// and XOR painting over white gives 0000FFh again.
void PrepareWorkingColours(const TColours& source, TColours& working) {
  working = source;
  // Resolved first because the system tag and number are not colour bits and would spoil the XOR.
  const TColor page = ResolveColour(source[ColourSlot(TCircuitColourIndex::PageBackground)]);
  working[ColourSlot(TCircuitColourIndex::HighlightFrame)] =
      TBasicObject::XorColor(ResolveColour(source[ColourSlot(TCircuitColourIndex::HighlightFrame)]), page);
  for (int i = 42; i <= 50; ++i) working[i] = TBasicObject::XorColor(ResolveColour(source[i]), page);
}

TColor ResolveColour(TColor c) {
  if (!IsSystemColour(c)) return c & 0x00FFFFFFu;
  // Fetched on each call, so a palette change shows at the next lookup; without an application
  // object a default QPalette serves.
  const QPalette palette = QApplication::instance() ? QApplication::palette() : QPalette();
  QColor q;
  switch (c & 0xFF) {
    case 5:
      q = palette.color(QPalette::Base);
      break;  // window background
    case 13:
      q = palette.color(QPalette::Highlight);
      break;  // selection
    case 15:
      q = palette.color(QPalette::Button);
      break;  // button face
    case 8:
      q = palette.color(QPalette::Text);
      break;  // window text
    case 12:
      q = palette.color(QPalette::Dark);
      break;  // application workspace
    default:
      q = palette.color(QPalette::Window);
      break;
  }
  return RGBColor(static_cast<uint8_t>(q.red()), static_cast<uint8_t>(q.green()), static_cast<uint8_t>(q.blue()));
}

QColor ToQtColour(TColor c) {
  const TColor v = ResolveColour(c);
  // Red is the lowest byte: FF9933h becomes red 33h, green 99h, blue FFh.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

}  // namespace zelk::ui
