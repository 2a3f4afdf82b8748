/*
 * Edits three name lists (inputs, outputs, state variables) on three tabs and hands them to the
 * machine only when OK is pressed. Each page keeps Names and Original as parallel vectors; the
 * buttons change the vectors, then Sync rebuilds the visible list from them and Redraw repaints
 * the block symbol. LoadFrom replaces the built-in defaults and takes the snapshot that later
 * tells a rename from a new name. Accept checks the counts, rewrites the signal lists and then
 * walks the chart's objects. SetTargets has to be called before OK; with both targets null, OK
 * stores just the tab index and closes.
 */
#include "fsm/ui/InOutDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "fsm/ChartObjects.h"
#include "fsm/ChartModel.h"
#include "platform/HostServices.h"

namespace gant::ui {

namespace {

// One row of texts per page. The add button carries AddHint at first, RenameHint while a rename is
// pending and AddModeHint once it is done; EditHint belongs to the rename button.
struct TPageTexts {
  const char* Tab;
  const char* Default;
  const char* AddHint;
  const char* RenameHint;
  const char* EditHint;
  const char* DeleteHint;
  const char* AddModeHint;
  const char* Max;
  const char* Used;
};

// Indexed by page number, so the rows must stay in the order inputs, outputs, state variables.
const TPageTexts kTexts[3] = {
    {"Input", "IN", "Add Input", "Rename Input", "Edit Selected IN", "Delete selected Input", "Add Input",
     "The maximum number of Inputs is 8 !", "This Input signal name is already used!"},
    {"Output", "OUT", "Add Output", "Rename Output", "Edit Selected OUT", "Delete selected Output", "Add Output",
     "The maximum number of Outputs is 8 !", "This Output signal name is already used!"},
    {"State VARS", "X", "Add Var State", "Rename State Var", "Edit Selected Var", "Delete selected state Var",
     "Add State", "The maximum number of state variables is 6 !", "This State Variable name is already used!"},
};

// The wires of the state register, one per state variable.
class TRegisterBox : public QWidget {
 public:
  // The names are held by reference: each paint shows the owner's current list, and the vector
  // must stay in place as long as this widget can be painted.
  TRegisterBox(const std::vector<std::string>& names, QWidget* parent) : QWidget(parent), names_(names) {
    setFixedSize(150, 90);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(Qt::black);
    // Wire n enters at the left, runs to x and drops to an arrow at y = 85. Wire 0 turns at (135,
    // 8), wire 5 at (20, 68): later wires lie lower and turn earlier, so no two cross. Names past
    // the sixth are not drawn.
    for (int n = 0; n < static_cast<int>(names_.size()) && n < 6; ++n) {
      const int x = 135 - 23 * n, y = 12 * n + 8;
      p.drawLine(0, y, x, y);
      p.drawLine(x, y, x, 85);
      p.drawLine(x, 85, x + 5, 80);
      p.drawLine(x, 85, x - 5, 80);
    }
  }

 private:
  const std::vector<std::string>& names_;
};

}  // namespace

TInOutDialog::TInOutDialog(TSettings& options, TBox box, QWidget* parent)
    : QDialog(parent), options_(options), box_(std::move(box)) {
  setWindowTitle(QStringLiteral("IN-OUT"));
  setMinimumSize(350, 270);
  setMaximumSize(358, 350);
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  layout->addWidget(PageControl);
  for (int page = 0; page < 3; ++page) {
    TPage& pg = Pages[page];
    auto* sheet = new QWidget;
    auto* g = new QGridLayout(sheet);
    g->addWidget(new QLabel(QStringLiteral("New")), 0, 0);
    pg.Edit = new QLineEdit;
    pg.Edit->setMaxLength(3);
    g->addWidget(pg.Edit, 0, 1);
    pg.Add = new QToolButton;
    pg.Add->setText(QStringLiteral("+"));
    pg.Add->setToolTip(QString::fromLatin1(kTexts[page].AddHint));
    // Stays off until the user types or StartRename loads a name.
    pg.Add->setEnabled(false);
    g->addWidget(pg.Add, 0, 2);
    pg.List = new QListWidget;
    g->addWidget(pg.List, 1, 0, 4, 2);
    pg.Up = new QToolButton;
    pg.Up->setText(QStringLiteral("Up"));
    pg.Down = new QToolButton;
    pg.Down->setText(QStringLiteral("Down"));
    pg.Rename = new QToolButton;
    pg.Rename->setText(QStringLiteral("Ren"));
    pg.Rename->setToolTip(QString::fromLatin1(kTexts[page].EditHint));
    pg.Delete = new QToolButton;
    pg.Delete->setText(QStringLiteral("Del"));
    pg.Delete->setToolTip(QString::fromLatin1(kTexts[page].DeleteHint));
    g->addWidget(pg.Up, 1, 2);
    g->addWidget(pg.Down, 2, 2);
    g->addWidget(pg.Rename, 3, 2);
    g->addWidget(pg.Delete, 4, 2);
    // The state page has no Picture, its pointer stays null; Redraw therefore stops at page 1.
    if (page < 2) {
      pg.Picture = new QLabel;
      pg.Picture->setFixedSize(145, 185);
      pg.Picture->setScaledContents(true);
      g->addWidget(pg.Picture, 0, 3, 5, 1);
    } else {
      auto* column = new QVBoxLayout;
      registerBox_ = new TRegisterBox(pg.Names, sheet);
      column->addWidget(registerBox_);
      auto* images = new QHBoxLayout;
      // Counting down puts label 0 at the right end of the row, on the side where wire 0 comes
      // down.
      for (int k = 5; k >= 0; --k) {
        registerImages_[k] = new QLabel(QStringLiteral("FF"));
        registerImages_[k]->setFrameShape(QFrame::Box);
        registerImages_[k]->setFixedSize(20, 20);
        images->addWidget(registerImages_[k]);
      }
      column->addLayout(images);
      column->addWidget(new QLabel(QStringLiteral("State Register")));
      g->addLayout(column, 0, 3, 5, 1);
    }
    PageControl->addTab(sheet, QString::fromLatin1(kTexts[page].Tab));
    // The default counts as an original name too, so changing "IN" to "A" is a rename for Accept
    // and not a new signal.
    pg.Names = {kTexts[page].Default};
    pg.Original = {kTexts[page].Default};

    // Typed text is filtered character by character, with the length kept so far as the position;
    // results 0 and 8 are dropped. textEdited reports user edits only, so the setText below does
    // not call this handler again. It is skipped when nothing was filtered, since setText would
    // move the cursor to the end.
    connect(pg.Edit, &QLineEdit::textEdited, this, [this, page](const QString& typed) {
      std::string kept;
      for (QChar c : typed) {
        if (c.unicode() > 127) continue;
        const char k = FilterNameKey(kept.size(), 3, static_cast<char>(c.unicode()), TNameCase::Upper);
        if (k != 0 && k != 8) kept.push_back(k);
      }
      if (QString::fromStdString(kept) != typed) Pages[page].Edit->setText(QString::fromStdString(kept));
      Pages[page].Add->setEnabled(true);
    });
    // Return gets here even while the add button is disabled; AddOrRename leaves the list alone
    // when the text is empty.
    connect(pg.Edit, &QLineEdit::returnPressed, this, [this, page] { AddOrRename(page); });
    connect(pg.Add, &QToolButton::clicked, this, [this, page] { AddOrRename(page); });
    connect(pg.Rename, &QToolButton::clicked, this, [this, page] { StartRename(page); });
    connect(pg.List, &QListWidget::itemDoubleClicked, this, [this, page] { StartRename(page); });
    connect(pg.Delete, &QToolButton::clicked, this, [this, page] { DeleteSelected(page); });
    connect(pg.Up, &QToolButton::clicked, this, [this, page] { MoveSelected(page, -1); });
    connect(pg.Down, &QToolButton::clicked, this, [this, page] { MoveSelected(page, 1); });
  }
  auto* buttons = new QHBoxLayout;
  // Tool buttons are not default buttons of a QDialog, so Return in a name field adds the name
  // without closing the dialog.
  OkButton = new QToolButton;
  OkButton->setText(QStringLiteral("OK"));
  CancelButton = new QToolButton;
  CancelButton->setText(QStringLiteral("Cancel"));
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OkButton, &QToolButton::clicked, this, [this] { Accept(); });
  connect(CancelButton, &QToolButton::clicked, this, [this] { reject(); });
  // A stored index outside the three tabs is pulled back into 0..2.
  PageControl->setCurrentIndex(std::clamp(options_.InOut_TabIndex, 0, 2));
  // The list widgets are still empty here; Sync is what fills them from the default names.
  for (int page = 0; page < 3; ++page) Sync(page);
  Redraw();
}

// Replaces the names on all three pages, defaults included, so an empty signal list gives an empty
// page. The names loaded must be the ones the chart's objects use, as Accept looks those up
// through Original.
void TInOutDialog::LoadFrom(const TSignalLists& signals, const std::string& fileName) {
  fileName_ = fileName;
  Pages[0].Names.clear();
  Pages[1].Names.clear();
  Pages[2].Names.clear();
  for (const auto& i : signals.Inputs) Pages[0].Names.push_back(i.Name);
  for (const auto& o : signals.Outputs) Pages[1].Names.push_back(o.Name);
  for (const auto& s : signals.StateVars) Pages[2].Names.push_back(s.Name);
  for (int page = 0; page < 3; ++page) {
    Pages[page].Original = Pages[page].Names;
    Sync(page);
  }
  Redraw();
}

// Rebuilds the list widget from Names. The current row is read before clear() loses it and is
// restored by number: after deleting row 1 of 4 the next entry is selected, after deleting the
// last row none is restored.
void TInOutDialog::Sync(int page) {
  TPage& pg = Pages[page];
  const int row = pg.List->currentRow();
  pg.List->clear();
  for (const auto& n : pg.Names) pg.List->addItem(QString::fromStdString(n));
  if (row >= 0 && row < pg.List->count()) pg.List->setCurrentRow(row);
  if (page == 2) {
    for (int k = 0; k < 6; ++k) {
      registerImages_[k]->setVisible(k < static_cast<int>(pg.Names.size()));
      registerImages_[k]->setToolTip(k < static_cast<int>(pg.Names.size()) ? QString::fromStdString(pg.Names[k])
                                                                           : QString());
    }
    // The box reads the same vector but is not told of changes, so it needs an explicit repaint.
    registerBox_->update();
  }
}

// One symbol shows inputs and outputs together, so a change on either page refreshes both
// pictures.
void TInOutDialog::Redraw() {
  const QPixmap symbol = QPixmap::fromImage(BlockSymbol());
  for (int page = 0; page < 2; ++page) Pages[page].Picture->setPixmap(symbol);
}

// Finishes a pending rename when RenamePosition points at an entry, otherwise appends. A full list
// clears the field, while a name already in use leaves the text there for correction.
void TInOutDialog::AddOrRename(int page) {
  TPage& pg = Pages[page];
  const std::string text = pg.Edit->text().trimmed().toUpper().toStdString();
  const bool renaming = pg.RenamePosition >= 0 && pg.RenamePosition < static_cast<int>(pg.Names.size());
  const size_t limit = page == 2 ? kMaxStateVars : kMaxInputs;
  bool used = false;
  // The entry being renamed is skipped, so confirming it unchanged is not taken for a duplicate.
  for (size_t k = 0; k < pg.Names.size(); ++k)
    if (pg.Names[k] == text && !(renaming && static_cast<int>(k) == pg.RenamePosition)) used = true;
  // A rename does not lengthen the list, so it is allowed even when the page is full.
  if (!renaming && pg.Names.size() >= limit) {
    box_(kTexts[page].Max, platform::MB_OK | platform::MB_ICONWARNING);
    pg.Edit->clear();
  } else if (used) {
    // A rename onto another entry's name is refused too: the ports would clash.
    box_(kTexts[page].Used, platform::MB_OK | platform::MB_ICONWARNING);
  } else if (text.size() > kMaxNameLength) {
    box_("The maximum number of char is 31 !", platform::MB_OK | platform::MB_ICONERROR);
  } else if (!text.empty()) {
    if (renaming) {
      // Original keeps the old name on purpose: the pair old and new is what Accept carries into
      // the chart.
      pg.Names[pg.RenamePosition] = text;
      pg.RenamePosition = -1;
      pg.Add->setToolTip(QString::fromLatin1(kTexts[page].AddModeHint));
    } else {
      pg.Names.push_back(text);
      // The empty string marks an entry with no earlier name and keeps both vectors the same
      // length.
      pg.Original.push_back(std::string());
    }
    pg.Edit->clear();
    // clear() does not emit textEdited, so the button has to be switched off by hand.
    pg.Add->setEnabled(false);
  }
  Sync(page);
  Redraw();
}

// Only prepares the rename: the name goes into the edit field and the row is remembered. Names
// changes when AddOrRename runs.
void TInOutDialog::StartRename(int page) {
  TPage& pg = Pages[page];
  const int row = pg.List->currentRow();
  if (row < 0 || row >= static_cast<int>(pg.Names.size())) return;
  pg.Edit->setText(QString::fromStdString(pg.Names[row]));
  pg.Add->setToolTip(QString::fromLatin1(kTexts[page].RenameHint));
  pg.Add->setEnabled(true);
  pg.RenamePosition = row;
  pg.Edit->setFocus();
  pg.Edit->selectAll();
}

// Removes the entry from both vectors; the chart is untouched until OK. Deleting a name and adding
// it again keeps its uses in the chart, because Accept looks for the name and not for the entry.
void TInOutDialog::DeleteSelected(int page) {
  TPage& pg = Pages[page];
  const int row = pg.List->currentRow();
  if (row < 0 || row >= static_cast<int>(pg.Names.size())) return;
  pg.Names.erase(pg.Names.begin() + row);
  pg.Original.erase(pg.Original.begin() + row);
  // Keeps a pending rename on its entry: with row 3 being renamed, deleting row 1 moves the
  // position to 2. If the renamed entry itself goes, the text left in the field will be added as a
  // new name.
  if (pg.RenamePosition == row)
    pg.RenamePosition = -1;
  else if (pg.RenamePosition > row)
    --pg.RenamePosition;
  Sync(page);
  Redraw();
}

void TInOutDialog::MoveSelected(int page, int delta) {
  TPage& pg = Pages[page];
  const int row = pg.List->currentRow();
  const int to = row + delta;
  // The test on row is needed besides the one on to: with no selection row is -1, and Down would
  // give to = 0.
  if (row < 0 || to < 0 || to >= static_cast<int>(pg.Names.size())) return;
  std::swap(pg.Names[row], pg.Names[to]);
  // Original moves along with Names; otherwise a plain reordering would look like two renames to
  // Accept.
  std::swap(pg.Original[row], pg.Original[to]);
  if (pg.RenamePosition == row)
    pg.RenamePosition = to;
  else if (pg.RenamePosition == to)
    pg.RenamePosition = row;
  // Deselecting first keeps Sync from restoring the old row; the moved entry is then selected at
  // its new place.
  pg.List->setCurrentRow(-1);
  Sync(page);
  pg.List->setCurrentRow(to);
  Redraw();
}

// Checks, writes, then closes. The tab index is stored even when the lists are refused. Inputs may
// be empty, but at least one output and one state variable are required, and a refusal leaves the
// signal lists and the chart unchanged.
void TInOutDialog::Accept() {
  options_.InOut_TabIndex = PageControl->currentIndex();
  const auto& in = Pages[0].Names;
  const auto& out = Pages[1].Names;
  const auto& st = Pages[2].Names;
  const char* refusal = nullptr;
  if (in.size() > kMaxInputs)
    refusal = "The maximum number of Inputs is 8 !";
  else if (out.size() > kMaxOutputs)
    refusal = "The maximum number of Outputs is 8 !";
  else if (out.empty())
    refusal = "The minimum number of Outputs is 1 !";
  else if (st.size() > kMaxStateVars)
    refusal = "The maximum number of state variables is 6 !";
  else if (st.empty())
    refusal = "The minimum number of state variables is 1 !";
  if (refusal) {
    box_(refusal, platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  if (signals_) {
    // The lists are rebuilt from the names alone, in page order.
    signals_->Clear();
    for (const auto& n : in) signals_->Inputs.push_back({n});
    for (const auto& n : out) signals_->Outputs.push_back({n});
    for (const auto& n : st) signals_->StateVars.push_back({n});
  }
  if (chart_) {
    chart_->MaskStateCodes();
    chart_->ClearSelection();
    // Renames are carried into the objects, so a renamed signal stays where it was used.
    std::map<std::string, std::string> inRenames, outRenames;
    // Maps old names to new ones, skipping new and unchanged entries. Each use is looked up once,
    // so an exchange of names works: with A renamed to B and B to A, a slot holding A becomes B
    // and is not turned back.
    for (size_t k = 0; k < in.size(); ++k)
      if (!Pages[0].Original[k].empty() && Pages[0].Original[k] != in[k]) inRenames[Pages[0].Original[k]] = in[k];
    for (size_t k = 0; k < out.size(); ++k)
      if (!Pages[1].Original[k].empty() && Pages[1].Original[k] != out[k]) outRenames[Pages[1].Original[k]] = out[k];
    for (const auto& holder : chart_->Objects()) {
      TObjRecord& o = *holder;
      if (o.IsBox()) {
        // Renaming comes before the check for vanished names; the other way round a renamed output
        // would be cleared. With OUT renamed to Q, a slot "OUT" becomes "Q" and stays, while the
        // slot of a deleted output is emptied in place and the others do not shift.
        for (auto& slot : o.Outputs) {
          if (slot.empty()) continue;
          if (auto it = outRenames.find(slot); it != outRenames.end()) slot = it->second;
          if (std::find(out.begin(), out.end(), slot) == out.end()) slot.clear();
        }
      } else if (o.IsDecision()) {
        // An empty InputName passes through unharmed: the map holds no empty key, and clearing it
        // again changes nothing.
        if (auto it = inRenames.find(o.InputName); it != inRenames.end()) o.InputName = it->second;
        if (std::find(in.begin(), in.end(), o.InputName) == in.end()) o.InputName.clear();
      }
    }
  }
  accept();
}

// Draws the symbol off screen from the current page lists, so it shows edits not yet confirmed.
QImage TInOutDialog::BlockSymbol() const {
  QImage image(250, 194, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // Everything is placed from this point: the body spans x 33 to 105 and y 22 to 162.
  const int x0 = 45, y0 = 150;
  p.setPen(QColor(0x80, 0x80, 0x80));
  // Grey lines one pixel outside the right and bottom edges form a shadow.
  p.drawLine(x0 + 61, y0 - 127, x0 + 61, y0 + 13);
  p.drawLine(x0 + 61, y0 + 13, x0 - 12, y0 + 13);
  p.setPen(Qt::black);
  p.setBrush(QColor(0xFF, 0xFF, 0xE8));
  const QPoint body[4] = {{x0 - 12, y0 + 12}, {x0 - 12, y0 - 128}, {x0 + 60, y0 - 128}, {x0 + 60, y0 + 12}};
  p.drawPolygon(body, 4);
  p.setBrush(Qt::NoBrush);
  // Clock pin with its edge triangle, then the reset pin; its bubble and the bar over "Res" are
  // the usual signs for active low.
  p.drawLine(x0 + 8, y0 + 12, x0 + 8, y0 + 24);
  p.drawLine(x0 + 4, y0 + 12, x0 + 8, y0 + 8);
  p.drawLine(x0 + 8, y0 + 8, x0 + 12, y0 + 12);
  p.drawEllipse(QRect(QPoint(x0 + 36, y0 + 12), QPoint(x0 + 44, y0 + 20)));
  p.drawLine(x0 + 40, y0 + 20, x0 + 40, y0 + 24);
  const auto& in = Pages[0].Names;
  const auto& out = Pages[1].Names;
  for (int n = 0; n < static_cast<int>(in.size()); ++n) {
    // Pins are 16 pixels apart from y = 30; the eighth lies at 142, still above the bottom edge at
    // 162.
    const int y = y0 - 120 + 16 * n;
    p.drawLine(x0 - 12, y, x0 - 24, y);
  }
  for (int n = 0; n < static_cast<int>(out.size()); ++n) {
    const int y = y0 - 120 + 16 * n;
    p.drawLine(x0 + 60, y, x0 + 72, y);
  }
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(12);
  p.setFont(f);
  const QFontMetrics fm(f);
  QString name = QString::fromStdString(fileName_);
  // A name of 14 characters is shown whole; from 15 on it becomes the first 14 and three dots.
  if (name.size() >= 15) name = name.left(14) + "...";
  p.setPen(QColor(0x80, 0, 0));
  // drawText wants the baseline, so the ascent is added to make the given y the top of the text,
  // here and below.
  p.drawText(x0 - 8, y0 - 140 + fm.ascent(), name);
  p.setPen(Qt::blue);
  p.drawText(x0, y0 - 3 + fm.ascent(), QStringLiteral("CK"));
  p.drawText(x0 + 32, y0 + fm.ascent(), QStringLiteral("Res"));
  p.drawLine(x0 + 32, y0 - 1, x0 + 48, y0 - 1);
  for (int n = 0; n < static_cast<int>(in.size()); ++n)
    if (!in[n].empty()) p.drawText(x0 - 8, y0 - 125 + 16 * n + fm.ascent(), QString::fromStdString(in[n].substr(0, 3)));
  for (int n = 0; n < static_cast<int>(out.size()); ++n) {
    if (out[n].empty()) continue;
    const QString t = QString::fromStdString(out[n].substr(0, 3));
    // Right-aligned: the text width is subtracted so that the label ends just inside the right
    // edge.
    p.drawText(x0 + 59 - fm.horizontalAdvance(t), y0 - 125 + 16 * n + fm.ascent(), t);
  }
  return image;
}

}  // namespace gant::ui
