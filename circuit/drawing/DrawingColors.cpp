#include "circuit/drawing/DrawingColors.h"

namespace zelk {

TDrawingColors DefaultDrawingColors() {
  TDrawingColors c;
  c[ColorBackground] = RGBColor(255, 255, 255);
  c[ColorSymbol] = RGBColor(0, 0, 0);
  c[ColorSymbolFill] = RGBColor(255, 255, 232);
  c[ColorShadow] = RGBColor(128, 128, 128);
  c[ColorWire] = RGBColor(0, 160, 0);
  c[ColorWireNode] = RGBColor(0, 0, 0);
  c[ColorBus] = RGBColor(112, 160, 160);
  c[ColorBusNode] = RGBColor(45, 64, 64);
  c[ColorSplitCore] = RGBColor(67, 96, 96);
  c[ColorSplit] = RGBColor(112, 160, 160);
  c[ColorBusLabelFill] = RGBColor(255, 255, 232);
  c[ColorBusLabelFrame] = RGBColor(112, 160, 160);
  c[ColorBusLabelText] = RGBColor(0, 0, 0);
  c[ColorOpenPin] = RGBColor(255, 0, 255);
  c[ColorCaption] = RGBColor(128, 0, 0);
  c[ColorPinText] = RGBColor(0, 0, 255);
  c[ColorBoardPanel] = RGBColor(0, 0, 255);
  c[ColorBoardButton] = RGBColor(128, 0, 0);
  c[ColorClockWave] = RGBColor(0, 0, 255);
  c[ColorClockArrow] = RGBColor(255, 0, 0);
  c[ColorSwitchGlyph] = RGBColor(168, 0, 0);
  c[ColorSwitchGlyphShadow] = RGBColor(128, 128, 128);
  c[ColorSwitchFaceUp] = RGBColor(232, 208, 144);
  c[ColorSwitchFaceDown] = RGBColor(208, 208, 160);
  c[ColorBitDisplayGlyph] = RGBColor(0, 0, 255);
  c[ColorSegmentOn] = RGBColor(0, 0, 255);
  c[ColorSegmentOff] = RGBColor(240, 240, 255);
  c[ColorBitGlyph] = RGBColor(192, 48, 0);
  c[ColorDipOn] = RGBColor(255, 192, 96);
  c[ColorDipOff] = RGBColor(200, 200, 200);
  c[ColorLedOnFill] = RGBColor(128, 255, 255);
  c[ColorLedOnOutline] = RGBColor(0, 0, 255);
  c[ColorLedOffFill] = RGBColor(0, 0, 0);
  c[ColorLedOffOutline] = RGBColor(128, 128, 128);
  c[ColorLedGlow] = RGBColor(32, 32, 32);
  c[ColorUndefined] = RGBColor(224, 224, 224);
  c[ColorSelection] = RGBColor(255, 64, 32);
  c[ColorWireDraft] = RGBColor(255, 0, 0);
  c[ColorBusDraft] = RGBColor(128, 0, 0);
  c[ColorPlacementDraft] = RGBColor(128, 128, 128);
  c[ColorMoveDraft] = RGBColor(128, 128, 128);
  return c;
}

}  // namespace zelk
