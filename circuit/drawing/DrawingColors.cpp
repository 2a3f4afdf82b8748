/*
 * Builds the colour set by value: one table, filled slot by slot through the enum overload of
 * operator[] with packed 00BBGGRRh values. The array starts zeroed, so the slots without a line
 * here (1 to 4, 17, and 46 to 92) stay 0, which is black. Red sits in the low byte, so
 * RGBColor(255, 255, 232) is stored as E8FFFFh. Nothing is shared between calls, and a caller can
 * change its copy freely.
 */
#include "circuit/drawing/DrawingColors.h"

namespace zelk {

TDrawingColors DefaultDrawingColors() {
  TDrawingColors c;
  c[TDrawingColorIndex::Background] = RGBColor(255, 255, 255);
  c[TDrawingColorIndex::Symbol] = RGBColor(0, 0, 0);
  c[TDrawingColorIndex::SymbolFill] = RGBColor(255, 255, 232);
  c[TDrawingColorIndex::Shadow] = RGBColor(128, 128, 128);
  c[TDrawingColorIndex::Wire] = RGBColor(0, 160, 0);
  c[TDrawingColorIndex::WireNode] = RGBColor(0, 0, 0);
  c[TDrawingColorIndex::Bus] = RGBColor(112, 160, 160);
  // The Bus colour darkened to about 0.4: 112 becomes 45 and 160 becomes 64. SplitCore uses about
  // 0.6, giving 67 and 96, so a new Bus colour means working out both again.
  c[TDrawingColorIndex::BusNode] = RGBColor(45, 64, 64);
  c[TDrawingColorIndex::SplitCore] = RGBColor(67, 96, 96);
  c[TDrawingColorIndex::Split] = RGBColor(112, 160, 160);
  c[TDrawingColorIndex::BusLabelFill] = RGBColor(255, 255, 232);
  c[TDrawingColorIndex::BusLabelFrame] = RGBColor(112, 160, 160);
  c[TDrawingColorIndex::BusLabelText] = RGBColor(0, 0, 0);
  c[TDrawingColorIndex::OpenPin] = RGBColor(255, 0, 255);
  c[TDrawingColorIndex::Caption] = RGBColor(128, 0, 0);
  c[TDrawingColorIndex::PinText] = RGBColor(0, 0, 255);
  c[TDrawingColorIndex::BoardPanel] = RGBColor(0, 0, 255);
  c[TDrawingColorIndex::BoardButton] = RGBColor(128, 0, 0);
  c[TDrawingColorIndex::ClockWave] = RGBColor(0, 0, 255);
  c[TDrawingColorIndex::ClockArrow] = RGBColor(255, 0, 0);
  c[TDrawingColorIndex::SwitchGlyph] = RGBColor(168, 0, 0);
  c[TDrawingColorIndex::SwitchGlyphShadow] = RGBColor(128, 128, 128);
  c[TDrawingColorIndex::SwitchFaceUp] = RGBColor(232, 208, 144);
  c[TDrawingColorIndex::SwitchFaceDown] = RGBColor(208, 208, 160);
  c[TDrawingColorIndex::BitDisplayGlyph] = RGBColor(0, 0, 255);
  c[TDrawingColorIndex::SegmentOn] = RGBColor(0, 0, 255);
  c[TDrawingColorIndex::SegmentOff] = RGBColor(240, 240, 255);
  c[TDrawingColorIndex::BitGlyph] = RGBColor(192, 48, 0);
  c[TDrawingColorIndex::DipOn] = RGBColor(255, 192, 96);
  c[TDrawingColorIndex::DipOff] = RGBColor(200, 200, 200);
  c[TDrawingColorIndex::LedOnFill] = RGBColor(128, 255, 255);
  c[TDrawingColorIndex::LedOnOutline] = RGBColor(0, 0, 255);
  c[TDrawingColorIndex::LedOffFill] = RGBColor(0, 0, 0);
  c[TDrawingColorIndex::LedOffOutline] = RGBColor(128, 128, 128);
  c[TDrawingColorIndex::LedGlow] = RGBColor(32, 32, 32);
  c[TDrawingColorIndex::Undefined] = RGBColor(224, 224, 224);
  c[TDrawingColorIndex::Selection] = RGBColor(255, 64, 32);
  // The four draft entries replace the requested colour of unselected objects in
  // TDrawingEngine::EffectiveColor, one for each draft colour mode.
  c[TDrawingColorIndex::WireDraft] = RGBColor(255, 0, 0);
  c[TDrawingColorIndex::BusDraft] = RGBColor(128, 0, 0);
  c[TDrawingColorIndex::PlacementDraft] = RGBColor(128, 128, 128);
  c[TDrawingColorIndex::MoveDraft] = RGBColor(128, 128, 128);
  return c;
}

}  // namespace zelk
