// The component properties dialog.  Panels are stacked from the top and a
// setup hides those its kind does not use; the layout then shrinks the
// dialog, which takes the place of the pixel arithmetic of a fixed form.

#include "circuit/editor/PropertiesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "suite/ui/ScreenPlace.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/timing/ObservedSignal.h"
#include "platform/qt/QtText.h"

namespace zelk::ui {

namespace {

using platform::Q;

// Bits of the board rows, in list order.
const std::vector<std::string> kBoardInputs = {"!Reset", "!Int", "IA Port", "IB Port", "IC Port", "ID Port"};
// Entry i here is the bit of name i in kBoardInputs, and the two output tables pair up the same
// way. FillTracedList indexes both by one counter, so a name added to one list needs its bit at
// the same place in the other. The input and output bits share one 64-bit set and must not
// overlap: "IA Port" is bit 10 among the inputs, while "rA (IA)" is bit 11 among the outputs.
const std::vector<int> kBoardInputBits = {1, 3, 10, 12, 14, 16};
const std::vector<std::string> kBoardOutputs = {"!Sync",   "!ResOut", "!IntA",   "ClkOut",  "OA Port", "OB Port",
                                                "OC Port", "OD Port", "rA (IA)", "rB (IB)", "rC (IC)", "rD (ID)",
                                                "wA (OA)", "wB (OB)", "wC (OC)", "wD (OD)"};
const std::vector<int> kBoardOutputBits = {0, 2, 4, 5, 20, 22, 24, 26, 11, 13, 15, 17, 21, 23, 25, 27};

const char* const kLabelHint = "Insert or edit the component label";
const char* const kPeriodHint = "Choose a suitable Clock Period";
const char* const kClockLevelHint = "Chose a Initial Value for the Clock Signal";
const char* const kInputLevelHint = "Chose a Initial Value for the Input Signal";
const char* const kPushLevelHint = "Chose the Push-Button Value when it is Pressed";
const char* const kDipLevelHint = "Chose a Initial Value for the Input dip-switches";

std::string DipCaption(int kind) {
  switch (kind) {
    case kindDip4:
      return "Input 4 Dip-Sw";
    case kindDip4Bus:
      return "Input 4 Dip-Sw, bus";
    case kindDip8:
      return "Input 8 Dip-Sw";
    // Any kind other than the three named above gets this caption, so the function has text for
    // every argument.
    default:
      return "Input 8 Dip-Sw, bus";
  }
}

bool IsDip8(int kind) { return kind == kindDip8 || kind == kindDip8Bus; }

std::string MainTitle(const std::string& caption) { return " \"" + caption + "\" properties"; }

// Counts whole and fractional days from midnight of 30 December 1899, at 86,400,000 ms a day; a
// fraction of a millisecond is cut off. For example, 1.5 gives 129,600,000 ms, which is noon on 31
// December 1899.
QDateTime FromDelphiDate(double days) {
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
  return base.addMSecs(static_cast<qint64>(days * 86400000.0));
}

// Adds an empty framed panel at the bottom of the column, so the order of the calls is the order
// on screen. The panel's layout is a QVBoxLayout, and the constructor's static_casts of
// panel->layout() rely on that.
QFrame* NewPanel(QVBoxLayout* column) {
  auto* panel = new QFrame;
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(6, 4, 6, 2);
  column->addWidget(panel);
  return panel;
}

QListWidget* NewCheckList(const char* name) {
  auto* list = new QListWidget;
  list->setObjectName(QString::fromLatin1(name));
  list->setMinimumWidth(120);
  return list;
}

}  // namespace

// Builds every panel once with its controls; a setup later fills some of them and picks the
// visible ones through ShowPanels. Widgets are created without a parent because the layouts,
// already attached to the dialog, give them one, and with it their deletion.
TPropertiesDialog::TPropertiesDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Object Properties"));
  setWindowFlag(Qt::Tool);
  auto* outer = new QHBoxLayout(this);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  outer->addLayout(column, 1);

  // Label.
  panels_[pnLabel] = NewPanel(column);
  labelCaption_ = new QLabel(QStringLiteral("Label:"));
  EditLabel = new QLineEdit;
  EditLabel->setObjectName(QStringLiteral("EditLabel"));
  // The limit also holds for text set by the program: a longer label is cut to 31 characters when
  // a setup fills the field, and GetLabel then returns the cut text.
  EditLabel->setMaxLength(31);
  panels_[pnLabel]->layout()->addWidget(labelCaption_);
  panels_[pnLabel]->layout()->addWidget(EditLabel);

  // Clock period.
  panels_[pnClock] = NewPanel(column);
  PeriodsListBox = new QComboBox;
  PeriodsListBox->setObjectName(QStringLiteral("PeriodsListBox"));
  // Rows are added in rate order, so a row number is the clock rate index itself. The result
  // methods return currentIndex() with no lookup, which sorting or filtering this list would
  // break.
  for (int i = 0; i < kClockRateCount; ++i) PeriodsListBox->addItem(Q(ClockRateCaption(i)));
  panels_[pnClock]->layout()->addWidget(new QLabel(QStringLiteral("Clock Period:")));
  panels_[pnClock]->layout()->addWidget(PeriodsListBox);

  // Initial value.
  panels_[pnValue] = NewPanel(column);
  levelCaption_ = new QLabel(QStringLiteral("Def.Value:"));
  LevelListBox = new QComboBox;
  LevelListBox->setObjectName(QStringLiteral("LevelListBox"));
  // Lets the 16 rows of a four-switch list open without scrolling; the 256 rows of an eight-switch
  // list still scroll.
  LevelListBox->setMaxVisibleItems(16);
  panels_[pnValue]->layout()->addWidget(levelCaption_);
  panels_[pnValue]->layout()->addWidget(LevelListBox);

  // Push-button explanation: the level while released.
  panels_[pnExplanation] = NewPanel(column);
  {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Initial Value:")));
    ValueLabel = new QLabel;
    ValueLabel->setObjectName(QStringLiteral("ValueLabel"));
    ValueLabel->setFrameShape(QFrame::Box);
    row->addWidget(ValueLabel, 1);
    static_cast<QVBoxLayout*>(panels_[pnExplanation]->layout())->addLayout(row);
  }

  // File panels: 0 state machine, 1 board.
  for (int f = 0; f < 2; ++f) {
    // The slot number f picks the panel and the matching fileName_, fileDate_, fileSize_ and
    // fileTime_ entries. ShowFileInfo uses the same mapping, so both must change together.
    QFrame* panel = panels_[f == 0 ? pnFSMFile : pnVEX8File] = NewPanel(column);
    auto* box = static_cast<QVBoxLayout*>(panel->layout());
    box->addWidget(new QLabel(f == 0 ? QStringLiteral("Original File:") : QStringLiteral("Program File:")));
    fileName_[f] = new QLabel;
    fileName_[f]->setFrameShape(QFrame::StyledPanel);
    fileName_[f]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(fileName_[f]);
    auto* row = new QHBoxLayout;
    fileDate_[f] = new QLabel;
    fileSize_[f] = new QLabel;
    fileTime_[f] = new QLabel;
    row->addWidget(new QLabel(QStringLiteral("Date:")));
    row->addWidget(fileDate_[f]);
    row->addWidget(new QLabel(QStringLiteral("Size:")));
    row->addWidget(fileSize_[f]);
    row->addWidget(new QLabel(QStringLiteral("Time:")));
    row->addWidget(fileTime_[f]);
    box->addLayout(row);
    if (f == 1) {
      StaticTextROMNotLoaded = new QLabel(QStringLiteral(" ROM not loaded! "));
      StaticTextROMNotLoaded->setStyleSheet(QStringLiteral("color: white; background: red;"));
      // Starts hidden; EditVEX8Board decides whether it appears.
      StaticTextROMNotLoaded->setVisible(false);
      box->addWidget(StaticTextROMNotLoaded);
    }
  }

  // Traced signals.
  panels_[pnObserved] = NewPanel(column);
  {
    auto* box = static_cast<QVBoxLayout*>(panels_[pnObserved]->layout());
    box->addWidget(new QLabel(QStringLiteral("Signals to be traced:")));
    auto* row = new QHBoxLayout;
    auto* in = new QVBoxLayout;
    auto* out = new QVBoxLayout;
    in->addWidget(new QLabel(QStringLiteral(" Inputs:")));
    CheckListBoxInputs = NewCheckList("CheckListBoxInputs");
    in->addWidget(CheckListBoxInputs);
    out->addWidget(new QLabel(QStringLiteral(" Outputs:")));
    CheckListBoxOutputs = NewCheckList("CheckListBoxOutputs");
    out->addWidget(CheckListBoxOutputs);
    row->addLayout(in);
    row->addLayout(out);
    box->addLayout(row);
  }
  // Runs over the whole array, so each TPanel value before pnCount needs its panel created above.
  // A new enumerator without one would leave a null pointer here and in ShowPanels.
  for (QFrame* p : panels_) p->setFrameShape(QFrame::NoFrame);

  auto* buttons = new QVBoxLayout;
  OKButton = new QPushButton(QStringLiteral("OK"));
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setToolTip(QStringLiteral("Accept"));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(OKButton);
  buttons->addStretch(1);
  outer->addLayout(buttons);

  // The signal also fires while a setup clears and refills the list, not just on a user's choice,
  // which is why UpdateExplanation first checks that its panel is in use.
  connect(LevelListBox, &QComboBox::currentIndexChanged, this, [this] { UpdateExplanation(); });
}

// Serves window titles only; the edit field keeps the label as given, so "unnamed" never comes
// back from GetLabel.
std::string TPropertiesDialog::DisplayName(const std::string& label) {
  return label.empty() || label == "!" ? std::string("unnamed") : label;
}

// Any nonzero value selects High, so 5 is shown as row 1 and reads back as 1. Clearing first keeps
// a second fill from adding the rows twice.
void TPropertiesDialog::FillLowHighList(QComboBox* list, int32_t value) {
  list->clear();
  list->addItems({QStringLiteral("Low"), QStringLiteral("High")});
  list->setCurrentIndex(value != 0 ? 1 : 0);
}

// Makes the row number equal to the value: 10 selects row 10, shown as "Ah". A value outside 0 to
// 15 selects row 0, so a current row always exists once the list is filled.
void TPropertiesDialog::FillHex4List(QComboBox* list, int32_t value) {
  list->clear();
  for (int i = 0; i < 16; ++i) list->addItem(QString::asprintf("%Xh", i));
  list->setCurrentIndex(value >= 0 && value <= 15 ? value : 0);
}

// Works like FillHex4List with 256 rows and two digits: 60 selects "3Ch". Values below 0 or above
// 255 select row 0.
void TPropertiesDialog::FillHex8List(QComboBox* list, int32_t value) {
  list->clear();
  for (int i = 0; i < 256; ++i) list->addItem(QString::asprintf("%02Xh", i));
  list->setCurrentIndex(value >= 0 && value <= 255 ? value : 0);
}

void TPropertiesDialog::ShowPanels(std::initializer_list<TPanel> shown) {
  // Sets each panel explicitly, shown or hidden, so the result depends on the given list alone and
  // not on what was visible before.
  for (int i = 0; i < pnCount; ++i)
    panels_[static_cast<size_t>(i)]->setVisible(std::find(shown.begin(), shown.end(), i) != shown.end());
}

// Last step of each setup, since it depends on what the others leave behind: hint_ for the
// tooltip, and the visible panels and list heights for the size. The title must be set too, as it
// decides the least width. Fitting to the screen comes last because it needs the final size.
void TPropertiesDialog::Finish() {
  setToolTip(Q(hint_));
  adjustSize();
  WidenForTitle(this);
  KeepOnScreen(this);
}

// Locks the input controls but leaves the OK button usable, so a read-only dialog can still be
// closed with it. No method here enables them again, so a dialog locked once stays locked.
void TPropertiesDialog::DisableEditing() {
  EditLabel->setEnabled(false);
  PeriodsListBox->setEnabled(false);
  LevelListBox->setEnabled(false);
  CheckListBoxInputs->setEnabled(false);
  CheckListBoxOutputs->setEnabled(false);
}

// Applies the started-simulation rule for the timing window setups. Read-only locks the controls
// and uses one text for both hint and status; otherwise each has its own. It must run before
// Finish, which copies hint_ to the tooltip.
void TPropertiesDialog::SetReadOnlyTexts(bool readOnly, const std::string& readOnlyText, const std::string& hint,
                                         const std::string& status) {
  if (readOnly) {
    DisableEditing();
    hint_ = status_ = readOnlyText;
  } else {
    hint_ = hint;
    status_ = status;
  }
  // The message goes out during the setup call, before the dialog is executed, so a receiver has
  // to be assigned before the setup to get it.
  if (StatusSink) StatusSink(status_);
}

// Keeps the released level in step with the list: choosing Low (row 0) as the pressed level shows
// High here. It tests isHidden() rather than isVisible() because a setup runs before the dialog is
// on screen, when no panel is visible yet but the chosen ones are no longer hidden.
void TPropertiesDialog::UpdateExplanation() {
  // The released level is the opposite of the pressed one.
  if (!panels_[pnExplanation]->isHidden())
    ValueLabel->setText(LevelListBox->currentIndex() == 0 ? QStringLiteral("High") : QStringLiteral("Low"));
}

// --- Main window setups ---------------------------------------------------------------------

void TPropertiesDialog::EditClock(const std::string& label, int32_t periodIndex, int32_t value) {
  setWindowTitle(Q(MainTitle("Clock")));
  EditLabel->setText(Q(label));
  EditLabel->setToolTip(QString::fromLatin1(kLabelHint));
  // A rate read from a file may be anything: show the default row then.
  PeriodsListBox->setCurrentIndex(IsClockRateIndex(periodIndex) ? periodIndex : 70);
  PeriodsListBox->setToolTip(QString::fromLatin1(kPeriodHint));
  levelCaption_->setText(QStringLiteral("Initial Value:"));
  FillLowHighList(LevelListBox, value);
  LevelListBox->setToolTip(QString::fromLatin1(kClockLevelHint));
  hint_ = "Insert or edit component properties";
  ShowPanels({pnLabel, pnClock, pnValue});
  Finish();
}

void TPropertiesDialog::EditSwitchInput(const std::string& label, int32_t value) {
  setWindowTitle(Q(MainTitle("Switch Input")));
  EditLabel->setText(Q(label));
  EditLabel->setToolTip(QString::fromLatin1(kLabelHint));
  levelCaption_->setText(QStringLiteral("Initial Value:"));
  FillLowHighList(LevelListBox, value);
  LevelListBox->setToolTip(QString::fromLatin1(kInputLevelHint));
  hint_ = "Insert or edit component properties";
  ShowPanels({pnLabel, pnValue});
  Finish();
}

// The value passed in is the level while released, whereas the list offers the level while
// pressed, so it is turned over on the way in. With value 1 the list shows Low and the label High;
// GetPressedResult turns row 0 back into 1.
void TPropertiesDialog::EditPushButton(const std::string& label, int32_t value) {
  setWindowTitle(Q(MainTitle("Push-Button")));
  EditLabel->setText(Q(label));
  EditLabel->setToolTip(QString::fromLatin1(kLabelHint));
  levelCaption_->setText(QStringLiteral("Value When Pressed:"));
  // Comes before the list is filled so that the explanation panel already counts as shown when the
  // list's change signals reach UpdateExplanation.
  ShowPanels({pnLabel, pnValue, pnExplanation});
  FillLowHighList(LevelListBox, 0);
  // The call above only supplies the two rows; this picks the pressed level, the opposite of the
  // stored one.
  LevelListBox->setCurrentIndex(value != 0 ? 0 : 1);
  // Written directly because setCurrentIndex sends no signal when the row does not change, as with
  // a nonzero value, where row 0 is already current.
  ValueLabel->setText(value != 0 ? QStringLiteral("High") : QStringLiteral("Low"));
  LevelListBox->setToolTip(QString::fromLatin1(kPushLevelHint));
  hint_ = "Insert or edit component properties";
  Finish();
}

// The kind chooses between 16 and 256 rows. In both lists the row number is the switch value, so
// GetValueResult returns it without conversion.
void TPropertiesDialog::EditDipSwitch(const std::string& label, int kind, int32_t value) {
  setWindowTitle(Q(MainTitle(DipCaption(kind))));
  EditLabel->setText(Q(label));
  EditLabel->setToolTip(QString::fromLatin1(kLabelHint));
  levelCaption_->setText(QStringLiteral("Initial Value:"));
  if (IsDip8(kind)) {
    FillHex8List(LevelListBox, value);
  } else {
    FillHex4List(LevelListBox, value);
  }
  LevelListBox->setToolTip(QString::fromLatin1(kDipLevelHint));
  hint_ = "Insert or edit input dip-switches properties";
  ShowPanels({pnLabel, pnValue});
  Finish();
}

// For components whose only editable property is the label; the caller supplies the kind's name
// for the title and reads the result with GetLabel.
void TPropertiesDialog::EditLabelOnly(const std::string& kindCaption, const std::string& label) {
  setWindowTitle(Q(MainTitle(kindCaption)));
  labelCaption_->setText(QStringLiteral("Label"));
  EditLabel->setText(Q(label));
  EditLabel->setToolTip(QString::fromLatin1(kLabelHint));
  hint_ = "Insert or edit component properties";
  ShowPanels({pnLabel});
  Finish();
}

// Fills the labels of one file panel but does not show it; the caller does that with ShowPanels.
// Anything other than pnFSMFile goes to slot 1, the board's.
void TPropertiesDialog::ShowFileInfo(TPanel panel, const TComponentFileInfo& file) {
  const int f = panel == pnFSMFile ? 0 : 1;
  fileName_[f]->setText(Q(file.Name));
  fileSize_[f]->setText(QStringLiteral(" ") + QString::number(file.Size));
  const QDateTime when = FromDelphiDate(file.DateTime);
  fileDate_[f]->setText(QStringLiteral(" ") + QLocale().toString(when.date(), QLocale::ShortFormat));
  fileTime_[f]->setText(QStringLiteral(" ") + QLocale().toString(when.time(), QLocale::LongFormat));
}

void TPropertiesDialog::EditFSM(const std::string& label, const TComponentFileInfo& file) {
  setWindowTitle(Q(MainTitle("FSM")));
  EditLabel->setText(Q(label));
  EditLabel->setToolTip(QString::fromLatin1(kLabelHint));
  ShowFileInfo(pnFSMFile, file);
  hint_ = "Insert or edit component properties";
  ShowPanels({pnLabel, pnFSMFile});
  Finish();
}

// The component pointer is only kept for the caller and not used here. The ROM banner follows
// programLoaded while the file rows follow the file name, so the two inputs are judged separately.
void TPropertiesDialog::EditVEX8Board(TDigitComp* component, const std::string& label, bool programLoaded,
                                      const TComponentFileInfo& file) {
  setWindowTitle(Q(MainTitle("VEX8 Microcomputer")));
  VEX8Component = component;
  programLoaded_ = programLoaded;
  StaticTextROMNotLoaded->setVisible(!programLoaded);
  EditLabel->setText(Q(label));
  EditLabel->setToolTip(QString::fromLatin1(kLabelHint));
  if (!file.Name.empty()) {
    ShowFileInfo(pnVEX8File, file);
  } else {
    // Without a name there is no file to describe. Passing the default record on would show its
    // zero date as 30 December 1899, so fixed placeholders stand in.
    fileName_[1]->setText(QStringLiteral(" (no program loaded)"));
    fileSize_[1]->setText(QStringLiteral(" 0"));
    fileDate_[1]->setText(QStringLiteral(" -"));
    fileTime_[1]->setText(QStringLiteral(" -"));
  }
  hint_ = "Insert or edit component properties";
  ShowPanels({pnLabel, pnVEX8File});
  Finish();
}

void TPropertiesDialog::GetClockResult(std::string& label, int32_t& periodIndex, int32_t& value) const {
  label = GetLabel();
  periodIndex = PeriodsListBox->currentIndex();
  value = LevelListBox->currentIndex();
}

void TPropertiesDialog::GetValueResult(std::string& label, int32_t& value) const {
  label = GetLabel();
  value = LevelListBox->currentIndex();
}

// Undoes the inversion of EditPushButton: Low when pressed (row 0) gives 1, High when pressed
// gives 0.
void TPropertiesDialog::GetPressedResult(std::string& label, int32_t& value) const {
  label = GetLabel();
  // The stored value is the level while released.
  value = LevelListBox->currentIndex() == 0 ? 1 : 0;
}

// Reads the edit field even when its panel is hidden, so it also works after the timing window
// setups, which fill the field without showing it. The result is UTF-8.
std::string TPropertiesDialog::GetLabel() const { return EditLabel->text().toStdString(); }

// --- Timing window setups -------------------------------------------------------------------

void TPropertiesDialog::SetupClock(const std::string& label, int32_t periodIndex, bool readOnly, int32_t value) {
  setWindowTitle(Q(MainTitle("Clock")));
  EditLabel->setText(Q(label));
  PeriodsListBox->setCurrentIndex(IsClockRateIndex(periodIndex) ? periodIndex : 70);
  levelCaption_->setText(QStringLiteral("Initial Value:"));
  FillLowHighList(LevelListBox, value);
  PeriodsListBox->setToolTip(QString::fromLatin1(kPeriodHint));
  LevelListBox->setToolTip(QString::fromLatin1(kClockLevelHint));
  SetReadOnlyTexts(readOnly, "Clock period and its start value can be edited only before starting simulation",
                   "Insert or edit clock properties", "Insert or edit clock properties");
  ShowPanels({pnClock, pnValue});
  Finish();
}

void TPropertiesDialog::SetupSwitchInput(const std::string& label, int32_t value, bool readOnly) {
  setWindowTitle(Q(MainTitle("Switch Input")));
  EditLabel->setText(Q(label));
  levelCaption_->setText(QStringLiteral("Initial Value:"));
  FillLowHighList(LevelListBox, value);
  LevelListBox->setToolTip(QString::fromLatin1(kInputLevelHint));
  SetReadOnlyTexts(readOnly, "The start value of the inputs can be edited only before starting simulation",
                   "Insert or edit input properties", "Insert or edit input properties");
  ShowPanels({pnValue});
  Finish();
}

// Inverts the stored level as EditPushButton does and needs the same order, with the panels chosen
// before the list is filled. PressedValueChanged turns the choice back into the released level.
void TPropertiesDialog::SetupPushButton(const std::string& label, int32_t value, bool readOnly) {
  setWindowTitle(Q(MainTitle("Push-Button")));
  EditLabel->setText(Q(label));
  levelCaption_->setText(QStringLiteral("Value When Pressed:"));
  ShowPanels({pnValue, pnExplanation});
  FillLowHighList(LevelListBox, 0);
  LevelListBox->setCurrentIndex(value != 0 ? 0 : 1);
  ValueLabel->setText(value != 0 ? QStringLiteral("High") : QStringLiteral("Low"));
  LevelListBox->setToolTip(QString::fromLatin1(kInputLevelHint));
  SetReadOnlyTexts(readOnly, "The start value of the inputs can be edited only before starting simulation",
                   "Insert or edit input properties", "Insert or edit input properties");
  Finish();
}

void TPropertiesDialog::SetupDipSwitch(const std::string& label, int kind, bool readOnly, int32_t value) {
  setWindowTitle(Q(MainTitle(DipCaption(kind))));
  EditLabel->setText(Q(label));
  levelCaption_->setText(QStringLiteral("Initial Value:"));
  if (IsDip8(kind)) {
    FillHex8List(LevelListBox, value);
  } else {
    FillHex4List(LevelListBox, value);
  }
  LevelListBox->setToolTip(QString::fromLatin1(kDipLevelHint));
  SetReadOnlyTexts(readOnly, "The start value of the inputs can be edited only before starting simulation",
                   "Insert or edit input properties", "Insert or edit input dip-switches properties");
  ShowPanels({pnValue});
  Finish();
}

// Builds one checkable row for each name, ticked when its bit is set in traced; with bit 10 set,
// the row paired with 10 is ticked. bits must be at least as long as names, because it is indexed
// without a check. The rows belong to the list, and clear() deletes the old ones.
void TPropertiesDialog::FillTracedList(QListWidget* list, const std::vector<std::string>& names,
                                       const std::vector<int>& bits, uint64_t traced) {
  list->clear();
  for (size_t i = 0; i < names.size(); ++i) {
    auto* item = new QListWidgetItem(Q(names[i]), list);
    // Leaves out the selectable flag, so a row can be ticked but not highlighted.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState((traced >> bits[i]) & 1 ? Qt::Checked : Qt::Unchecked);
  }
}

// Gives both lists the same height so that they line up, whichever has fewer rows. A font 14
// pixels high makes 16-pixel rows, so 16 rows take 16 * 16 + 6 = 262 pixels. It has to run before
// Finish, which sizes the dialog from these heights.
void TPropertiesDialog::SetTracedRows(int rows) {
  tracedRows_ = rows;
  const int rowHeight = std::max(CheckListBoxInputs->fontMetrics().height() + 2, 12);
  for (QListWidget* list : {CheckListBoxInputs, CheckListBoxOutputs}) list->setFixedHeight(rows * rowHeight + 6);
}

// Offers the fixed signal tables of the board. GetVEX8TracedSignals reads the ticks back with the
// same constant bit tables, so the row order has to stay as filled here.
void TPropertiesDialog::SetupVEX8Board(const std::string& label, bool readOnly, uint64_t traced) {
  setWindowTitle(Q(" VEX8 Microcomputer: \"" + DisplayName(label) + "\""));
  EditLabel->setText(Q(label));
  inputBits_ = kBoardInputBits;
  outputBits_ = kBoardOutputBits;
  FillTracedList(CheckListBoxInputs, kBoardInputs, inputBits_, traced);
  FillTracedList(CheckListBoxOutputs, kBoardOutputs, outputBits_, traced);
  CheckListBoxInputs->setToolTip(QStringLiteral("Inputs to be traced in the timing diagram"));
  CheckListBoxOutputs->setToolTip(QStringLiteral("Outputs to be traced in the timing diagram"));
  SetReadOnlyTexts(
      readOnly, "Signals to be traced in the timing diagram can be selected only before starting simulation",
      "Select signals to be traced in the timing diagram", "Select signals to be traced in the timing diagram");
  ShowPanels({pnObserved});
  // Sized for the longer list, the 16 outputs; the 6 inputs leave empty space below them.
  SetTracedRows(16);
  Finish();
}

void TPropertiesDialog::SetupFSM(const TFSMTraceSetup& setup) {
  const std::vector<std::string>& inputNames = setup.InputNames;
  const std::vector<std::string>& outputNames = setup.OutputNames;
  setWindowTitle(Q(" FSM: \"" + DisplayName(setup.Label) + "\""));
  EditLabel->setText(Q(setup.Label));
  // Counts come from files: keep them within the 8 pins a block has and
  // the names given.
  fsmInputs_ = std::clamp(setup.InputCount, 0, std::min(8, static_cast<int>(inputNames.size())));
  fsmOutputs_ = std::clamp(setup.OutputCount, 0, std::min(8, static_cast<int>(outputNames.size())));
  // The two fixed signals take bits 0 and 1 and the block's inputs start at bit 4, so eight inputs
  // end at bit 11. Outputs start at bit 16 and end at 23 at most, which keeps the ranges apart.
  // Names and bits are pushed in pairs to stay aligned.
  std::vector<std::string> ins = {"CK", "!Reset"};
  inputBits_ = {0, 1};
  for (int i = 0; i < fsmInputs_; ++i) {
    ins.push_back(inputNames[static_cast<size_t>(i)].substr(0, 31));
    inputBits_.push_back(4 + i);
  }
  std::vector<std::string> outs;
  outputBits_.clear();
  for (int i = 0; i < fsmOutputs_; ++i) {
    outs.push_back(outputNames[static_cast<size_t>(i)].substr(0, 31));
    outputBits_.push_back(16 + i);
  }
  FillTracedList(CheckListBoxInputs, ins, inputBits_, setup.Traced);
  FillTracedList(CheckListBoxOutputs, outs, outputBits_, setup.Traced);
  CheckListBoxInputs->setToolTip(QStringLiteral("Inputs to be traced in the timing diagram"));
  CheckListBoxOutputs->setToolTip(QStringLiteral("Outputs to be traced in the timing diagram"));
  SetReadOnlyTexts(
      setup.ReadOnly, "Signals to be traced in the timing diagram can be selected only before starting simulation",
      "Select signals to be traced in the timing diagram", "Select signals to be traced in the timing diagram");
  ShowPanels({pnObserved});
  // The 2 stands for the CK and !Reset rows ahead of the block's inputs. With 5 inputs and 6
  // outputs the lists get 7 rows; with 3 inputs and 6 outputs they get 6.
  SetTracedRows(std::max(fsmInputs_ + 2, fsmOutputs_));
  Finish();
}

// Writes both results whether or not anything changed. An old index that is not a valid rate was
// shown as row 70, so it counts as changed even if the user touched nothing.
bool TPropertiesDialog::ClockChanged(int32_t& periodIndex, int32_t& value, int32_t oldPeriodIndex,
                                     int32_t oldValue) const {
  periodIndex = PeriodsListBox->currentIndex();
  value = LevelListBox->currentIndex();
  return periodIndex != oldPeriodIndex || value != oldValue;
}

bool TPropertiesDialog::InitialValueChanged(int32_t& value, int32_t oldValue) const {
  value = LevelListBox->currentIndex();
  return value != oldValue;
}

// Turns the pressed level into the released one before comparing, so oldValue must be the stored
// released level, as it was passed to SetupPushButton.
bool TPropertiesDialog::PressedValueChanged(int32_t& value, int32_t oldValue) const {
  value = LevelListBox->currentIndex() == 0 ? 1 : 0;
  return value != oldValue;
}

// Builds a set from the ticked rows, starting from the marker, so the result is never zero even
// with nothing ticked. For a state machine with CK and the first output ticked, bits 0, 16 and 63
// give 0x8000000000010001.
uint64_t TPropertiesDialog::CollectTraced(const std::vector<int>& inputBits, const std::vector<int>& outputBits) const {
  uint64_t set = kTracedSetMarker;
  auto take = [&set](QListWidget* list, const std::vector<int>& bits) {
    // Stops at the shorter of the list and its bit table, so a mismatch cannot read past either.
    for (int i = 0; i < list->count() && i < static_cast<int>(bits.size()); ++i)
      if (list->item(i)->checkState() == Qt::Checked) set |= uint64_t{1} << bits[static_cast<size_t>(i)];
  };
  take(CheckListBoxInputs, inputBits);
  take(CheckListBoxOutputs, outputBits);
  return set;
}

// The new set always carries bit 63, so an old set without that bit compares as different even
// when the same rows are ticked.
bool TPropertiesDialog::GetVEX8TracedSignals(uint64_t& traced, uint64_t oldTraced) const {
  traced = CollectTraced(kBoardInputBits, kBoardOutputBits);
  return traced != oldTraced;
}

// Uses the bit tables stored by SetupFSM, since the rows depend on that block's inputs and
// outputs; it is meaningful only after that setup.
bool TPropertiesDialog::GetFSMTracedSignals(uint64_t& traced, uint64_t oldTraced) const {
  traced = CollectTraced(inputBits_, outputBits_);
  return traced != oldTraced;
}

// --- Placement ------------------------------------------------------------------------------

void KeepOnScreen(QWidget* window) {
  // Five pixels clear of the screen's edges, frame included: near an object
  // scrolled off to the left or top, still inside.
  const QRect inner = window->geometry();
  // geometry() leaves out the window frame, so the frame's margins are added to the five pixels to
  // keep the title bar and borders clear as well.
  const QMargins clear = suite::FrameMarginsOf(window) + QMargins(5, 5, 5, 5);
  const QRect fitted = suite::FitInnerToArea(inner, clear, suite::AvailableAreaFor(inner), window->minimumSize());
  // The geometry is set only when fitting changed it, so a window that already fits is left alone.
  if (fitted != inner) window->setGeometry(fitted);
}

// Only ever widens: a window already wide enough for its title keeps its size, and the height
// never changes.
void WidenForTitle(QWidget* window) {
  const int least = suite::TitleBarWidth(window);
  if (window->width() < least) window->resize(least, window->height());
}

// Settles the size before the position, because the fit to the screen depends on both. The dialog
// may therefore end up away from the requested point when that lies near an edge.
void PlaceDialogNear(QWidget* dialog, const QPoint& global) {
  dialog->adjustSize();
  WidenForTitle(dialog);
  dialog->move(global);
  KeepOnScreen(dialog);
}

}  // namespace zelk::ui
