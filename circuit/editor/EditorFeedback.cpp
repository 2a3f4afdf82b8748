// The editor's XOR feedback: the figure of the current mode, the selection
// frame and the highlight frames of refused placements, kept as state and
// painted last by every paint of the paint box; the repaints the editor asks
// for; the selection frame operations and the enabling of the edit actions.

#include <QAction>
#include <QPainter>
#include <algorithm>

#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawCanvas.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/PageGeometry.h"
#include "fsm/StateMachineInterpreter.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

// Pin names of a state-machine block from its interpreter.
class TMachinePinNames : public TFSMPinNames {
 public:
  // Keeps a reference, so the interpreter must outlive the adapter; both users build it on the
  // stack for one DrawComponent call.
  explicit TMachinePinNames(const gant::TStateMachineInterpreter& machine) : machine_(machine) {}
  int InputCount() const override { return machine_.InputCount; }
  int OutputCount() const override { return machine_.OutputCount; }
  std::string InputName(int j) const override { return Name(machine_.InputNames, j); }
  std::string OutputName(int j) const override { return Name(machine_.OutputNames, j); }

 private:
  template <class Names>
  static std::string Name(const Names& names, int j) {
    // Pins count from 1 and the container from 0: with three names, j = 3 reads element 2, while j
    // = 0 or j = 4 gives an empty string.
    return j >= 1 && static_cast<size_t>(j) <= names.size() ? names[static_cast<size_t>(j - 1)] : std::string();
  }
  const gant::TStateMachineInterpreter& machine_;
};

// The caller must have set up the engine. A state machine whose block has no interpreter is drawn
// like other components, without the pin names.
void DrawObjectOutline(TDrawingEngine& engine, TDigitComp& o) {
  if (o.Kind == kindFSM) {
    const TFSMBlockData* block = FSMBlockDataOf(o);
    if (block && block->Interpreter) {
      TMachinePinNames names(*block->Interpreter);
      engine.DrawComponent(o, &names);
      return;
    }
  }
  engine.DrawComponent(o);
}

// A GDI rectangle outline (right and bottom exclusive), every pixel once.
void OutlineRect(TDrawCanvas& c, int left, int top, int right, int bottom) {
  if (right - left < 1 || bottom - top < 1) return;
  c.Polyline({{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}});
}

// A QRect built from two corners includes both of them, so Left 10 and Right 20 cover 11 pixels;
// reversed corners are put in order.
QRect ToQRect(const TPixelRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized(); }

QRect Grown(const QRect& r, int by) { return r.adjusted(-by, -by, by, by); }

TGridRect Offset(const TGridRect& r, TGridPoint d) {
  return {r.Left + d.X, r.Top + d.Y, r.Right + d.X, r.Bottom + d.Y};
}

// The margin around an object's bounds that its pins, names and caption
// may reach.
int CaptionMargin(int32_t pitch) { return 8 * pitch + 40; }

}  // namespace

// Created on first use and then reused. It keeps no setup worth relying on: the figures call
// SetupPaint before they draw with it.
TDrawingEngine& TEditor::FeedbackEngine() {
  if (!feedbackEngine_) feedbackEngine_ = std::make_unique<TDrawingEngine>();
  return *feedbackEngine_;
}

// --- Feedback state ------------------------------------------------------------------------------

void TEditor::SetFeedbackKind(TFeedbackKind kind) {
  // Erasing leaves nothing drawn, so the new kind shows only after the next DrawFeedback.
  EraseFeedback();
  feedbackKind_ = kind;
}

void TEditor::DrawFeedback() {
  if (feedbackKind_ == TFeedbackKind::None) return;
  // TakeShot reads this position, so it must be set first. No painting happens in this method: it
  // records a shot and asks for repaints, and PaintFeedback paints the shot.
  feedbackPosition_ = current_;
  // Saved before the shot is replaced; without it the figure would stay visible at its former
  // place.
  const QRect old = feedbackDrawn_ ? shot_.Area : QRect();
  shot_ = TakeShot();
  feedbackDrawn_ = true;
  form_.WatchPointer(true);
  Repaint(old);
  Repaint(shot_.Area);
}

void TEditor::EraseFeedback() {
  if (!feedbackDrawn_) return;
  // Cleared before the repaint, so that the paint of this area leaves the figure out. The shot
  // keeps its area for that purpose, and a second call does nothing.
  feedbackDrawn_ = false;
  form_.WatchPointer(false);
  Repaint(shot_.Area);
}

// Copies the changing state, so that a later paint shows the figure for which the area was
// computed even if the pointer has moved on. The label segment and the arrow's tail, target and
// text box are not copied; painting reads those live from selector_ and arrows_.
TFeedbackShot TEditor::TakeShot() {
  TFeedbackShot s;
  s.Kind = feedbackKind_;
  s.Position = feedbackPosition_;
  s.LabelPx = selector_.LabelPointer();
  s.WireStart = segments_.Start();
  s.WireEnd = segments_.End();
  // Only the Group figure and the Template figure of a paste read the anchor, so the paster's
  // value does no harm for the other kinds.
  s.Anchor = s.Kind == TFeedbackKind::Group ? mover_.Anchor() : paster_.Anchor();
  s.Frame = frame_;
  // False in WireFirst and BusFirst, where there is no segment yet and only the cross marker is
  // painted.
  s.Drawing = mode_ == TEditorMode::WireDrawing || mode_ == TEditorMode::BusDrawing;
  s.PasteGroup = mode_ == TEditorMode::Paste;
  s.Pitch = Pitch();
  // Comes last because FigureArea reads the fields filled above.
  s.Area = FigureArea(s);
  return s;
}

// The handles reach 2 pixels beyond the frame line, which the margin of 6 takes in. A frame being
// dragged may be reversed, hence the normalising.
QRect TEditor::FrameArea(const TGridRect& frame) const {
  return Grown(ToQRect(GridRectToPaintBox(Normalised(frame))), 6);
}

// DrawHighlightFrame reaches at most 4 pixels outside the rectangle (3, plus 1 for a narrow one),
// so 6 covers it.
QRect TEditor::HighlightArea(const TPixelRect& r) const { return Grown(ToQRect(r), 6); }

// The area must cover whatever PaintFigure draws for the same shot: erasing repaints just this
// area, and a paint that misses it skips the figure. Change the two together. An empty result
// keeps the figure from being painted.
QRect TEditor::FigureArea(const TFeedbackShot& s) {
  const int32_t pitch = s.Pitch;
  const TPixelPoint at = form_.GridToPixel(s.Position);
  TCircuitDatabase& db = Db();
  switch (s.Kind) {
    case TFeedbackKind::Template: {
      TGridRect r{};
      if (s.PasteGroup) {
        if (!db.GetBoundingRect(TObjectScope::PasteGroup, r)) return {};
        // The group moves by the distance from its anchor to the pointer: with the anchor at X 10
        // and the pointer at X 14, bounds 8 to 12 become 12 to 16.
        r = Offset(r, {s.Position.X - s.Anchor.X, s.Position.Y - s.Anchor.Y});
      } else {
        // Must precede the reading of the bounds, which belong to the object at its new place.
        // Measuring therefore changes the placement record in the database.
        db.PlaceNewObjectAt(s.Position);
        r = db.PlacementRecord().Bounds;
      }
      return Grown(ToQRect(GridRectToPaintBox(r)), CaptionMargin(pitch));
    }
    case TFeedbackKind::Wire:
    case TFeedbackKind::Bus: {
      // Starts as the single pixel under the pointer and grows to take in the path from WireStart
      // to WireEnd and on to the pointer. Each leg is normalised because it may run left or up.
      QRect r(QPoint(at.X, at.Y), QPoint(at.X, at.Y));
      if (s.Drawing) {
        const TPixelPoint a = form_.GridToPixel(s.WireStart), b = form_.GridToPixel(s.WireEnd);
        r |= QRect(QPoint(a.X, a.Y), QPoint(b.X, b.Y)).normalized();
        r |= QRect(QPoint(b.X, b.Y), QPoint(at.X, at.Y)).normalized();
      }
      // At a pitch of 8 this adds 32 pixels on each side.
      return Grown(r, 3 * pitch + 8);
    }
    case TFeedbackKind::Arrow:
      // Both arrow markers have areas fixed in pixels, whatever the pitch. This one lies mostly
      // right of and below the point, the double arrow's mostly left of and above it.
      return QRect(QPoint(at.X - 2, at.Y - 2), QPoint(at.X + 12, at.Y + 12));
    case TFeedbackKind::DoubleArrow:
      return QRect(QPoint(at.X - 17, at.Y - 17), QPoint(at.X + 5, at.Y + 5));
    case TFeedbackKind::Frame:
    case TFeedbackKind::FrameInner:
      return FrameArea(s.Frame);
    case TFeedbackKind::Group: {
      TGridRect r{};
      if (!db.GetBoundingRect(TObjectScope::Selection, r)) return {};
      r = Offset(r, {s.Position.X - s.Anchor.X, s.Position.Y - s.Anchor.Y});
      return Grown(ToQRect(GridRectToPaintBox(r)), CaptionMargin(pitch));
    }
    case TFeedbackKind::BusLabel: {
      const TDigitComp* segment = selector_.LabelSegment();
      if (!segment) return {};
      // LabelRect is used as paint-box pixels, without conversion from the grid. Only the
      // coordinate along the segment changes: a label from 100 to 140 with a start of 60 lies from
      // 60 to 100.
      const TGridRect& l = segment->LabelRect;
      const int32_t start = selector_.LabelStart(s.LabelPx);
      QRect r = segment->Orientation == 4 ? QRect(QPoint(start, l.Top), QPoint(start + l.Right - l.Left, l.Bottom))
                                          : QRect(QPoint(l.Left, start), QPoint(l.Right, start + l.Bottom - l.Top));
      return Grown(r, pitch + 4);
    }
    case TFeedbackKind::TextBoxArrow: {
      const TPixelPoint a = form_.GridToPixel(arrows_.Tail());
      // The margin of 4 takes in the end circles, which reach 2 pixels from their centres. The
      // target gets pitch + 3 because its outline is drawn one pitch outside its bounds.
      QRect r = Grown(QRect(QPoint(a.X, a.Y), QPoint(at.X, at.Y)).normalized(), 4);
      if (const TDigitComp* t = arrows_.Target())
        r |= Grown(ToQRect(GridRectToPaintBox(Normalised(t->Bounds))), pitch + 3);
      if (const TDigitComp* b = arrows_.TextBox()) r |= Grown(ToQRect(GridRectToPaintBox(Normalised(b->Bounds))), 3);
      return r;
    }
    default:
      return {};
  }
}

void TEditor::PaintFeedback(QPainter& painter, const QRect& exposed) {
  if (repaintPending_) {
    // The editor invalidated part of the drawing itself: the feedback it
    // erased for that comes back now, unless a paste has just been placed.
    repaintPending_ = false;
    if (pasteDone_) {
      pasteDone_ = false;
    } else if (!feedbackDrawn_) {
      // Takes a new shot, so the figure comes back at the current position and can be painted
      // further down in this same pass. The repaints it asks for cover the parts outside the
      // exposed area.
      DrawFeedback();
    }
  }
  painter.save();
  // A Left of -1 marks an empty slot.
  for (const TPixelRect& r : highlights_)
    if (r.Left != -1 && HighlightArea(r).intersects(exposed)) DrawHighlightFrame(painter, r);
  // Painting the same frame twice in XOR would cancel it, so the resting frame is left out while
  // the feedback figure is itself a frame.
  const bool frameIsFeedback =
      feedbackDrawn_ && (shot_.Kind == TFeedbackKind::Frame || shot_.Kind == TFeedbackKind::FrameInner);
  if (frameShown_ && !frameIsFeedback && FrameArea(frame_).intersects(exposed))
    DrawSelectionFrame(painter, frame_, TFrameFigure::Selection);
  if (feedbackDrawn_ && shot_.Area.intersects(exposed)) PaintFigure(painter, shot_);
  painter.restore();
}

// --- Figures ------------------------------------------------------------------------------------

void TEditor::PaintFigure(QPainter& painter, const TFeedbackShot& s) {
  const int32_t pitch = s.Pitch;
  const TPixelPoint origin = Origin();
  const TColours& colours = form_.ColourSet();
  TDrawingEngine& engine = FeedbackEngine();
  // Colour mode and pen style are fixed by SetupPaint, so the engine is set up again for each part
  // of a wire or bus that looks different.
  auto setup = [&](TColorMode colourMode, TPenStyle penStyle, TPixelPoint o) {
    engine.SetupPaint(painter, {pitch, o}, colours,
                      {.ColorMode = colourMode, .WirePenStyle = penStyle, .PenMode = TPenMode::Xor},
                      {.CompleteDrawing = false, .FlatStyle = !form_.Settings().OldLibStyle});
  };
  switch (s.Kind) {
    case TFeedbackKind::Template:
      if (s.PasteGroup) {
        DrawGroupOutline(painter, {s.Position.X - s.Anchor.X, s.Position.Y - s.Anchor.Y}, TOutlinedGroup::PasteGroup);
      } else {
        DrawInsertOutline(painter, s.Position);
      }
      break;
    case TFeedbackKind::Wire:
    case TFeedbackKind::Bus:
      if (s.Drawing) {
        // The leg from WireEnd to the pointer is dotted, for a bus too; the leg from WireStart to
        // WireEnd is solid and is the only one drawn as a bus line.
        setup(TColorMode::WireDraft, TPenStyle::Dot, origin);
        engine.DrawWireSegment(s.WireEnd, s.Position, 0, 0, false);
        if (s.Kind == TFeedbackKind::Wire) {
          setup(TColorMode::WireDraft, TPenStyle::Solid, origin);
          engine.DrawWireSegment(s.WireStart, s.WireEnd, 0, 0, false);
        } else {
          setup(TColorMode::BusDraft, TPenStyle::Solid, origin);
          engine.DrawBusLine(s.WireStart, s.WireEnd);
        }
        engine.ResetPen();
      }
      // Painted whether or not a segment is being drawn, so the first point of a wire or bus has
      // its marker too.
      TDrawingEngine::DrawCrossMarker(s.Position, pitch, origin, TPenMode::Xor, painter,
                                      colours[ColourSlot(TCircuitColourIndex::CrossMarker)]);
      break;
    case TFeedbackKind::Arrow:
      TDrawingEngine::DrawArrowMarker(s.Position, pitch, origin, TPenMode::Xor, painter,
                                      colours[ColourSlot(TCircuitColourIndex::ArrowMarker)]);
      break;
    case TFeedbackKind::DoubleArrow:
      TDrawingEngine::DrawDoubleArrowMarker(s.Position, pitch, origin, TPenMode::Xor, painter,
                                            colours[ColourSlot(TCircuitColourIndex::ArrowMarker)]);
      break;
    case TFeedbackKind::Frame:
      DrawSelectionFrame(painter, s.Frame, TFrameFigure::Selection);
      break;
    case TFeedbackKind::FrameInner:
      DrawSelectionFrame(painter, s.Frame, TFrameFigure::TextBoxSizing);
      break;
    case TFeedbackKind::Group:
      DrawGroupOutline(painter, {s.Position.X - s.Anchor.X, s.Position.Y - s.Anchor.Y}, TOutlinedGroup::Selection);
      break;
    case TFeedbackKind::BusLabel:
      DrawBusLabelOutline(painter, s.LabelPx);
      break;
    case TFeedbackKind::TextBoxArrow:
      DrawTextBoxArrowFeedback(painter, s);
      break;
    default:
      break;
  }
  // The figures use an XOR pen; ordinary composition is set back so that it does not carry over to
  // what is painted next.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TEditor::DrawInsertOutline(QPainter& painter, TGridPoint p) {
  TCircuitDatabase& db = Db();
  // The placement record is shared, so the object is put at the shot's position again instead of
  // relying on where FigureArea left it.
  db.PlaceNewObjectAt(p);
  TDrawingEngine& engine = FeedbackEngine();
  engine.SetupPaint(painter, {Pitch(), Origin()}, form_.ColourSet(),
                    {.ColorMode = TColorMode::PlacementDraft, .PenMode = TPenMode::Xor},
                    {.CompleteDrawing = false, .FlatStyle = !form_.Settings().OldLibStyle});
  TDigitComp& t = db.PlacementRecord();
  // The interpreter of a machine not yet placed comes from PendingFSM, not from the block data
  // DrawObjectOutline uses. Segments, nodes and kinds outside the known range draw nothing.
  if (t.Kind == kindFSM && db.PendingFSM().Interpreter()) {
    TMachinePinNames names(*db.PendingFSM().Interpreter());
    engine.DrawComponent(t, &names);
  } else if (t.Kind < kKindCount && !t.IsSegment() && !t.IsNode()) {
    engine.DrawComponent(t);
  }
  engine.ResetPen();
}

// Shifts the drawing origin and leaves the objects' coordinates alone. At a pitch of 8 an offset
// of (3, -1) lowers the origin's X by 24 and raises its Y by 8, which shows the group 3 steps
// right and 1 up.
void TEditor::DrawGroupOutline(QPainter& painter, TGridPoint offset, TOutlinedGroup group) {
  TCircuitDatabase& db = Db();
  const int32_t pitch = Pitch();
  const TPixelPoint o = Origin();
  TDrawingEngine& engine = FeedbackEngine();
  engine.SetupPaint(painter, {pitch, {o.X - offset.X * pitch, o.Y - offset.Y * pitch}}, form_.ColourSet(),
                    {.ColorMode = TColorMode::MoveDraft, .PenMode = TPenMode::Xor},
                    {.CompleteDrawing = false, .FlatStyle = !form_.Settings().OldLibStyle});
  if (group == TOutlinedGroup::PasteGroup) {
    TObjectIterator it;
    TDigitComp* obj = nullptr;
    // NextObject delivers the objects and uses up the iteration, so FirstObject starts it again
    // for each of the three passes: buses, wires, components.
    for (db.FirstObject(it, TIterCategory::PasteGroup, TIterFilter::All); db.NextObject(it, obj);)
      if (obj && obj->Kind == kindBus) engine.DrawBusLine(obj->P1, obj->P2);
    for (db.FirstObject(it, TIterCategory::PasteGroup, TIterFilter::All); db.NextObject(it, obj);)
      if (obj && obj->Kind == kindWire) engine.DrawWireSegment(obj->P1, obj->P2, 0, 0, false);
    for (db.FirstObject(it, TIterCategory::PasteGroup, TIterFilter::All); db.NextObject(it, obj);)
      if (obj && !obj->IsSegment() && !obj->IsNode()) DrawObjectOutline(engine, *obj);
  } else {
    // The selection being moved: buses, wires, then components.
    const std::vector<TDigitComp*>& selected = db.SelectionList();
    // Marked objects are left out of all three passes over the selection; the paste group has no
    // such test.
    for (TDigitComp* obj : selected)
      if (!obj->Marked && obj->Kind == kindBus) engine.DrawBusLine(obj->P1, obj->P2);
    for (TDigitComp* obj : selected)
      if (!obj->Marked && obj->Kind == kindWire) engine.DrawWireSegment(obj->P1, obj->P2, 0, 0, false);
    for (TDigitComp* obj : selected)
      if (!obj->Marked && !obj->IsSegment() && !obj->IsNode()) DrawObjectOutline(engine, *obj);
  }
  engine.ResetPen();
}

void TEditor::DrawSelectionFrame(QPainter& painter, const TGridRect& f, TFrameFigure figure) const {
  // The anchor corner of the frame as it was dragged.
  int state = 1;
  // 1 is top left, 2 top right, 3 bottom right and 4 bottom left. A frame with Left 20, Right 10,
  // Top 5 and Bottom 15 was started at its top right corner, so its state is 2.
  if (f.Right < f.Left)
    state = f.Bottom >= f.Top ? 2 : 3;
  else if (f.Bottom < f.Top)
    state = 4;
  // Only after the state is known, because normalising loses the direction of the drag.
  const TGridRect n = Normalised(f);
  const int32_t pitch = Pitch();
  const TPixelPoint a = form_.GridToPixel({n.Left, n.Top}), b = form_.GridToPixel({n.Right, n.Bottom});
  const int x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
  const int w = x2 - x1, h = y2 - y1, mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // ax and ay are the sides through the anchor corner, ox and oy the opposite ones. A frame too
  // small for all its handles keeps those at the anchor.
  const int ay = state <= 2 ? y1 : y2, oy = state <= 2 ? y2 : y1;
  const int ax = state == 1 || state == 4 ? x1 : x2, ox = state == 1 || state == 4 ? x2 : x1;

  TDrawCanvas c(painter);
  c.SetPenMode(TPenMode::Xor);
  c.SetPenColor(form_.ColourSet()[ColourSlot(TCircuitColourIndex::SelectionFrame)]);
  c.SetPenWidth(1);
  c.SetBrushSolid(false);
  c.SetPenStyle(TPenStyle::Solid);
  // A square of 5 by 5 pixels centred on the point, since the right and bottom passed are
  // exclusive.
  auto handle = [&](int x, int y) { OutlineRect(c, x - 2, y - 2, x + 3, y + 3); };
  handle(ax, ay);
  // With no width or height the opposite handle would fall on the anchor's and XOR would wipe out
  // both, so each handle needs enough room. A frame 20 wide and 2 high gets three, all on the
  // anchor side; one with both sides over 7 gets eight.
  if (w > 3 && h > 3) handle(ox, oy);
  if (w > 3) handle(ox, ay);
  if (h > 3) handle(ax, oy);
  if (w > 7) handle(mx, ay);
  if (w > 7 && h > 3) handle(mx, oy);
  if (h > 7) handle(ax, my);
  if (h > 7 && w > 3) handle(ox, my);

  c.SetPenStyle(TPenStyle::Dot);
  for (int y : {ay, oy}) {
    if (y != ay && h <= 3) continue;
    if (w > 7) {
      // The dotted pieces start on the first pixel past a handle, so that XOR does not cut into
      // it. For x1 = 100 and x2 = 120 the middle is 110 and the pieces run from 103 to 108 and
      // from 113 to 118.
      c.Line(x1 + 3, y, mx - 2, y);
      c.Line(mx + 3, y, x2 - 2, y);
    } else if (w > 3) {
      c.Line(x1 + 3, y, x2 - 2, y);
    }
  }
  for (int x : {ax, ox}) {
    if (x != ax && w <= 3) continue;
    if (h > 7) {
      c.Line(x, y1 + 3, x, my - 2);
      c.Line(x, my + 3, x, y2 - 2);
    } else if (h > 3) {
      c.Line(x, y1 + 3, x, y2 - 2);
    }
  }

  if (figure == TFrameFigure::TextBoxSizing) {
    c.SetPenStyle(TPenStyle::Solid);
    // One grid step inside the frame, the same rectangle that GetFrameInnerRect gives in grid
    // units.
    const int l = x1 + pitch, t = y1 + pitch, r = x2 - pitch, btm = y2 - pitch;
    if (w > 7) {
      c.Line(l, t, r, t);
      c.Line(r, t, r, btm);
    }
    if (h > 7) {
      c.Line(r, btm, l, btm);
      c.Line(l, btm, l, t);
    }
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TEditor::DrawHighlightFrame(QPainter& painter, const TPixelRect& r) const {
  // A rectangle less than 4 pixels wide or high is widened by one pixel on both sides in that
  // direction.
  const int a = r.Right - r.Left < 4 ? 1 : 0;
  const int b = r.Bottom - r.Top < 4 ? 1 : 0;
  TDrawCanvas c(painter);
  c.SetPenMode(TPenMode::Xor);
  c.SetPenColor(form_.ColourSet()[ColourSlot(TCircuitColourIndex::HighlightFrame)]);
  c.SetPenWidth(1);
  c.SetBrushSolid(false);
  c.SetPenStyle(TPenStyle::Dot);
  // Three outlines lie 2, 1 and 3 pixels outside the rectangle, the dotted one between the solid
  // ones. For Left 10 and Right 20 the left sides fall on 8, 9 and 7, so none shares a pixel with
  // another and XOR cancels nothing.
  OutlineRect(c, r.Left - a - 2, r.Top - b - 2, r.Right + a + 3, r.Bottom + b + 3);
  c.SetPenStyle(TPenStyle::Solid);
  OutlineRect(c, r.Left - a - 1, r.Top - b - 1, r.Right + a + 2, r.Bottom + b + 2);
  OutlineRect(c, r.Left - a - 3, r.Top - b - 3, r.Right + a + 4, r.Bottom + b + 4);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// --- Bus labels ----------------------------------------------------------------------------------

void TEditor::DrawBusLabelOutline(QPainter& painter, TPixelPoint p) const {
  const TDigitComp* segment = selector_.LabelSegment();
  if (!segment) return;
  const TGridRect& l = segment->LabelRect;
  const int32_t pitch = Pitch();
  // The same calculation as in FigureArea, from the pointer kept in the shot, so outline and area
  // agree.
  const int32_t start = selector_.LabelStart(p);
  TDrawCanvas c(painter);
  c.SetPenMode(TPenMode::Xor);
  c.SetPenColor(form_.ColourSet()[ColourSlot(TCircuitColourIndex::BusLabelMove)]);
  c.SetPenWidth(1);
  c.SetPenStyle(TPenStyle::Solid);
  c.SetBrushSolid(false);
  if (segment->Orientation == 4) {
    // The label keeps its size and only its start moves along the segment: along X for orientation
    // 4, otherwise along Y.
    const int32_t w = l.Right - l.Left;
    c.RoundRect(start - 1, l.Top - 1, start + w + 1, l.Bottom + 1, pitch, pitch);
    c.RoundRect(start - 2, l.Top - 2, start + w + 2, l.Bottom + 2, pitch, pitch);
  } else {
    const int32_t h = l.Bottom - l.Top;
    c.RoundRect(l.Left - 1, start - 1, l.Right + 1, start + h + 1, pitch, pitch);
    c.RoundRect(l.Left - 2, start - 2, l.Right + 2, start + h + 2, pitch, pitch);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// --- Text-box arrow --------------------------------------------------------------------------------

void TEditor::DrawTextBoxArrowFeedback(QPainter& painter, const TFeedbackShot& s) const {
  const int32_t pitch = Pitch();
  // The tail is read live from arrows_, while the head is the position kept in the shot.
  const TPixelPoint a = form_.GridToPixel(arrows_.Tail()), b = form_.GridToPixel(s.Position);
  TDrawCanvas c(painter);
  c.SetPenMode(TPenMode::Xor);
  c.SetPenColor(form_.ColourSet()[ColourSlot(TCircuitColourIndex::TextBoxArrow)]);
  c.SetPenWidth(1);
  c.SetBrushSolid(false);
  c.SetPenStyle(TPenStyle::Solid);
  c.Line(a.X, a.Y, b.X, b.Y);
  c.SetPenStyle(TPenStyle::Dot);
  if (const TDigitComp* target = arrows_.Target()) {
    const TPixelRect r = GridRectToPaintBox(Normalised(target->Bounds));
    // The additional 1 on the right and bottom makes up for those edges being exclusive.
    c.RoundRect(r.Left - pitch, r.Top - pitch, r.Right + pitch + 1, r.Bottom + pitch + 1, 4 * pitch, 4 * pitch);
  }
  if (const TDigitComp* box = arrows_.TextBox()) {
    const auto* data = dynamic_cast<const TTextBoxData*>(box->AuxData.get());
    // A text box with both a border and an opaque ground gets no outline. Any other does,
    // including one whose data is absent or of another type, for which the cast gives null.
    if (!data || !data->Bordered || !data->Opaque) {
      const TPixelRect r = GridRectToPaintBox(Normalised(box->Bounds));
      OutlineRect(c, r.Left, r.Top, r.Right + 1, r.Bottom + 1);
    }
  }
  c.SetPenStyle(TPenStyle::Solid);
  c.Ellipse(a.X - 2, a.Y - 2, a.X + 3, a.Y + 3);
  c.Ellipse(b.X - 2, b.Y - 2, b.X + 3, b.Y + 3);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// --- Highlights ------------------------------------------------------------------------------------

void TEditor::SetHighlightSlot(int slot, const TPixelRect& r) {
  // Slots count from 1, so 1 to 4 map to elements 0 to 3. The number is not checked; callers must
  // stay in that range.
  TPixelRect& s = highlights_[static_cast<size_t>(slot - 1)];
  // The old area is repainted before it is overwritten and the new one after, so a moved frame
  // leaves no trace. Empty slots ask for nothing.
  if (s.Left != -1) Repaint(HighlightArea(s));
  s = r;
  if (s.Left != -1) Repaint(HighlightArea(s));
}

// Uses slot 1 and leaves the others as they are. The timer is started for whatever kind is passed,
// None included.
void TEditor::HighlightRect(const TPixelRect& rect, THighlightTimer kind) {
  SetHighlightSlot(1, {rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1});
  form_.StartHighlightTimer(kind);
}

void TEditor::HighlightPoint(TGridPoint p, THighlightTimer kind) {
  const TPixelPoint q = form_.GridToPixel(p);
  // A point at pixel (100, 50) gives a rectangle from (96, 46) to (104, 54), the same size at
  // every pitch.
  SetHighlightSlot(1, {q.X - 4, q.Y - 4, q.X + 4, q.Y + 4});
  form_.StartHighlightTimer(kind);
}

void TEditor::HighlightTwoRects(const TPixelRect& a, const TPixelRect& b, THighlightTimer kind) {
  SetHighlightSlot(1, a);
  SetHighlightSlot(2, b);
  form_.StartHighlightTimer(kind);
}

// Uses slot 2, so the frame can stand beside a rectangle or point shown in slot 1. With kind None
// it stays until it is cleared or replaced.
void TEditor::HighlightObject(const TDigitComp* object, THighlightTimer kind) {
  if (!object) return;
  SetHighlightSlot(2, GridRectToPaintBox(object->Bounds));
  if (kind != THighlightTimer::None) form_.StartHighlightTimer(kind);
}

void TEditor::HighlightObjects(const TDigitComp* first, const TDigitComp* second, THighlightTimer kind,
                               const TDigitComp* third) {
  const TDigitComp* objects[] = {first, second, third};
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    if (!objects[i]) continue;
    // The position in the argument list picks the slot: first, second and third go to 2, 3 and 4.
    // A null argument is skipped and leaves its slot's former frame in place.
    SetHighlightSlot(i + 2, GridRectToPaintBox(objects[i]->Bounds));
    any = true;
  }
  if (kind != THighlightTimer::None && any) form_.StartHighlightTimer(kind);
}

void TEditor::ClearHighlights() {
  for (int slot = 1; slot <= 4; ++slot) SetHighlightSlot(slot, kNoHighlight);
}

// --- Invalidation ----------------------------------------------------------------------------------

void TEditor::InvalidateDrawingRect(const TGridRect& rect) {
  // The feedback is taken away before the drawing below it changes; the pending flag set next
  // makes PaintFeedback bring it back.
  EraseFeedback();
  // Without a visible paint box no paint comes to bring the feedback back.
  if (form_.Canvas() && form_.Canvas()->isVisible()) repaintPending_ = true;
  const TGridRect n = Normalised(rect);
  // Six grid steps are added on each side, so a change from X 10 to 20 repaints from 4 to 26.
  Repaint(ToQRect(GridRectToPaintBox({n.Left - 6, n.Top - 6, n.Right + 6, n.Bottom + 6})));
}

// Repaints the whole sheet, not just the highlight frames, and goes through InvalidateDrawingRect
// so that the feedback is erased and restored as well.
void TEditor::InvalidateHighlight() {
  const TGridPoint paper = form_.PaperSize();
  InvalidateDrawingRect({0, 0, paper.X, paper.Y});
}

void TEditor::InvalidateChangedDevices() {
  TSimulator& sim = form_.Simulator();
  const int32_t pitch = Pitch();
  const TPixelPoint origin = Origin();
  for (const auto& entry : sim.ObservedList) {
    // Only entries that can be clicked and whose component has changed are repainted; null entries
    // and entries without a component are passed over.
    if (!entry || !entry->Component || !entry->IsClickable || !entry->Component->Changed) continue;
    Repaint(Grown(ToQRect(TDrawingEngine::HalfGridRectToScreen(entry->Area, pitch, origin)), 2));
    if (entry->Component->Kind == kindVEX8) {
      Repaint(Grown(ToQRect(TDrawingEngine::HalfGridRectToScreen(entry->Area2, pitch, origin)), 2));
      Repaint(Grown(ToQRect(TDrawingEngine::HalfGridRectToScreen(entry->Area3, pitch, origin)), 2));
    }
  }
  // The flags are cleared in a pass of their own: if two entries share a component, clearing it in
  // the first loop would make the second entry miss its repaint.
  for (const auto& entry : sim.ObservedList)
    if (entry && entry->Component) entry->Component->Changed = false;
}

// --- Selection frame -------------------------------------------------------------------------------

void TEditor::ShowFrame(bool shown) {
  // Returning early on an unchanged state avoids needless repaints. The area comes from frame_, so
  // a new rectangle must be set before the frame is shown.
  if (shown == frameShown_) return;
  frameShown_ = shown;
  Repaint(FrameArea(frame_));
}

// A hidden frame is only stored. A visible one has its old area repainted before the change and
// its new one after it.
void TEditor::SetFrameRect(const TGridRect& frame) {
  if (frameShown_) Repaint(FrameArea(frame_));
  frame_ = frame;
  if (frameShown_) Repaint(FrameArea(frame_));
}

void TEditor::SetSelectionFrame(const TGridRect& rect) {
  // The frame lies one grid step outside the rectangle: (10, 10, 20, 15) becomes (9, 9, 21, 16),
  // and GetFrameInnerRect turns it back.
  SetFrameRect({rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1});
  ShowFrame(true);
}

void TEditor::FrameSelection() {
  // The names written beside the symbols are part of what the user selected.
  TGridRect r;
  // When no bounds are found, r is not read and the frame stays as it was, shown or hidden.
  if (Engine().DrawnBoundingRect(Db(), TObjectScope::Selection, Pitch(), r)) SetSelectionFrame(r);
}

// Undoes the step added by SetSelectionFrame. It does not normalise, so it expects a frame whose
// Left and Top are the smaller values.
TGridRect TEditor::GetFrameInnerRect() const {
  return {frame_.Left + 1, frame_.Top + 1, frame_.Right - 1, frame_.Bottom - 1};
}

// Repaints the sheet only if something was really deselected, whereas ClearSelectionAndRepaint
// does so in any case.
void TEditor::ClearSelectionFrame() {
  ShowFrame(false);
  if (Db().ClearSelection() > 0) InvalidateHighlight();
}

void TEditor::ClearSelectionAndRepaint() {
  ShowFrame(false);
  Db().ClearSelection();
  InvalidateHighlight();
}

bool TEditor::HasMultipleSelection() const { return Db().SelectionCount() > 1; }

void TEditor::SelectSingleObject(TDigitComp* object) {
  TCircuitDatabase& db = Db();
  // The old selection survives only if this object is already the single one selected; a null
  // object just clears it.
  if (db.SelectionCount() > 0 && (!object || db.GetSingleSelected() != object)) ClearSelectionFrame();
  // When editing is not allowed the old selection is already gone by now and nothing replaces it.
  if (object && EditingAllowed() && db.AddToSelection(object)) {
    FrameSelection();
    ShowFrame(true);
    InvalidateHighlight();
  }
}

bool TEditor::PointInFrame(TPixelPoint p, const TGridRect& rect) const {
  return TSelectionMode::InFrame(p, rect, Pitch());
}

int TEditor::FrameHandleAt(TPixelPoint p, const TGridRect& rect) const {
  return TSelectionMode::HandleAt(p, rect, Pitch());
}

// --- Action enabling -------------------------------------------------------------------------------

void TEditor::UpdateSelectionActions(bool hasSelection) {
  // The caller says whether there is a selection; the database is asked only about the undo list.
  // When editing is not allowed all five actions are disabled, and an action the window does not
  // have is skipped.
  const bool editing = EditingAllowed();
  if (QAction* a = form_.Action("EditUndo")) a->setEnabled(editing && !Db().UndoListIsEmpty());
  for (const char* name : {"EditDelete", "EditCut", "EditCopy"})
    if (QAction* a = form_.Action(name)) a->setEnabled(hasSelection && editing);
  if (QAction* a = form_.Action("EditSelectAll")) a->setEnabled(editing);
}

void TEditor::EditPasteUpdate() {
  if (QAction* a = form_.Action("EditPaste")) a->setEnabled(ClipboardHasCircuit() && EditingAllowed());
}

void TEditor::EditDuplicateUpdate() {
  if (QAction* a = form_.Action("EditDuplicate")) a->setEnabled(Db().SelectionCount() > 0);
}

}  // namespace zelk::ui
