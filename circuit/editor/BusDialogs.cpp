// The bus dialogs.

#include "circuit/editor/BusDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "circuit/editor/PropertiesDialog.h"
#include "platform/qt/QtText.h"

namespace zelk::ui {

namespace {

using platform::Q;

// An empty name shows as "(none)", so the caption still says something; the trailing blanks only
// pad the label.
std::string NameOrNone(const std::string& s) { return s.empty() ? std::string(" (none)  ") : s + "  "; }

// Adds a row with OK pushed to the right and wired to accept(). The button is made without a
// parent: it gets one when its row joins the layout, so the callers pass a layout already
// installed on the dialog.
QPushButton* AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setToolTip(QStringLiteral("Accept"));
  ok->setDefault(true);
  // Cancel answers Esc; QDialog does that without a visible button.
  row->addStretch(1);
  row->addWidget(ok);
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return ok;
}

// The alias column's editor: upper case, at most 6 characters, checked whole.
class TAliasDelegate : public QStyledItemDelegate {
 public:
  // With beep set, the validator of each editor sounds on a refused character.
  TAliasDelegate(bool beep, QObject* parent) : QStyledItemDelegate(parent), beep_(beep) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(6);
    // The validator is a child of the line edit, so it goes when the grid closes the cell's
    // editor.
    edit->setValidator(new TBusTextValidator(TBusText::Alias, beep_, edit));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
  }

 private:
  bool beep_;
};

}  // namespace

// Accepts ASCII letters and the underscore, plus the blank in a bus name. Digits and bytes beyond
// ASCII fail: "DATA_IN" passes, "D0" does not, and "MY BUS" passes as a name but not as a prefix
// or alias. Empty text is valid, which is how a line without an alias gets through.
bool IsValidBusText(const std::string& text, TBusText part) {
  const bool allowSpace = part == TBusText::Name;
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != '_' && !(allowSpace && c == ' ')) return false;
  }
  return true;
}

// At least two digits, so 5 gives "05" and 63 gives "63". Indexes of a bus need three bytes of the
// buffer, the end mark included.
std::string IndexText(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Checks the parts, encodes them into one text and decodes it again as a proof. An empty return
// has two meanings: a refusal, with ok false, or an unnamed bus, with ok true. Callers must
// therefore test ok and not the text.
std::string BuildBusNameText(const std::string& name, const std::string& prefix, const TBusAliasesArray& aliases,
                             bool& ok) {
  ok = IsValidBusText(name, TBusText::Name) && IsValidBusText(prefix, TBusText::Prefix);
  // One bad alias refuses the whole description; once ok is false, later aliases cannot set it
  // back.
  for (const std::string& a : aliases) ok = ok && IsValidBusText(a, TBusText::Alias);
  if (!ok) return std::string();
  std::string text;
  EncodeBusAliases(name, prefix, aliases, text);
  if (text.empty()) return text;  // an unnamed bus
  // The separators may appear only where the encoding put them.
  std::string n, p;
  TBusAliasesArray back;
  // Name and prefix must come back exactly as they went in, otherwise the text would be read later
  // as a different bus.
  ok = DecodeBusAliases(text, n, p, back) && n == name && p == prefix;
  return ok ? text : std::string();
}

TBusTextValidator::TBusTextValidator(TBusText part, bool beep, QObject* parent)
    : QValidator(parent), part_(part), beep_(beep) {}

// The text arrives by reference, so the upper-case form is written back and typed lower-case
// letters turn into capitals in the field. There is no Intermediate state, because each beginning
// of a valid text is valid too; Invalid makes the line edit refuse the keystroke.
QValidator::State TBusTextValidator::validate(QString& input, int&) const {
  if (part_ == TBusText::Alias) input = input.toUpper();
  if (IsValidBusText(input.toStdString(), part_)) return Acceptable;
  if (beep_) QApplication::beep();
  return Invalid;
}

// --- Label dialog ---------------------------------------------------------------------------

TBusLabelsDialog::TBusLabelsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Bus Properties: Show/Hide Bus Labels "));
  auto* column = new QVBoxLayout(this);
  auto* grid = new QFormLayout;
  // Box and label are references to the dialog's members, so each call both creates the widgets
  // and stores them for SetData and GetResult.
  auto row = [grid](const char* caption, QCheckBox*& box, QLabel*& text) {
    box = new QCheckBox(QString::fromLatin1(caption));
    text = new QLabel;
    text->setFrameShape(QFrame::StyledPanel);
    grid->addRow(box, text);
  };
  row("Bus Name:", NameBox, NameText);
  row("Prefix:", PrefixBox, PrefixText);
  row("Indexes:", IndexesBox, IndexText);
  row("Size:", SizeBox, SizeText);
  column->addLayout(grid);
  AddOkCancel(this, column);
}

// Loads the boxes from the bus and keeps a copy of its format. Call it before GetResult, which
// builds its answer on that copy.
void TBusLabelsDialog::SetData(const TBusFormat& format, const std::string& name, const std::string& prefix) {
  format_ = format;
  NameText->setText(Q(NameOrNone(name)));
  PrefixText->setText(Q(NameOrNone(prefix)));
  // The ui:: is needed: inside this class IndexText is the label, which hides the function. Lowest
  // index 8 and width 8 show " 08 .. 15".
  IndexText->setText(Q(" " + ui::IndexText(format.LowestIndex) + " .. " +
                       ui::IndexText(format.LowestIndex + format.Width - 1) + "  "));
  SizeText->setText(Q(std::to_string(format.Width) + "  "));
  // The flags say what is hidden while the boxes say what is shown, hence the negation.
  NameBox->setChecked(!(format.LabelFlags & kHideBusName));
  PrefixBox->setChecked(!(format.LabelFlags & kHidePrefix));
  IndexesBox->setChecked(!(format.LabelFlags & kHideIndexes));
  SizeBox->setChecked(!(format.LabelFlags & kHideSize));
  // A section with no text cannot be switched. Its box still shows the stored bit, and being
  // disabled it makes GetResult leave that bit alone.
  NameBox->setEnabled(!name.empty());
  NameText->setEnabled(!name.empty());
  PrefixBox->setEnabled(!prefix.empty());
  PrefixText->setEnabled(!prefix.empty());
  adjustSize();
}

// Returns the format given to SetData with only the label flags changed.
void TBusLabelsDialog::GetResult(TBusFormat& format) const {
  format = format_;
  int flags = format_.LabelFlags;
  auto put = [&flags](const QCheckBox* box, int bit) {
    if (!box->isEnabled()) return;  // a disabled box keeps its bit
    // Checked clears the hide bit, unchecked sets it; the other bits pass through.
    flags = box->isChecked() ? flags & ~bit : flags | bit;
  };
  put(NameBox, kHideBusName);
  put(PrefixBox, kHidePrefix);
  put(IndexesBox, kHideIndexes);
  put(SizeBox, kHideSize);
  format.LabelFlags = static_cast<int16_t>(flags);
}

// --- Index dialog ---------------------------------------------------------------------------

TBusIndexesDialog::TBusIndexesDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Bus Properties: Line Indexes"));
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  SizeText = new QLabel;
  NameText = new QLabel;
  form->addRow(QStringLiteral("Size:"), SizeText);
  form->addRow(QStringLiteral("Bus Name:"), NameText);
  column->addLayout(form);
  column->addWidget(new QLabel(QStringLiteral("Line Indexes Range:")));
  RangeList = new QListWidget;
  RangeList->setObjectName(QStringLiteral("RangeList"));
  column->addWidget(RangeList);
  AddOkCancel(this, column);
}

// Lists each range a bus of this width can take, so that the row number is the lowest index
// itself. A width outside 1 to kBusAliasCount returns false with the list left empty, and
// GetResult then reports no change.
bool TBusIndexesDialog::SetData(const TBusFormat& format, const std::string& name, const std::string& prefix) {
  format_ = format;
  RangeList->clear();
  if (format.Width < 1 || format.Width > kBusAliasCount) return false;
  SizeText->setText(Q(std::to_string(format.Width) + "  "));
  NameText->setText(Q(name.empty() ? std::string(" (none)  ") : "  " + name + "  "));
  // Lowest index + width - 1 never passes 63.
  for (int low = 0; low <= kBusAliasCount - format.Width; ++low)
    RangeList->addItem(Q("   " + prefix + IndexText(low) + " .. " + prefix + IndexText(low + format.Width - 1)));
  // A stored index too high for the width selects the last range: with 64 lines in all, width 8
  // and index 60 select row 56, "56 .. 63". GetResult then sees row 56 against the stored 60 and
  // reports a change.
  const int current = std::clamp<int>(format.LowestIndex, 0, kBusAliasCount - format.Width);
  RangeList->setCurrentRow(current);
  adjustSize();
  return true;
}

// True only when another range was chosen. The format is filled in either way, with the original
// values when the result is false.
bool TBusIndexesDialog::GetResult(TBusFormat& format) const {
  format = format_;
  const int row = RangeList->currentRow();
  if (row < 0 || row == format_.LowestIndex) return false;
  format.LowestIndex = static_cast<int16_t>(row);
  return true;
}

// --- Description editor ---------------------------------------------------------------------

TBusDescriptionDialog::TBusDescriptionDialog(QWidget* parent, bool beep) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Bus Description Editor"));
  auto* column = new QVBoxLayout(this);
  TitleText = new QLabel;
  column->addWidget(TitleText);
  auto* form = new QFormLayout;
  PrefixEdit = new QLineEdit;
  PrefixEdit->setObjectName(QStringLiteral("PrefixEdit"));
  // Four characters and the two index digits make a default name of at most 6, the width
  // RebuildDefaults pads to and the limit of an alias.
  PrefixEdit->setMaxLength(4);
  PrefixEdit->setAlignment(Qt::AlignCenter);
  PrefixEdit->setToolTip(QStringLiteral("Edit the bus line prefix (max 4 characters)"));
  PrefixEdit->setValidator(new TBusTextValidator(TBusText::Prefix, beep, PrefixEdit));
  PrefixEdit->setContextMenuPolicy(Qt::NoContextMenu);
  form->addRow(QStringLiteral("Prefix:"), PrefixEdit);
  column->addLayout(form);
  Grid = new QTableWidget(kBusAliasCount, 3);
  Grid->setObjectName(QStringLiteral("AliasGrid"));
  Grid->setHorizontalHeaderLabels({QStringLiteral(" Index"), QStringLiteral("  Default"), QStringLiteral("   Alias")});
  Grid->verticalHeader()->setVisible(false);
  Grid->setColumnWidth(0, 48);
  Grid->setColumnWidth(1, 62);
  Grid->setColumnWidth(2, 70);
  // The view does not take ownership of a delegate, so the grid is made its parent. Only the alias
  // column gets it; the other two cannot be edited.
  Grid->setItemDelegateForColumn(2, new TAliasDelegate(beep, Grid));
  Grid->setContextMenuPolicy(Qt::NoContextMenu);
  // Each cell gets its item here, because RebuildDefaults, SetData and GetData use the items
  // without a null check.
  for (int n = 0; n < kBusAliasCount; ++n) {
    auto* index = new QTableWidgetItem(Q("   " + IndexText(n)));
    // Enabled without the editable flag makes the cell read-only; the alias items keep the default
    // flags and can be edited.
    index->setFlags(Qt::ItemIsEnabled);
    auto* def = new QTableWidgetItem;
    def->setFlags(Qt::ItemIsEnabled);
    Grid->setItem(n, 0, index);
    Grid->setItem(n, 1, def);
    Grid->setItem(n, 2, new QTableWidgetItem);
  }
  column->addWidget(Grid);
  // The import and move commands have no behaviour: shown disabled.
  auto* commands = new QHBoxLayout;
  for (const char* hint :
       {"Import a Bus Wire Definition", "Move Up the current Wire Name", "Move Down the current Wire Name",
        "Delete the current Wire Name", "Delete All the Wire Names"}) {
    // The caption is the first two words of the hint, such as "Move Up" or "Delete All".
    auto* b = new QPushButton(QString::fromLatin1(hint).section(QLatin1Char(' '), 0, 1));
    b->setToolTip(QString::fromLatin1(hint));
    b->setEnabled(false);
    commands->addWidget(b);
  }
  column->addLayout(commands);
  AddOkCancel(this, column);
  // Connected after the grid is filled, since RebuildDefaults writes to its items.
  connect(PrefixEdit, &QLineEdit::textChanged, this, [this] { RebuildDefaults(); });
  resize(360, 420);
}

// Rewrites the default names from the prefix as it is now, right-aligned: prefix AD and index 5
// give "AD05", padded to "  AD05".
void TBusDescriptionDialog::RebuildDefaults() {
  const std::string prefix = PrefixEdit->text().toStdString();
  for (int n = 0; n < kBusAliasCount; ++n) {
    std::string name = prefix + IndexText(n);
    // The test also guards the subtraction, which is unsigned and would wrap for a name longer
    // than 6.
    if (name.size() < 6) name.insert(0, 6 - name.size(), ' ');
    Grid->item(n, 1)->setText(Q(" " + name));
  }
}

// The name and the kind of bus only affect the title. An alias array shorter than the grid is
// allowed; the rows past its end are blanked.
void TBusDescriptionDialog::SetData(const std::string& name, const std::string& prefix, TBusDescriptionOf bus,
                                    const TBusAliasesArray& aliases) {
  const bool existing = bus == TBusDescriptionOf::ExistingBus;
  TitleText->setText(
      Q(std::string(existing ? "Edit Bus Description for:" : "New Bus Description for:") + " " + name + " "));
  PrefixEdit->setText(Q(prefix));
  for (int n = 0; n < kBusAliasCount; ++n)
    Grid->item(n, 2)->setText(n < static_cast<int>(aliases.size()) ? Q(aliases[static_cast<size_t>(n)]) : QString());
  // Needed although the prefix field has its own signal: textChanged stays silent when the text is
  // the same, as with an empty prefix in a new dialog, and the default names would stay blank.
  RebuildDefaults();
}

// Replaces both arguments. The array always comes back with kBusAliasCount entries, and an alias
// that fails the check comes back empty instead of failing the call.
void TBusDescriptionDialog::GetData(std::string& prefix, TBusAliasesArray& aliases) const {
  prefix = PrefixEdit->text().toStdString();
  aliases.assign(kBusAliasCount, std::string());
  for (int n = 0; n < kBusAliasCount; ++n) {
    // Raised to upper case again because aliases put in by SetData never passed through the cell
    // editor's validator.
    const std::string a = Grid->item(n, 2)->text().toUpper().toStdString();
    // Whatever reached the grid is checked again.
    if (IsValidBusText(a, TBusText::Alias)) aliases[static_cast<size_t>(n)] = a.substr(0, 6);
  }
}

// --- New-bus wizard -------------------------------------------------------------------------

TBusNewExpertDialog::TBusNewExpertDialog(QWidget* parent, bool beep) : QDialog(parent), beep_(beep) {
  setWindowTitle(QStringLiteral(" New Bus Properties Expert"));
  auto* column = new QVBoxLayout(this);
  StepLabel = new QLabel;
  column->addWidget(StepLabel);
  pages_ = new QStackedWidget;
  column->addWidget(pages_);

  // Step 0: size.
  auto* size = new QWidget;
  auto* sizeBox = new QVBoxLayout(size);
  sizeBox->addWidget(new QLabel(QStringLiteral(" Bus Size:")));
  sizeBox->addWidget(new QLabel(QStringLiteral("Number of lines:")));
  SizeList = new QListWidget;
  SizeList->setObjectName(QStringLiteral("SizeList"));
  // The smallest bus has 2 lines, so row 0 stands for 2 and row 62 for 64; the handler below adds
  // the 2 back.
  for (int w = 2; w <= 64; ++w) SizeList->addItem(QString::asprintf("%4d", w));
  sizeBox->addWidget(SizeList);
  pages_->addWidget(size);
  connect(SizeList, &QListWidget::currentRowChanged, this, [this](int row) {
    // A row of -1 means no current row and would otherwise become a width of 1.
    if (row >= 0) format_.Width = static_cast<int16_t>(row + 2);
  });

  // Step 1: index range.
  auto* ranges = new QWidget;
  auto* rangeBox = new QVBoxLayout(ranges);
  rangeBox->addWidget(new QLabel(QStringLiteral(" Bus Indexes:")));
  rangeBox->addWidget(new QLabel(QStringLiteral("Line Indexes Range:")));
  RangeList = new QListWidget;
  RangeList->setObjectName(QStringLiteral("RangeList"));
  rangeBox->addWidget(RangeList);
  pages_->addWidget(ranges);
  connect(RangeList, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is the lowest index, as FillRanges lists the ranges from 0 up.
    if (row >= 0) format_.LowestIndex = static_cast<int16_t>(row);
  });

  // Step 2: name and description.
  auto* naming = new QWidget;
  auto* nameBox = new QVBoxLayout(naming);
  nameBox->addWidget(new QLabel(QStringLiteral(" Bus Name and Description:")));
  nameBox->addWidget(new QLabel(QStringLiteral("Bus Name:")));
  NameEdit = new QLineEdit;
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  NameEdit->setMaxLength(20);
  NameEdit->setAlignment(Qt::AlignCenter);
  NameEdit->setValidator(new TBusTextValidator(TBusText::Name, beep, NameEdit));
  NameEdit->setContextMenuPolicy(Qt::NoContextMenu);
  nameBox->addWidget(NameEdit);
  DescriptionButton = new QPushButton(QStringLiteral("Edit Bus Description"));
  DescriptionButton->setEnabled(false);
  nameBox->addWidget(DescriptionButton);
  nameBox->addStretch(1);
  pages_->addWidget(naming);
  // The name is kept without outer blanks while the field may still show them. With only blanks,
  // clear() runs this handler again with empty text, and the outer call then stores the same empty
  // name.
  connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && !text.isEmpty()) NameEdit->clear();  // only blanks: emptied
    name_ = trimmed.toStdString();
    DescriptionButton->setEnabled(!name_.empty());
  });
  connect(DescriptionButton, &QPushButton::clicked, this, [this] { EditDescription(); });

  // Step 3: label sections.
  auto* labels = new QWidget;
  auto* labelBox = new QVBoxLayout(labels);
  labelBox->addWidget(new QLabel(QStringLiteral(" Bus Segment Labels:")));
  NameBox = new QCheckBox;
  PrefixBox = new QCheckBox;
  IndexesBox = new QCheckBox;
  SizeBox = new QCheckBox;
  for (QCheckBox* b : {NameBox, PrefixBox, IndexesBox, SizeBox}) {
    labelBox->addWidget(b);
    // clicked comes from the user only, not from setChecked, so filling the page does not
    // recompute the flags from half-set boxes.
    connect(b, &QCheckBox::clicked, this, [this] { RecomputeFlags(); });
  }
  pages_->addWidget(labels);

  Tips = new QTextEdit;
  Tips->setReadOnly(true);
  Tips->setMaximumHeight(110);
  column->addWidget(Tips);

  auto* buttons = new QHBoxLayout;
  TipsButton = new QPushButton(QStringLiteral("Hide Tips"));
  PreviousButton = new QPushButton(QStringLiteral("Previous"));
  NextButton = new QPushButton(QStringLiteral("Next"));
  OKButton = new QPushButton(QStringLiteral("OK"));
  OKButton->setToolTip(QStringLiteral("Accept"));
  OKButton->setDefault(true);
  buttons->addWidget(TipsButton);
  buttons->addStretch(1);
  buttons->addWidget(PreviousButton);
  buttons->addWidget(NextButton);
  buttons->addWidget(OKButton);
  column->addLayout(buttons);
  connect(NextButton, &QPushButton::clicked, this, [this] { Next(); });
  connect(PreviousButton, &QPushButton::clicked, this, [this] { Previous(); });
  // OK is offered at each step. Steps not reached keep what Start was given, label flags included,
  // and the bus stays unnamed when the naming step was not reached.
  connect(OKButton, &QPushButton::clicked, this, [this] {
    // Accepted at step 0 the range starts at 0, as after Next.
    if (step_ == 0) format_.LowestIndex = 0;
    accept();
  });
  connect(TipsButton, &QPushButton::clicked, this, [this] {
    showTips_ = !showTips_;
    Tips->setVisible(showTips_);
    TipsButton->setText(showTips_ ? QStringLiteral("Hide Tips") : QStringLiteral("Show Tips"));
    adjustSize();
  });
  // With the width fixed, showing or hiding the tips changes only the height.
  setFixedWidth(378);
}

// Resets the wizard for another bus: first step, no name, prefix or aliases. A width outside 2 to
// 64 becomes 8, so the size list always has a row to select.
void TBusNewExpertDialog::Start(const TBusFormat& format, bool showTips) {
  format_ = format;
  if (format_.Width < 2 || format_.Width > 64) format_.Width = 8;
  step_ = 0;
  showTips_ = showTips;
  Tips->setVisible(showTips);
  TipsButton->setText(showTips ? QStringLiteral("Hide Tips") : QStringLiteral("Show Tips"));
  // Cleared here as well as through NameEdit, whose signal does not come when the field is already
  // empty.
  name_.clear();
  Prefix.clear();
  Aliases.assign(kBusAliasCount, std::string());
  NameEdit->clear();
  SizeList->setCurrentRow(format_.Width - 2);
  ShowStep();
}

// Brings the window in line with step_, which callers must set first and keep within 0 to 3, the
// range of the pages and tips. Next is hidden on the last step and Previous on the first.
void TBusNewExpertDialog::ShowStep() {
  static const char* const kTips[] = {
      "The number of lines of the bus. It cannot be changed once the bus is drawn.",
      "The range of line indexes. Sub-sets of a full bus are joined by splitters: lines with the same index "
      "connect.",
      "The bus name is unique in the circuit. A line is named by the prefix and its two-digit index (prefix AD "
      "and index 5 give AD05); an alias hides that default name.",
      "Which sections of the label show; the label is shown on the first segment only."};
  pages_->setCurrentIndex(step_);
  StepLabel->setText(QString::asprintf("Step %d of %d ", step_ + 1, 4));
  PreviousButton->setVisible(step_ >= 1);
  NextButton->setVisible(step_ <= 2);
  Tips->setPlainText(QString::fromLatin1(kTips[step_]));
  if (step_ == 2) {
    // Puts back the trimmed name, so outer blanks typed earlier are gone when the user returns to
    // this step.
    NameEdit->setText(Q(name_));
    NameEdit->setFocus();
  }
}

// Lists the ranges for the chosen width: 8 lines give 57 rows, the last "56 .. 63", and 64 lines
// give one. LowestIndex must already fit the width, as it selects the row.
void TBusNewExpertDialog::FillRanges() {
  RangeList->clear();
  for (int low = 0; low <= 64 - format_.Width; ++low)
    RangeList->addItem(Q(" " + IndexText(low) + " .. " + " " + IndexText(low + format_.Width - 1) + "  "));
  RangeList->setCurrentRow(format_.LowestIndex);
}

// Must run after naming, since the texts and the enabled boxes depend on the name and prefix
// entered.
void TBusNewExpertDialog::FillLabelsPage() {
  NameBox->setText(Q("Bus Name:  " + NameOrNone(name_)));
  PrefixBox->setText(Q("Prefix:  " + NameOrNone(Prefix)));
  IndexesBox->setText(Q("Indexes:  " + (" " + IndexText(format_.LowestIndex) + " .. " +
                                        IndexText(format_.LowestIndex + format_.Width - 1) + "  ")));
  SizeBox->setText(Q("Size:  " + std::to_string(format_.Width) + "  "));
  IndexesBox->setChecked(!(format_.LabelFlags & kHideIndexes));
  SizeBox->setChecked(!(format_.LabelFlags & kHideSize));
  NameBox->setEnabled(!name_.empty());
  // Name and prefix start checked whenever they have text, whatever the flags say. Going back and
  // forward again therefore checks a box the user had cleared, while indexes and size keep their
  // choice.
  NameBox->setChecked(!name_.empty());
  PrefixBox->setEnabled(!Prefix.empty());
  PrefixBox->setChecked(!Prefix.empty());
  // setChecked does not emit clicked, so the flags have to be brought up to date by hand.
  RecomputeFlags();
}

// Clears the low four bits and sets a hide bit for each unchecked box, leaving higher bits as they
// were. The disabled box of an empty name or prefix is unchecked, so its section is marked hidden.
void TBusNewExpertDialog::RecomputeFlags() {
  int flags = format_.LabelFlags & ~0xF;
  if (!NameBox->isChecked()) flags |= kHideBusName;
  if (!PrefixBox->isChecked()) flags |= kHidePrefix;
  if (!IndexesBox->isChecked()) flags |= kHideIndexes;
  if (!SizeBox->isChecked()) flags |= kHideSize;
  format_.LabelFlags = static_cast<int16_t>(flags);
}

// Prepares the page about to open, then advances. Leaving the naming step needs the labels filled;
// entering it needs nothing here, as ShowStep fills the name.
void TBusNewExpertDialog::Next() {
  if (step_ >= 3) return;
  if (step_ == 0) {
    // The width may have changed, and an old start could then run past 63: index 56 fits 8 lines
    // but with 16 would reach 71. The price is that a range chosen earlier is dropped on each pass
    // through the first step.
    format_.LowestIndex = 0;
    FillRanges();
  } else if (step_ == 2) {
    FillLabelsPage();
  }
  ++step_;
  ShowStep();
}

// Nothing is refilled on the way back, so the range list keeps its selection when returning from
// the naming step.
void TBusNewExpertDialog::Previous() {
  if (step_ <= 0) return;
  --step_;
  ShowStep();
}

// Edits the prefix and aliases in a modal dialog; they change only when it is accepted.
void TBusNewExpertDialog::EditDescription() {
  TBusDescriptionDialog dialog(this, beep_);
  dialog.SetData(name_, Prefix, TBusDescriptionOf::NewBus, Aliases);
  const QRect g = frameGeometry();
  // Centred on the wizard but at least 5 pixels from the left and top: a centre at x 100 and a
  // width of 360 give -80, which becomes 5.
  dialog.move(std::max(g.center().x() - dialog.width() / 2, 5), std::max(g.center().y() - dialog.height() / 2, 5));
  KeepOnScreen(&dialog);
  if (dialog.exec() == QDialog::Accepted) dialog.GetData(Prefix, Aliases);
}

// To be called after the wizard is accepted. The format and the tips choice are set even when the
// result is false; false means the name, prefix or aliases could not be encoded, and the text is
// then empty.
bool TBusNewExpertDialog::GetResult(TBusFormat& format, std::string& text, bool& showTips) const {
  format = format_;
  showTips = showTips_;
  bool ok = false;
  text = BuildBusNameText(name_, Prefix, Aliases, ok);
  return ok;
}

}  // namespace zelk::ui
