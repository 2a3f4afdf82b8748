// Paints of the engine on offscreen images: set-up and caches, colour rules,
// XOR previews, pixel facts of wires, boxes, pins, displays and inputs, bus
// labels, captions and the pins of every kind.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/circuit/drawing/DrawingTestKit.h"

namespace drawtest {
namespace {

QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }

  // Paints Body on a fresh white image.
  QImage Draw(const TPaintOptions& o, const std::function<void(TDrawingEngine&)>& body, int w = 400, int h = 400) {
    QImage image = BlankImage(w, h);
    Paint(engine, image, o, body);
    return image;
  }

  static TPaintOptions At5() {
    TPaintOptions o;
    o.Pitch = 5;
    return o;
  }

  TCircuitDatabase db;
  TDrawingEngine engine;
  const TDrawingColors colors = DefaultDrawingColors();
};

TEST_F(EngineTest, SetupKeepsTablesPerPitch) {
  EXPECT_EQ(engine.GetPitch(), -1);
  EXPECT_EQ(engine.GetOrientation(), 7);
  TPaintOptions o = At5();
  Draw(o, [](TDrawingEngine&) {});
  EXPECT_EQ(engine.GetOutlineBuilds(), 1);
  EXPECT_EQ(engine.GetOrientation(), 7);
  EXPECT_EQ(engine.GetGateOutlines().Family(TGateFamily::And)[0].size(), 13u);
  // Same pitch: no new outlines, but the colours are copied again.
  o.Colors[TDrawingColorIndex::Wire] = RGBColor(1, 2, 3);
  Draw(o, [](TDrawingEngine&) {});
  EXPECT_EQ(engine.GetOutlineBuilds(), 1);
  EXPECT_EQ(engine.GetPalette()[TDrawingColorIndex::Wire], RGBColor(1, 2, 3));
  // A rubber band at a new pitch keeps the symbol tables and colours of the
  // last full paint and draws wires one pixel wide.
  o.Pitch = 10;
  Draw(o, [](TDrawingEngine&) {});
  EXPECT_EQ(engine.GetOutlineBuilds(), 2);
  EXPECT_EQ(engine.Metrics().WirePenWidth, 3);
  o.Pitch = 20;
  o.KeepTables = true;
  o.Colors[TDrawingColorIndex::Symbol] = RGBColor(9, 9, 9);
  Draw(o, [](TDrawingEngine&) {});
  EXPECT_EQ(engine.GetOutlineBuilds(), 2);
  EXPECT_EQ(engine.Metrics().WirePenWidth, 0);
  EXPECT_EQ(engine.Metrics().ThreeQuarterPitch, 7);
  EXPECT_EQ(engine.Metrics().HalfPitch, 10);
  EXPECT_EQ(engine.Metrics().BusPenWidth, 21);
  EXPECT_EQ(engine.GetPalette()[TDrawingColorIndex::Symbol], colors[TDrawingColorIndex::Symbol]);
}

TEST_F(EngineTest, EffectiveColorRules) {
  Draw(At5(), [](TDrawingEngine&) {});
  const TColor c = RGBColor(10, 20, 30);
  struct TRowType {
    bool selected, erase, keep;
    TColorMode mode;
    TColor expected;
  };
  const TRowType rows[] = {
      {false, false, false, TColorMode::Normal, c},
      {false, false, true, TColorMode::Normal, c},
      {true, false, false, TColorMode::Normal, colors[TDrawingColorIndex::Selection]},
      {true, false, true, TColorMode::Normal, c},
      {true, true, true, TColorMode::Normal, colors[TDrawingColorIndex::Background]},
      {true, true, false, TColorMode::MoveDraft, colors[TDrawingColorIndex::Background]},
      {true, false, false, TColorMode::BusDraft, colors[TDrawingColorIndex::Selection]},
      {false, false, false, TColorMode::WireDraft, colors[TDrawingColorIndex::WireDraft]},
      {false, false, true, TColorMode::BusDraft, colors[TDrawingColorIndex::BusDraft]},
      {false, false, false, TColorMode::PlacementDraft, colors[TDrawingColorIndex::PlacementDraft]},
      {false, true, false, TColorMode::MoveDraft, colors[TDrawingColorIndex::MoveDraft]},
  };
  for (const TRowType& r : rows) {
    SCOPED_TRACE(::testing::Message() << "selected " << r.selected << " erase " << r.erase << " keep " << r.keep
                                      << " mode " << int(r.mode));
    TDrawingEngineProbe::SetColoring(engine, r.selected, r.erase, r.keep, r.mode);
    EXPECT_EQ(engine.EffectiveColor(c), r.expected) << r.selected << r.erase << r.keep << int(r.mode);
  }
}

TEST_F(EngineTest, WireSegmentsCoverBothEnds) {
  const QImage image = Draw(At5(), [](TDrawingEngine& e) {
    e.DrawWireSegment({2, 2}, {2, 4}, 1, 1, false);
    e.DrawWireSegment({6, 6}, {6, 6}, 0, 0, false);
    e.DrawWireSegment({8, 10}, {16, 10}, 1, 1, false);
  });
  const QRgb wire = Rgb(colors[TDrawingColorIndex::Wire]);
  for (int y = 10; y <= 20; ++y) EXPECT_EQ(At(image, 10, y), wire) << y;
  EXPECT_EQ(At(image, 10, 9), qRgb(255, 255, 255));
  EXPECT_EQ(At(image, 10, 21), qRgb(255, 255, 255));
  EXPECT_EQ(At(image, 30, 30), qRgb(255, 255, 255));
  for (int x = 40; x <= 80; ++x) EXPECT_EQ(At(image, x, 50), wire) << x;
  EXPECT_EQ(At(image, 81, 50), qRgb(255, 255, 255));
}

TEST_F(EngineTest, OpenEndsAreMarked) {
  TPaintOptions o;
  o.Pitch = 10;
  o.MarkOpenEnds = true;
  const QImage image = Draw(o, [](TDrawingEngine& e) { e.DrawWireSegment({2, 2}, {6, 2}, 0, 77, false); });
  const QRgb mark = Rgb(colors[TDrawingColorIndex::OpenPin]);
  EXPECT_EQ(At(image, 15, 15), mark);  // corner of the square around (20, 20), half-size 5
  EXPECT_EQ(At(image, 25, 25), mark);
  EXPECT_NE(At(image, 55, 15), mark);  // the linked end has none
}

TEST_F(EngineTest, BoxEdgesAndShadow) {
  TPaintOptions o;
  o.Pitch = 4;
  const QImage image = Draw(o, [](TDrawingEngine& e) {
    e.PlaceObject(100, 100, 0);
    TPixelRect r;
    e.DrawBox({1, -1}, {11, -11}, kBlockBox, r);
    EXPECT_EQ(r, (TPixelRect{104, 56, 144, 96}));
  });
  const QRgb black = Rgb(colors[TDrawingColorIndex::Symbol]), shadow = Rgb(colors[TDrawingColorIndex::Shadow]);
  EXPECT_EQ(At(image, 104, 56), black);
  EXPECT_EQ(At(image, 144, 96), black);
  EXPECT_EQ(At(image, 107, 59), black);   // inner line inset by (4 + 2) div 2
  EXPECT_EQ(At(image, 145, 90), shadow);  // shadow offset 1 below pitch 6
  EXPECT_EQ(At(image, 146, 90), qRgb(255, 255, 255));
  EXPECT_EQ(At(image, 120, 80), Rgb(colors[TDrawingColorIndex::SymbolFill]));
  o.Pitch = 2;
  const QImage small = Draw(o, [](TDrawingEngine& e) {
    e.PlaceObject(100, 100, 0);
    e.DrawBox({1, -1}, {11, -11}, kBlockBox);
  });
  // One outline only at pitch 2: (102, 78)..(122, 98).
  EXPECT_EQ(At(small, 102, 90), black);
  EXPECT_EQ(At(small, 104, 90), Rgb(colors[TDrawingColorIndex::SymbolFill]));
}

TEST_F(EngineTest, PinBubbleGeometry) {
  TCompPinRecord pin;
  pin.Direction = TPinDirection::Input;
  pin.Width = 1;
  pin.Style = 1;
  pin.X = -2;
  pin.Y = -4;
  struct TRowType {
    int32_t pitch, stubEnd, centre, radius;
  };
  // Stub pixels [P, P + stubEnd), bubble centre P + centre.
  for (const TRowType& r : {TRowType{16, 23, 35, 11}, TRowType{8, 11, 17, 6}}) {
    SCOPED_TRACE(r.pitch);
    TPaintOptions o;
    o.Pitch = r.pitch;
    const QImage image = Draw(o, [&](TDrawingEngine& e) {
      e.PlaceObject(200, 200, 0);
      e.Canvas().SetBrushSolid(true);
      e.Canvas().SetBrushColor(colors[TDrawingColorIndex::SymbolFill]);
      e.SetPenColor(colors[TDrawingColorIndex::Symbol]);
      e.DrawPin(pin);
    });
    const int px = 200 - 2 * r.pitch, py = 200 - 4 * r.pitch;
    const QRgb black = Rgb(colors[TDrawingColorIndex::Symbol]);
    EXPECT_EQ(At(image, px, py), black);
    EXPECT_EQ(At(image, px + r.stubEnd / 2, py), black);
    EXPECT_EQ(At(image, px + r.centre, py), Rgb(colors[TDrawingColorIndex::SymbolFill]));
    EXPECT_EQ(At(image, px + r.centre + r.radius, py), black);
    EXPECT_EQ(At(image, px + r.centre - r.radius, py), black);
    EXPECT_EQ(At(image, px + r.centre + r.radius + 3, py), qRgb(255, 255, 255));
    EXPECT_EQ(At(image, px + r.centre, py - r.radius), black);
  }
}

TEST_F(EngineTest, KindsOfWiresAndBusesDrawNothingAsComponents) {
  for (int kind : {kindWire, kindBus}) {
    TDigitComp* o = AddObject(db, kind, {10, 10});
    const QImage image = Draw(At5(), [&](TDrawingEngine& e) { e.DrawComponent(*o); });
    EXPECT_EQ(CountDifferentPixels(image, BlankImage(400, 400)), 0) << kind;
  }
}

// Draws every kind of object at one place per kind.
void DrawEveryKind(TDrawingEngine& e, std::vector<TDigitComp*>& objects) {
  for (TDigitComp* o : objects) DrawObject(e, *o);
}

std::vector<TDigitComp*> PlaceEveryKind(TCircuitDatabase& db, bool selected) {
  std::vector<TDigitComp*> objects;
  for (int kind = 0; kind < kKindCount; ++kind) {
    TDigitComp* o = AddObject(db, kind, {20 + (kind % 12) * 30, 90 + (kind / 12) * 40}, static_cast<uint8_t>(kind % 4),
                              "Nm" + std::to_string(kind));
    o->Selected = selected;
    objects.push_back(o);
  }
  return objects;
}

TEST_F(EngineTest, XorPreviewsUndoThemselves) {
  std::vector<TDigitComp*> scene = PlaceEveryKind(db, false);
  TPaintOptions full = At5();
  QImage image = BlankImage(1900, 3500);
  Paint(engine, image, full, [&](TDrawingEngine& e) { DrawEveryKind(e, scene); });
  const QImage before = image.copy();
  TPaintOptions drag = full;
  drag.ColorMode = TColorMode::MoveDraft;
  drag.PenMode = TPenMode::Xor;
  drag.CompleteDrawing = false;
  drag.SelectionColoring = false;
  drag.Origin = {7, 3};  // drawn a little off the objects, as while dragging
  auto preview = [&] {
    Paint(engine, image, drag, [&](TDrawingEngine& e) { DrawEveryKind(e, scene); });
    QPainter painter(&image);
    TDrawingEngine::DrawCrossMarker({30, 30}, 5, {0, 0}, TPenMode::Xor, painter, RGBColor(255, 0, 0));
  };
  preview();
  EXPECT_GT(CountDifferentPixels(image, before), 10000);
  preview();
  EXPECT_EQ(CountDifferentPixels(image, before), 0);

  // Rubber bands and the three markers.
  TPaintOptions band = full;
  band.KeepTables = true;
  band.ColorMode = TColorMode::WireDraft;
  band.PenMode = TPenMode::Xor;
  band.CompleteDrawing = false;
  band.SelectionColoring = false;
  for (int pass = 0; pass < 2; ++pass) {
    Paint(engine, image, band, [&](TDrawingEngine& e) {
      e.DrawBusLine({3, 3}, {60, 3});
      e.DrawWireSegment({60, 3}, {60, 40}, 0, 0, false);
    });
    QPainter painter(&image);
    TDrawingEngine::DrawArrowMarker({40, 40}, 5, {0, 0}, TPenMode::Xor, painter, RGBColor(0, 0, 255));
    TDrawingEngine::DrawDoubleArrowMarker({50, 50}, 5, {0, 0}, TPenMode::Xor, painter, RGBColor(0, 128, 255));
    TDrawingEngine::DrawCrossMarker({70, 20}, 5, {0, 0}, TPenMode::Xor, painter, RGBColor(255, 0, 0));
    painter.end();
    if (pass == 0) {
      EXPECT_GT(CountDifferentPixels(image, before), 200);
    }
  }
  EXPECT_EQ(CountDifferentPixels(image, before), 0);
}

TEST_F(EngineTest, ErasedSelectionVanishesCompletely) {
  std::vector<TDigitComp*> scene = PlaceEveryKind(db, true);
  TPaintOptions o = At5();
  o.EraseSelected = true;
  o.MarkOpenEnds = true;
  QImage image = BlankImage(1900, 3500);
  Paint(engine, image, o, [&](TDrawingEngine& e) { DrawEveryKind(e, scene); });
  EXPECT_EQ(CountDifferentPixels(image, BlankImage(1900, 3500)), 0);
}

TEST_F(EngineTest, DragColourModeColoursEverything) {
  std::vector<TDigitComp*> scene = PlaceEveryKind(db, false);
  TPaintOptions o = At5();
  o.ColorMode = TColorMode::MoveDraft;
  o.SelectionColoring = false;
  o.Colors[TDrawingColorIndex::MoveDraft] = RGBColor(10, 200, 30);
  QImage image = BlankImage(1900, 3500);
  Paint(engine, image, o, [&](TDrawingEngine& e) { DrawEveryKind(e, scene); });
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) seen.insert(At(image, x, y));
  EXPECT_EQ(seen, (std::set<QRgb>{qRgb(255, 255, 255), qRgb(10, 200, 30)}));
}

TEST_F(EngineTest, SelectedObjectsKeepTheirFills) {
  TDigitComp* ff = AddObject(db, kindFlipFlopDPet, {20, 30});
  ff->Selected = true;
  TPaintOptions o;
  o.Pitch = 10;
  const QImage image = Draw(o, [&](TDrawingEngine& e) { e.DrawComponent(*ff); });
  int filled = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) filled += At(image, x, y) == Rgb(colors[TDrawingColorIndex::SymbolFill]);
  EXPECT_GT(filled, 5000);                                                     // the box keeps its fill
  EXPECT_EQ(At(image, 210, 250), Rgb(colors[TDrawingColorIndex::Selection]));  // its left edge
}

TEST_F(EngineTest, BusLabelPlacement) {
  TPaintOptions o;
  o.Pitch = 1;
  const TBusFormat rangeOnly{8, 0, 0, 0x0D};  // only the range 00..07
  TGridRect full;
  Draw(o, [&](TDrawingEngine& e) { e.DrawBus({10, 50}, {310, 50}, rangeOnly, nullptr, false, full); });
  ASSERT_NE(full.Left, -1);
  const int32_t sum = full.Right - full.Left;
  // Box width: text width + 2h + 1 (h = pitch div 2 = 0).
  int32_t nudge = 0;
  engine.Canvas().SetFont("Arial", engine.BusLabelFontHeight(nudge));
  EXPECT_EQ(sum, engine.Canvas().TextWidth("00..07") + 1);
  // Centred in the free room, against either end, or not at all.
  EXPECT_LE(std::abs((full.Left - 11) - (309 - full.Right)), 1);
  struct TRowType {
    int16_t position;
    int32_t length;
    bool shown;
  };
  for (const TRowType& r : {TRowType{16383, 300, true}, TRowType{-16383, 300, true}, TRowType{0, 2 + sum, false},
                            TRowType{0, 3 + sum, true}}) {
    SCOPED_TRACE(::testing::Message() << "position " << r.position << " length " << r.length);
    TGridRect rect{};
    TBusFormat f = rangeOnly;
    f.LabelPosition = r.position;
    Draw(o, [&](TDrawingEngine& e) { e.DrawBus({10, 50}, {10 + r.length, 50}, f, nullptr, false, rect); });
    EXPECT_EQ(rect.Left != -1, r.shown) << r.position << " " << r.length;
    if (r.shown && r.position > 0) {
      EXPECT_EQ(rect.Right, 10 + r.length - 1);
    }
    if (r.shown && r.position < 0) {
      EXPECT_EQ(rect.Left, 11);
    }
  }
  // Everything hidden, or a preview in XOR: only the line.
  TGridRect rect{};
  Draw(o, [&](TDrawingEngine& e) { e.DrawBus({10, 50}, {310, 50}, {8, 0, 0, 0x0F}, nullptr, false, rect); });
  EXPECT_EQ(rect.Left, -1);
  TPaintOptions xorPaint = o;
  xorPaint.PenMode = TPenMode::Xor;
  Draw(xorPaint, [&](TDrawingEngine& e) { e.DrawBus({10, 50}, {310, 50}, rangeOnly, nullptr, false, rect); });
  EXPECT_EQ(rect.Left, -1);
}

TEST_F(EngineTest, BusLabelTexts) {
  TPaintOptions o;
  o.Pitch = 10;
  auto width = [&](const TBusFormat& f, bool vertical) {
    TGridRect rect{};
    Draw(
        o,
        [&](TDrawingEngine& e) {
          e.DrawBus({5, 5}, vertical ? TGridPoint{5, 90} : TGridPoint{90, 5}, f, nullptr, false, rect);
        },
        1000, 1000);
    return vertical ? rect.Bottom - rect.Top : rect.Right - rect.Left;
  };
  engine.Canvas().SetFont("Arial", 22);
  const int32_t h = 5;
  EXPECT_EQ(width({8, 0, 0, 0x0D}, false), engine.Canvas().TextWidth("00..07") + 2 * h + 1);
  EXPECT_EQ(width({16, 8, 0, 0x0D}, false), engine.Canvas().TextWidth("08..23") + 2 * h + 1);
  const int32_t step = engine.Canvas().TextHeight("H") * 13 / 16;
  EXPECT_EQ(width({8, 0, 0, 0x0D}, true), 5 * step + 3 * h);  // "00:07"
  // The width box holds the width and the slash mark.
  const int32_t t = (engine.Metrics().BusPenWidth / 2) | 1;
  EXPECT_EQ(width({8, 0, 0, 0x0E}, false), engine.Canvas().TextWidth("8") + 2 * h + 2 * h + 2 * t + 1);
}

TEST_F(EngineTest, CaptionsAreCutAndOverlined) {
  TPaintOptions o;
  o.Pitch = 10;
  auto caption = [&](const std::string& text, int32_t limit) {
    return Draw(
        o, [&](TDrawingEngine& e) { e.DrawCaptionText(text, 20, 50, TTextAlign::Left, limit, 0); }, 600, 200);
  };
  EXPECT_EQ(CountDifferentPixels(caption("ABCDEFGHIJKL", 10), caption("ABCDEFGHIJ...", 0)), 0);
  EXPECT_NE(CountDifferentPixels(caption("ABCDEFGHIJ", 10), caption("ABCDEFGHIK", 10)), 0);
  // "!" overlines the rest of the text along its top edge.
  const QImage bang = caption("Na!me", 0);
  const QImage plain = caption("Name", 0);
  engine.Canvas().SetFont("Arial", engine.CaptionFontHeight(0));
  const int32_t prefix = engine.Canvas().TextWidth("Na"), whole = engine.Canvas().TextWidth("Name");
  const QRgb ink = Rgb(colors[TDrawingColorIndex::Caption]);
  for (int x = 20 + prefix; x < 20 + whole; ++x) EXPECT_EQ(At(bang, x, 50), ink) << x;
  EXPECT_EQ(At(bang, 20 + prefix - 1, 50), At(plain, 20 + prefix - 1, 50));
  const QImage all = caption("!Name", 0);
  for (int x = 20; x < 20 + whole; ++x) EXPECT_EQ(At(all, x, 50), ink) << x;
  // Names of inputs are cut at 10 characters, state-machine blocks at 14.
  auto named = [&](int kind, const std::string& name) {
    TCircuitDatabase local;
    TDigitComp* obj = AddObject(local, kind, {40, 60}, 0, name);
    return Draw(
        o, [&](TDrawingEngine& e) { e.DrawComponent(*obj); }, 1000, 1000);
  };
  EXPECT_EQ(CountDifferentPixels(named(kindSwitch, "ABCDEFGHIJKL"), named(kindSwitch, "ABCDEFGHIJXY")), 0);
  EXPECT_NE(CountDifferentPixels(named(kindFSM, "ABCDEFGHIJKL"), named(kindFSM, "ABCDEFGHIJXY")), 0);
  EXPECT_EQ(CountDifferentPixels(named(kindFSM, "ABCDEFGHIJKLMNOP"), named(kindFSM, "ABCDEFGHIJKLMNXY")), 0);
}

TEST_F(EngineTest, EmptyTextBoxShowsPlaceholder) {
  auto box = [&](const std::string& text) {
    TCircuitDatabase local;
    TDigitComp* obj = AddObject(local, kindTextBox, {10, 20});
    dynamic_cast<TTextBoxData&>(*obj->AuxData).Text = text;
    return Draw(At5(), [&](TDrawingEngine& e) { e.DrawComponent(*obj); });
  };
  EXPECT_EQ(CountDifferentPixels(box(""), box("-- Text Box --")), 0);
  EXPECT_NE(CountDifferentPixels(box(""), box("other")), 0);
}

class TFakeBoard : public TBoardTextSource {
 public:
  bool IsProgramLoaded(const TDigitComp&) const override {
    ++loadedAsked;
    return loaded;
  }
  bool GetStateTexts(const TDigitComp&, std::string& s, std::string& c) const override {
    ++textsAsked;
    s = state;
    c = cycle;
    return true;
  }
  bool loaded = false;
  std::string state, cycle;
  mutable int loadedAsked = 0, textsAsked = 0;
};

TEST_F(EngineTest, BoardTextLines) {
  TDigitComp* board = AddObject(db, kindVEX8, {10, 80});
  board->Firmware = std::make_unique<TVEX8FirmWare>();
  board->Firmware->FileName = "prog.vx8";
  TFakeBoard source;
  engine.SetBoardTextSource(&source);
  auto draw = [&] {
    return Draw(
        At5(), [&](TDrawingEngine& e) { e.DrawComponent(*board); }, 500, 500);
  };
  const QImage unloaded = draw();
  EXPECT_GE(source.loadedAsked, 1);
  EXPECT_EQ(source.textsAsked, 0);
  // A loaded board without state texts shows the same placeholder lines but
  // another firmware line.
  source.loaded = true;
  const QImage loaded = draw();
  EXPECT_EQ(source.textsAsked, 1);
  EXPECT_NE(CountDifferentPixels(unloaded, loaded), 0);
  source.state = "LD A,(HL)";
  const QImage state = draw();
  EXPECT_NE(CountDifferentPixels(loaded, state), 0);
  source.cycle = "T2";
  EXPECT_NE(CountDifferentPixels(state, draw()), 0);
  engine.SetBoardTextSource(nullptr);
  EXPECT_EQ(CountDifferentPixels(unloaded, draw()), 0);
}

// The twelve lines of the board land where the layout table puts them, in
// every orientation (the lines stay upright, measured from the turned body's
// corner), cut at their limits: the board's caption-coloured pixels are
// exactly those of the lines written one by one, already cut, without limit.
TEST_F(EngineTest, BoardTextLinesFollowTheLayoutTable) {
  struct TLineType {
    int32_t X, Y;
    TTextAlign Align;
    int32_t Step;
    std::string Text;
  };
  const std::string file = "a_rather_long_firmware_name.vx8";
  const std::vector<TLineType> lines = {
      {3, -76, TTextAlign::Left, 1, "CPU1"},
      {3, -7, TTextAlign::Left, 1, ("Firmware: \"" + file + "\"").substr(0, 30) + "..."},
      {4, -63, TTextAlign::Left, 1, "0000 LD A,(HL) ; and a l..."},  // 24 characters kept
      {70, -46, TTextAlign::Right, 1, "T2/7 cycle..."},              // 10 characters kept
      {20, -47, TTextAlign::Center, 3, "VEX8"},
      {35, -39, TTextAlign::Right, 0, "(cpu)"},
      {72, -39, TTextAlign::Right, 0, "Control Logic"},
      {20, -22, TTextAlign::Center, 3, "ROM"},
      {35, -14, TTextAlign::Right, 0, "32kB"},
      {57, -22, TTextAlign::Center, 3, "RAM"},
      {72, -14, TTextAlign::Right, 0, "32kB"},
      {74, -71, TTextAlign::Right, 0, "(VEX8 Microcomputer)"},
  };
  TFakeBoard source;
  source.loaded = true;
  source.state = "0000 LD A,(HL) ; and a longer comment";
  source.cycle = "T2/7 cycles";
  // A caption colour of its own (the clock icon shares the default one).
  const TColor captionColor = RGBColor(1, 2, 3);
  const QRgb ink = Rgb(captionColor);
  auto inked = [&](const QImage& image) {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (At(image, x, y) == ink) points.insert({x, y});
    return points;
  };
  for (int32_t pitch : {5, 10}) {
    for (uint8_t orientation = 0; orientation < 4; ++orientation) {
      SCOPED_TRACE(::testing::Message() << "pitch " << pitch << " orientation " << int(orientation));
      TCircuitDatabase local;
      TDigitComp* board = AddObject(local, kindVEX8, {80, 80}, orientation, "CPU1");
      board->Firmware = std::make_unique<TVEX8FirmWare>();
      board->Firmware->FileName = file;
      engine.SetBoardTextSource(&source);
      TPaintOptions o;
      o.Pitch = pitch;
      o.Colors[TDrawingColorIndex::Caption] = captionColor;
      const int size = 160 * pitch;
      const QImage actual = Draw(
          o, [&](TDrawingEngine& e) { e.DrawComponent(*board); }, size, size);
      engine.SetBoardTextSource(nullptr);
      // The body's corner: (13, -17) grid units from the anchor when upright.
      TPixelPoint ref{80 * pitch + 13 * pitch, 80 * pitch - 17 * pitch};
      if (orientation != 0) {
        const TPixelPoint c = BoxCorner({26, -110, 102, -34}, pitch, orientation);
        ref = {80 * pitch + c.X, 80 * pitch + c.Y};
      }
      const QImage expected = Draw(
          o,
          [&](TDrawingEngine& e) {
            for (const TLineType& l : lines)
              e.DrawCaptionText(l.Text, ref.X + l.X * pitch / 2, ref.Y + l.Y * pitch / 2, l.Align, 0, l.Step);
          },
          size, size);
      const auto want = inked(expected);
      EXPECT_GT(want.size(), 500u);
      EXPECT_TRUE(inked(actual) == want);
    }
  }
}

// Port IA of the upright board: its box, strobe link and arrow where the
// worked example and the arrow's measures put them.
TEST_F(EngineTest, BoardPortBoxLinkAndArrow) {
  TDigitComp* board = AddObject(db, kindVEX8, {10, 80});
  for (int32_t p : {16, 8}) {
    SCOPED_TRACE(p);
    TPaintOptions o;
    o.Pitch = p;
    int32_t w = 0;
    const QImage image = Draw(
        o,
        [&](TDrawingEngine& e) {
          e.DrawComponent(*board);
          w = e.Metrics().WirePenWidth;
        },
        80 * p, 85 * p);
    const QRgb panel = Rgb(colors[TDrawingColorIndex::BoardPanel]);
    const int x0 = 10 * p, y0 = 80 * p;  // the anchor in pixels
    auto grid = [&](int32_t x2, int32_t y2) { return QPoint(x0 + x2 * p / 2, y0 + y2 * p / 2); };  // half units
    // Box from (4, -37) to (8.5, -21).
    for (const QPoint& c : {grid(8, -74), grid(17, -74), grid(8, -42), grid(17, -42)})
      EXPECT_EQ(At(image, c.x(), c.y()), panel) << c.x() << "," << c.y();
    EXPECT_NE(At(image, grid(12, -60).x(), grid(12, -60).y()), panel);  // inside the box
    // Link (8.5 grid - p/2 px, -21) -> (same x, -18) -> (4, -18).
    const int linkX = grid(17, 0).x() - p / 2;
    EXPECT_EQ(At(image, linkX, grid(0, -39).y()), panel);
    EXPECT_EQ(At(image, grid(12, 0).x(), grid(0, -36).y()), panel);
    // The arrow starts 3W pixels right of the inner edge, halfway up the box,
    // and points right: shaft p - 1 long, 2(p - 2) wide; head 2p - 3 long,
    // 2(2p - 3) wide.
    const int rx = grid(17, 0).x() + 3 * std::max(w, 1), ry = (grid(0, -74).y() + grid(0, -42).y()) / 2;
    const QPoint corners[] = {{rx, ry - (p - 2)},   {rx + p - 1, ry - (p - 2)},   {rx + p - 1, ry - (2 * p - 3)},
                              {rx + 3 * p - 4, ry}, {rx + p - 1, ry + 2 * p - 3}, {rx, ry + p - 2}};
    for (const QPoint& c : corners) EXPECT_EQ(At(image, c.x(), c.y()), panel) << c.x() << "," << c.y();
    // Nothing beyond the tip (exactly so for one-pixel lines).
    EXPECT_NE(At(image, rx + 3 * p - 4 + (w == 0 ? 1 : w + 2), ry), panel) << "pen " << w;
    EXPECT_NE(At(image, rx + p + 1, ry), panel);  // drawn, not filled
  }
}

TEST_F(EngineTest, SevenSegmentPatterns) {
  TPaintOptions o;
  o.Pitch = 10;
  // Middle pixels of the segments of a digit based at (100, 300).
  const int x1 = 100 + 16, x2 = x1 + 30, y1 = 300 - 6, y2 = y1 - 25, y3 = y2 - 25;
  const TPixelPoint middles[7] = {{(x1 + x2) / 2, y3}, {x2, (y3 + y2) / 2}, {x2, (y2 + y1) / 2}, {(x1 + x2) / 2, y1},
                                  {x1, (y2 + y1) / 2}, {x1, (y3 + y2) / 2}, {(x1 + x2) / 2, y2}};
  for (int32_t value = -1; value <= 15; ++value) {
    const QImage image = Draw(o, [&](TDrawingEngine& e) { e.DrawSevenSegmentDigit(value, {100, 300}); });
    const uint8_t lit = SevenSegmentPattern(value);
    for (int s = 0; s < 7; ++s)
      EXPECT_EQ(At(image, middles[s].X, middles[s].Y) == Rgb(colors[TDrawingColorIndex::SegmentOn]),
                ((lit >> s) & 1) != 0)
          << value << " segment " << s;
  }
}

TEST_F(EngineTest, TwoDigitDisplayReadsAlongItsPins) {
  TDigitComp* display = AddObject(db, kindHex2, {20, 20}, 1);
  const uint8_t bits[8] = {1, 0, 0, 0, 1, 1, 0, 0};  // 31h
  ASSERT_TRUE(WriteAuxLevels(*display, 8, bits));
  TPaintOptions o;
  o.Pitch = 10;
  o.LiveValues = true;
  const QImage image = Draw(
      o, [&](TDrawingEngine& e) { e.DrawComponent(*display); }, 600, 600);
  // Digit bases in orientation 1: anchor + (p, 0) shows the low nibble, + (9p, 0) the high one.
  engine.PlaceObject(200, 200, engine.GetOrientation());
  const TPixelPoint a = engine.RectCornerAt({4, -34, 16, -2}, 10, 1);
  auto segmentA = [&](int dx) { return At(image, a.X + dx + 16 + 15, a.Y - 6 - 50); };
  EXPECT_NE(segmentA(10), Rgb(colors[TDrawingColorIndex::SegmentOn]));  // 1 on the left: no top bar
  EXPECT_EQ(segmentA(90), Rgb(colors[TDrawingColorIndex::SegmentOn]));  // 3 on the right
}

TEST_F(EngineTest, DipSwitchAndLedCells) {
  TPaintOptions o;
  o.Pitch = 10;
  const QImage dip = Draw(o, [&](TDrawingEngine& e) {
    e.PlaceObject(200, 200, 0);
    e.DrawDipSwitches(4, 1);
  });
  // Cells stacked up from the anchor (200, 190); bit 0 is the top cell.
  EXPECT_EQ(At(dip, 214, 120), Rgb(colors[TDrawingColorIndex::DipOn]));
  EXPECT_EQ(At(dip, 242, 120), Rgb(colors[TDrawingColorIndex::Symbol]));
  EXPECT_EQ(At(dip, 214, 180), Rgb(colors[TDrawingColorIndex::Symbol]));
  EXPECT_EQ(At(dip, 242, 180), Rgb(colors[TDrawingColorIndex::DipOff]));
  const QImage dip2 = Draw(o, [&](TDrawingEngine& e) {
    e.PlaceObject(200, 200, 2);
    e.DrawDipSwitches(4, 1);
  });
  // Turned half a turn, bit 0 is the bottom cell: anchor (120, 290), cells 2p further right.
  EXPECT_EQ(At(dip2, 120 + 20 + 2 + 12, 290 - 3 - 7), Rgb(colors[TDrawingColorIndex::DipOn]));

  const uint8_t unknown[4] = {2, 2, 2, 2};
  const QImage leds = Draw(o, [&](TDrawingEngine& e) {
    e.PlaceObject(200, 200, 0);
    e.DrawLedArray(4, unknown, 3);
  });
  for (int i = 0; i < 4; ++i) {
    const int bottom = 190 - 2 - 20 * i, top = bottom - 15;
    EXPECT_EQ(At(leds, 242, top), Rgb(colors[TDrawingColorIndex::Undefined])) << i;  // no outline
    EXPECT_EQ(At(leds, 260, (top + bottom) / 2), Rgb(colors[TDrawingColorIndex::Undefined])) << i;
  }
}

TEST_F(EngineTest, LiveLevelsComeFromTheSlotRecords) {
  TDigitComp* leds = AddObject(db, kindLed8, {0, 0});
  const uint8_t written[8] = {1, 0, 2, 1, 1, 0, 0, 3};
  ASSERT_TRUE(WriteAuxLevels(*leds, 8, written));
  uint8_t read[8] = {};
  ASSERT_TRUE(ReadAuxLevels(*leds, 8, read));
  EXPECT_EQ(std::vector<uint8_t>(read, read + 8), std::vector<uint8_t>(written, written + 8));
  // The kernel slots before the levels are untouched.
  const auto& words = dynamic_cast<TSlotRecord&>(*leds->AuxData).Slots;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(words[static_cast<size_t>(i)], 0);
  TDigitComp* gate = AddObject(db, kindAnd2, {0, 0});
  EXPECT_FALSE(ReadAuxLevels(*gate, 4, read));
}

// Every kind, every orientation, pitches 5 and 10: each pin stands out of its
// symbol (its point is drawn and nothing lies one grid unit beyond it) and no
// two pins share a point.
TEST_F(EngineTest, PinsStandClearOfTheirSymbols) {
  for (int32_t pitch : {5, 10}) {
    for (int kind = 0; kind < kKindCount; ++kind) {
      if (SegmentAndNodeKinds.Contains(kind) || kind == kindTextBox) continue;
      for (uint8_t orientation = 0; orientation < 4; ++orientation) {
        TCircuitDatabase local;
        TDigitComp* obj = AddObject(local, kind, {85, 85}, orientation);
        TPaintOptions o;
        o.Pitch = pitch;
        o.CompleteDrawing = false;
        const int size = 170 * pitch;
        const QImage image = Draw(
            o, [&](TDrawingEngine& e) { e.DrawComponent(*obj); }, size, size);
        std::set<std::pair<int32_t, int32_t>> points;
        const TCompPinArray& pins = *obj->PinTable;
        for (size_t i = 0; i < pins.size(); ++i) {
          const TCompPinRecord& pin = pins[i];
          if (!pin.HasPosition() || pin.IsPlaceholder()) continue;
          const TGridPoint t = TurnOffset(pin.X, pin.Y, orientation);
          const int x = (85 + t.X) * pitch, y = (85 + t.Y) * pitch;
          SCOPED_TRACE(::testing::Message()
                       << "pitch " << pitch << " kind " << kind << " orientation " << int(orientation) << " pin " << i);
          EXPECT_TRUE(points.insert({t.X, t.Y}).second) << "two pins at one point";
          // A tap's wire stub stops one pixel short of its free end, like every
          // one-pixel line; the wire that meets it covers that pixel.
          if (kind != kindBusTap) {
            EXPECT_FALSE(IsWhite(image, x, y)) << "pin point not drawn";
          }
          const int style = pin.Style & 7;
          const TGridPoint in = TurnOffset(style / 2 == 0   ? 1
                                           : style / 2 == 1 ? -1
                                                            : 0,
                                           style / 2 == 2   ? 1
                                           : style / 2 == 3 ? -1
                                                            : 0,
                                           orientation);
          EXPECT_TRUE(IsWhite(image, x - in.X * pitch, y - in.Y * pitch)) << "symbol reaches beyond the pin";
        }
      }
    }
  }
}

}  // namespace
}  // namespace drawtest

namespace drawtest {
namespace {

class CachedPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
};

// Copies of cached symbols are the very pixels the symbol routines draw, for
// every constant kind, turned, selected or not, at two pitches.
TEST_F(CachedPictureTest, CopiesMatchDirectDrawing) {
  for (int32_t pitch : {5, 10}) {
    for (bool selected : {false, true}) {
      TCircuitDatabase db;
      std::vector<TDigitComp*> objects;
      for (int kind = 0; kind < kKindCount; ++kind) {
        if (!TDrawingEngine::IsConstantKind(kind)) continue;
        TDigitComp* o =
            AddObject(db, kind, {20 + (kind % 12) * 30, 90 + (kind / 12) * 40}, static_cast<uint8_t>(kind % 4));
        o->Selected = selected;
        objects.push_back(o);
      }
      TPaintOptions options;
      options.Pitch = pitch;
      options.GridVisible = true;
      auto render = [&](bool sprites) {
        TDrawingEngine engine;
        engine.SetSpritesEnabled(sprites);
        QImage image = BlankImage(380 * pitch, 720 * pitch / 2);
        Paint(engine, image, options, [&](TDrawingEngine& e) {
          for (TDigitComp* o : objects) e.DrawComponent(*o);
          for (TDigitComp* o : objects) e.DrawComponent(*o);  // the second time from the cache
        });
        if (sprites) {
          EXPECT_GT(engine.SpriteCount(), 0u);
        }
        return image;
      };
      EXPECT_EQ(CountDifferentPixels(render(false), render(true)), 0) << pitch << " " << selected;
    }
  }
}

// A painter clipped to a rectangle keeps everything outside it, and inside
// it the picture is that of an unclipped paint.
TEST_F(CachedPictureTest, ClippedPaintsStayInTheirRectangle) {
  TCircuitDatabase db;
  std::vector<TDigitComp*> objects;
  for (int i = 0; i < 40; ++i) {
    objects.push_back(AddObject(db, i % 2 ? kindFlipFlopDPet : kindAnd2, {5 + (i % 8) * 16, 15 + (i / 8) * 16}));
    objects.push_back(AddObject(db, kindWire, {3 + (i % 8) * 16, 17 + (i / 8) * 16}));
  }
  TDrawingEngine engine;
  TPaintOptions options;
  options.MarkOpenEnds = true;
  auto paint = [&](QImage& image, const QRect* clip) {
    QPainter painter(&image);
    if (clip) painter.setClipRect(*clip);
    engine.SetupPaint(painter, {options.Pitch, options.Origin}, options.Colors, {.SelectionColoring = true},
                      {.MarkOpenEnds = true});
    for (TDigitComp* o : objects) DrawObject(engine, *o);
    engine.ResetPen();
  };
  QImage whole = BlankImage(700, 450);
  paint(whole, nullptr);
  const QRect clip(130, 90, 300, 200);
  QImage clipped = BlankImage(700, 450);
  paint(clipped, &clip);
  int inside = 0;
  for (int y = 0; y < 450; ++y)
    for (int x = 0; x < 700; ++x) {
      if (clip.contains(x, y)) {
        ASSERT_EQ(At(clipped, x, y), At(whole, x, y)) << x << "," << y;
        inside += !IsWhite(whole, x, y);
      } else {
        ASSERT_TRUE(IsWhite(clipped, x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 1000);
}

}  // namespace
}  // namespace drawtest

namespace drawtest {
namespace {

class PaintBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }

  // Paints the object alone with 60 pixels of room beyond its paint bounds on
  // every side; sets the options' origin to match and gives the bounds the
  // engine reports while it paints.
  static QImage PaintWithRoom(TDrawingEngine& engine, TPaintOptions& o, TDigitComp& obj, TPixelRect& bounds) {
    {
      QImage probe = BlankImage(1, 1);
      Paint(engine, probe, o, [&](TDrawingEngine& e) { bounds = e.ObjectPaintBounds(obj); });
    }
    o.Origin = {bounds.Left - 60, bounds.Top - 60};
    QImage image = BlankImage(bounds.Right - bounds.Left + 121, bounds.Bottom - bounds.Top + 121);
    Paint(engine, image, o, [&](TDrawingEngine& e) {
      DrawObject(e, obj);
      bounds = e.ObjectPaintBounds(obj);
    });
    return image;
  }
};

// Everything an object draws (symbol, pins, names, caption, marks) lies in
// its paint bounds, so a repaint that skips objects outside the area loses
// nothing.
TEST_F(PaintBoundsTest, ObjectsDrawInsideTheirPaintBounds) {
  for (int32_t pitch : {5, 10}) {
    for (int kind = 0; kind < kKindCount; ++kind) {
      for (uint8_t orientation = 0; orientation < 4; ++orientation) {
        TCircuitDatabase db;
        TDigitComp* obj = AddObject(db, kind, {100, 100}, orientation, "WWWWWWWWWWWWWW");
        TDrawingEngine engine;
        TPaintOptions o;
        o.Pitch = pitch;
        o.MarkOpenEnds = true;
        TPixelRect bounds{};
        const QImage image = PaintWithRoom(engine, o, *obj, bounds);
        const int width = image.width(), height = image.height();
        const int size = std::max(width, height);
        int x0 = size, y0 = size, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y) {
          const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
          for (int x = 0; x < width; ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
              x0 = std::min(x0, x);
              x1 = std::max(x1, x);
              y0 = std::min(y0, y);
              y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) continue;
        SCOPED_TRACE(::testing::Message()
                     << "pitch " << pitch << " kind " << kind << " orientation " << int(orientation));
        EXPECT_GE(x0, bounds.Left);
        EXPECT_GE(y0, bounds.Top);
        EXPECT_LE(x1, bounds.Right);
        EXPECT_LE(y1, bounds.Bottom);
      }
    }
  }
}

// The caption an object writes lies in its caption extent, and in its drawn
// grid rectangle, which the editor frames and pictures keep a margin round.
TEST_F(PaintBoundsTest, CaptionsLieInTheirExtent) {
  const TColor marker = RGBColor(0, 255, 0);
  for (int32_t pitch : {3, 5, 20}) {
    for (int kind = 0; kind < kKindCount; ++kind) {
      for (uint8_t orientation = 0; orientation < 4; ++orientation) {
        TCircuitDatabase db;
        TDigitComp* obj = AddObject(db, kind, {100, 100}, orientation, "WgWg!WgWgWgWgWg");
        TDrawingEngine engine;
        TPaintOptions o;
        o.Pitch = pitch;
        o.Colors[TDrawingColorIndex::Caption] = marker;
        // Objects without a caption of their own (and the board) are looked at once.
        TPixelRect extent{};
        const bool has = engine.CaptionExtent(*obj, pitch, extent);
        if ((!has || kind == kindVEX8) && pitch != 3) continue;
        TPixelRect bounds{};
        const QImage image = PaintWithRoom(engine, o, *obj, bounds);
        const int width = image.width(), height = image.height();
        QRect ink;
        for (int y = 0; y < height; ++y) {
          const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
          for (int x = 0; x < width; ++x)
            if ((line[x] & 0xFFFFFF) == 0x00FF00) ink |= QRect(x + o.Origin.X, y + o.Origin.Y, 1, 1);
        }
        SCOPED_TRACE(::testing::Message()
                     << "pitch " << pitch << " kind " << kind << " orientation " << int(orientation));
        const TGridRect drawn = engine.DrawnGridRect(*obj, pitch);
        if (ink.isEmpty()) {
          EXPECT_FALSE(has && kind != kindVEX8);
          continue;
        }
        const QRect held(QPoint(drawn.Left * pitch, drawn.Top * pitch),
                         QPoint(drawn.Right * pitch, drawn.Bottom * pitch));
        EXPECT_TRUE(held.contains(ink));
        if (kind == kindVEX8) continue;  // the board writes its texts inside its box
        ASSERT_TRUE(has);
        const QRect r(QPoint(extent.Left, extent.Top), QPoint(extent.Right - 1, extent.Bottom - 1));
        EXPECT_TRUE(r.contains(ink)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " ink "
                                     << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
      }
    }
  }
}

// Pins two units apart along an edge (the P and Q lines of the counters and
// registers, the select lines, the board's port bits) keep their names
// apart: at the zoom a new circuit opens with and at the scales of
// printouts at 300, 600 and 1200 dpi, a column free of ink parts every two
// neighbouring names, and every name shows.
TEST_F(PaintBoundsTest, NamesOfPinsTwoUnitsApartStayApart) {
  const TColor marker = RGBColor(0, 255, 0);
  int pairs = 0;
  for (int32_t pitch : {5, 6, 12, 24}) {
    for (int kind = 0; kind < kKindCount; ++kind) {
      for (uint8_t orientation : {uint8_t{0}, uint8_t{2}}) {
        TCircuitDatabase db;
        TDigitComp* obj = AddObject(db, kind, {100, 100}, orientation, "U");
        if (!obj || !obj->PinTable) continue;
        const TCompPinArray& pins = *obj->PinTable;
        // Named single pins on the top or bottom edge.
        std::vector<size_t> named;
        for (size_t i = 0; i < pins.size(); ++i) {
          const TCompPinRecord& r = pins[i];
          if (r.HasPosition() && !r.IsPlaceholder() && r.Width <= 1 && !r.PinName.empty() && r.NameSize > kNoPinName &&
              (r.Style & 7) >= 4)
            named.push_back(i);
        }
        // Lines of them (one edge, one row), each drawn alone: its names in
        // the pin text colour, every other name and port caption left out.
        std::map<std::pair<int32_t, int>, std::vector<size_t>> lines;
        for (size_t i : named) lines[{pins[i].Y, pins[i].Style & 6}].push_back(i);
        const TCompPinTable table = obj->PinTable;
        for (const auto& [line, members] : lines) {
          std::vector<std::pair<size_t, size_t>> neighbours;
          for (size_t a : members)
            for (size_t b : members)
              if (pins[b].X - pins[a].X == 2) neighbours.emplace_back(a, b);
          if (neighbours.empty()) continue;
          auto alone = std::make_shared<TCompPinArray>(*table);
          for (size_t i = 0; i < alone->size(); ++i) {
            (*alone)[i].PortCaption = {};
            if (std::find(members.begin(), members.end(), i) == members.end()) (*alone)[i].PinName = {};
          }
          obj->PinTable = alone;
          TDrawingEngine engine;
          TPaintOptions o;
          o.Pitch = pitch;
          o.Colors[TDrawingColorIndex::PinText] = marker;
          TPixelRect bounds{};
          const QImage image = PaintWithRoom(engine, o, *obj, bounds);
          obj->PinTable = table;
          std::vector<int> columns(static_cast<size_t>(image.width()), 0);  // ink per column
          for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) columns[static_cast<size_t>(x)] += (row[x] & 0xFFFFFF) == 0x00FF00;
          }
          auto ink = [&](int left, int right) {
            int n = 0;
            for (int x = std::max(0, left); x <= std::min(image.width() - 1, right); ++x)
              n += columns[static_cast<size_t>(x)];
            return n;
          };
          auto pinX = [&](size_t slot) {
            return (100 + TurnOffset(pins[slot].X, pins[slot].Y, orientation).X) * pitch - o.Origin.X;
          };
          for (const auto& [a, b] : neighbours) {
            SCOPED_TRACE(::testing::Message()
                         << "pitch " << pitch << " kind " << kind << " orientation " << int(orientation) << " names "
                         << pins[a].PinName << " " << pins[b].PinName);
            ++pairs;
            const int left = std::min(pinX(a), pinX(b)), right = std::max(pinX(a), pinX(b));
            // A column free of ink in the middle third between the pins parts the two names.
            bool parted = false;
            for (int x = left + (right - left) / 3; x <= right - (right - left) / 3 && !parted; ++x)
              parted = ink(x, x) == 0;
            EXPECT_TRUE(parted) << "the names run into each other";
            EXPECT_GT(ink(left - pitch + 1, left + pitch - 1), 0) << "a name is missing";
            EXPECT_GT(ink(right - pitch + 1, right + pitch - 1), 0) << "a name is missing";
          }
        }
      }
    }
  }
  EXPECT_GT(pairs, 100) << "the kinds with crowded ports were not found";
}

TEST_F(PaintBoundsTest, InputPictures) {
  // Push-button: pressed when its value differs from its rest value; the cap
  // moves two sixteenths right and down.  Switch: no slider for 2 and 3.
  TDrawingEngine engine;
  TPaintOptions o;
  o.Pitch = 16;
  auto picture = [&](const std::function<void(TDrawingEngine&)>& body) {
    QImage image = BlankImage(400, 400);
    Paint(engine, image, o, [&](TDrawingEngine& e) {
      e.PlaceObject(100, 300, 0);
      body(e);
    });
    return image;
  };
  const QImage rest0 = picture([](TDrawingEngine& e) { e.DrawPushButton(0, 0); });
  const QImage rest1 = picture([](TDrawingEngine& e) { e.DrawPushButton(1, 1); });
  const QImage pressed = picture([](TDrawingEngine& e) { e.DrawPushButton(0, 1); });
  const QImage pressed2 = picture([](TDrawingEngine& e) { e.DrawPushButton(1, 0); });
  // Anchor (116, 300); base one grid right and half a grid up: (132, 292).
  const QRgb up = qRgb(232, 208, 144), down = qRgb(208, 208, 160);
  EXPECT_EQ(rest0.pixel(132 + 16, 292 - 60) | 0xFF000000, up);
  EXPECT_EQ(rest1.pixel(132 + 16, 292 - 60) | 0xFF000000, up);
  EXPECT_EQ(pressed.pixel(132 + 18, 292 - 60) | 0xFF000000, down);
  EXPECT_GT(CountDifferentPixels(pressed, pressed2), 0);  // the value glyphs differ
  EXPECT_EQ(pressed2.pixel(132 + 18, 292 - 60) | 0xFF000000, down);
  const QImage unknown = picture([](TDrawingEngine& e) { e.DrawInputSwitch(2); });
  const QImage high = picture([](TDrawingEngine& e) { e.DrawInputSwitch(1); });
  // The slider's filled upper half at value 1, nothing there for an unknown value.
  EXPECT_EQ(high.pixel(132 + 12, 292 - 80) | 0xFF000000, up);
  EXPECT_NE(unknown.pixel(132 + 12, 292 - 80) | 0xFF000000, up);
  // Pulse icon: high level first with the arrow pointing down, else low first and up.
  const QImage pulseHigh = picture([](TDrawingEngine& e) { e.DrawPulseIcon(1, {100, 300}); });
  const QImage pulseLow = picture([](TDrawingEngine& e) { e.DrawPulseIcon(0, {100, 300}); });
  const QRgb wave = qRgb(0, 0, 255), arrow = qRgb(255, 0, 0);
  EXPECT_EQ(pulseHigh.pixel(100 + 17, 300 - 76) | 0xFF000000, wave);  // (4.25, -19) quarters: high start
  EXPECT_EQ(pulseLow.pixel(100 + 17, 300 - 20) | 0xFF000000, wave);   // low start
  // Arrow tips 2e + 1 beyond the bar: below (19, -11) for level 1, above
  // (19, -13) otherwise.
  EXPECT_EQ(pulseHigh.pixel(176, 256 + 16) | 0xFF000000, arrow);
  EXPECT_EQ(pulseHigh.pixel(176, 256 - 17) | 0xFF000000, arrow);  // the shaft above the bar
  EXPECT_EQ(pulseLow.pixel(176, 248 - 16) | 0xFF000000, arrow);
  EXPECT_EQ(pulseLow.pixel(176, 248 + 17) | 0xFF000000, arrow);
}

}  // namespace
}  // namespace drawtest

namespace drawtest {
namespace {

class NamedBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    bus = AddObject(db, kindBus, {10, 40});
    set = TSegmentSet::Create(sets, kindBus, &supers);
    set->Add(bus);
    bus->SegmentSet = set;
    ASSERT_TRUE(set->SuperSet()->SetBusName(bus, "DATA"));
  }

  TCircuitDatabase db;
  TSegmentSetList sets;
  TSuperSetList supers;
  TSegmentSet* set = nullptr;
  TDigitComp* bus = nullptr;
  TDrawingEngine engine;
};

TEST_F(NamedBusTest, NameBoxComesFirst) {
  TPaintOptions o;
  o.Pitch = 10;
  auto labelWidth = [&](int16_t flags) {
    TGridRect rect{};
    QImage image = BlankImage(1200, 600);
    Paint(engine, image, o, [&](TDrawingEngine& e) {
      e.DrawBus({2, 20}, {100, 20}, {8, 0, 0, flags}, set, false, rect);
    });
    return rect.Right - rect.Left;
  };
  int32_t nudge = 0;
  engine.Canvas().SetFont("Arial", BusLabelFontHeightAt(10, nudge));
  EXPECT_EQ(labelWidth(0x05) - labelWidth(0x0D), engine.Canvas().TextWidth("DATA") + 2 * 5 + 1);
}

TEST_F(NamedBusTest, TapLabelsMarkWiresOutsideTheBus) {
  auto redPixels = [&](int16_t wire, uint8_t orientation) {
    TDigitComp* tap = AddObject(db, kindBusTap, {30, 40}, orientation);
    tap->BusFormat.LowestIndex = wire;
    tap->SegmentSet = set;
    TPaintOptions o;
    o.Pitch = 10;
    QImage image = BlankImage(600, 600);
    Paint(engine, image, o, [&](TDrawingEngine& e) { e.DrawComponent(*tap); });
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    return red;
  };
  for (uint8_t orientation = 0; orientation < 4; ++orientation) {
    EXPECT_EQ(redPixels(3, orientation), 0) << int(orientation);
    EXPECT_GT(redPixels(12, orientation), 20) << int(orientation);
  }
}

class TFakeInterpreter : public TFSMPinNames {
 public:
  TFakeInterpreter(int in, int out, std::string prefix) : in_(in), out_(out), prefix_(std::move(prefix)) {}
  int InputCount() const override { return in_; }
  int OutputCount() const override { return out_; }
  std::string InputName(int j) const override { return prefix_ + "in" + std::to_string(j); }
  std::string OutputName(int j) const override { return prefix_ + "out" + std::to_string(j); }

 private:
  int in_, out_;
  std::string prefix_;
};

TEST_F(NamedBusTest, StateMachineBlocksShowTheirInterpretersPins) {
  TDigitComp* block = AddObject(db, kindFSM, {20, 50});
  TPaintOptions o;
  o.Pitch = 10;
  auto draw = [&](const TFSMPinNames* interpreter) {
    QImage image = BlankImage(600, 600);
    Paint(engine, image, o, [&](TDrawingEngine& e) { e.DrawComponent(*block, interpreter); });
    return image;
  };
  // Names are cut to three characters; two inputs and three outputs leave the
  // other pins undrawn.
  const TFakeInterpreter a(8, 8, "abc"), b(8, 8, "abcd"), c(8, 8, "xyz"), small(2, 3, "abc");
  EXPECT_EQ(CountDifferentPixels(draw(&a), draw(&b)), 0);
  EXPECT_NE(CountDifferentPixels(draw(&a), draw(&c)), 0);
  EXPECT_NE(CountDifferentPixels(draw(&a), draw(&small)), 0);
  EXPECT_NE(CountDifferentPixels(draw(&a), draw(nullptr)), 0);
}

}  // namespace
}  // namespace drawtest
