// Engine set-up, colours, pens, conversions, markers and the level bytes of
// the multi-bit objects.

#include "circuit/drawing/DrawingEngine.h"

#include <algorithm>
#include <cstdlib>

namespace zelk {

// Index of the first 32-bit slot that holds an object's level bytes, packed four to a slot, or -1
// for kinds without any. ReadAuxLevels and WriteAuxLevels both take their position from here, so a
// changed index moves both together.
int32_t AuxLevelSlot(int kind) {
  switch (kind) {
    case kindDip4:
    case kindDip4Bus:
      return 8;
    case kindDip8:
    case kindDip8Bus:
      return 16;
    case kindLed4:
    case kindLed4Bus:
    case kindHex1:
    case kindHex1Bus:
    case kindLegacyHexDisplay:
      return 4;
    case kindLed8:
    case kindLed8Bus:
    case kindHex2:
    case kindHex2Bus:
      return 8;
    case kindVEX8:
      return 125;
    default:
      return -1;
  }
}

// Unpacks count level bytes, lowest byte of a slot first. For kindDip8 the first slot is 16, so
// level 5 comes from slot 17, bits 8 to 15. Returns false with levels untouched when the record is
// absent or of another type, the kind has no levels, count is negative or the slots are too few.
bool ReadAuxLevels(const TDigitComp& object, int count, uint8_t* levels) {
  const auto* record = dynamic_cast<const TSlotRecord*>(object.AuxData.get());
  const int32_t first = AuxLevelSlot(object.Kind);
  if (!record || first < 0 || count < 0) return false;
  // Rounds up to whole slots: 8 levels need 2 slots and 9 need 3. A count of 0 passes if the slots
  // before the first level slot exist.
  if (record->Slots.size() < static_cast<size_t>(first + (count + 3) / 4)) return false;
  for (int i = 0; i < count; ++i) {
    const auto word = static_cast<uint32_t>(record->Slots[static_cast<size_t>(first + i / 4)]);
    levels[i] = static_cast<uint8_t>(word >> (8 * (i % 4)));
  }
  return true;
}

// Counterpart of ReadAuxLevels with the same checks, all made before the first store, so a refused
// call leaves the record unchanged. The caller's levels must hold count bytes.
bool WriteAuxLevels(TDigitComp& object, int count, const uint8_t* levels) {
  auto* record = dynamic_cast<TSlotRecord*>(object.AuxData.get());
  const int32_t first = AuxLevelSlot(object.Kind);
  if (!record || first < 0 || count < 0) return false;
  if (record->Slots.size() < static_cast<size_t>(first + (count + 3) / 4)) return false;
  for (int i = 0; i < count; ++i) {
    auto word = static_cast<uint32_t>(record->Slots[static_cast<size_t>(first + i / 4)]);
    const int shift = 8 * (i % 4);
    // Clears and replaces one byte and keeps its neighbours. With a count of 6, the upper two
    // bytes of the second slot survive.
    word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(levels[i]) << shift);
    record->Slots[static_cast<size_t>(first + i / 4)] = static_cast<int32_t>(word);
  }
  return true;
}

TDrawingEngine::TDrawingEngine() = default;

TDrawingEngine::~TDrawingEngine() { FreeGateOutlines(); }

TDrawingMetrics TDrawingEngine::Metrics() const {
  return {.Pitch = Pitch,
          .HalfPitch = HalfPitch,
          .BusPenWidth = BusPenWidth,
          .WireNodeRadius = WireNodeRadius,
          .BusNodeRadius = BusNodeRadius,
          .ThreeQuarterPitch = ThreeQuarterPitch,
          .WirePenWidth = WirePenWidth,
          .ThinPenWidth = ThinPenWidth,
          .GatePenWidth = GatePenWidth,
          .BoxPenWidth = BoxPenWidth,
          .PinPenWidth = PinPenWidth,
          .OpenMarkHalfSize = OpenMarkHalfSize,
          .HighSymbolRadius = HighSymbolRadius,
          .BubbleRadius = BubbleRadius};
}

// Binds the engine to a painter and loads the settings of one paint. The order matters: metrics
// come first, then the palette, then the sprite signature, which is built from both.
void TDrawingEngine::SetupPaint(QPainter& canvas, const TPaintView& view, const TDrawingColors& colors,
                                const TPaintStyle& style, const TPaintContent& content, bool keepTables) {
  const int32_t pitch = view.Pitch;
  canvas_.Begin(canvas);
  CompleteDrawing = content.CompleteDrawing;
  WirePenStyle = style.WirePenStyle;
  PenMode = style.PenMode;
  ColorMode = style.ColorMode;
  MarkOpenEnds = content.MarkOpenEnds;
  OriginX = view.Origin.X;
  OriginY = view.Origin.Y;
  LiveValues = content.LiveValues;
  SelectionColoring = style.SelectionColoring;
  EraseSelected = style.EraseSelected;
  GridVisible = content.GridVisible;
  FlatStyle = content.FlatStyle;
  // -1 marks the cached pen as unknown, so the next SetPenWidth and SetPenColor reach the newly
  // bound canvas even if they repeat the last paint's values.
  PenWidthCache = -1;
  PenColorCache = -1;
  Orientation = 7;
  KeepColor = false;
  ObjectSelected = false;
  CurrentLinks = nullptr;

  // Metrics, transforms and gate outlines depend on the pitch and are kept while it stays the
  // same. With keepTables, a new pitch updates just the basic metrics, and WirePenWidth stays 0.
  if (pitch != Pitch) {
    WirePenWidth = 0;
    TDrawingMetrics m;
    ComputeBasicMetrics(pitch, m);
    Pitch = pitch;
    HalfPitch = m.HalfPitch;
    BusPenWidth = m.BusPenWidth;
    WireNodeRadius = m.WireNodeRadius;
    BusNodeRadius = m.BusNodeRadius;
    if (!keepTables) {
      const TDrawingMetrics full = ComputeMetrics(pitch);
      // These widths must be stored before the transforms are built, because
      // BuildOrientationTransform takes ThreeQuarterPitch and WirePenWidth; BuildGateOutlines
      // likewise reads the Pitch set above.
      ThreeQuarterPitch = full.ThreeQuarterPitch;
      WirePenWidth = full.WirePenWidth;
      ThinPenWidth = full.ThinPenWidth;
      GatePenWidth = full.GatePenWidth;
      BoxPenWidth = full.BoxPenWidth;
      PinPenWidth = full.PinPenWidth;
      OpenMarkHalfSize = full.OpenMarkHalfSize;
      HighSymbolRadius = full.HighSymbolRadius;
      BubbleRadius = full.BubbleRadius;
      for (int r = 0; r < 4; ++r)
        Transforms[static_cast<size_t>(r)] = BuildOrientationTransform(r, pitch, ThreeQuarterPitch, WirePenWidth);
      BuildGateOutlines();
    }
  }

  using enum TDrawingColorIndex;
  static constexpr TDrawingColorIndex everyPaint[] = {Background,    Wire,         WireNode, Bus,
                                                      BusNode,       SplitCore,    Split,    BusLabelFill,
                                                      BusLabelFrame, BusLabelText, OpenPin,  Selection};
  // Copies slots 5 to 45, including the unnamed slot 17. Background is slot 0, outside this range,
  // and arrives through everyPaint below. With keepTables, the slots not in everyPaint keep their
  // earlier colours.
  if (!keepTables) {
    for (int i = ColorSlot(Symbol); i <= ColorSlot(MoveDraft); ++i) Palette[i] = colors[i];
  }
  for (TDrawingColorIndex i : everyPaint) Palette[i] = colors[i];

  // Pictures of constant symbols hold for as long as nothing they depend on
  // changes.
  std::vector<int64_t> signature = {Pitch,         WirePenWidth,    ThreeQuarterPitch, static_cast<int64_t>(ColorMode),
                                    EraseSelected, CompleteDrawing, FlatStyle,         GridVisible};
  // The whole palette takes part, so a single changed colour drops all sprites. Anything new that
  // affects how a constant symbol looks must enter this signature or the key in SpriteFor, or
  // stale pictures would be drawn.
  signature.insert(signature.end(), Palette.Entries.begin(), Palette.Entries.end());
  if (signature != spriteSignature_) {
    sprites_.clear();
    spriteSignature_ = std::move(signature);
  }
}

// The first range has no lower bound, so zero and negative kinds count as constant too.
bool TDrawingEngine::IsConstantKind(int kind) {
  return kind <= 93 || kind == kindHighLevel || kind == kindLowLevel || (kind >= 123 && kind <= 186) ||
         kind == kindLegacyAdder;
}

// Returns the cached picture for the object's kind, orientation and selection, rendering it on
// first use. Position is not part of the key, so the picture is stored relative to P1 and serves
// every object with the same key. The reference points into sprites_, which SetupPaint may clear.
const TDrawingEngine::TSprite& TDrawingEngine::SpriteFor(TDigitComp& obj) {
  // Kind sits above bit 8, orientation in bits 1 and 2, selection in bit 0: kind 5, orientation 3,
  // selected gives 1280 + 6 + 1 = 1287.
  const uint32_t key = (static_cast<uint32_t>(obj.Kind) << 8) | (static_cast<uint32_t>(obj.Orientation & 3) << 1) |
                       (ObjectSelected ? 1u : 0u);
  auto it = sprites_.find(key);
  if (it != sprites_.end()) return it->second;

  // Render into a generous transparent picture around the object, then keep
  // the part that was drawn.
  const int32_t p = std::max(Pitch, 1);
  const int32_t margin = 4 * p + 12 * CaptionFontHeight(0);
  const TGridRect& b = obj.Bounds;
  // Pixel position of the scratch picture's left edge relative to P1. With Left 10, Right 14, P1.X
  // 10 and p 8, left is -margin, the width is 32 + 2 * margin, and P1 lands at x = margin.
  const int32_t left = (std::min(b.Left, b.Right) - obj.P1.X) * p - margin;
  const int32_t top = (std::min(b.Top, b.Bottom) - obj.P1.Y) * p - margin;
  const int32_t width = (std::abs(b.Right - b.Left)) * p + 2 * margin;
  const int32_t height = (std::abs(b.Bottom - b.Top)) * p + 2 * margin;
  QImage scratch(width, height, QImage::Format_ARGB32_Premultiplied);
  scratch.fill(Qt::transparent);
  // The canvas is about to be redirected to the scratch picture, so the painter, object origin and
  // marker flag are saved here and put back after rendering.
  QPainter* screen = &canvas_.Painter();
  const int32_t objectX = ObjectX, objectY = ObjectY;
  const bool marks = MarkOpenEnds;
  int32_t markerPen;
  {
    // The scope ends this painter before the scratch pixels are scanned.
    QPainter painter(&scratch);
    canvas_.Begin(painter);
    PenWidthCache = -1;
    PenColorCache = -1;
    ObjectX = -left;
    ObjectY = -top;
    // Open-end markers depend on each object's links, which the key does not cover, so
    // DrawFromSprite adds them afterwards.
    MarkOpenEnds = false;
    canvas_.SetBrushSolid(false);
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::Symbol]));
    DrawBody(obj, nullptr);
    // The last pin with a position decides the width; without such a pin it stays WirePenWidth.
    markerPen = WirePenWidth;
    if (obj.PinTable)
      for (const TCompPinRecord& pin : *obj.PinTable)
        if (pin.HasPosition()) markerPen = (pin.Width <= 1 && (pin.Style & 1)) ? PinPenWidth : WirePenWidth;
  }
  canvas_.Begin(*screen);
  // The cached pen describes what was set on the scratch painter, so it is forgotten again.
  PenWidthCache = -1;
  PenColorCache = -1;
  ObjectX = objectX;
  ObjectY = objectY;
  MarkOpenEnds = marks;

  // Finds the inclusive box of pixels that are not fully transparent. If nothing was drawn, x1
  // stays -1 and the sprite keeps a null image, which DrawFromSprite skips.
  int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int32_t x = 0; x < width; ++x)
      if (qAlpha(line[x]) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  TSprite sprite;
  sprite.MarkerPenWidth = markerPen;
  if (x1 >= 0) {
    sprite.Picture.Image = scratch.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    TDrawCanvas::PrepareRuns(sprite.Picture);
    sprite.Offset = {left + x0, top + y0};
  }
  // An empty sprite is stored as well, so a symbol that draws nothing is not rendered again at
  // each use.
  return sprites_.emplace(key, std::move(sprite)).first->second;
}

// Copies the cached picture to the object's place, then draws the open-pin markers live. Pins and
// links are paired by index, and the loop stops at the shorter list.
void TDrawingEngine::DrawFromSprite(TDigitComp& obj) {
  const TSprite& sprite = SpriteFor(obj);
  if (!sprite.Picture.Image.isNull())
    canvas_.DrawPicture(ObjectX + sprite.Offset.X, ObjectY + sprite.Offset.Y, sprite.Picture);
  if (MarkOpenEnds && obj.PinTable) {
    SetPenWidth(sprite.MarkerPenWidth);
    SetPenColor(EffectiveColor(Palette[TDrawingColorIndex::OpenPin]));
    const TCompPinArray& pins = *obj.PinTable;
    for (size_t i = 0; i < pins.size() && i < obj.Links.size(); ++i) DrawOpenPinMarker(pins[i], obj.Links[i]);
  }
}

// Does nothing until a painter has been bound. The width goes straight to the canvas, past
// PenWidthCache, which SetupPaint resets for the next paint.
void TDrawingEngine::ResetPen() {
  if (!canvas_.Active()) return;
  canvas_.SetBrushSolid(true);
  canvas_.SetPenStyle(TPenStyle::Solid);
  canvas_.SetPenMode(TPenMode::Copy);
  canvas_.SetPenWidth(0);
}

// Maps a requested colour to the one to draw with. Selection outranks the draft modes: a selected
// object gets Background when erasing, its own colour under KeepColor, otherwise Selection.
// KeepColor has no effect on unselected objects.
TColor TDrawingEngine::EffectiveColor(TColor color) const {
  if (ObjectSelected) {
    if (EraseSelected) return Palette[TDrawingColorIndex::Background];
    return KeepColor ? color : Palette[TDrawingColorIndex::Selection];
  }
  switch (ColorMode) {
    case TColorMode::WireDraft:
      return Palette[TDrawingColorIndex::WireDraft];
    case TColorMode::BusDraft:
      return Palette[TDrawingColorIndex::BusDraft];
    case TColorMode::PlacementDraft:
      return Palette[TDrawingColorIndex::PlacementDraft];
    case TColorMode::MoveDraft:
      return Palette[TDrawingColorIndex::MoveDraft];
    case TColorMode::Normal:
      break;
  }
  return color;
}

// Returns the canvas's colour from before the call, even when the cache makes the call a no-op, so
// a caller can restore it as DrawStarMark does.
TColor TDrawingEngine::SetPenColor(TColor color) {
  const TColor previous = canvas_.PenColor();
  if (static_cast<int64_t>(color) != PenColorCache) {
    canvas_.SetPenColor(color);
    PenColorCache = color;
  }
  return previous;
}

void TDrawingEngine::SetPenWidth(int32_t width) {
  if (width != PenWidthCache) {
    canvas_.SetPenWidth(width);
    PenWidthCache = width;
  }
}

// Rebuilds the outlines for the current Pitch and sizes the four work buffers from the set just
// built. OutlineBuilds counts the rebuilds.
void TDrawingEngine::BuildGateOutlines() {
  FreeGateOutlines();
  BuildGateOutlineSet(Pitch, GateOutlines);
  for (int i = 0; i < 4; ++i)
    WorkOutlines[static_cast<size_t>(i)].resize(GateOutlines.WorkSizes[static_cast<size_t>(i)]);
  ++OutlineBuilds;
}

void TDrawingEngine::FreeGateOutlines() {
  for (auto& family : GateOutlines.Families)
    for (auto& points : family) points.clear();
  for (auto& work : WorkOutlines) work.clear();
}

// Works in doubled coordinates so that half grid steps stay whole numbers: p.X 3 with half.X 1
// gives u = 7, and with tr(2) = 8 and v = 0 the result is 28, or 3.5 steps. Each product is halved
// separately and truncates toward zero, so merging the two divisions could shift a pixel.
int32_t TDrawingEngine::HalfSymbolX(TGridPoint p, TGridPoint half, int32_t offset) const {
  const int32_t u = 2 * p.X + half.X, v = 2 * p.Y + half.Y;
  return ObjectX + (u * tr(2)) / 2 + (v * tr(3)) / 2 + offset;
}

// Same doubling as HalfSymbolX; the swapped factors and the minus sign complete the rotation.
int32_t TDrawingEngine::HalfSymbolY(TGridPoint p, TGridPoint half, int32_t offset) const {
  const int32_t u = 2 * p.X + half.X, v = 2 * p.Y + half.Y;
  return ObjectY - (u * tr(3)) / 2 + (v * tr(2)) / 2 + offset;
}

void TDrawingEngine::SymbolMoveTo(int32_t x, int32_t y) { canvas_.MoveTo(SymbolX(x, y), SymbolY(x, y)); }

void TDrawingEngine::SymbolLineTo(int32_t x, int32_t y) { canvas_.LineTo(SymbolX(x, y), SymbolY(x, y)); }

TPixelPoint TDrawingEngine::BoxCornerAt(const TGridRect& rect) const {
  const TPixelPoint c = zelk::BoxCorner(rect, Pitch, Orientation);
  return {ObjectX + c.X, ObjectY + c.Y};
}

TPixelPoint TDrawingEngine::RectCornerAt(const TGridRect& rect, int32_t scale, int orientation) const {
  const TPixelPoint c = RectCorner(rect, scale, orientation);
  return {ObjectX + c.X, ObjectY + c.Y};
}

// Treats the rectangle's units as half pitches and goes right and up from p. With Pitch 8, a 3 by
// 2 rectangle and p at (100, 100), the corner is (112, 92).
TPixelPoint TDrawingEngine::RectFarCorner(TPixelPoint p, const TGridRect& rect) const {
  return {p.X + (Pitch * (rect.Right - rect.Left)) / 2, p.Y - (Pitch * (rect.Bottom - rect.Top)) / 2};
}

// Takes offsets in quarter pitches and turns them by Dir(). With Pitch 8 and (x4, y4) = (3, 2),
// direction (1, 0) gives (+6, +4) from the object's origin, and (0, 1) gives (+4, -6).
TPixelPoint TDrawingEngine::QuarterPoint(int32_t x4, int32_t y4) const {
  const TGridPoint d = Dir();
  const int32_t p = Pitch;
  return {ObjectX + (x4 * p * d.X) / 4 + (y4 * p * d.Y) / 4, ObjectY - (x4 * p * d.Y) / 4 + (y4 * p * d.X) / 4};
}

// Screen rectangle around the object's bounds, widened for what is drawn outside them. Bounds may
// run in either direction, hence the min and max. Kinds with named captions and bus taps get 8
// caption heights of margin instead of 2.
TPixelRect TDrawingEngine::ObjectPaintBounds(const TDigitComp& obj) const {
  const int32_t p = std::max(Pitch, 1);
  int32_t margin = 3 * p + 2 * CaptionFontHeight(0);
  if (NamedCaptionKinds.Contains(obj.Kind) || obj.Kind == kindBusTap) margin += 6 * CaptionFontHeight(0);
  const TGridRect& b = obj.Bounds;
  return {std::min(b.Left, b.Right) * p - OriginX - margin, std::min(b.Top, b.Bottom) * p - OriginY - margin,
          std::max(b.Left, b.Right) * p - OriginX + margin, std::max(b.Top, b.Bottom) * p - OriginY + margin};
}

namespace {

void PrepareMarker(TDrawCanvas& c, TPenMode penMode, TColor color) {
  c.SetPenMode(penMode);
  c.SetPenStyle(TPenStyle::Solid);
  c.SetPenWidth(1);
  c.SetPenColor(color);
  c.SetBrushSolid(false);
}

}  // namespace

void TDrawingEngine::DrawArrowMarker(TGridPoint p, int32_t pitch, TPixelPoint origin, TPenMode penMode,
                                     QPainter& canvas, TColor color) {
  TDrawCanvas c(canvas);
  PrepareMarker(c, penMode, color);
  const TPixelPoint q = zelk::GridToScreen(p, pitch, origin);
  // Lines cover their start pixel, so q is drawn three times; under XOR an odd number leaves it
  // flipped and the tip stays visible.
  c.Line(q.X, q.Y, q.X + 5, q.Y);
  c.Line(q.X, q.Y, q.X, q.Y + 5);
  c.Line(q.X, q.Y, q.X + 10, q.Y + 10);
  c.SetPenMode(TPenMode::Copy);
}

void TDrawingEngine::DrawDoubleArrowMarker(TGridPoint p, int32_t pitch, TPixelPoint origin, TPenMode penMode,
                                           QPainter& canvas, TColor color) {
  TDrawCanvas c(canvas);
  PrepareMarker(c, penMode, color);
  const TPixelPoint q = zelk::GridToScreen(p, pitch, origin);
  const int x = q.X, y = q.Y;
  // Offsets are fixed pixels and do not grow with the pitch. The two arrowheads have their tips 2
  // pixels left of and 2 pixels above the point, facing it.
  c.Polyline({{x - 2, y}, {x - 14, y}, {x - 14, y - 14}, {x - 6, y - 14}, {x - 6, y - 10}});
  c.Line(x - 2, y, x - 5, y - 3);
  c.Line(x - 2, y, x - 5, y + 3);
  c.Polyline(
      {{x, y - 2}, {x, y - 8}, {x - 13, y - 8}, {x - 13, y - 7}, {x - 15, y - 7}, {x - 15, y - 9}, {x - 12, y - 9}});
  c.Line(x, y - 2, x - 3, y - 5);
  c.Line(x, y - 2, x + 3, y - 5);
  c.SetPenMode(TPenMode::Copy);
}

void TDrawingEngine::DrawCrossMarker(TGridPoint p, int32_t pitch, TPixelPoint origin, TPenMode penMode,
                                     QPainter& canvas, TColor color) {
  TDrawCanvas c(canvas);
  PrepareMarker(c, penMode, color);
  const TPixelPoint q = zelk::GridToScreen(p, pitch, origin);
  // Unlike the arrow markers, the cross scales: at pitch 8 its arms reach 16 pixels each way.
  const int a = 2 * pitch;
  c.Line(q.X - a, q.Y - a, q.X + a, q.Y + a);
  c.Line(q.X + a, q.Y - a, q.X - a, q.Y + a);
  c.SetPenMode(TPenMode::Copy);
}

// Draws four lines through the centre, with slopes of one half and two in both directions. Size 5
// at Pitch 8 gives g = 16 and h = 32; sizes below 2 are drawn like size 2.
void TDrawingEngine::DrawStarMark(int32_t x, int32_t y, int32_t size) {
  const int32_t g = std::max(size / 2, 1) * Pitch, h = 2 * g;
  const int32_t cx = SymbolX(x, y), cy = SymbolY(x, y);
  const TColor previous = SetPenColor(EffectiveColor(RGBColor(255, 0, 0)));
  // The extra pixel at the end makes up for lines stopping one short of their end point, which
  // keeps the star symmetric.
  canvas_.Line(cx - h, cy - g, cx + h + 1, cy + g + 1);
  canvas_.Line(cx - h, cy + g, cx + h + 1, cy - g - 1);
  canvas_.Line(cx - g, cy - h, cx + g + 1, cy + h + 1);
  canvas_.Line(cx - g, cy + h, cx + g + 1, cy - h - 1);
  SetPenColor(EffectiveColor(previous));
}

}  // namespace zelk
