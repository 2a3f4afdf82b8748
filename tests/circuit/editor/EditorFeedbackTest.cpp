// The XOR feedback: every figure drawn twice leaves the picture as it was,
// the feedback is kept as state and survives repaints, the selection frame
// shows the handles its size allows, highlight frames grow around thin
// rectangles, and a bus label dragged past the end of its segment stops there.

#include <QCursor>
#include <functional>

#include "tests/circuit/editor/EditorTestKit.h"

namespace editortest {
namespace {

using zelktest::Insert;

class EditorFeedback : public TEditorFixture {
 protected:
  // The page and circuit of Area as the paint box paints them.
  QImage RenderArea(const QRect& area) {
    QImage image(area.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.translate(-area.x(), -area.y());
    Form().PaintEditor(painter, area);
    return image;
  }
  // Paints Shot in XOR on a copy of Base (painter in paint-box pixels).
  QImage WithFigure(const QImage& base, const QRect& area, const TFeedbackShot& shot, int times) {
    QImage image = base.copy();
    QPainter painter(&image);
    painter.translate(-area.x(), -area.y());
    for (int i = 0; i < times; ++i) Ed().PaintFigure(painter, shot);
    return image;
  }
  TDigitComp* TextBox(TGridPoint at) {
    Ed().ChooseInsertKind(kindTextBox);
    Click(at);
    Ed().SelectEditorTool(TEditorTool::Pointer);
    return FirstOfKind(kindTextBox);
  }
};

TEST_F(EditorFeedback, EveryFigureDrawnTwiceLeavesThePictureAsItWas) {
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  TDigitComp* box = TextBox({220, 40});
  ASSERT_NE(box, nullptr);
  struct TCaseType {
    const char* Name;
    TFeedbackKind Kind;
    std::function<void()> Setup;
  } cases[] = {
      {"template", TFeedbackKind::Template,
       [&] {
         Ed().ChooseInsertKind(kindAnd2);
         Move({60, 200});
       }},
      {"wire", TFeedbackKind::Wire,
       [&] {
         Ed().ChooseInsertKind(kindWire);
         Click({40, 220});
         Move({80, 236});
       }},
      {"bus", TFeedbackKind::Bus,
       [&] {
         Ed().ChooseBusWidth(8);
         Click({40, 240});
         Move({90, 250});
       }},
      {"arrow", TFeedbackKind::Arrow,
       [&] {
         Ed().SelectEditorTool(TEditorTool::Delete);
         Move({52, 36});
       }},
      {"double arrow", TFeedbackKind::DoubleArrow,
       [&] {
         Ed().SelectEditorTool(TEditorTool::SelectNet);
         Move({72, 36});
       }},
      {"band", TFeedbackKind::Frame,
       [&] {
         Move({10, 10});
         Press({10, 10});
         Move({130, 90});
       }},
      {"group", TFeedbackKind::Group,
       [&] {
         Ed().SelectAllObjects();
         const TGridRect f = Ed().Frame();
         const TGridPoint in{(f.Left + f.Right) / 2, (f.Top + f.Bottom) / 2};
         Move(in);
         Press(in);
         Move({in.X + 10, in.Y + 6});
       }},
      {"paste group", TFeedbackKind::Template,
       [&] {
         Ed().SelectAllObjects();
         Ed().EditCopyPasteDuplicate();
         Move({150, 300});
       }},
      {"text box arrow", TFeedbackKind::TextBoxArrow,
       [&] {
         Ed().StartTextBoxArrow(box);
         Move({60, 40});
       }},
  };
  for (const TCaseType& c : cases) {
    Form().ResetEditorState();
    c.Setup();
    ASSERT_TRUE(Ed().FeedbackDrawn()) << c.Name;
    ASSERT_EQ(Ed().FeedbackKind(), c.Kind) << c.Name;
    const TFeedbackShot shot = Ed().DrawnFeedback();
    const QRect area = shot.Area.intersected(Form().Canvas()->rect());
    ASSERT_FALSE(area.isEmpty()) << c.Name;
    const QImage base = RenderArea(area);
    EXPECT_NE(WithFigure(base, area, shot, 1), base) << c.Name << " draws nothing";
    EXPECT_EQ(WithFigure(base, area, shot, 2), base) << c.Name;
    Release(Ed().Current());
    Form().ResetEditorState();
    Pump();
  }
}

TEST_F(EditorFeedback, FeedbackIsStatePaintedLastAndSurvivesRepaints) {
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  const QImage plain = Screen();
  Ed().ChooseInsertKind(kindAnd2);
  Move({60, 200});
  const QImage withOutline = Screen();
  EXPECT_NE(withOutline, plain);
  // A repaint of the whole paint box paints it once again, not twice.
  Form().RepaintCanvas();
  EXPECT_EQ(Screen(), withOutline);
  // Moving the pointer moves the outline; coming back brings the same picture.
  Move({100, 260});
  EXPECT_NE(Screen(), withOutline);
  Move({60, 200});
  EXPECT_EQ(Screen(), withOutline);
  // Erased, the picture is the plain circuit again.
  Ed().EraseFeedback();
  EXPECT_EQ(Screen(), plain);
  Ed().DrawFeedback();
  EXPECT_EQ(Screen(), withOutline);
  // Leaving the paint box takes the feedback away.
  Ed().MouseLeave();
  EXPECT_FALSE(Ed().FeedbackDrawn());
  EXPECT_EQ(Screen(), plain);
}

TEST_F(EditorFeedback, SelectionFrameShowsTheHandlesItsSizeAllows) {
  Form().SetZoomLevel(1);
  auto draw = [&](const TGridRect& frame) {
    QImage image(Form().Canvas()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Ed().DrawSelectionFrame(painter, frame, TFrameFigure::Selection);
    return image;
  };
  auto set = [](const QImage& image, int x, int y) { return image.pixel(x, y) != QColor(Qt::white).rgb(); };
  // Large: eight handles (their top-left pixel is drawn).
  {
    const TGridRect f{20, 20, 60, 80};
    const QImage image = draw(f);
    const TPixelPoint a = Form().GridToPixel({f.Left, f.Top}), b = Form().GridToPixel({f.Right, f.Bottom});
    const int mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
    for (const QPoint h : {QPoint(a.X, a.Y), QPoint(b.X, a.Y), QPoint(b.X, b.Y), QPoint(a.X, b.Y), QPoint(a.X, my),
                           QPoint(b.X, my), QPoint(mx, a.Y), QPoint(mx, b.Y)})
      EXPECT_TRUE(set(image, h.x() - 2, h.y() - 2)) << h.x() << "," << h.y();
    // The dotted edges stop short of the handles.
    EXPECT_FALSE(set(image, a.X + 3 - 1, a.Y + 4));
  }
  // Three pixels wide, dragged from its top-left corner: the anchor handle,
  // the other end and the middle of its left edge, nothing on the right.
  {
    const TGridRect f{20, 20, 23, 60};
    const QImage image = draw(f);
    const TPixelPoint a = Form().GridToPixel({f.Left, f.Top}), b = Form().GridToPixel({f.Right, f.Bottom});
    const int my = (a.Y + b.Y) / 2;
    EXPECT_TRUE(set(image, a.X - 2, a.Y - 2));
    EXPECT_TRUE(set(image, a.X - 2, b.Y - 2));
    EXPECT_TRUE(set(image, a.X - 2, my - 2));
    EXPECT_FALSE(set(image, b.X + 2, a.Y - 2));
    EXPECT_FALSE(set(image, b.X + 2, b.Y + 2));
    EXPECT_FALSE(set(image, b.X + 2, my));
    // The left dotted edge between the handles, no right one.
    bool leftEdge = false;
    for (int y = a.Y + 3; y < my - 2; ++y) leftEdge = leftEdge || set(image, a.X, y);
    EXPECT_TRUE(leftEdge);
  }
  // The same frame dragged from its top-right corner anchors on the right.
  {
    const TGridRect f{23, 20, 20, 60};
    const QImage image = draw(f);
    const TPixelPoint a = Form().GridToPixel({20, 20}), b = Form().GridToPixel({23, 60});
    EXPECT_TRUE(set(image, b.X + 2, a.Y - 2));
    EXPECT_FALSE(set(image, a.X - 2, a.Y - 2));
  }
}

TEST_F(EditorFeedback, HighlightFramesOfThinRectanglesAreOnePixelLarger) {
  auto draw = [&](const TPixelRect& r) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Ed().DrawHighlightFrame(painter, r);
    return image;
  };
  auto set = [](const QImage& image, int x, int y) { return image.pixel(x, y) != QColor(Qt::white).rgb(); };
  const QImage wide = draw({50, 50, 80, 90});
  EXPECT_TRUE(set(wide, 50 - 3, 50 - 3));  // outer solid frame
  EXPECT_TRUE(set(wide, 80 + 3, 90 + 3));
  EXPECT_FALSE(set(wide, 50 - 4, 60));
  EXPECT_TRUE(set(wide, 50 - 1, 60));  // inner solid frame
  const QImage thin = draw({50, 50, 52, 90});
  EXPECT_TRUE(set(thin, 50 - 4, 60));
  EXPECT_TRUE(set(thin, 52 + 4, 60));
  EXPECT_FALSE(set(thin, 50 - 5, 60));
  EXPECT_TRUE(set(thin, 50 - 3, 50 - 3));  // the height is not thin
  EXPECT_FALSE(set(thin, 50 - 4, 50 - 4));
}

TEST_F(EditorFeedback, TextBoxHandlePressedAndReleasedInPlaceLeavesTheBox) {
  TDigitComp* box = TextBox({60, 60});
  ASSERT_NE(box, nullptr);
  const TGridRect bounds = box->Bounds;
  ASSERT_GT(bounds.Right - bounds.Left, 4);
  Ed().SelectSingleObject(box);
  ASSERT_TRUE(Ed().FrameShown());
  const TGridRect f = Ed().Frame();
  Move({f.Right, f.Bottom});
  Press({f.Right, f.Bottom});
  EXPECT_EQ(Ed().Mode(), TEditorMode::TextBoxArmed);
  Release({f.Right, f.Bottom});
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  EXPECT_EQ(box->Bounds, bounds);
  EXPECT_TRUE(Ed().FrameShown());
  // Dragged, the box takes the frame less one unit on every side.
  Move({f.Right, f.Bottom});
  Press({f.Right, f.Bottom});
  Move({f.Right + 10, f.Bottom + 6});
  EXPECT_EQ(Ed().Mode(), TEditorMode::TextBoxSizing);
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::FrameInner);
  Move({f.Right + 20, f.Bottom + 12});
  Release({f.Right + 20, f.Bottom + 12});
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
  const TGridRect inner = Ed().GetFrameInnerRect();
  EXPECT_EQ(zelk::ui::Normalised(box->Bounds), inner);
  EXPECT_GT(box->Bounds.Right - box->Bounds.Left, bounds.Right - bounds.Left);
  EXPECT_EQ(Form().Action("EditUndo")->text().toStdString(), "Undo Resize");
  // Too small a box is refused and the box keeps its size.
  const TGridRect sized = box->Bounds;
  const TGridRect g = Ed().Frame();
  Move({g.Right, g.Bottom});
  Press({g.Right, g.Bottom});
  Move({g.Left + 1, g.Top + 1});
  Release({g.Left + 1, g.Top + 1});
  EXPECT_EQ(Form().StatusMessage(), "Text Box dimensions too little!");
  EXPECT_EQ(box->Bounds, sized);
  EXPECT_EQ(Ed().Mode(), TEditorMode::Select);
}

TEST_F(EditorFeedback, ABusLabelDraggedPastTheEndStopsOnePitchBeforeIt) {
  TDigitComp* bus = zelktest::Bus(Db(), {40, 100}, {200, 100}, 8, "DATA");
  ASSERT_NE(bus, nullptr);
  Screen();  // the label rectangle is stored when the bus is drawn
  ASSERT_NE(bus->LabelRect.Left, -1);
  const TGridRect l = bus->LabelRect;
  const int x = (l.Left + l.Right) / 2, y = (l.Top + l.Bottom) / 2;
  Ed().MouseMove(Qt::NoModifier, x, y);
  Ed().MouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
  ASSERT_EQ(Ed().Mode(), TEditorMode::LabelArmed);
  EXPECT_EQ(Form().StatusMessage(), "You are moving the bus label to a new position");
  Ed().MouseMove(Qt::NoModifier, x + 40, y);
  EXPECT_EQ(Ed().Mode(), TEditorMode::LabelMoving);
  EXPECT_EQ(Ed().FeedbackKind(), TFeedbackKind::BusLabel);
  Ed().MouseMove(Qt::NoModifier, x + 4000, y);
  Ed().MouseUp(Qt::LeftButton, Qt::NoModifier, x + 4000, y);
  EXPECT_EQ(Form().StatusMessage(), "Bus label position has been changed.");
  EXPECT_EQ(bus->BusFormat.LabelPosition, 16383);
  Screen();
  const TGridRect m = bus->LabelRect;
  const int mx = (m.Left + m.Right) / 2, my = (m.Top + m.Bottom) / 2;
  Ed().MouseMove(Qt::NoModifier, mx, my);
  Ed().MouseDown(Qt::LeftButton, Qt::NoModifier, mx, my);
  ASSERT_EQ(Ed().Mode(), TEditorMode::LabelArmed);
  Ed().MouseMove(Qt::NoModifier, mx - 5000, my);
  Ed().MouseUp(Qt::LeftButton, Qt::NoModifier, mx - 5000, my);
  EXPECT_EQ(bus->BusFormat.LabelPosition, -16383);
  // Released where it was pressed: nothing changes.
  Screen();
  const TGridRect n = bus->LabelRect;
  const int nx = (n.Left + n.Right) / 2, ny = (n.Top + n.Bottom) / 2;
  Ed().MouseDown(Qt::LeftButton, Qt::NoModifier, nx, ny);
  Ed().MouseUp(Qt::LeftButton, Qt::NoModifier, nx, ny);
  EXPECT_EQ(Form().StatusMessage(), "Bus label position has not been changed.");
  EXPECT_EQ(bus->BusFormat.LabelPosition, -16383);
}

// Timer wake-ups of the main window's own objects, counted while it runs.
class TTimerWakeups : public QObject {
 public:
  explicit TTimerWakeups(QObject& window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
  ~TTimerWakeups() override { QCoreApplication::instance()->removeEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Timer)
      for (QObject* p = o; p; p = p->parent())
        if (p == &window_) {
          ++Count;
          break;
        }
    return false;
  }

 private:
  QObject& window_;
};

// An idle editor wakes nothing up: the pointer is watched (to take the
// feedback away when it leaves the drawing) only while feedback shows,
// and the watch ends with the feedback.
TEST_F(EditorFeedback, PointerIsWatchedOnlyWhileFeedbackShows) {
  auto* hover = Form().findChild<QTimer*>(QStringLiteral("TimerMouseOnEditor"));
  ASSERT_NE(hover, nullptr);
  hover->setInterval(50);
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  Form().RepaintCanvas();
  Pump();
  TTimerWakeups wakeups(Form());
  QTest::qWait(400);
  EXPECT_EQ(wakeups.Count, 0) << "an idle window woke up";
  EXPECT_FALSE(Form().PointerWatched());
  for (QTimer* t : Form().findChildren<QTimer*>())
    EXPECT_FALSE(t->isActive() && !t->isSingleShot()) << t->objectName().toStdString() << " runs while idle";

  // A gate to place follows the pointer over the drawing: now it is watched.
  QCursor::setPos(Form().Canvas()->mapToGlobal(Px({60, 120})));
  Form().Action("CmpAND2")->trigger();
  Move({60, 120});
  Move({62, 122});
  ASSERT_TRUE(Ed().FeedbackDrawn());
  EXPECT_TRUE(Form().PointerWatched());
  // The pointer leaves the drawing: the gate goes, and the watch with it.
  QCursor::setPos(Form().mapToGlobal(QPoint(-200, -200)));
  for (int i = 0; i < 100 && Ed().FeedbackDrawn(); ++i) QTest::qWait(10);
  EXPECT_FALSE(Ed().FeedbackDrawn()) << "the gate stayed after the pointer left";
  EXPECT_FALSE(Form().PointerWatched());
  wakeups.Count = 0;
  QTest::qWait(300);
  EXPECT_EQ(wakeups.Count, 0) << "the watch went on without feedback";
}

}  // namespace
}  // namespace editortest
