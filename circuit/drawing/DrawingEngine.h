#pragma once
// The schematic drawing engine of ZELK.  One engine per circuit document; it
// owns no picture and keeps no objects.  A paint is: SetupPaint with the
// painter, pitch, origin, flags and colour set; one drawing call per object
// (DrawComponent, DrawWireSegment, DrawBusSegment, ...); ResetPen.
//
// Inside a symbol, coordinates are grid units relative to the object's first
// point P1, x to the right and y downwards; orientation r turns a symbol by r
// quarter turns counter-clockwise on the screen.

#include <QPainter>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawCanvas.h"
#include "circuit/drawing/DrawingColors.h"
#include "circuit/drawing/DrawingGeometry.h"

namespace zelk {

class TSegmentSet;

// What the pin drawing needs of a state-machine block's interpreter: its
// input and output counts and names (1-based).
class TFSMPinNames {
 public:
  virtual ~TFSMPinNames() = default;
  virtual int InputCount() const = 0;
  virtual int OutputCount() const = 0;
  virtual std::string InputName(int j) const = 0;
  virtual std::string OutputName(int j) const = 0;
};

// What the caption of a micro-computer needs of its board window; a board
// without window answers false to both.
class TBoardTextSource {
 public:
  virtual ~TBoardTextSource() = default;
  virtual bool IsProgramLoaded(const TDigitComp& board) const = 0;
  // The current state text and cycle text (either may be empty).
  virtual bool GetStateTexts(const TDigitComp& board, std::string& state, std::string& cycle) const = 0;
};

// Where the simulator keeps the level bytes of the multi-bit objects in their
// slot records: packed four to a slot, first byte in the low bits.
int32_t AuxLevelSlot(int kind);
// Count level bytes of an object's slot record starting at its level slot;
// false when the object has no (or too short a) slot record.
bool ReadAuxLevels(const TDigitComp& object, int count, uint8_t* levels);
// Writes them the same way (for the simulator and tests).
bool WriteAuxLevels(TDigitComp& object, int count, const uint8_t* levels);

// Which colour a paint gives everything not selected: its own, or one draft
// colour for a rubber band of wires or buses, a part being placed or objects
// being moved.
enum class TColorMode : uint8_t {
  Normal = 0,
  WireDraft = 1,
  BusDraft = 2,
  PlacementDraft = 3,
  MoveDraft = 4,
};

// How a paint colours and strokes what it draws.
struct TPaintStyle {
  TColorMode ColorMode = TColorMode::Normal;
  bool SelectionColoring = false;
  bool EraseSelected = false;
  TPenStyle WirePenStyle = TPenStyle::Solid;
  TPenMode PenMode = TPenMode::Copy;
};

// What a paint shows beyond the bare symbols.
struct TPaintContent {
  bool LiveValues = false;
  bool CompleteDrawing = true;
  bool MarkOpenEnds = false;
  bool GridVisible = false;
  bool FlatStyle = false;
};

// The font of a text box: indexes into the face and size tables, colour and
// shape.
struct TTextBoxFont {
  int32_t FaceIndex = 0;
  int32_t SizeIndex = 0;
  TColor Color = 0;
  bool Bold = false;
  bool Italic = false;
};

// Where a pin name stands: the pin's point, the name's half-grid offset
// from it, the pin's style and its extra length.
struct TPinNamePlace {
  TGridPoint Pin;
  TGridPoint Offset;
  int Style = 0;
  int32_t ExtraLength = 0;
};

// How a pin name is written.  Room: grid units along the pin's edge to the
// next named pin (0: none); a name written along the edge takes smaller type
// until it fits there.
struct TPinNameLook {
  int Width = 1;  // more than 1: a bus pin, whose name is a range
  bool Opaque = false;
  int32_t MaxChars = 0;
  int32_t SizeCode = 0;
  bool CaptionMode = false;
  int32_t Room = 0;
};

// A gate's inputs, in the order each gate family of the catalogue numbers its
// sizes.  Six and eight reach past the body on extension lines; three and
// five take the middle input.
enum class TGateInputs : uint8_t { Two, Three, Four, Five, Six, Eight };
// The size step of a gate kind within its family (the kind less the
// family's first kind, modulo six) and back.
constexpr TGateInputs GateInputsFromStep(int step) { return static_cast<TGateInputs>(step); }
constexpr int GateInputsStep(TGateInputs inputs) { return static_cast<int>(inputs); }
constexpr int GateInputCount(TGateInputs inputs) {
  return inputs == TGateInputs::Eight ? 8 : GateInputsStep(inputs) + 2;
}

// The two gates drawn on the OR outline.
enum class TOrGate : uint8_t { Or, Xor };

// How a box is drawn: a second line inside, a drop shadow, a filled inside.
struct TBoxLook {
  bool Double = false;
  bool Shadow = false;
  bool Fill = false;
};
// The box of a catalogue block, and the single-lined one of the inputs.
inline constexpr TBoxLook kBlockBox{.Double = true, .Shadow = true, .Fill = true};
inline constexpr TBoxLook kPanelBox{.Double = false, .Shadow = true, .Fill = true};

// Whether a frame casts its shadow.
enum class TDropShadow : uint8_t { Off, On };

class TDrawingEngine : public TBasicObject {
 public:
  TDrawingEngine();
  ~TDrawingEngine();

  // --- Set-up, colours and pens -------------------------------------------
  void SetupPaint(QPainter& canvas, const TPaintView& view, const TDrawingColors& colors, const TPaintStyle& style,
                  const TPaintContent& content, bool keepTables = false);
  void ResetPen();
  TColor EffectiveColor(TColor color) const;
  TColor SetPenColor(TColor color);
  void SetPenWidth(int32_t width);
  int32_t ScaledPenWidth(int32_t a) const { return zelk::ScaledPenWidth(a, Pitch); }
  void BuildGateOutlines();
  void FreeGateOutlines();

  void SetBoardTextSource(const TBoardTextSource* source) { boardTexts_ = source; }

  // --- Objects -------------------------------------------------------------
  void DrawComponent(TDigitComp& obj, const TFSMPinNames* interpreter = nullptr);
  void DrawWireSegment(TGridPoint p1, TGridPoint p2, int64_t link1, int64_t link2, bool selected);
  void DrawBus(TGridPoint p1, TGridPoint p2, const TBusFormat& format, const TSegmentSet* segmentSet, bool selected,
               TGridRect& labelRect);
  void DrawBusLine(TGridPoint p1, TGridPoint p2);
  void DrawBusSegment(TDigitComp& obj);
  void DrawCaptions(const TDigitComp& obj);
  int32_t CaptionFontHeight(int32_t step) const { return CaptionFontHeightAt(Pitch, step); }
  int32_t BusLabelFontHeight(int32_t& nudge) const { return BusLabelFontHeightAt(Pitch, nudge); }
  void DrawCaptionText(const std::string& text, int32_t x, int32_t y, TTextAlign align, int32_t limit, int32_t step);
  // Word-wrapped inside Box less the margin (half-grid units).
  void DrawTextBoxText(const std::string& text, const TPixelRect& box, const TTextBoxFont& font, int32_t margin,
                       TTextAlign align);

  // A generous pixel rectangle that holds everything an object draws
  // (symbol, pins, names, caption); callers skip objects outside the area
  // they repaint.
  TPixelRect ObjectPaintBounds(const TDigitComp& obj) const;
  // The pixels a component's name or catalogue caption covers at that pitch
  // (origin at grid point 0, 0); false when it writes none.
  bool CaptionExtent(const TDigitComp& obj, int32_t pitch, TPixelRect& rect);
  // The object's grid rectangle grown to whole units around its caption at
  // that pitch: what a user sees as the object.
  TGridRect DrawnGridRect(const TDigitComp& obj, int32_t pitch);
  // GetBoundingRect of the database grown round the captions at that pitch.
  bool DrawnBoundingRect(const TCircuitDatabase& db, TObjectScope scope, int32_t pitch, TGridRect& rect);

  // --- Conversions -----------------------------------------------------------
  static TPixelPoint GridToScreen(TGridPoint p, int32_t pitch, TPixelPoint origin) {
    return zelk::GridToScreen(p, pitch, origin);
  }
  static TPixelRect HalfGridRectToScreen(const TGridRect& r, int32_t pitch, TPixelPoint origin) {
    return zelk::HalfGridRectToScreen(r, pitch, origin);
  }
  static TPixelRect GridRectToScreen(const TGridRect& r, int32_t pitch, TPixelPoint origin) {
    return zelk::GridRectToScreen(r, pitch, origin);
  }
  static TGridRect ScaleRect(const TGridRect& r, int32_t factor) { return zelk::ScaleRect(r, factor); }
  TPixelPoint GridToPixel(TGridPoint p) const { return {p.X * Pitch - OriginX, p.Y * Pitch - OriginY}; }
  int32_t SymbolX(int32_t x, int32_t y) const { return ObjectX + x * tr(2) + y * tr(3); }
  int32_t SymbolY(int32_t x, int32_t y) const { return ObjectY - x * tr(3) + y * tr(2); }
  TPixelPoint Symbol(int32_t x, int32_t y) const { return {SymbolX(x, y), SymbolY(x, y)}; }
  int32_t HalfSymbolX(TGridPoint p, TGridPoint half, int32_t offset) const;
  int32_t HalfSymbolY(TGridPoint p, TGridPoint half, int32_t offset) const;
  void SymbolMoveTo(int32_t x, int32_t y);
  void SymbolLineTo(int32_t x, int32_t y);
  static TPixelPoint BoxCorner(const TGridRect& rect, int32_t scale, int orientation) {
    return zelk::BoxCorner(rect, scale, orientation);
  }
  TPixelPoint BoxCornerAt(const TGridRect& rect) const;
  TPixelPoint RectCornerAt(const TGridRect& rect, int32_t scale, int orientation) const;
  TPixelPoint RectFarCorner(TPixelPoint p, const TGridRect& rect) const;
  TPixelRect RotatedBoxEdges(TGridPoint c1, TGridPoint c2, int32_t inset) const {
    return zelk::RotatedBoxEdges({ObjectX, ObjectY}, Pitch, Orientation, c1, c2, inset);
  }

  // --- Hit tests and markers -------------------------------------------------
  static int32_t DipSwitchBitAt(const TDigitComp& obj, int32_t x, int32_t y, int32_t pitch) {
    return zelk::DipSwitchBitAt(obj, x, y, pitch);
  }
  static TVEX8Region VEX8RegionAt(const TDigitComp& obj, TGridPoint p) { return zelk::VEX8RegionAt(obj, p); }
  static bool VEX8PortAt(int32_t x, int32_t y, int last, int first, std::span<const TCompPinRecord> pins,
                         int orientation) {
    return zelk::VEX8PortAt(x, y, last, first, pins, orientation);
  }
  static void DrawArrowMarker(TGridPoint p, int32_t pitch, TPixelPoint origin, TPenMode penMode, QPainter& canvas,
                              TColor color);
  static void DrawDoubleArrowMarker(TGridPoint p, int32_t pitch, TPixelPoint origin, TPenMode penMode, QPainter& canvas,
                                    TColor color);
  static void DrawCrossMarker(TGridPoint p, int32_t pitch, TPixelPoint origin, TPenMode penMode, QPainter& canvas,
                              TColor color);
  void DrawStarMark(int32_t x, int32_t y, int32_t size);

  // --- Gates -----------------------------------------------------------------
  void DrawBufferSymbol();
  void DrawAndSymbol(TGateInputs inputs);
  void DrawOrSymbol(TOrGate gate, TGateInputs inputs);
  void DrawLegacyNotSymbol();
  void DrawLegacyAndSymbol(TGateInputs inputs);
  void DrawLegacyOrSymbol(TOrGate gate, TGateInputs inputs);

  // --- Boxes, nodes, taps, splits, sources, text boxes ---------------------------
  void DrawBox(TGridPoint c1, TGridPoint c2, TBoxLook look, TPixelRect& rect);
  void DrawBox(TGridPoint c1, TGridPoint c2, TBoxLook look) {
    TPixelRect r;
    DrawBox(c1, c2, look, r);
  }
  void DrawLegacyBox(TGridPoint c1, TGridPoint c2);
  void DrawClockMark(int32_t x, int32_t y);
  void DrawStateMachineClockMark(int32_t x, int32_t y);
  void DrawNode(const TDigitComp& obj);
  void DrawTap();
  void DrawSplit();
  void DrawHighSymbol();
  void DrawLowSymbol();
  void DrawTextBox(const TDigitComp& obj);
  void DrawClockGenerator(uint8_t level);
  void DrawCrystalIcon(TPixelPoint point);
  void DrawPulseIcon(uint8_t level, TPixelPoint point);

  // --- Inputs and indicators ---------------------------------------------------
  void DrawDot(int32_t x4, int32_t y4, int32_t radius);
  void DrawStateGlyph(uint8_t value, int32_t size, int32_t dx, int32_t dy, TPixelPoint anchor);
  void DrawBitGlyph(uint8_t value, TPixelPoint anchor, int32_t dx, int32_t dy);
  void DrawStateBox(TGridPoint c1, TGridPoint c2, uint8_t value);
  void DrawInputSwitch(uint8_t value);
  void DrawSwitchLever(uint8_t value, TPixelPoint anchor, int32_t penWidth, int32_t dx, int32_t dy);
  void DrawPushButton(uint8_t value, uint8_t restValue);
  void DrawButtonCap(uint8_t value, uint8_t restValue, int32_t penWidth, int32_t dx, int32_t dy, TPixelPoint anchor);
  void DrawDipSwitches(int count, int32_t bits);
  void DrawBitDisplay(uint8_t value);
  void DrawTestPoint(uint8_t value);
  void DrawLedArray(int count, const uint8_t* values, int high);

  // --- Pins -------------------------------------------------------------------
  void DrawPins(const TDigitComp& obj, const TFSMPinNames* interpreter);
  void DrawPin(const TCompPinRecord& pin);
  void DrawOpenPinMarker(const TCompPinRecord& pin, int64_t link);
  void DrawOpenWireEndMarker(TPixelPoint point, int64_t link);
  void DrawPinName(const std::string& text, const TPinNamePlace& place, const TPinNameLook& look);
  void DrawTapLabel(const TDigitComp& tap);

  // --- Displays and the micro-computer -------------------------------------------
  void DrawSevenSegmentDigit(int32_t value, TPixelPoint base);
  void DrawHexDisplay(int32_t value);
  void DrawTwoDigitHexDisplay(const uint8_t* bits);
  void DrawLegacyHexDisplay(int32_t value);
  void DrawVEX8Board(const TDigitComp& obj);
  void DrawVEX8Port(std::span<const TCompPinRecord> pins, int strobe, int last, int first);
  void DrawVEX8BoardPanels(TPixelPoint anchor);
  void DrawShadowBox(const TPixelRect& box, TDropShadow shadow);
  void DrawVEX8BoardButtons(uint8_t value);
  void DrawVEX8PortLabel(std::span<const TCompPinRecord> pins, int last, int first);

  // --- What the last set-up left (read-only) ----------------------------------
  int32_t GetPitch() const { return Pitch; }
  // Of the object drawn last (7 before the first).
  uint8_t GetOrientation() const { return Orientation; }
  // The sizes and pen widths derived from the pitch.
  TDrawingMetrics Metrics() const;
  const TGateOutlineSet& GetGateOutlines() const { return GateOutlines; }
  // How many times the gate outlines were built (for the tests of the caches).
  int32_t GetOutlineBuilds() const { return OutlineBuilds; }
  const TDrawingColors& GetPalette() const { return Palette; }

  // The next symbol primitives draw for an object whose point is (x, y)
  // pixels, turned by orientation (what DrawComponent does for each object).
  void PlaceObject(int32_t x, int32_t y, uint8_t orientation) {
    ObjectX = x;
    ObjectY = y;
    Orientation = orientation;
  }

  // Symbols that look the same wherever they stand (gates and blocks, with
  // their pins, names and catalogue captions) are rendered once per paint
  // set-up into a transparent picture and copied from there in copy mode.
  // Off, every symbol is drawn directly (the tests compare both ways).
  void SetSpritesEnabled(bool enabled) { SpritesEnabled = enabled; }
  static bool IsConstantKind(int kind);
  size_t SpriteCount() const { return sprites_.size(); }

  TDrawCanvas& Canvas() { return canvas_; }

 private:
  // Tests set the colouring of the object being drawn without drawing it.
  friend struct TDrawingEngineProbe;

  // State of the set-up and of the object being drawn.
  int32_t Pitch = -1;
  uint8_t Orientation = 7;
  bool CompleteDrawing = true;
  TPenStyle WirePenStyle = TPenStyle::Solid;
  TPenMode PenMode = TPenMode::Copy;
  int32_t PenWidthCache = -1;
  int64_t PenColorCache = -1;
  TColorMode ColorMode = TColorMode::Normal;
  bool SelectionColoring = false;
  bool ObjectSelected = false;
  bool EraseSelected = false;
  bool KeepColor = false;
  bool GridVisible = false;
  bool FlatStyle = false;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  bool LiveValues = false;
  bool MarkOpenEnds = false;
  const TIDToPins* CurrentLinks = nullptr;
  int32_t WirePenWidth = 0;
  int32_t ThinPenWidth = 0;
  int32_t BusPenWidth = 0;
  int32_t HalfPitch = 0;
  int32_t WireNodeRadius = 0;
  int32_t BusNodeRadius = 0;
  int32_t HighSymbolRadius = 0;
  int32_t OpenMarkHalfSize = 0;
  int32_t GatePenWidth = 0;
  int32_t BoxPenWidth = 0;
  int32_t PinPenWidth = 0;
  int32_t BubbleRadius = 0;
  TGateOutlineSet GateOutlines;
  std::array<TGatePointArray, 4> WorkOutlines;
  TDrawingColors Palette;
  int32_t ObjectX = 0;
  int32_t ObjectY = 0;
  int32_t ThreeQuarterPitch = 2;
  std::array<TOrientationTransform, 4> Transforms{};
  int32_t OutlineBuilds = 0;
  bool SpritesEnabled = true;

  int32_t tr(int entry) const { return Transforms[Orientation & 3][static_cast<size_t>(entry)]; }
  TGridPoint Dir() const { return OrientationDirection(Orientation); }
  // Pixel of a point given in quarter-grid units (turned).
  TPixelPoint QuarterPoint(int32_t x4, int32_t y4) const;
  void GatePass(TGateFamily family, int work, int32_t offset);
  void GateExtensions(TGateInputs inputs, int32_t offset);
  void DrawDipSwitchColumn(int count, int32_t bits, TPixelPoint anchor, int32_t w);
  void DrawDipSwitchRow(int count, int32_t bits, TPixelPoint anchor, int32_t w);
  // The shadow pass (from that pitch on, when wanted) and the body pass of a
  // gate; Body(offset) draws the outline shifted by offset pixels.
  template <class Body>
  void TwoPasses(int32_t minShadowPitch, Body body);
  void DrawLedColumn(int count, const uint8_t* values, TPixelPoint anchor, int32_t w);
  void DrawLedRow(int count, const uint8_t* values, TPixelPoint anchor, int32_t w);
  struct TLedColors {
    TColor OnFill, OnOutline, OffFill, OffOutline, Undefined, Glow, Glyph;
  };
  TLedColors ResolveLedColors();
  // Fill, glow, outline and glyph of LEDs laid out by Place(i) -> rectangle.
  template <class Place, class LevelOf, class GlyphAt>
  void DrawLeds(int count, int32_t w, Place place, LevelOf valueOf, GlyphAt glyphAt);
  void DrawPortArrow(TPixelPoint reference, TGridPoint pointing);
  uint8_t ValueOf(const TDigitComp& obj) const;
  void MultiBitValues(const TDigitComp& obj, int count, uint8_t* values, bool& haveRecord) const;

  struct TSprite {
    TDrawCanvas::TRunPicture Picture;
    TPixelPoint Offset;      // of the picture's corner from the object's point
    int32_t MarkerPenWidth;  // pen width the pins leave for the open-pin marks
  };
  // Symbol, pins and caption of an object (everything DrawComponent draws
  // after its preparation).
  void DrawBody(TDigitComp& obj, const TFSMPinNames* interpreter);
  void DrawFromSprite(TDigitComp& obj);
  const TSprite& SpriteFor(TDigitComp& obj);

  TDrawCanvas canvas_;
  const TBoardTextSource* boardTexts_ = nullptr;
  std::unordered_map<uint32_t, TSprite> sprites_;
  std::vector<int64_t> spriteSignature_;
};

}  // namespace zelk
