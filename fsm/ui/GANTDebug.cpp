/*
 * Shows the contents of a TMSFDesigner as text for debugging. The constructor reads the chart's
 * lists once, turns the entries into lines with ObjectLine and LinkLine, and fills a grid of
 * read-only text boxes with them. It does not hold on to the chart, so the window shows the state
 * at the time it was made.
 */
#include "GANTDebug.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <vector>

#include "GANTMSFProject.h"

namespace gant::ui {

std::string TFSMDebugWindow::KindName(unsigned kind) {
  static const char* const names[] = {"Rettangoli", "RomboD01", "RomboD10", "RomboS01", "RomboS10",
                                      "RomboC01",   "RomboC10", "Linea",    "null"};
  // The size is taken from the table itself, so adding a name moves the limit too. Kinds past the
  // end are printed with their number, not looked up.
  if (kind < sizeof(names) / sizeof(names[0])) return names[kind];
  return "unknown kind " + std::to_string(kind);
}

// Starts with the parts common to all objects, then adds what matters for the kind. A state named
// a1 with code 3 reads "ID=4 Rettangoli (20,40)-(60,60) state name=a1 code=3".
std::string TFSMDebugWindow::ObjectLine(const TObjRecord& o) {
  std::string line = "ID=" + std::to_string(o.ID) + " " + KindName(o.Kind) + " (" + std::to_string(o.X1) + "," +
                     std::to_string(o.Y1) + ")-(" + std::to_string(o.X2) + "," + std::to_string(o.Y2) + ")";
  if (o.IsBox()) {
    // The kind name is the same for both sorts of box, so this word is what tells them apart. The
    // std::string in the middle is needed because two plain literals cannot be added.
    line += (o.IsCondOutput ? " cond" : " state") + std::string(" name=") + o.Name + " code=" + std::to_string(o.Code);
    if (o.IsReset) line += " reset";
  } else if (o.IsDecision()) {
    line += " input=" + o.InputName;
  } else if (o.IsLine()) {
    line += " dir=" + std::to_string(o.Direction);
  }
  return line;
}

namespace {

std::string LinkLine(const TLinkRecord& l) {
  // A missing line, source or target is written as -1 and its pointer is not followed.
  return "Line=" + std::to_string(l.Line ? l.Line->ID : -1) + " Source=" + std::to_string(l.Source ? l.Source->ID : -1) +
         " Target=" + std::to_string(l.Target ? l.Target->ID : -1) + " Branch=" + std::to_string(l.Branch);
}

}  // namespace

TFSMDebugWindow::TFSMDebugWindow(const TMSFDesigner& chart, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FSMDebugWindow"));
  setWindowTitle(QStringLiteral("m-GNT Debug Window"));
  setGeometry(17, 58, 943, 643);
  auto* grid = new QGridLayout(this);
  const char* titles[] = {"LIsta Componenti",       "LIsta Selezione", "Lista Puntiverifica", "Lista Puntiverificalinea",
                          "Lista Linee S-S",        "Lista Linee S-R", "Lista Lineer R-S",    "Lista LineeR-R",
                          "Lista LinneApp",         "ListaStatiApp"};
  const char* countTitles[] = {"Count=",  "Count3=",  "Count4=",  "Count5=",  "Count8=",
                               "Count9=", "Count10=", "Count11=", "Count13=", "Count14="};
  std::vector<std::string> lists[10];
  for (const auto& o : chart.Objects()) lists[0].push_back(ObjectLine(*o));
  for (const TObjRecord* o : chart.Selection) lists[1].push_back(ObjectLine(*o));
  // The two analysis lists hold pointers to chart objects, so they go through the same formatter
  // as the components and can be compared line by line with the first box.
  for (const TObjRecord* o : chart.ConnectionList()) lists[2].push_back(ObjectLine(*o));
  for (const TObjRecord* o : chart.LineList()) lists[3].push_back(ObjectLine(*o));
  for (const auto& l : chart.BoxToBox()) lists[4].push_back(LinkLine(l));
  for (const auto& l : chart.BoxToDecision()) lists[5].push_back(LinkLine(l));
  for (const auto& l : chart.DecisionToBox()) lists[6].push_back(LinkLine(l));
  for (const auto& l : chart.DecisionToDecision()) lists[7].push_back(LinkLine(l));
  // Loose lines and unconnected objects have record types of their own, which carry the ID as a
  // number and not a pointer. They are therefore formatted here in place.
  for (const auto& l : chart.LooseLines())
    lists[8].push_back("Line=" + std::to_string(l.LineID) + " (" + std::to_string(l.Start.X) + "," +
                       std::to_string(l.Start.Y) + ")-(" + std::to_string(l.End.X) + "," + std::to_string(l.End.Y) + ")");
  for (const auto& u : chart.UnconnectedObjects())
    lists[9].push_back("ID=" + std::to_string(u.ID) + " Number=" + std::to_string(u.Number) + " Entry=(" +
                       std::to_string(u.Entry.X) + "," + std::to_string(u.Entry.Y) + ")");
  // Box n shows lists[n] under titles[n], so the order of filling above must match the titles. The
  // eleventh box has no list, and the n < 10 test guards the arrays of ten.
  for (int n = 0; n < 11; ++n) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo%1").arg(n + 1));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memos_[n] = memo;
    // Each block of four boxes takes two grid rows. For n = 9 the column is 1, the heading row 4
    // and the text row 5.
    const int col = n % 4, row = (n / 4) * 2;
    if (n < 10) {
      auto* head = new QWidget(this);
      auto* title = new QLabel(QString::fromLatin1(titles[n]), head);
      auto* count = new QLabel(QString::fromLatin1(countTitles[n]) + QString::number(lists[n].size()), head);
      count->setObjectName(QStringLiteral("CountLabel%1").arg(n + 1));
      count->setStyleSheet(QStringLiteral("color: red"));
      counts_[n] = count;
      // The layout and labels hang on head, and head and memo on the window, so Qt deletes them
      // with their parents.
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
