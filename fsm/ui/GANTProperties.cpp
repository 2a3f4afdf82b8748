/*
 * Lets the user edit the one selected object of a chart in a small tool window. Of four groups,
 * the one that fits the object is shown: state, condition, conditional output, or a note that
 * there is nothing to edit. SetChart stores the view and signal lists and calls Reload, which
 * rebuilds the lists and then calls Refresh to load the object's values. Edits go straight into
 * the object, and Changed then informs the owner and redraws the chart. Signal blockers and
 * updating_ keep values loaded by the program from being taken for user edits.
 */
#include "GANTProperties.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "GANTChartView.h"
#include "GANTGlobal.h"

namespace gant::ui {

namespace {

// Indexed by Kind - 1, because kind 0 is the box. Each text gives the directions of exits 0 and 1:
// "0 v\n1 >" means 0 leaves downwards and 1 to the right.
const char* const kKindTexts[6] = {"0 v\n1 >", "1 v\n0 >", "0 v\n< 1", "1 v\n< 0", "0 <\n> 1", "1 <\n> 0"};

QListWidget* CheckList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  // Without row selection, a click serves just to tick the check box.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  return list;
}

void FillChecks(QListWidget* list, const std::vector<std::string>& names) {
  // Setting flags and check states emits itemChanged. Unblocked, filling the list would run
  // OutputsChecked or InputChecked and overwrite the selected object's signals.
  QSignalBlocker block(list);
  list->clear();
  for (const auto& n : names) {
    // Passing the list to the constructor appends the item and gives the list ownership; clear()
    // deletes it later.
    auto* item = new QListWidgetItem(QString::fromStdString(n), list);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
  }
}

}  // namespace

TWinProperty::TWinProperty(TGANT_Options& options, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), options_(options) {
  setWindowTitle(QStringLiteral("Properties"));
  resize(304, 132);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 0, 3, 3);

  StateGroup = new QGroupBox(QStringLiteral(" State Block "), this);
  {
    auto* g = new QGridLayout(StateGroup);
    g->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    EditStateName = new QLineEdit;
    EditStateName->setMaxLength(2);
    g->addWidget(EditStateName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Code:")), 1, 0);
    codePanel_ = new QFrame;
    codePanel_->setFrameShape(QFrame::Panel);
    codePanel_->setFixedHeight(21);
    for (int n = 0; n < 8; ++n) {
      auto* b = new QToolButton(codePanel_);
      // Buttons are 17 wide at steps of 16, so neighbours share a border line. Reload sets the
      // panel width to match: with 3 variables the last button ends at 5 + 32 + 17 = 54 in a panel
      // of 62.
      b->setGeometry(5 + 16 * n, 2, 17, 17);
      b->setText(QStringLiteral("0"));
      b->setCursor(Qt::PointingHandCursor);
      connect(b, &QToolButton::clicked, this, [this, n] { CodeClicked(n); });
      CodeButtons[n] = b;
    }
    g->addWidget(codePanel_, 1, 1);
    ResetCheckBox = new QCheckBox(QStringLiteral("State at Reset activation"));
    g->addWidget(ResetCheckBox, 2, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Active Outputs:")), 0, 2);
    StateOutputCheckListBox = CheckList(StateGroup);
    g->addWidget(StateOutputCheckListBox, 1, 2, 2, 1);
  }
  ConditionGroup = new QGroupBox(QStringLiteral(" Condition Block "), this);
  {
    auto* g = new QGridLayout(ConditionGroup);
    for (int k = 0; k < 6; ++k) {
      auto* b = new QToolButton;
      b->setCheckable(true);
      b->setAutoExclusive(true);
      b->setFixedSize(33, 33);
      b->setText(QString::fromLatin1(kKindTexts[k]));
      b->setToolTip(QStringLiteral("Exits: ") + QString::fromLatin1(kKindTexts[k]).replace('\n', ' '));
      // clicked comes from the user and not from setChecked, so Refresh can mark a button without
      // changing the object. The kind decides where the exits lie, hence the new analysis through
      // Changed(true).
      connect(b, &QToolButton::clicked, this, [this, k] {
        TObjRecord* o = Selected();
        if (!o || !o->IsDecision()) return;
        o->Kind = static_cast<uint8_t>(k + 1);
        Changed(true);
      });
      KindButtons[k] = b;
    }
    // Places as on the form: D01 D10 / S01 S10 / C10 C01.
    g->addWidget(KindButtons[0], 0, 0);
    g->addWidget(KindButtons[1], 0, 1);
    g->addWidget(KindButtons[2], 1, 0);
    g->addWidget(KindButtons[3], 1, 1);
    g->addWidget(KindButtons[5], 2, 0);
    g->addWidget(KindButtons[4], 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Active Input:")), 0, 2);
    InputCheckListBox = CheckList(ConditionGroup);
    g->addWidget(InputCheckListBox, 1, 2, 2, 1);
  }
  CondOutputGroup = new QGroupBox(QStringLiteral(" Conditional Output Block "), this);
  {
    auto* g = new QVBoxLayout(CondOutputGroup);
    g->addWidget(new QLabel(QStringLiteral("Active Outputs:")));
    CondOutputsCheckListBox = CheckList(CondOutputGroup);
    g->addWidget(CondOutputsCheckListBox);
  }
  NothingGroup = new QGroupBox(QString(), this);
  {
    auto* g = new QVBoxLayout(NothingGroup);
    auto* label = new QLabel(QStringLiteral("No Property to Edit"));
    label->setAlignment(Qt::AlignCenter);
    g->addWidget(label);
  }
  // The groups share one layout. Hidden ones take no room, so the visible one fills the window.
  for (QGroupBox* box : {StateGroup, ConditionGroup, CondOutputGroup, NothingGroup}) layout->addWidget(box);

  connect(EditStateName, &QLineEdit::textEdited, this, [this](const QString& typed) {
    // Letters and digits only, lower case, at most two.
    std::string kept;
    for (QChar c : typed) {
      // This has to come before the cast to char, which would cut U+0141 down to 0x41 and let it
      // through as the letter A.
      if (c.unicode() > 127) continue;
      // The position passed is the count of characters kept so far, not the place in the typed
      // text, so a dropped character does not use up one of the two places. Results 0 and 8 add
      // nothing.
      const char k = FilterNameKey(kept.size(), 2, static_cast<char>(c.unicode()), 2);
      if (k != 0 && k != 8) kept.push_back(k);
    }
    // The field is rewritten just when the filter changed something, because setText moves the
    // cursor to the end.
    if (QString::fromStdString(kept) != typed) {
      QSignalBlocker block(EditStateName);
      EditStateName->setText(QString::fromStdString(kept));
    }
    if (updating_) return;
    TObjRecord* o = Selected();
    if (!o || !o->IsState()) return;
    o->Name = kept.substr(0, kMaxNameLength);
    Changed(false);
  });
  connect(ResetCheckBox, &QCheckBox::clicked, this, [this](bool on) {
    if (updating_) return;
    TObjRecord* o = Selected();
    if (!o || !view_) return;
    // The flag is cleared on the chart's objects first, so at most one is left as the reset state.
    // Unticking clears just this object and may leave the chart without one.
    if (on)
      for (const auto& other : view_->Chart().Objects()) other->IsReset = 0;
    o->IsReset = on ? 1 : 0;
    Changed(false);
  });
  connect(StateOutputCheckListBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem*) { OutputsChecked(StateOutputCheckListBox); });
  connect(CondOutputsCheckListBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem*) { OutputsChecked(CondOutputsCheckListBox); });
  // The item is passed on because InputChecked must know which input was clicked to untick the
  // others.
  connect(InputCheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { InputChecked(item); });
  ShowGroup(NothingGroup);
}

// Both pointers are kept without ownership, so they must outlive their use here or be replaced by
// another call. Null is accepted for either. After signals are added, removed or renamed, Reload
// has to run again, since the lists are filled there.
void TWinProperty::SetChart(TChartView* view, TSignalLists* lists) {
  view_ = view;
  signals_ = lists;
  Reload();
}

TObjRecord* TWinProperty::Selected() const {
  // Null unless exactly one object is selected. The edit handlers test for this, so nothing is
  // written while several objects are selected.
  if (!view_ || view_->Chart().Selection.size() != 1) return nullptr;
  return view_->Chart().Selection.front();
}

void TWinProperty::ShowGroup(QGroupBox* group) {
  for (QGroupBox* box : {StateGroup, ConditionGroup, CondOutputGroup, NothingGroup}) box->setVisible(box == group);
}

void TWinProperty::Reload() {
  ShowGroup(NothingGroup);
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
  // The lists come back unticked, so Refresh must follow to set the ticks of the selected object.
  FillChecks(StateOutputCheckListBox, outs);
  FillChecks(CondOutputsCheckListBox, outs);
  FillChecks(InputCheckListBox, ins);
  Refresh();
}

void TWinProperty::Refresh() {
  if (!view_) return;
  TObjRecord* o = Selected();
  // Kinds beyond Linea can come from damaged data and are treated like a line, with nothing to
  // edit.
  if (!o || o->IsLine() || o->Kind > Linea) {
    ShowGroup(NothingGroup);
    return;
  }
  auto checkOutputs = [o](QListWidget* list) {
    QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i) {
      const std::string name = list->item(i)->text().toStdString();
      bool on = false;
      // Outputs are matched by name and not by position. Empty slots are left out so that they
      // cannot match an output without a name.
      for (const auto& slot : o->Outputs) on = on || (!slot.empty() && slot == name);
      list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
  };
  if (o->IsState()) {
    ShowGroup(StateGroup);
    updating_ = true;
    const size_t s = signals_ ? std::min<size_t>(signals_->StateVars.size(), 8) : 0;
    for (size_t n = 0; n < s; ++n) {
      // The leftmost button is the highest bit. With 3 variables, code 6 shows as 1 1 0.
      bits_[n] = (o->Code >> (s - 1 - n)) & 1;
      CodeButtons[n]->setText(bits_[n] ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Lower case is for display; the object's own name stays as it is until the user types.
    EditStateName->setText(QString::fromStdString(o->Name).toLower());
    checkOutputs(StateOutputCheckListBox);
    ResetCheckBox->setChecked(o->IsReset != 0);
    updating_ = false;
    EditStateName->setFocus();
  } else if (o->IsCondBox()) {
    ShowGroup(CondOutputGroup);
    checkOutputs(CondOutputsCheckListBox);
  } else if (o->IsDecision()) {
    ShowGroup(ConditionGroup);
    QSignalBlocker block(InputCheckListBox);
    bool done = false;
    for (int i = 0; i < InputCheckListBox->count(); ++i) {
      // If several inputs carry the same name, done lets just the first one be ticked.
      const bool on = !done && !o->InputName.empty() && InputCheckListBox->item(i)->text().toStdString() == o->InputName;
      done = done || on;
      InputCheckListBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // A decision has kind 1 to 6, which gives index 0 to 5. The buttons are auto-exclusive, so the
    // former one is released by itself.
    KindButtons[o->Kind - 1]->setChecked(true);
  }
}

void TWinProperty::Changed(bool analyse) {
  if (Modified) Modified();
  if (!view_) return;
  // The analysis comes before the repaint so that the drawing uses its results. Changes of names,
  // codes and signals skip it.
  if (analyse) view_->Chart().AnalyzeChart();
  view_->Repaint();
  view_->UpdateSelectionFrame();
}

void TWinProperty::CodeClicked(int n) {
  TObjRecord* o = Selected();
  if (!o || !o->IsState() || !signals_) return;
  const int s = static_cast<int>(std::min<size_t>(signals_->StateVars.size(), 8));
  bits_[n] ^= 1;
  CodeButtons[n]->setText(bits_[n] ? QStringLiteral("1") : QStringLiteral("0"));
  int32_t code = 0;
  // Rebuilds the code from bits_ with the highest bit first: with 3 variables, bits 1 0 1 give 4 +
  // 0 + 1 = 5. This relies on Refresh having loaded bits_ from the same object.
  for (int k = 0; k < s; ++k) code += bits_[k] << (s - 1 - k);
  o->Code = code;
  Changed(false);
}

void TWinProperty::OutputsChecked(QListWidget* list) {
  TObjRecord* o = Selected();
  if (!o || !o->IsBox()) return;
  // Slots are cleared first, then row i goes to slot i. With rows 0 and 2 ticked, slot 1 stays
  // empty. Rows from kOutputSlots on are not stored.
  o->Outputs.fill(std::string());
  for (int i = 0; i < list->count() && i < kOutputSlots; ++i)
    if (list->item(i)->checkState() == Qt::Checked) o->Outputs[i] = list->item(i)->text().toStdString();
  Changed(false);
}

void TWinProperty::InputChecked(QListWidgetItem* item) {
  TObjRecord* o = Selected();
  if (!o || !o->IsDecision()) return;
  {
    // Makes the check boxes act like radio buttons. Without the blocker, each setCheckState that
    // changes an item would call this handler again. Clicking the ticked input leaves it ticked.
    QSignalBlocker block(InputCheckListBox);
    for (int i = 0; i < InputCheckListBox->count(); ++i)
      InputCheckListBox->item(i)->setCheckState(InputCheckListBox->item(i) == item ? Qt::Checked : Qt::Unchecked);
  }
  o->InputName = item->text().toStdString().substr(0, kMaxNameLength);
  Changed(false);
}

void TWinProperty::HideBySystem() {
  // Must be cleared before close(), because closeEvent reads it to decide whether the user wanted
  // the window gone. Closed this way, Prop_Visible keeps its value and the window can be shown
  // again later.
  shownByUser_ = false;
  close();
}

void TWinProperty::showEvent(QShowEvent* e) {
  shownByUser_ = true;
  QWidget::showEvent(e);
  // Kept on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    QRect g = frameGeometry();
    // Right and bottom are corrected before left and top, so in a window larger than the screen
    // the top left corner, with the title bar, stays reachable. A right edge at 2000 on a screen
    // ending at 1919 moves the window 81 to the left.
    if (g.right() > avail.right()) g.moveRight(avail.right());
    if (g.bottom() > avail.bottom()) g.moveBottom(avail.bottom());
    if (g.left() < 0) g.moveLeft(0);
    if (g.top() < 0) g.moveTop(0);
    // move() places the frame's corner, so the frame geometry is used for the comparison as well.
    if (g.topLeft() != frameGeometry().topLeft()) move(g.topLeft());
  }
}

void TWinProperty::closeEvent(QCloseEvent* e) {
  options_.Prop_Left = x();
  options_.Prop_Top = y();
  if (shownByUser_) options_.Prop_Visible = false;
  // Called after the options are written, so an owner reading them in the callback sees the new
  // position and visibility.
  if (Closed) Closed();
  QWidget::closeEvent(e);
}

}  // namespace gant::ui
