// A state machine in the timing window, as a student sees it after a run:
// the state code on the block's main row, the state's name on its "State"
// sub-row and in the value grid, "X" and "?" while the state is undefined.
// The machine is tests/data/fsm/toggle.fsm: states 0 "a" and 1 "b", inputs
// A and B, output Z; with A high it toggles on every rising clock edge.

#include <QLabel>
#include <QTableWidget>
#include <cstdlib>

#include "tests/common/TestPaths.h"
#include "tests/circuit/timing/ui/window/TimingWindowKit.h"
#include "circuit/timing/ui/TrackWidget.h"

namespace timingwindow {
namespace {

// Clock, a !Reset switch, switches holding A high and B low into the machine, Z on a display.
void BuildMachineCircuit(TCircuitDatabase& db) {
  simbuild::TCircuitBuilder b(db);
  TDigitComp* ck = b.Place(kindClock, "CK");
  TDigitComp* reset = b.Place(kindSwitch, "R");
  TDigitComp* high = b.Place(kindSwitch, "SA");
  TDigitComp* low = b.Place(kindSwitch, "SB");
  EXPECT_EQ(db.PrepareFSMFile((testing_support::DataDir() / "fsm" / "toggle.fsm").string()), TFSMFileCode::Ready);
  TDigitComp* machine = b.Place(kindFSM, "M");
  db.PendingFSM().Free();
  TDigitComp* z = b.Place(kindBitDisplay, "Z");
  // Block pins: 1 Ck, 2 !Res, 3 A, 4 B, 7 Z.
  b.Join(1, ck, 0);
  b.Join(1, machine, 1);
  b.Join(2, reset, 0);
  b.Join(2, machine, 2);
  b.Join(3, high, 0);
  b.Join(3, machine, 3);
  b.Join(4, low, 0);
  b.Join(4, machine, 4);
  b.Join(5, machine, 7);
  b.Join(5, z, 1);
  b.Wire();
  reset->InitialValue = 1;
  high->InitialValue = 1;
  low->InitialValue = 0;
}

class MachineTiming : public TTimingWindowFixture {
 protected:
  MachineTiming()
      : TTimingWindowFixture("machine.pbs", BuildMachineCircuit, [](ui::TMainWindow& form) {
          form.setGeometry(700, 300, 500, 400);
          form.Settings().TimingForm_Left = 0;
          form.Settings().TimingForm_Top = 0;
          form.Settings().TimingForm_Width = 760;
          form.Settings().TimingForm_Height = 560;
        }) {}

  int MachineTrack() { return TrackOf("M"); }
  TSignalList& StateList() { return *Store().Track(Component("M")->ObservedIndex, 0); }

  // F8, the block's sub-tracks expanded, a !Reset pulse after the first
  // rising edge (the machine is undefined until then), F9 over six clock
  // periods, the whole run in view.
  void OpenAndRun() {
    OpenTiming();
    Paint();
    ASSERT_GE(MachineTrack(), 0);
    W().SetCurrentTrack(MachineTrack());
    Trigger("SignalExpandSubTracks");
    ASSERT_TRUE(D().Track(MachineTrack())->Expanded);
    const int64_t period = Period();
    ASSERT_GT(period, 0);
    TSignalList& reset = *Store().Track(Component("R")->ObservedIndex, 0);
    reset.AddInputTransition(tvLow, period * 3 / 4);
    reset.AddInputTransition(tvHigh, period * 5 / 4);
    Sim().EndTime = 6 * period;
    Show(6 * period);
    QTest::keyClick(W().Canvas(), Qt::Key_F9);
    QApplication::processEvents();
    ASSERT_TRUE(W().HasSimulationResults()) << Form().StatusMessage();
    Show(Sim().StartTime);
  }

  // The diagram row k of the machine's track (0 main row, 1 "State").
  const TTrackRow* MachineRow(int k) {
    for (const TTrackRow& row : D().GetTrackRows())
      if (row.Status == TRowStatus::Drawn && row.Component == Component("M")->ObservedIndex && row.RowK == k)
        return &row;
    return nullptr;
  }

  // How far the dark pixels of Image inside Box differ from Text drawn at
  // the label's place in the painter's font: 0 when they are the same.
  int Mismatch(const QImage& image, const QRect& box, const QString& text, QPoint origin) {
    QImage drawn(image.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
      QPainter p(&drawn);
      p.setFont(W().Canvas()->Painter().Font);
      p.setPen(W().Canvas()->Painter().Colours.Text);
      p.drawText(origin, text);
    }
    int differ = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        // The label's navy and its blends with the background are bluish;
        // traces, outlines and the grid are not.
        const QRgb c = image.pixel(x, y);
        const bool ink = qBlue(c) - qRed(c) > 30 && qBlue(c) - qGreen(c) > 30;
        const bool want = qAlpha(drawn.pixel(x, y)) > 100;
        differ += ink != want;
      }
    return differ;
  }

  // The text among Candidates the painted label of the value that starts at
  // From and ends at To on diagram row Row reads best.
  std::string LabelRead(const QImage& image, const TTrackRow& row, int64_t from, int64_t to,
                        const std::vector<QString>& candidates) {
    const QFontMetrics metrics(W().Canvas()->Painter().Font);
    const int x1 = std::max<int>(0, static_cast<int>(D().TimeToDiagramX(from)));
    const int x2 = std::min<int>(image.width() - 1, static_cast<int>(D().TimeToDiagramX(to)));
    const QRect box(x1 + 3, row.Top + 2, std::max(1, x2 - x1 - 6), row.Bottom - row.Top - 2);
    const QPoint origin(x1 + 4, row.Top + 2 + metrics.ascent());
    QString best;
    int bestScore = INT32_MAX;
    for (const QString& c : candidates) {
      const int score = Mismatch(image, box, c, origin);
      if (score < bestScore) {
        bestScore = score;
        best = c;
      }
    }
    return best.toStdString();
  }

  void Picture(const char* name) {
    if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR")) {
      QApplication::processEvents();
      W().grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name));
    }
  }
};

// The captions of the expanded block name the state row, the clock, the
// reset and the machine's own inputs and output, in that order.
TEST_F(MachineTiming, SubTracksNamedAsTheMachine) {
  OpenAndRun();
  TTrackControl* control = W().TrackPanel()->Control(MachineTrack());
  ASSERT_NE(control, nullptr);
  std::vector<std::string> captions;
  for (int n = 0; n < control->SubTrackCount(); ++n)
    if (TSubTrackControl* s = control->GetSubTrack(n); s && s->isVisible()) captions.push_back(s->text().toStdString());
  // "!Reset" shows as "Reset" under its bar.
  EXPECT_EQ(captions, (std::vector<std::string>{"State", "CK", "Reset", "A", "B", "Z"}));
  // At the panel's default width each caption shows whole, inside the panel.
  const QWidget* panel = W().TrackPanel();
  EXPECT_EQ(panel->width(), 110);
  for (int n = 0; n < control->SubTrackCount(); ++n) {
    const TSubTrackControl* s = control->GetSubTrack(n);
    if (!s || !s->isVisible()) continue;
    SCOPED_TRACE(s->text().toStdString());
    const int needed = QFontMetrics(s->font()).horizontalAdvance(s->text());
    EXPECT_GE(s->contentsRect().width(), needed) << "the caption is cut";
    EXPECT_LE(s->x() + needed, panel->width()) << "the caption runs out of the panel";
  }
}

// Each stretch of the run reads on the main row as its code, on the
// "State" sub-row as its name; the undefined start reads "X" and "?".
TEST_F(MachineTiming, RowsShowTheCodeAndTheStateName) {
  OpenAndRun();
  W().RepaintDiagram();
  Paint();
  const testing_timing::TValueList values = testing_timing::Values(StateList());
  ASSERT_GE(values.size(), 4u);
  EXPECT_LT(values.front().second, 0) << "the machine starts undefined";
  const TTrackRow* main = MachineRow(0);
  const TTrackRow* state = MachineRow(1);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(state, nullptr);
  const QImage image = W().Canvas()->grab().toImage();
  const std::vector<QString> all = {"X", "?", "00", "01", "10", "11", "a", "b", "No Name!"};
  int seen = 0;
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    const int64_t from = std::max<int64_t>(0, values[i].first), to = values[i + 1].first;
    const int32_t v = values[i].second;
    SCOPED_TRACE("value " + std::to_string(v) + " from " + std::to_string(from));
    if (D().TimeToDiagramX(to) - D().TimeToDiagramX(from) < 40) continue;
    const std::string code = v < 0 ? "X" : v == 0 ? "00" : "01";
    const std::string name = v < 0 ? "?" : v == 0 ? "a" : "b";
    EXPECT_EQ(LabelRead(image, *main, from, to, all), code);
    EXPECT_EQ(LabelRead(image, *state, from, to, all), name);
    ++seen;
  }
  EXPECT_GE(seen, 3);
  Picture("timing-state-machine.png");
}

// The value cursor on the machine's row: the grid's rows read "State:",
// the code and the name, "?" for the undefined start.
TEST_F(MachineTiming, ValueGridShowsTheStateName) {
  OpenAndRun();
  Trigger("TimeActivateValueCursor");
  ASSERT_TRUE(W().ValueWindowShown());
  Paint();
  const TTrackRow* state = MachineRow(1);
  ASSERT_NE(state, nullptr);
  const int64_t period = Period();
  // Inside the stretch after the second rising edge after the reset.
  Click(QPoint(static_cast<int>(D().TimeToDiagramX(period * 5 / 2 + period / 4)), (state->Top + state->Bottom) / 2));
  ASSERT_EQ(W().PointerModes(), 0);
  W().RepaintDiagram();
  Paint();
  auto* header = W().ValuePanel()->findChild<QLabel*>(QStringLiteral("ValueHeaderPanel"));
  ASSERT_NE(header, nullptr);
  // The header names the track and the kind.
  EXPECT_TRUE(header->text().contains(QStringLiteral("State   (FSM Device)"))) << header->text().toStdString();
  QTableWidget* grid = W().ValueGrid();
  std::vector<QString> rows;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && !grid->item(r, 0)->text().isEmpty()) rows.push_back(grid->item(r, 0)->text());
  ASSERT_GE(rows.size(), 3u);
  bool sawA = false, sawB = false, sawUndefined = false;
  for (const QString& row : rows) {
    SCOPED_TRACE(row.toStdString());
    EXPECT_TRUE(row.startsWith(QStringLiteral("State: \""))) << "the row names the state";
    sawA |= row.contains(QStringLiteral("\"00\" \"a\""));
    sawB |= row.contains(QStringLiteral("\"01\" \"b\""));
    sawUndefined |= row.contains(QStringLiteral("\"??\" \"?\""));
    EXPECT_FALSE(row.contains(QStringLiteral("No Name!")));
  }
  EXPECT_TRUE(sawA);
  EXPECT_TRUE(sawB);
  EXPECT_TRUE(sawUndefined);
  // The cursor's own row is a named state.
  const QTableWidgetItem* cursor = grid->item(D().GetCursorGridRow(), 0);
  ASSERT_NE(cursor, nullptr);
  EXPECT_TRUE(cursor->text().contains(QStringLiteral("\"b\"")) || cursor->text().contains(QStringLiteral("\"a\"")))
      << cursor->text().toStdString();
  Picture("timing-state-machine-values.png");
}

}  // namespace
}  // namespace timingwindow
