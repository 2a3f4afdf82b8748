// The tap and split dialogs.

#include "circuit/editor/TapDialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/editor/BusDialogs.h"
#include "platform/qt/QtText.h"

namespace zelk::ui {

namespace {

using platform::Q;

// The alias of a line, empty past the table (a value read from a file).
std::string AliasAt(const TBusAliasesArray& aliases, int line) {
  // The range is tested before the cast, because a negative line turned into size_t would become a
  // huge index.
  return line >= 0 && line < static_cast<int>(aliases.size()) && line < kBusAliasCount
             ? aliases[static_cast<size_t>(line)]
             : std::string();
}

// Strips spaces only, so tabs stay. Text of nothing but spaces returns early, since substr would
// throw with npos as its start. For "  D3 " the first kept position is 2 and the last 3, which
// gives a length of 2.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

// --- Tap dialog -------------------------------------------------------------------------------

TTapPropertiesDialog::TTapPropertiesDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Tap Properties"));
  auto* column = new QVBoxLayout(this);
  // Widgets and inner layouts are created without a parent; adding them to a layout that belongs
  // to this dialog hands them to Qt's parent tree, which deletes them with the dialog.
  auto* tapped = new QGroupBox(QStringLiteral(" Tapped Wire: "));
  auto* tappedBox = new QVBoxLayout(tapped);
  auto* current = new QHBoxLayout;
  current->addWidget(new QLabel(QStringLiteral("Current Alias (or Index): ")));
  Preview = new QLabel;
  Preview->setObjectName(QStringLiteral("Preview"));
  current->addWidget(Preview, 1);
  tappedBox->addLayout(current);
  tappedBox->addWidget(new QLabel(QStringLiteral("Available Wires:")));
  WireList = new QListWidget;
  WireList->setObjectName(QStringLiteral("WireList"));
  tappedBox->addWidget(WireList);
  column->addWidget(tapped);

  NextWireGroup = new QGroupBox(QStringLiteral(" Next Wire: "));
  auto* next = new QVBoxLayout(NextWireGroup);
  IncrementChoice = new QRadioButton(QStringLiteral("Increment Index:"));
  DecrementChoice = new QRadioButton(QStringLiteral("Decrement Index:"));
  next->addWidget(IncrementChoice);
  next->addWidget(DecrementChoice);
  column->addWidget(NextWireGroup);

  BusGroup = new QGroupBox(QStringLiteral(" Bus Data: "));
  auto* bus = new QFormLayout(BusGroup);
  BusName = new QLabel;
  FirstIndex = new QLabel;
  LastIndex = new QLabel;
  Size = new QLabel;
  bus->addRow(QStringLiteral("Bus Name: "), BusName);
  bus->addRow(QStringLiteral("First Index:"), FirstIndex);
  bus->addRow(QStringLiteral("Last Index:"), LastIndex);
  bus->addRow(QStringLiteral("Size: "), Size);
  column->addWidget(BusGroup);

  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  row->addStretch(1);
  row->addWidget(ok);
  column->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // This signal also comes when code changes the current row, not only on a user's click, which is
  // why Setup blocks it while filling the list.
  connect(WireList, &QListWidget::currentRowChanged, this, [this](int r) { ItemChosen(r); });
  // clicked is sent for a user's click but not for setChecked, so UpdateNextWire can set the
  // buttons without overwriting direction_ or calling itself again.
  connect(IncrementChoice, &QRadioButton::clicked, this, [this] {
    direction_ = 1;
    UpdateNextWire();
  });
  connect(DecrementChoice, &QRadioButton::clicked, this, [this] {
    direction_ = -1;
    UpdateNextWire();
  });
}

// Without a bus rowAliases_ is empty, so each row gives an empty alias and the callers fall back
// to the text of the list item.
std::string TTapPropertiesDialog::AliasOfRow(int row) const {
  return row >= 0 && row < static_cast<int>(rowAliases_.size()) ? rowAliases_[static_cast<size_t>(row)] : std::string();
}

// Fills the dialog from one tap and may be called again: list, aliases, label and error state are
// all rebuilt. Afterwards row r of the list stands for wire lowest_ + r, the mapping GetResult
// relies on.
void TTapPropertiesDialog::Setup(const TBusTapInfo& tap, TTapSequence sequence) {
  const bool nextWireMode = sequence == TTapSequence::Continue;
  const int32_t wireIndex = tap.WireIndex, lowestIndex = tap.LowestIndex, width = tap.Width;
  const TBusAliasesArray& aliases = tap.Aliases;
  const std::string& prefix = tap.ShortName;
  nextWireMode_ = nextWireMode;
  // Only the sign counts, and zero is taken as upwards.
  direction_ = static_cast<int32_t>(tap.Numbering) < 0 ? -1 : 1;
  NextWireGroup->setVisible(nextWireMode);
  rowAliases_.clear();
  // Holds until Setup returns. Otherwise setCurrentRow would call ItemChosen, which clears error_
  // and replaces label_ while they are being decided here.
  const QSignalBlocker block(WireList);
  WireList->clear();
  const bool connected = width >= 1;
  if (!connected) {
    // A width below 1 is the mark of an unconnected tap that UpdateNextWire tests; with lowest_ at
    // 0 the row number is the wire index itself.
    width_ = -1;
    lowest_ = 0;
    BusGroup->setTitle(QStringLiteral(" Not connected to a bus "));
    for (QLabel* l : {BusName, FirstIndex, LastIndex, Size}) {
      l->setText(QStringLiteral("  ---"));
      l->setEnabled(false);
    }
    for (int i = 0; i < kBusAliasCount; ++i) WireList->addItem(Q("  " + IndexText(i)));
  } else {
    // A width or lowest index read from a file is kept within the 64 lines.
    width_ = std::clamp(width, 1, kBusAliasCount);
    lowest_ = std::clamp(lowestIndex, 0, kBusAliasCount - width_);
    BusGroup->setTitle(QStringLiteral(" Bus Data: "));
    BusName->setText(Q("  " + (prefix.empty() ? std::string(" (unnamed)") : prefix)));
    FirstIndex->setText(Q("  " + IndexText(lowest_)));
    LastIndex->setText(Q("  " + IndexText(lowest_ + width_ - 1)));
    Size->setText(Q("  " + std::to_string(width_)));
    for (int i = 0; i < width_; ++i) {
      const std::string alias = AliasAt(aliases, lowest_ + i);
      // Empty aliases are stored too, which keeps positions in rowAliases_ equal to the rows of
      // the list.
      rowAliases_.push_back(alias);
      std::string text = (prefix.empty() ? std::string("   ") : prefix) + IndexText(lowest_ + i);
      if (!alias.empty()) text += "   " + alias;
      WireList->addItem(Q(text));
    }
  }
  const int count = WireList->count();
  // With lowest_ 8 and four rows, wire 10 selects row 2, while wire 12 is outside and takes the
  // error branch.
  if (wireIndex >= lowest_ && wireIndex < lowest_ + count) {
    const int row = wireIndex - lowest_;
    WireList->setCurrentRow(row);
    const std::string alias = AliasOfRow(row);
    label_ = alias.empty() ? WireList->item(row)->text().toStdString() : alias;
    error_ = false;
  } else {
    // The first row becomes current though the label still names the wire that was not found.
    // GetResult reads the row, not the label, so accepting without another choice returns lowest_.
    WireList->setCurrentRow(0);
    label_ = "  " + IndexText(wireIndex) + " ?";
    error_ = true;
  }
  // Called by hand because the blocked list sends no signal; both read the label and current row
  // settled above.
  ShowPreview();
  UpdateNextWire();
  adjustSize();
}

// Qt reports row -1 when the list has no current item, and item(-1) would be null. A real choice
// replaces an index that was out of range, so the error mark goes.
void TTapPropertiesDialog::ItemChosen(int row) {
  if (row < 0) return;
  const std::string alias = AliasOfRow(row);
  label_ = alias.empty() ? WireList->item(row)->text().toStdString() : alias;
  error_ = false;
  ShowPreview();
  UpdateNextWire();
}

// Trimming comes first, so that spaces before the "!" do not hide it. Only one "!" is removed: "
// !WR " gives "WR" with negated true, and "!!A" gives "!A", also negated.
std::string TTapPropertiesDialog::PreviewText(const std::string& label, bool& negated) {
  std::string text = Trim(label);
  negated = !text.empty() && text[0] == '!';
  if (negated) text.erase(0, 1);
  return text;
}

void TTapPropertiesDialog::ShowPreview() {
  bool negated = false;
  const std::string text = PreviewText(label_, negated);
  QFont f = Preview->font();
  // Set in both cases, because the font is the label's current one and may still carry the
  // overline of the previous wire.
  f.setOverline(negated);
  Preview->setFont(f);
  if (error_) {
    Preview->setText(Q(" " + text + " "));
    Preview->setStyleSheet(QStringLiteral("color: #ff0000;"));
  } else {
    Preview->setText(Q(text));
    // An empty style sheet takes away the red left by an earlier error.
    Preview->setStyleSheet(QString());
  }
}

// Offers the neighbours of the current row as the next wire. It must run after each change of row
// or direction_, as texts, enabling and the checked button all depend on them.
void TTapPropertiesDialog::UpdateNextWire() {
  if (!nextWireMode_) return;
  const int k = WireList->currentRow();
  const bool atStart = k < 1;
  // The unconnected list has 64 rows, so its last is 63; a bus of width 8 ends at row 7. These two
  // flags also keep item(k - 1) and item(k + 1) below from being asked for a row that does not
  // exist.
  const bool atEnd = width_ < 1 ? k > 62 : k >= width_ - 1;
  DecrementChoice->setText(QStringLiteral("Decrement Index: ") +
                           (atStart ? QString() : QStringLiteral(" ") + WireList->item(k - 1)->text()));
  IncrementChoice->setText(QStringLiteral("Increment Index: ") +
                           (atEnd ? QString() : QStringLiteral(" ") + WireList->item(k + 1)->text()));
  // The ends force the direction: the first row goes up, the last goes down, and rows between
  // follow direction_. On a bus of width 1 both flags hold, so increment is checked though both
  // buttons are disabled.
  const bool increment = atStart || (!atEnd && direction_ > 0);
  IncrementChoice->setEnabled(!atEnd);
  DecrementChoice->setEnabled(!atStart);
  // direction_ stays untouched, so the user's own choice returns once the row leaves the end that
  // forced the other one.
  IncrementChoice->setChecked(increment);
  DecrementChoice->setChecked(!increment);
}

// No current row counts as the first. Row 2 with lowest_ 8 returns wire 10. The direction comes
// from the button rather than direction_, so a direction forced at an end is what the caller gets;
// it carries a choice only after a Setup with TTapSequence::Continue.
void TTapPropertiesDialog::GetResult(int32_t& wireIndex, int32_t& direction) const {
  wireIndex = std::max(0, WireList->currentRow()) + lowest_;
  direction = IncrementChoice->isChecked() ? 1 : -1;
}

// --- Tap-group dialog -------------------------------------------------------------------------

TTapSelectionDialog::TTapSelectionDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Tap Indexes"));
  auto* column = new QVBoxLayout(this);
  IncrementButton = new QPushButton(QStringLiteral("Increment"));
  IncrementButton->setToolTip(QStringLiteral("Increment Wire Indexes <+>"));
  DecrementButton = new QPushButton(QStringLiteral("Decrement"));
  DecrementButton->setToolTip(QStringLiteral("Decrement Wire Indexes <->"));
  OKButton = new QPushButton(QStringLiteral("OK"));
  OKButton->setToolTip(QStringLiteral("Accept"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"));
  auto* steps = new QHBoxLayout;
  steps->addWidget(DecrementButton);
  steps->addWidget(IncrementButton);
  column->addLayout(steps);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(OKButton);
  row->addWidget(CancelButton);
  column->addLayout(row);
  // In a dialog an auto-default button takes over Enter while it has the focus; without this,
  // Enter after a step would step again instead of pressing OK.
  for (QPushButton* b : {IncrementButton, DecrementButton}) b->setAutoDefault(false);
  connect(IncrementButton, &QPushButton::clicked, this, [this] { Step(1); });
  connect(DecrementButton, &QPushButton::clicked, this, [this] { Step(-1); });
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The work is left to OnStep, which reports through down and up whether each direction is still
// possible. Both start false, so without a handler, or with one that leaves them alone, both
// buttons are disabled.
void TTapSelectionDialog::Step(int step) {
  bool down = false, up = false;
  if (OnStep) OnStep(*this, step, down, up);
  DecrementButton->setEnabled(down);
  IncrementButton->setEnabled(up);
}

void TTapSelectionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A step of 0 asks OnStep for the button states as the dialog appears, so the handler must be
  // set before showing it.
  Step(0);
}

void TTapSelectionDialog::keyPressEvent(QKeyEvent* event) {
  // Comparing the typed text instead of a key code accepts the sign from the main keys or the
  // number pad. The key is consumed even when its button is disabled.
  if (event->text() == QStringLiteral("+")) {
    if (IncrementButton->isEnabled()) IncrementButton->click();
    return;
  }
  if (event->text() == QStringLiteral("-")) {
    if (DecrementButton->isEnabled()) DecrementButton->click();
    return;
  }
  // Leaves the other keys to QDialog, which handles Enter and Escape.
  QDialog::keyPressEvent(event);
}

// --- Split dialog -----------------------------------------------------------------------------

TSplitPropertiesDialog::TSplitPropertiesDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Split Properties"));
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  NameText = new QLabel;
  PrefixText = new QLabel;
  form->addRow(QStringLiteral("Bus Name: "), NameText);
  form->addRow(QStringLiteral("Bus Prefix:"), PrefixText);
  column->addLayout(form);
  Picture = new QLabel;
  Picture->setAlignment(Qt::AlignCenter);
  column->addWidget(Picture);
  column->addWidget(new QLabel(QStringLiteral("Bus Connections:")));
  // Row n is bus line n; column 0 holds its index and columns 1 to 3 the three buses, the layout
  // SetData fills.
  Grid = new QTableWidget(kBusAliasCount, 4);
  Grid->setObjectName(QStringLiteral("ConnectionGrid"));
  Grid->setHorizontalHeaderLabels(
      {QStringLiteral(" Ind."), QStringLiteral("    A bus"), QStringLiteral("    B bus"), QStringLiteral("    C bus")});
  Grid->verticalHeader()->setVisible(false);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int widths[] = {38, 68, 68, 68};
  for (int c = 0; c < 4; ++c) Grid->setColumnWidth(c, widths[c]);
  column->addWidget(Grid, 1);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setToolTip(QStringLiteral("Accept"));
  ok->setDefault(true);
  row->addStretch(1);
  row->addWidget(ok);
  column->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setFixedWidth(291);
  resize(291, 436);
}

void TSplitPropertiesDialog::SetData(const TSplitWiringInfo& split) {
  const std::string& busName = split.BusName;
  const std::string& prefix = split.ShortName;
  const std::array<int32_t, 3>& lowestIndexes = split.LowestIndexes;
  const std::array<int32_t, 3>& widths = split.Widths;
  const TBusAliasesArray& aliases = split.Aliases;
  NameText->setText(Q(busName.empty() ? std::string(" (none)  ") : " " + busName));
  PrefixText->setText(Q(prefix.empty() ? std::string(" (none)  ") : " " + prefix));
  // The space after each last hex escape also ends it; directly followed by "B", the escape would
  // swallow that letter as another digit.
  static const char* const kArrows[] = {"A \xE2\x86\x92 B, C", "A \xE2\x86\x91 B, C", "A \xE2\x86\x90 B, C",
                                        "A \xE2\x86\x93 B, C"};
  // The mask keeps the index within the four entries whatever the value: 5 picks entry 1.
  Picture->setText(QString::fromUtf8(kArrows[split.Orientation & 3]));
  for (int n = 0; n < kBusAliasCount; ++n) {
    // The table owns its items and setItem deletes the one it replaces, so SetData can be called
    // repeatedly.
    Grid->setItem(n, 0, new QTableWidgetItem(Q("   " + IndexText(n))));
    for (int b = 0; b < 3; ++b) {
      const int32_t low = lowestIndexes[static_cast<size_t>(b)];
      const int32_t width = widths[static_cast<size_t>(b)];
      std::string text;
      // A bus with lowest index 8 and width 4 fills rows 8 to 11; the other rows get an empty
      // cell, which also clears text from an earlier call. A range beyond the table is cut off by
      // the loop over n.
      if (width > 0 && n >= low && n < low + width) {
        const std::string alias = AliasAt(aliases, n);
        if (!alias.empty()) {
          text = " " + alias;
        } else {
          text = prefix + IndexText(n);
          // Pads on the left to 7 characters, so a text of 3 gets 4 spaces. The test matters
          // because the unsigned subtraction would wrap for longer text.
          if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
        }
      }
      Grid->setItem(n, b + 1, new QTableWidgetItem(Q(text)));
    }
  }
}

}  // namespace zelk::ui
