/*
 * Shows the properties of the single selected chart object and writes each edit straight into its
 * record. SetChart binds a view and its signal lists, Reload rebuilds the check lists and code
 * buttons from the signals, and Refresh loads the selected object into the matching group. Edits
 * go the other way: a handler asks Selected for the object, changes it and calls Changed, which
 * reports the change and redraws the chart. Refresh fills the controls from the record, so it must
 * not set off those handlers; blocked signals and the updating_ flag see to that.
 */
#include "fsm/ui/Properties.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "fsm/ui/ChartView.h"
#include "fsm/ChartObjects.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"

namespace gant::ui {

namespace {

QListWidget* CheckList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  return list;
}

// Row i stands for signal i, an order OutputsChecked relies on. Signals are blocked because each
// new check state would emit itemChanged and overwrite the selected object from a half-filled
// list. The item flags leave out editing, so a row's text stays equal to the signal name.
void FillChecks(QListWidget* list, const std::vector<std::string>& names) {
  QSignalBlocker block(list);
  list->clear();
  for (const auto& n : names) {
    auto* item = new QListWidgetItem(QString::fromStdString(n), list);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
  }
}

// The six decision shapes with their exits: which vertex leaves on 0 and on 1
// (kinds 1..6: D01, D10, S01, S10, C01, C10).
struct TKindExits {
  char bottom, right, left;  // '0', '1' or 0 for none
};
// Row k belongs to Kind k + 1; the hints below and the button places follow the same order.
constexpr TKindExits kKindExits[6] = {{'0', '1', 0}, {'1', '0', 0}, {'0', 0, '1'},
                                      {'1', 0, '0'}, {0, '1', '0'}, {0, '0', '1'}};
const char* const kKindHints[6] = {"Exit 0 down, exit 1 right", "Exit 1 down, exit 0 right",
                                   "Exit 0 down, exit 1 left",  "Exit 1 down, exit 0 left",
                                   "Exit 0 left, exit 1 right", "Exit 1 left, exit 0 right"};

// Draws one decision shape in units of a sixteenth of the box width, so it scales with the icon.
// The centre is raised by two units to leave room for the exit at the bottom.
QIcon KindPicture(int k) {
  const TKindExits exits = kKindExits[k];
  return suite::DrawnIcon([exits](QPainter& p, const QRectF& box) {
    const qreal u = box.width() / 16.0;
    const QPointF c = box.center() - QPointF(0, 2 * u);
    const qreal r = 4.5 * u;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, std::max<qreal>(1.0, u * 0.8)));
    p.setBrush(QColor(255, 250, 205));
    const QPointF top(c.x(), c.y() - r), right(c.x() + r, c.y()), bottom(c.x(), c.y() + r), left(c.x() - r, c.y());
    p.drawPolygon(QPolygonF({top, right, bottom, left}));
    p.drawLine(top, top - QPointF(0, 2 * u));
    QFont f = p.font();
    f.setPixelSize(std::max(6, static_cast<int>(4.5 * u)));
    f.setBold(true);
    p.setFont(f);
    // A 0 in the table, unlike the character '0', means no exit at that vertex. For k = 0 this
    // draws a blue 0 downwards and a red 1 to the right, and nothing on the left.
    auto exit = [&](char bit, QPointF from, QPointF to, QRectF label) {
      if (!bit) return;
      p.setPen(QPen(bit == '1' ? QColor(200, 0, 0) : QColor(0, 0, 170), std::max<qreal>(1.0, u)));
      p.drawLine(from, to);
      p.drawText(label, Qt::AlignCenter, QString(QLatin1Char(bit)));
    };
    exit(exits.bottom, bottom, bottom + QPointF(0, 3 * u), QRectF(c.x() + u, bottom.y(), 4 * u, 4 * u));
    exit(exits.right, right, right + QPointF(3 * u, 0), QRectF(right.x(), c.y() - 5 * u, 4 * u, 4 * u));
    exit(exits.left, left, left - QPointF(3 * u, 0), QRectF(left.x() - 4 * u, c.y() - 5 * u, 4 * u, 4 * u));
  });
}

}  // namespace

// Fixed places as on the form: the client area stays 304 x 132 whatever
// group is shown, so the window never grows over the main window's edge.
TPropertiesWindow::TPropertiesWindow(TSettings& options, QWidget* parent)
    : QWidget(parent, Qt::Tool), options_(options) {
  // A tool window of the main window: above GANT's charts, which live in the
  // main window, yet below GANT's dialogs and every other program's windows.
  setWindowTitle(QStringLiteral("Properties"));
  setFixedSize(304, 132);
  // All four groups occupy this one rectangle; ShowGroup makes one of them visible.
  const QRect groupRect(3, 0, 297, 129);

  StateGroup = new QGroupBox(QStringLiteral(" State Block "), this);
  {
    auto* label = new QLabel(QStringLiteral("Name:"), StateGroup);
    label->setGeometry(8, 20, 44, 21);
    EditStateName = new QLineEdit(StateGroup);
    EditStateName->setMaxLength(2);
    EditStateName->setGeometry(54, 20, 40, 21);
    label = new QLabel(QStringLiteral("Code:"), StateGroup);
    label->setGeometry(8, 48, 44, 21);
    codePanel_ = new QFrame(StateGroup);
    codePanel_->setFrameShape(QFrame::Panel);
    codePanel_->setGeometry(54, 48, 14 + 16 * 8, 21);
    for (int n = 0; n < 8; ++n) {
      auto* b = new QToolButton(codePanel_);
      // The buttons are 17 wide at a step of 16, so neighbours overlap by one pixel. All eight are
      // created here and Reload shows as many as there are state variables.
      b->setGeometry(5 + 16 * n, 2, 17, 17);
      b->setText(QStringLiteral("0"));
      b->setCursor(Qt::PointingHandCursor);
      connect(b, &QToolButton::clicked, this, [this, n] { CodeClicked(n); });
      CodeButtons[n] = b;
    }
    ResetCheckBox = new QCheckBox(QStringLiteral("State at Reset activation"), StateGroup);
    ResetCheckBox->setGeometry(8, 98, 168, 22);
    label = new QLabel(QStringLiteral("Active Outputs:"), StateGroup);
    label->setGeometry(192, 14, 100, 18);
    StateOutputCheckListBox = CheckList(StateGroup);
    StateOutputCheckListBox->setGeometry(192, 32, 98, 90);
  }
  ConditionGroup = new QGroupBox(QStringLiteral(" Condition Block "), this);
  {
    // D01 D10 / S01 S10 / C10 C01, as on the form.
    const QPoint places[6] = {{11, 21}, {44, 21}, {11, 53}, {44, 53}, {44, 85}, {11, 85}};
    // The button index is Kind - 1, not the place on screen: k = 4 (C01) sits to the right of k =
    // 5 (C10).
    for (int k = 0; k < 6; ++k) {
      auto* b = new QToolButton(ConditionGroup);
      b->setCheckable(true);
      b->setAutoExclusive(true);
      b->setGeometry(QRect(places[k], QSize(33, 33)));
      b->setIcon(KindPicture(k));
      b->setIconSize(QSize(28, 28));
      b->setToolTip(QString::fromLatin1(kKindHints[k]));
      // clicked comes from the user only, so Refresh can check a button without writing the kind
      // back.
      connect(b, &QToolButton::clicked, this, [this, k] {
        TObjRecord* o = Selected();
        if (!o || !o->IsDecision()) return;
        o->Kind = static_cast<uint8_t>(k + 1);
        // Another kind moves the exits to other vertices, so the chart has to be analysed again
        // and not just repainted.
        Changed(TEditScope::Connections);
      });
      KindButtons[k] = b;
    }
    auto* label = new QLabel(QStringLiteral("Active Input:"), ConditionGroup);
    label->setGeometry(92, 14, 120, 18);
    InputCheckListBox = CheckList(ConditionGroup);
    InputCheckListBox->setGeometry(92, 32, 198, 90);
  }
  CondOutputGroup = new QGroupBox(QStringLiteral(" Conditional Output Block "), this);
  {
    auto* label = new QLabel(QStringLiteral("Active Outputs:"), CondOutputGroup);
    label->setGeometry(8, 16, 200, 18);
    CondOutputsCheckListBox = CheckList(CondOutputGroup);
    CondOutputsCheckListBox->setGeometry(8, 34, 281, 88);
  }
  NothingGroup = new QGroupBox(QString(), this);
  {
    auto* label = new QLabel(QStringLiteral("No Property to Edit"), NothingGroup);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, 0, groupRect.width(), groupRect.height());
  }
  for (QGroupBox* box : {StateGroup, ConditionGroup, CondOutputGroup, NothingGroup}) box->setGeometry(groupRect);

  connect(EditStateName, &QLineEdit::textEdited, this, [this](const QString& typed) {
    // Letters and digits only, lower case, at most two.
    std::string kept;
    for (QChar c : typed) {
      if (c.unicode() > 127) continue;
      const char k = FilterNameKey(kept.size(), 2, static_cast<char>(c.unicode()), TNameCase::Lower);
      if (k != 0 && k != 8) kept.push_back(k);
    }
    if (QString::fromStdString(kept) != typed) {
      QSignalBlocker block(EditStateName);
      EditStateName->setText(QString::fromStdString(kept));
    }
    if (updating_) return;
    TObjRecord* o = Selected();
    if (!o || !o->IsState()) return;
    // The filtered text is stored, not the raw input; an emptied field gives an empty name.
    o->Name = kept.substr(0, kMaxNameLength);
    Changed(TEditScope::Properties);
  });
  connect(ResetCheckBox, &QCheckBox::clicked, this, [this](bool on) {
    if (updating_) return;
    TObjRecord* o = Selected();
    if (!o || !view_) return;
    // At most one object carries the reset mark after a tick: it is taken from all objects first,
    // this one included, and then set here. Unticking may leave the chart without a reset state.
    if (on)
      for (const auto& other : view_->Chart().Objects()) other->IsReset = 0;
    o->IsReset = on ? 1 : 0;
    Changed(TEditScope::Properties);
  });
  // itemChanged also fires for changes made by the program, so code that fills these lists has to
  // block their signals.
  connect(StateOutputCheckListBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem*) { OutputsChecked(StateOutputCheckListBox); });
  connect(CondOutputsCheckListBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem*) { OutputsChecked(CondOutputsCheckListBox); });
  connect(InputCheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { InputChecked(item); });
  ShowGroup(NothingGroup);
}

// Either pointer may be null: without lists the check lists are empty, without a view the window
// shows that there is nothing to edit.
void TPropertiesWindow::SetChart(TChartView* view, TSignalLists* lists) {
  view_ = view;
  signals_ = lists;
  Reload();
}

// Null unless exactly one object is selected. Handlers ask again on every event, so no record
// pointer is kept between edits.
TObjRecord* TPropertiesWindow::Selected() const {
  if (!view_ || view_->Chart().Selection.size() != 1) return nullptr;
  return view_->Chart().Selection.front();
}

void TPropertiesWindow::ShowGroup(QGroupBox* group) {
  for (QGroupBox* box : {StateGroup, ConditionGroup, CondOutputGroup, NothingGroup}) box->setVisible(box == group);
}

// To be called when the signal lists have changed; for a new selection Refresh is enough.
void TPropertiesWindow::Reload() {
  // Shown first because Refresh returns without choosing a group when there is no view.
  ShowGroup(NothingGroup);
  // Capped at the eight buttons. Three variables give three visible buttons and a panel 14 + 48 =
  // 62 wide.
  const size_t s = signals_ ? std::min<size_t>(signals_->StateVars.size(), 8) : 0;
  codePanel_->setFixedWidth(static_cast<int>(14 + 16 * s));
  bits_.fill(0);
  for (size_t n = 0; n < 8; ++n) {
    CodeButtons[n]->setVisible(n < s);
    CodeButtons[n]->setText(QStringLiteral("0"));
    CodeButtons[n]->setToolTip(signals_ && n < signals_->StateVars.size() && n < 6
                                   ? QString::fromStdString(signals_->StateVars[n].Name)
                                   : QString());
  }
  std::vector<std::string> outs, ins;
  if (signals_) {
    for (const auto& o : signals_->Outputs) outs.push_back(o.Name);
    for (const auto& i : signals_->Inputs) ins.push_back(i.Name);
  }
  FillChecks(StateOutputCheckListBox, outs);
  FillChecks(CondOutputsCheckListBox, outs);
  FillChecks(InputCheckListBox, ins);
  Refresh();
}

void TPropertiesWindow::Refresh() {
  if (!view_) return;
  TObjRecord* o = Selected();
  // Lines and kinds above LineKind have no properties here.
  if (!o || o->IsLine() || o->Kind > LineKind) {
    ShowGroup(NothingGroup);
    return;
  }
  // Ticks a row if its name is in one of the object's slots, whichever slot that is. Unblocked,
  // the first change would make OutputsChecked rewrite all slots from a list only partly ticked.
  auto checkOutputs = [o](QListWidget* list) {
    QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i) {
      const std::string name = list->item(i)->text().toStdString();
      bool on = false;
      for (const auto& slot : o->Outputs) on = on || (!slot.empty() && slot == name);
      list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
  };
  if (o->IsState()) {
    ShowGroup(StateGroup);
    updating_ = true;
    const size_t s = signals_ ? std::min<size_t>(signals_->StateVars.size(), 8) : 0;
    for (size_t n = 0; n < s; ++n) {
      // The first state variable is the highest bit: with three variables, code 6 gives 1, 1, 0.
      bits_[n] = (o->Code >> (s - 1 - n)) & 1;
      CodeButtons[n]->setText(bits_[n] ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Lower case is for display; the record keeps its own spelling until the user edits the name.
    EditStateName->setText(QString::fromStdString(o->Name).toLower());
    checkOutputs(StateOutputCheckListBox);
    ResetCheckBox->setChecked(o->IsReset != 0);
    updating_ = false;
    // Selecting a state moves the keyboard focus to the name field, so it can be typed at once.
    EditStateName->setFocus();
  } else if (o->IsCondBox()) {
    ShowGroup(CondOutputGroup);
    checkOutputs(CondOutputsCheckListBox);
  } else if (o->IsDecision()) {
    ShowGroup(ConditionGroup);
    QSignalBlocker block(InputCheckListBox);
    // Only the first row with the name is ticked, even if two inputs should share it.
    bool done = false;
    for (int i = 0; i < InputCheckListBox->count(); ++i) {
      const bool on =
          !done && !o->InputName.empty() && InputCheckListBox->item(i)->text().toStdString() == o->InputName;
      done = done || on;
      InputCheckListBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    KindButtons[o->Kind - 1]->setChecked(true);
  }
}

// Modified is called even without a view. Only a change of connections needs the analysis, and it
// runs before the repaint so that the chart is drawn with the new result.
void TPropertiesWindow::Changed(TEditScope scope) {
  if (Modified) Modified();
  if (!view_) return;
  if (scope == TEditScope::Connections) view_->Chart().AnalyzeChart();
  view_->Repaint();
  view_->UpdateSelectionFrame();
}

// Flips one bit and rebuilds the whole code from bits_, which Refresh filled from the selected
// state. With three variables and bits 0, 1, 1 (code 3), a click on the first button gives 1, 1, 1
// and code 7.
void TPropertiesWindow::CodeClicked(int n) {
  TObjRecord* o = Selected();
  if (!o || !o->IsState() || !signals_) return;
  const int s = static_cast<int>(std::min<size_t>(signals_->StateVars.size(), 8));
  bits_[n] ^= 1;
  CodeButtons[n]->setText(bits_[n] ? QStringLiteral("1") : QStringLiteral("0"));
  int32_t code = 0;
  for (int k = 0; k < s; ++k) code += bits_[k] << (s - 1 - k);
  o->Code = code;
  Changed(TEditScope::Properties);
}

void TPropertiesWindow::OutputsChecked(QListWidget* list) {
  TObjRecord* o = Selected();
  if (!o || !o->IsBox()) return;
  // All slots are rewritten from the list, with the row number as the slot number: ticks in rows 0
  // and 2 fill slots 0 and 2 and leave slot 1 empty. Rows beyond the last slot are ignored.
  o->Outputs.fill(std::string());
  for (int i = 0; i < list->count() && i < kOutputSlots; ++i)
    if (list->item(i)->checkState() == Qt::Checked) o->Outputs[i] = list->item(i)->text().toStdString();
  Changed(TEditScope::Properties);
}

// Makes the check list behave like radio buttons. The clicked row ends up ticked even if the click
// had just cleared it, so an input can be exchanged here but not removed.
void TPropertiesWindow::InputChecked(QListWidgetItem* item) {
  TObjRecord* o = Selected();
  if (!o || !o->IsDecision()) return;
  {
    // Without the block each setCheckState would call this method again.
    QSignalBlocker block(InputCheckListBox);
    for (int i = 0; i < InputCheckListBox->count(); ++i)
      InputCheckListBox->item(i)->setCheckState(InputCheckListBox->item(i) == item ? Qt::Checked : Qt::Unchecked);
  }
  o->InputName = item->text().toStdString().substr(0, kMaxNameLength);
  Changed(TEditScope::Properties);
}

void TPropertiesWindow::HideBySystem() {
  // Must precede close(): closeEvent then leaves Prop_Visible as it was, so a hide by the program
  // is not remembered as the user's wish.
  shownByUser_ = false;
  close();
}

// Every showing sets the flag again, so a later close counts as the user's unless HideBySystem
// makes it.
void TPropertiesWindow::showEvent(QShowEvent* e) {
  shownByUser_ = true;
  QWidget::showEvent(e);
  // Kept on the screen, frame included.
  suite::KeepOnScreen(this);
}

void TPropertiesWindow::closeEvent(QCloseEvent* e) {
  // Its inner place, as every window's (suite::SavedPlaceOf).
  const QRect place = suite::SavedPlaceOf(this);
  // The place is saved on every close, whoever caused it.
  options_.Prop_Left = place.left();
  options_.Prop_Top = place.top();
  if (shownByUser_) options_.Prop_Visible = false;
  // Called after the options are updated, so the listener already sees the new values.
  if (Closed) Closed();
  QWidget::closeEvent(e);
}

}  // namespace gant::ui
