// What a user sees in the timing window of the gates circuit (switches A
// and B, an AND gate to display Y, an XOR gate to display S): rows beside
// their track widgets, edge deletion, the value grid after a drag, the
// scroll bar after Back, the window on the screen, the keys over a track
// widget, the overlays, the value link and the tool bars.

#include <QKeySequence>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <cstdlib>

#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "tests/circuit/timing/ui/window/TimingWindowKit.h"
#include "circuit/timing/ui/TrackWidget.h"

namespace timingwindow {
namespace {

using testing_timing::TEdgeList;

constexpr int64_t kNs = 1000;  // picoseconds

// Switches A and B, an AND gate to display Y, an XOR gate to display S.
void BuildGatesCircuit(TCircuitDatabase& db) {
  constexpr int kXor2 = 26;
  simbuild::TCircuitBuilder b(db);
  TDigitComp* a = b.Place(kindSwitch, "A");
  TDigitComp* bb = b.Place(kindSwitch, "B");
  TDigitComp* gAnd = b.Place(kindAnd2);
  TDigitComp* gXor = b.Place(kXor2);
  TDigitComp* y = b.Place(kindBitDisplay, "Y");
  TDigitComp* s = b.Place(kindBitDisplay, "S");
  b.Join(1, a, 0);
  b.Join(1, gAnd, 2);
  b.Join(1, gXor, 2);
  b.Join(2, bb, 0);
  b.Join(2, gAnd, 3);
  b.Join(2, gXor, 3);
  b.Join(3, gAnd, 0);
  b.Join(3, y, 1);
  b.Join(4, gXor, 0);
  b.Join(4, s, 1);
  b.Wire();
  a->InitialValue = 0;
  bb->InitialValue = 0;
}

class GatesTiming : public TTimingWindowFixture {
 protected:
  GatesTiming()
      : TTimingWindowFixture("gates.pbs", BuildGatesCircuit, [](ui::TMainWindow& form) {
          // The timing window at the screen's top left, the main window right
          // of it: a pointer over the diagram is over the timing window only.
          form.setGeometry(700, 300, 500, 400);
          form.Settings().TimingForm_Left = 0;
          form.Settings().TimingForm_Top = 0;
          form.Settings().TimingForm_Width = 653;
          form.Settings().TimingForm_Height = 407;
        }) {}

  void OpenTiming() {
    TTimingWindowFixture::OpenTiming();
    Paint();
  }
  TSignalList& List(const std::string& name) { return *Store().Track(Component(name)->ObservedIndex, 0); }
  TEdgeList EdgesOf(const std::string& name) { return testing_timing::Edges(List(name)); }
  TTrackControl& Control(const std::string& name) {
    TTrackControl* c = W().TrackPanel()->Control(TrackOf(name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  // Edges put straight into an input track (times in ns, alternating from 0).
  void SetEdges(const std::string& name, std::initializer_list<int64_t> times) {
    TSignalList& list = List(name);
    uint8_t code = tvHigh;
    for (int64_t t : times) {
      list.AddInputTransition(code, t * kNs);
      code = code == tvHigh ? tvLow : tvHigh;
    }
  }
  // A, B edges as in the reports, then F9 up to 140 ns.
  void RunGates() {
    SetEdges("A", {20, 60, 100});
    SetEdges("B", {40, 80});
    Show(140 * kNs);
    Sim().EndTime = 140 * kNs;
    QTest::keyClick(W().Canvas(), Qt::Key_F9);
    QApplication::processEvents();
    ASSERT_TRUE(W().HasSimulationResults());
    Paint();
  }
  QScrollBar* TimeBar() { return W().findChild<QScrollBar*>(QStringLiteral("ScrollBarOriz")); }
  // With ZELK_SCREENSHOT_DIR set, the window as it stands goes there as Name.
  void Picture(const char* name) {
    if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR")) {
      QApplication::processEvents();
      W().grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name));
    }
  }
};

// The traces of each track are painted inside the vertical span of the
// track's widget, read from the window's own pixels.
TEST_F(GatesTiming, TracesArePaintedBesideTheirTrackWidgets) {
  OpenTiming();
  RunGates();
  // The run gave the gates' results: Y high while A and B both are.
  const TEdgeList y = EdgesOf("Y");
  ASSERT_GE(y.size(), 3u);
  EXPECT_EQ(y[y.size() - 2].second, tvHigh);
  EXPECT_GT(y[y.size() - 2].first, 40 * kNs);
  EXPECT_LT(y.back().first, 70 * kNs);
  W().RepaintDiagram();
  Paint();
  QWidget* client = W().PanelClient();
  const QImage image = client->grab().toImage();
  const QPoint canvasAt = W().Canvas()->mapTo(client, QPoint(0, 0));
  const int canvasHeight = W().Canvas()->height() - 17;
  struct TSpan {
    std::string Name;
    int Top, Bottom;
    int Hits = 0;
  };
  std::vector<TSpan> spans;
  for (const char* name : {"A", "B", "Y", "S"}) {
    TTrackControl& c = Control(name);
    ASSERT_TRUE(c.isVisible()) << name;
    const QPoint top = c.mapTo(client, QPoint(0, 0));
    spans.push_back({name, top.y(), top.y() + c.height() - 1});
  }
  int stray = 0;
  for (int y = canvasAt.y(); y < canvasAt.y() + canvasHeight; ++y)
    for (int x = canvasAt.x() + 4; x < canvasAt.x() + W().Canvas()->width() - 4; ++x) {
      if (image.pixelColor(x, y) != QColor(0, 0, 0)) continue;
      bool inside = false;
      for (TSpan& s : spans)
        if (y >= s.Top && y <= s.Bottom) {
          ++s.Hits;
          inside = true;
        }
      if (!inside) ++stray;
    }
  EXPECT_EQ(stray, 0) << "trace pixels beside no track widget";
  for (const TSpan& s : spans) EXPECT_GT(s.Hits, 0) << "no trace beside the widget of " << s.Name;
  Picture("timing-after-run.png");
}

// Delete Edges on A (0->1 at 20, 1->0 at 60, 0->1 at 100 ns) removes the
// pair that keeps the levels alternating; Undo and Redo restore exactly.
TEST_F(GatesTiming, DeletingAnEdgeKeepsTheLevelsAlternating) {
  OpenTiming();
  struct TCaseType {
    int64_t edge;
    TEdgeList after;
  };
  const TEdgeList before{{-10000, tvLow}, {20 * kNs, tvHigh}, {60 * kNs, tvLow}, {100 * kNs, tvHigh}};
  const TCaseType cases[] = {
      {20, {{-10000, tvLow}, {100 * kNs, tvHigh}}},
      {60, {{-10000, tvLow}, {20 * kNs, tvHigh}}},
      {100, {{-10000, tvLow}, {20 * kNs, tvHigh}, {60 * kNs, tvLow}}},
  };
  SetEdges("A", {20, 60, 100});
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.edge);
    ASSERT_EQ(EdgesOf("A"), before);
    Show(140 * kNs);
    Trigger("TimeDeleteEdge");
    ASSERT_EQ(W().EditMode(), ui::TEditMode::DeleteEdges);
    Click(At("A", c.edge * kNs + 2 * kNs));
    EXPECT_EQ(EdgesOf("A"), c.after);
    Trigger("TimeDeleteEdge");
    Trigger("EditUndo");
    EXPECT_EQ(EdgesOf("A"), before);
    Trigger("EditReDo");
    EXPECT_EQ(EdgesOf("A"), c.after);
    Trigger("EditUndo");
  }
}

std::vector<QString> GridTexts(QTableWidget* grid) {
  std::vector<QString> texts;
  for (int r = 0; r < grid->rowCount(); ++r) texts.push_back(grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
  return texts;
}

// Dragging the value cursor from S onto Y lists Y's entries at once.
TEST_F(GatesTiming, ValueGridFollowsTheDraggedCursor) {
  OpenTiming();
  RunGates();
  Trigger("TimeActivateValueCursor");
  ASSERT_TRUE(W().ValueWindowShown());
  Paint();
  Click(At("S", 50 * kNs));
  ASSERT_EQ(W().PointerModes(), 0);
  const std::vector<QString> onS = GridTexts(W().ValueGrid());
  auto* header = W().ValuePanel()->findChild<QLabel*>(QStringLiteral("ValueHeaderPanel"));
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->text().contains(QStringLiteral("S"))) << header->text().toStdString();
  // The drag, as the mouse does it.
  const QPoint from = At("S", 50 * kNs), to = At("Y", 50 * kNs);
  QTest::mouseMove(W().Canvas(), from);
  QTest::mousePress(W().Canvas(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(W().Canvas(), (from + to) / 2);
  QTest::mouseMove(W().Canvas(), to);
  QTest::mouseRelease(W().Canvas(), Qt::LeftButton, Qt::NoModifier, to);
  QApplication::processEvents();
  Paint();
  EXPECT_TRUE(header->text().contains(QStringLiteral("Y"))) << header->text().toStdString();
  const std::vector<QString> afterDrag = GridTexts(W().ValueGrid());
  EXPECT_NE(afterDrag, onS) << "the grid still lists S";
  // What a later refresh would list is already there.
  W().RepaintDiagram();
  Paint();
  EXPECT_EQ(GridTexts(W().ValueGrid()), afterDrag);
}

int CountColour(const QImage& image, const QRect& area, const QColor& colour) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

// The value panel grows to hold the rows of the track just chosen; the
// room comes from the diagram, whose view moves so that the cursor just
// placed near its right edge stays in sight with its sign and marks.
TEST_F(GatesTiming, GrowingValuePanelLeavesThePlacedCursorInSight) {
  OpenTiming();
  RunGates();
  Trigger("TimeActivateValueCursor");
  ASSERT_TRUE(W().ValueWindowShown());
  Paint();
  // The view scrolled so that 130 ns, inside the run, stands near the right edge.
  const int64_t t = 130 * kNs;
  D().SetScale(std::max<int64_t>(1, D().GetView().Scale / 2));
  D().ComputePanes();
  D().SetViewStart(std::max<int64_t>(0, D().GetView().ViewStart + t - D().DiagramXToTime(W().Canvas()->width() - 20)));
  W().RepaintDiagram();
  Paint();
  QWidget* panel = W().ValuePanel();
  const int panelBefore = panel->width();
  ASSERT_GT(At("Y", t).x(), W().Canvas()->width() - 30);
  Click(At("Y", t));
  ASSERT_EQ(W().PointerModes(), 0);
  ASSERT_GE(Sim().ValueCursorTime, 0);
  W().RepaintDiagram();
  Paint();
  ASSERT_GT(panel->width(), panelBefore) << "the panel did not grow: nothing to check";
  const QImage image = W().Canvas()->grab().toImage();
  const int x = static_cast<int>(D().TimeToDiagramX(Sim().ValueCursorTime));
  SCOPED_TRACE("cursor at x " + std::to_string(x) + " of " + std::to_string(image.width()));
  // The line, its V box on the left and the marks' reach on the right, all inside.
  EXPECT_GE(x - 11, 0);
  EXPECT_LE(x + 7, image.width() - 1);
  // And the panel left of nothing of it: the canvas ends where the panel begins.
  EXPECT_LE(W().Canvas()->mapTo(&W(), QPoint(image.width(), 0)).x(), panel->mapTo(&W(), QPoint(0, 0)).x());
  const QColor colour = W().Canvas()->Painter().Colours.Marker(TMarkerKind::Value);
  EXPECT_GT(CountColour(image, QRect(x - 11, 0, 12, 12), colour), 16) << "no V box";
  EXPECT_GT(CountColour(image, QRect(x, 14, 1, image.height() - 40), colour), (image.height() - 40) * 7 / 8);
  ASSERT_TRUE(D().IsValueCursorOnRow());
  EXPECT_GT(CountColour(image, QRect(x - 6, D().GetMarks().MarkA - 6, 13, 13), colour), 4) << "no mark on Y";
  Picture("timing-value-cursor-right.png");
}

// A cursor the user scrolled out of sight stays out of sight when the panel
// grows again: the view is the user's, not pulled back to the cursor.
TEST_F(GatesTiming, GrowingValuePanelLeavesAViewAwayFromTheCursorAlone) {
  OpenTiming();
  RunGates();
  Trigger("TimeActivateValueCursor");
  ASSERT_TRUE(W().ValueWindowShown());
  Paint();
  QWidget* panel = W().ValuePanel();
  const int panelBefore = panel->width();
  const int64_t t = 130 * kNs;
  Click(At("Y", t));
  ASSERT_GE(Sim().ValueCursorTime, 0);
  W().RepaintDiagram();
  Paint();
  ASSERT_GT(panel->width(), panelBefore) << "the panel did not grow: nothing to check";
  // Zoomed in on the run's start, the cursor right of the view.
  for (int i = 0; i < 4; ++i) Trigger("ViewZoomIn");
  D().SetViewStart(0);
  D().ComputePanes();
  D().SyncScrollBar();
  ASSERT_GT(D().TimeToDiagramX(Sim().ValueCursorTime), W().Canvas()->width()) << "the cursor is in sight";
  panel->setFixedWidth(panelBefore);
  W().RepaintDiagram();
  Paint();
  ASSERT_GT(panel->width(), panelBefore) << "the panel did not grow again";
  EXPECT_EQ(D().GetView().ViewStart, 0) << "the view jumped to the cursor";
}

// Magnifier, Magnify All, Back: the scroll bar goes back with the view, and
// an arrow click moves the view by a small visible step.
TEST_F(GatesTiming, BackMovesTheScrollBarAndArrowsStepVisibly) {
  OpenTiming();
  RunGates();
  QScrollBar* bar = TimeBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->singleStep(), 31);
  EXPECT_EQ(bar->pageStep(), 1000);
  Trigger("ViewMagnifierToggle");
  ASSERT_TRUE(D().GetMagnifierShown());
  Trigger("ViewMagnifierMagnifyAll");
  ASSERT_GT(D().GetView().ViewStart, 0);
  EXPECT_GT(bar->value(), 0);
  Trigger("ViewHistoryBack");
  EXPECT_EQ(D().GetView().ViewStart, 0);
  EXPECT_EQ(bar->value(), D().ScrollPosition());
  EXPECT_EQ(bar->value(), 0);
  const int64_t span = D().VisibleDuration();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QApplication::processEvents();
  EXPECT_GT(D().GetView().ViewStart, 0) << "an arrow click shows nothing";
  EXPECT_LT(D().GetView().ViewStart, span / 4) << "an arrow click throws the view away";
}

// The window opens on the screen, whether from saved bounds or beside the
// main window at the right edge of the screen.
TEST_F(GatesTiming, WindowOpensOnTheScreen) {
  struct TCaseType {
    const char* what;
    int left, top, width, height;
  };
  const QRect screen = suite::AvailableAreaFor(QRect(0, 0, 10, 10));
  const TCaseType cases[] = {
      {"beside the main window", -1, -1, -1, -1},
      {"saved far right", screen.right() + 400, 20, 653, 407},
      {"saved too large", 0, 0, screen.width() + 500, screen.height() + 300},
      {"saved above and left", -900, -700, 653, 407},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.what);
    Form().setGeometry(screen.right() - 510, screen.top() + 40, 500, 400);
    Form().Settings().TimingForm_Left = c.left;
    Form().Settings().TimingForm_Top = c.top;
    Form().Settings().TimingForm_Width = c.width;
    Form().Settings().TimingForm_Height = c.height;
    OpenTiming();
    EXPECT_TRUE(suite::FrameOnScreen(&W())) << W().frameGeometry().x() << "," << W().frameGeometry().y() << " "
                                            << W().frameGeometry().width() << "x" << W().frameGeometry().height();
    EXPECT_TRUE(screen.contains(W().geometry())) << W().geometry().x() << "," << W().geometry().y();
    Boxes().Answers.assign(8, platform::IDNO);
    W().close();
    QApplication::processEvents();
    ASSERT_EQ(Form().TimingWindow(), nullptr);
  }
}

std::vector<std::string> TrackNames(TTimingDiagram& d) {
  std::vector<std::string> names;
  for (int i = 0; i < d.TrackCount(); ++i) names.push_back(d.Track(i)->Name);
  return names;
}

// Arrow, Home and End keys with the pointer over a track widget move that
// track, wherever the keyboard focus is in the window.
TEST_F(GatesTiming, KeysOverATrackWidgetMoveTheTrack) {
  OpenTiming();
  const std::vector<std::string> start = TrackNames(D());
  ASSERT_EQ(start, (std::vector<std::string>{"A", "B", "Y", "S"}));
  struct TCaseType {
    Qt::Key key;
    const char* track;
    std::vector<std::string> after;
  };
  const TCaseType cases[] = {
      {Qt::Key_Up, "Y", {"A", "Y", "B", "S"}},   {Qt::Key_Left, "Y", {"Y", "A", "B", "S"}},
      {Qt::Key_Down, "Y", {"A", "Y", "B", "S"}}, {Qt::Key_Right, "A", {"Y", "A", "B", "S"}},
      {Qt::Key_End, "Y", {"A", "B", "S", "Y"}},  {Qt::Key_Home, "S", {"S", "A", "B", "Y"}},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    TTrackControl& control = Control(c.track);
    QTest::mouseMove(&control, QPoint(control.width() / 2, control.height() / 2));
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &W() ? focus : static_cast<QWidget*>(&W()), c.key);
    QApplication::processEvents();
    EXPECT_EQ(TrackNames(D()), c.after);
  }
  // The focus on a tool button: the keys still reach the tracks.
  QToolButton* button = nullptr;
  for (QToolButton* b : W().ToolBarView()->findChildren<QToolButton*>())
    if (b->isVisible()) button = b;
  ASSERT_NE(button, nullptr);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setFocus();
  TTrackControl& y = Control("Y");
  QTest::mouseMove(&y, QPoint(y.width() / 2, y.height() / 2));
  QTest::keyClick(button, Qt::Key_Home);
  QApplication::processEvents();
  EXPECT_EQ(TrackNames(D()).front(), "Y");
}

// The markers carry their signs: the start's triangle, the end's, the home
// cursor's H box, the value cursor's V box and marks, the time meter's
// dashed I and II; the meter shows the time between its cursors.
TEST_F(GatesTiming, MarkersShowTheirSignsAndTheMeterItsTime) {
  OpenTiming();
  RunGates();
  // End cursor at 180 ns, home cursor at 110 ns, value cursor on Y at
  // 50 ns, meter from 30 to 90 ns.
  Show(200 * kNs);
  Trigger("TimeMoveEndCursor");
  Click(At("A", 180 * kNs));
  Trigger("TimeActivateHomeCursor");
  Click(At("A", 110 * kNs));
  Trigger("TimeActivateValueCursor");
  Paint();
  Click(At("Y", 50 * kNs));
  Trigger("TimeTimeCursors");
  Click(At("B", 30 * kNs));
  Click(At("B", 90 * kNs));
  ASSERT_EQ(W().PointerModes(), 0);
  ASSERT_GE(Sim().CursorITime, 0);
  ASSERT_GT(Sim().CursorIITime, Sim().CursorITime);
  // The value panel took room: the whole run in view again.
  Show(200 * kNs);
  const QImage image = W().Canvas()->grab().toImage();
  const zelk::TTimingColours& colours = W().Canvas()->Painter().Colours;
  const int h = image.height();
  struct TCaseType {
    const char* what;
    TMarkerKind kind;
    int64_t time;
    bool dashed;
  };
  const TCaseType cases[] = {{"start", TMarkerKind::Start, Sim().StartTime, false},
                             {"end", TMarkerKind::End, Sim().EndTime, false},
                             {"home", TMarkerKind::Home, Sim().MarkerTime, false},
                             {"value", TMarkerKind::Value, Sim().ValueCursorTime, false},
                             {"cursor I", TMarkerKind::CursorI, Sim().CursorITime, true},
                             {"cursor II", TMarkerKind::CursorII, Sim().CursorIITime, true}};
  for (const TCaseType& c : cases) {
    const int x = static_cast<int>(D().TimeToDiagramX(c.time));
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.time) + " x " + std::to_string(x));
    ASSERT_GE(c.time, 0);
    const QColor colour = colours.Marker(c.kind);
    // The sign at the top: more than the line's own 11 pixels there.
    EXPECT_GT(CountColour(image, QRect(x - 11, 0, 23, 12), colour), 16);
    // The line below it, dashed for the meter's cursors.
    const int line = CountColour(image, QRect(x, 14, 1, h - 40), colour);
    if (c.dashed) {
      EXPECT_GT(line, (h - 40) / 2);
      EXPECT_LT(line, (h - 40) * 7 / 8);
    } else {
      EXPECT_GT(line, (h - 40) * 7 / 8);
    }
  }
  // The value cursor's mark on Y's trace: a cross around the line.
  const int xv = static_cast<int>(D().TimeToDiagramX(Sim().ValueCursorTime));
  ASSERT_TRUE(D().IsValueCursorOnRow());
  EXPECT_GT(CountColour(image, QRect(xv - 6, D().GetMarks().MarkA - 6, 5, 13), colours.Marker(TMarkerKind::Value)), 4);
  // The meter reads the time between the cursors, on a label at the bottom.
  const zelk::TDiagramPainter& painter = W().Canvas()->Painter();
  EXPECT_EQ(painter.TimeMeterText().toStdString(),
            " " + TTimingDiagram::TimeText(Sim().CursorIITime - Sim().CursorITime, TTimeTextForm::Full) + " ");
  const QRect label = painter.TimeMeterLabel();
  ASSERT_FALSE(label.isEmpty());
  EXPECT_GT(label.top(), h - 20);
  EXPECT_GT(CountColour(image, label, colours.MeterLabelBack), label.width());
  EXPECT_GT(CountColour(image, label, colours.MeterLabelText), 10);
  Picture("timing-markers-meter.png");
}

// Edit Edges and Delete Edges show what a click would do under the pointer,
// and take it away when the pointer leaves the track.
TEST_F(GatesTiming, EditModesPreviewTheEdgeUnderThePointer) {
  OpenTiming();
  SetEdges("A", {20, 60, 100});
  Show(140 * kNs);
  struct TCaseType {
    const char* action;
    int64_t time;
    const char* status;
  };
  const TCaseType cases[] = {
      {"TimeEditEdge", 120, "Please click on the input signal to add new edges or to move an existing one"},
      {"TimeDeleteEdge", 62, "Please click on the input signal to delete the transitions, as highlighted"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.action);
    Trigger(c.action);
    Paint();
    QTest::mouseMove(W().Canvas(), At("Y", 10 * kNs));
    QApplication::processEvents();
    const QImage clean = W().Canvas()->grab().toImage();
    const QPoint p = At("A", c.time * kNs);
    QTest::mouseMove(W().Canvas(), p);
    QApplication::processEvents();
    EXPECT_EQ(W().StatusText(0), c.status);
    const QImage preview = W().Canvas()->grab().toImage();
    ASSERT_EQ(preview.size(), clean.size());
    int changed = 0, inRow = 0;
    const TTrackInfo* a = D().Track(TrackOf("A"));
    for (int y = 0; y < clean.height(); ++y)
      for (int x = 0; x < clean.width(); ++x)
        if (preview.pixel(x, y) != clean.pixel(x, y)) {
          ++changed;
          if (y >= a->RowPosition - 14 && y <= a->RowPosition + 5) ++inRow;
        }
    EXPECT_GT(inRow, 20) << "no preview on A's row";
    EXPECT_GE(changed, inRow);
    Picture(c.time == 120 ? "timing-edit-preview.png" : "timing-delete-preview.png");
    // Away from the inputs the preview goes, leaving the diagram as it was.
    QTest::mouseMove(W().Canvas(), At("Y", 10 * kNs));
    QApplication::processEvents();
    EXPECT_EQ(W().Canvas()->grab().toImage(), clean);
    Trigger(c.action);
    EXPECT_EQ(W().EditMode(), ui::TEditMode::Off);
  }
}

// The value panel: the link column from the cursor's row to its grid row,
// and each row's value and time in full at the panel's default width.
TEST_F(GatesTiming, ValuePanelLinksTheCursorAndShowsWholeRows) {
  OpenTiming();
  RunGates();
  Trigger("TimeActivateValueCursor");
  Paint();
  Click(At("Y", 50 * kNs));
  W().RepaintDiagram();
  Paint();
  auto* link = W().ValuePanel()->findChild<QWidget*>(QStringLiteral("PaintBoxValue"));
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isVisible());
  EXPECT_EQ(link->width(), 27);
  const QImage linkImage = link->grab().toImage();
  EXPECT_GT(CountColour(linkImage, linkImage.rect(), W().Canvas()->Painter().Colours.ValueLink), 20);
  // The link's top is level with the diagram's rows and the grid's first row.
  EXPECT_EQ(link->mapTo(&W(), QPoint(0, 0)).y(), W().Canvas()->mapTo(&W(), QPoint(0, 0)).y());
  QTableWidget* grid = W().ValueGrid();
  EXPECT_EQ(grid->viewport()->mapTo(&W(), QPoint(0, 0)).y(), link->mapTo(&W(), QPoint(0, 0)).y());
  const QImage cells = grid->viewport()->grab().toImage();
  const QFontMetrics metrics(grid->font());
  int rows = 0;
  for (int r = 0; r < grid->rowCount(); ++r) {
    const QTableWidgetItem* item = grid->item(r, 0);
    if (!item || item->text().isEmpty()) continue;
    ++rows;
    SCOPED_TRACE(item->text().toStdString());
    EXPECT_TRUE(item->text().contains(QStringLiteral("t= ")));
    const QRect rect = grid->visualItemRect(item);
    int left = cells.width(), right = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = 0; x < cells.width(); ++x)
        if (qGray(cells.pixel(x, y)) < 100) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, 0);
    EXPECT_LT(right + 3, cells.width()) << "the row runs into the border";
    EXPECT_GE(right - left, metrics.horizontalAdvance(item->text()) * 4 / 5) << "the row is cut short";
  }
  EXPECT_GE(rows, 2);
  Picture("timing-value-panel.png");
}

// Esc before a new home cursor is placed leaves no cursor and says so; a
// run that clears the edit lists leaves no edit named on Undo.
TEST_F(GatesTiming, HomeCursorEscAndUndoCaptionAfterARun) {
  OpenTiming();
  Show(140 * kNs);
  Trigger("TimeActivateHomeCursor");
  EXPECT_EQ(W().Action("TimeActivateHomeCursor")->text().toStdString(), "Hide Home Cursor");
  QTest::keyClick(W().Canvas(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(D().IsHomeCursorEnabled());
  EXPECT_EQ(W().Action("TimeActivateHomeCursor")->text().toStdString(), "Activate Home Cursor");
  EXPECT_FALSE(W().Action("TimeActivateHomeCursor")->isChecked());

  Trigger("TimeEditEdge");
  Click(At("A", 70 * kNs));
  ASSERT_TRUE(W().Action("EditUndo")->isEnabled());
  EXPECT_EQ(W().Action("EditUndo")->text().toStdString(), "Undo Edge Insert");
  Trigger("TimeEditEdge");
  Sim().EndTime = 140 * kNs;
  QTest::keyClick(W().Canvas(), Qt::Key_F9);
  QApplication::processEvents();
  ASSERT_TRUE(W().HasSimulationResults());
  EXPECT_FALSE(W().Action("EditUndo")->isEnabled());
  EXPECT_EQ(W().Action("EditUndo")->text().toStdString(), "Undo");
}

// Both tool bars show pictures only, every action has one, and at the
// window's default size none hides behind an overflow.
TEST_F(GatesTiming, ToolBarsShowPicturesWithoutOverflow) {
  OpenTiming();
  QApplication::processEvents();
  EXPECT_EQ(suite::ToolBarActionsWithoutIcon(&W()), QStringList());
  EXPECT_EQ(suite::ToolBarActionsInOverflow(&W()), QStringList());
  for (QToolBar* bar : {W().ToolBarTiming(), W().ToolBarView()})
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly) << bar->objectName().toStdString();
}

}  // namespace
}  // namespace timingwindow
