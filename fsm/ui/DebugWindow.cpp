/*
 * Turns the lists of a chart model into text, one line per entry, and lays them out in read-only
 * text boxes. Small formatting helpers build the pieces (number, coordinate pair, kind, direction)
 * and the line functions join them. The constructor does the whole job in one pass: it collects
 * the lines into ten arrays, then makes the widgets from them. The chart reference is not kept, so
 * later changes of the model do not show until a new window is made.
 */
#include "fsm/ui/DebugWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <vector>

#include "fsm/ChartModel.h"

namespace gant::ui {

std::string TDebugWindow::KindName(unsigned kind, bool condOutput) {
  static const char* const names[] = {"rettangolo", "romboD01", "romboD10", "romboS01",
                                      "romboS10",   "romboC01", "romboC10", "linea"};
  // A state and a conditional output share the kind BoxKind, so the flag has to be tested before
  // the table lookup, which would answer "rettangolo" for both.
  if (kind == BoxKind && condOutput) return "UscitaCond";
  if (kind < sizeof(names) / sizeof(names[0])) return names[kind];
  // A damaged file may carry any number; it still gets a line of its own.
  return "unknown kind " + std::to_string(kind);
}

std::string TDebugWindow::DirectionName(unsigned direction) {
  static const char* const names[] = {"lineaXL", "lineaXR", "lineaYU", "lineaYD"};
  // A direction outside 0..3 gives an empty text, which keeps the table from being read past its
  // end.
  return direction < 4 ? names[direction] : "";
}

namespace {

std::string N(int32_t v) { return std::to_string(v); }

std::string Pair(const TPoint& a, const TPoint& b) {
  return "  [" + N(a.X) + "  " + N(a.Y) + "]  [" + N(b.X) + "  " + N(b.Y) + "]";
}

std::string CondFlag(bool cond) { return cond ? "Cond" : "NonCond"; }

// A link end without an object prints as -1, so half-connected links can still be listed.
int32_t IdOf(const TObjRecord* o) { return o ? o->ID : -1; }

// The four link lists: "S"/"R" for a box or a decision at either end.
std::string LinkLine(const TLinkRecord& l, char from, char to, bool branch) {
  std::string line = "ID" + N(IdOf(l.Line)) + "  " + from + "I" + N(IdOf(l.Source)) + CondFlag(l.SourceIsCond) + "  " +
                     to + "F" + N(IdOf(l.Target)) + CondFlag(l.TargetIsCond);
  // The branch number tells which exit of a decision the line leaves from, so the caller asks for
  // it just for links whose source is a decision.
  if (branch) line += " Nodo" + N(l.Branch);
  return line;
}

}  // namespace

std::string TDebugWindow::ObjectLine(const TObjRecord& o, const char* gap) {
  return "ID" + N(o.ID) + gap + KindName(o.Kind, o.IsCondOutput != 0) + " " + DirectionName(o.Direction) +
         Pair(o.P1(), o.P2());
}

std::string TDebugWindow::ConnectionLine(const TObjRecord& o) {
  std::string line = "ID" + N(o.ID) + "  " + KindName(o.Kind, o.IsCondOutput != 0) + " " + Pair(o.Entry, o.Exit0);
  // A decision has two exits, so its second one follows as a third point.
  if (o.IsDecision()) line += "  [" + N(o.Exit1.X) + "  " + N(o.Exit1.Y) + "]";
  return line;
}

std::string TDebugWindow::LineListLine(const TObjRecord& o) {
  return "ID=" + N(o.ID) + ", " + DirectionName(o.Direction) + ", [(" + N(o.LineStart.X) + "," + N(o.LineStart.Y) +
         "),(" + N(o.LineEnd.X) + "," + N(o.LineEnd.Y) + ")]";
}

TDebugWindow::TDebugWindow(const TChartModel& chart, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FSMDebugWindow"));
  setWindowTitle(QStringLiteral("m-GNT Debug Window"));
  setGeometry(17, 58, 943, 643);
  auto* grid = new QGridLayout(this);
  const char* titles[] = {"LIsta Componenti", "LIsta Selezione", "Lista Puntiverifica", "Lista Puntiverificalinea",
                          "Lista Linee S-S",  "Lista Linee S-R", "Lista Lineer R-S",    "Lista LineeR-R",
                          "Lista LinneApp",   "ListaStatiApp"};
  const char* countTitles[] = {
      "Count=", "Count3=", "Count4=", "Count5=", "Count8=", "Count9=", "Count10=", "Count11=", "Count13=", "Count14="};
  // The index ties the arrays together: lists[n] belongs to titles[n], countTitles[n] and
  // memos_[n]. A new list needs an entry at the same place in each.
  std::vector<std::string> lists[10];
  for (const auto& o : chart.Objects()) lists[0].push_back(ObjectLine(*o, " "));
  for (const TObjRecord* o : chart.Selection) lists[1].push_back(ObjectLine(*o, "  "));
  for (const TObjRecord* o : chart.ConnectionList()) lists[2].push_back(ConnectionLine(*o));
  for (const TObjRecord* o : chart.LineList()) lists[3].push_back(LineListLine(*o));
  for (const auto& l : chart.BoxToBox()) lists[4].push_back(LinkLine(l, 'S', 'S', false));
  for (const auto& l : chart.BoxToDecision()) lists[5].push_back(LinkLine(l, 'S', 'R', false));
  for (const auto& l : chart.DecisionToBox()) lists[6].push_back(LinkLine(l, 'R', 'S', true));
  for (const auto& l : chart.DecisionToDecision()) lists[7].push_back(LinkLine(l, 'R', 'R', true));
  for (const auto& l : chart.LooseLines()) lists[8].push_back("ID" + N(l.LineID) + "  " + Pair(l.Start, l.End));
  for (const auto& u : chart.UnconnectedObjects())
    lists[9].push_back("ID" + N(u.ID) + "  " + Pair(u.Entry, u.Second) + "nodo(" + N(u.Number) + ")");
  // There are eleven text boxes but ten lists. The last box stays empty and has no heading, and
  // the test n < 10 keeps the ten-entry arrays from being read at index 10.
  for (int n = 0; n < 11; ++n) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo%1").arg(n + 1));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memos_[n] = memo;
    // Four boxes to a row, with two grid rows for each: heading above, text below. For n = 5 the
    // column is 1, the heading is in row 2 and the text in row 3.
    const int col = n % 4, row = (n / 4) * 2;
    if (n < 10) {
      auto* head = new QWidget(this);
      auto* title = new QLabel(QString::fromLatin1(titles[n]), head);
      auto* count = new QLabel(QString::fromLatin1(countTitles[n]) + QString::number(lists[n].size()), head);
      count->setObjectName(QStringLiteral("CountLabel%1").arg(n + 1));
      count->setStyleSheet(QStringLiteral("color: red"));
      counts_[n] = count;
      auto* hl = new QHBoxLayout(head);
      hl->setContentsMargins(0, 0, 0, 0);
      hl->addWidget(title);
      hl->addStretch(1);
      hl->addWidget(count);
      grid->addWidget(head, row, col);
      QString text;
      for (const std::string& line : lists[n]) text += QString::fromStdString(line) + QLatin1Char('\n');
      memo->setPlainText(text);
    }
    grid->addWidget(memo, row + 1, col);
  }
}

}  // namespace gant::ui
