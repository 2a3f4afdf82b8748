// The interrupt timer dialog.

#include "circuit/editor/TimerDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "circuit/database/AuxData.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/editor/PropertiesDialog.h"

namespace zelk::ui {

namespace {

// Position of the interval in the record's Slots; SetData and GetData both check that the record
// is long enough before using it.
constexpr int kSlotPeriod = 7;
// With this clock one cycle equals one unit of RequestedTime, which makes the requested time
// itself the interval.
constexpr int kReferenceClockRow = 60;  // 100 ns

}  // namespace

// Rows run through 1 to 9 times a decade, nine rows to each, starting at 10 µs. Row 12 lies in the
// second decade (11 / 9 = 1), so it is 1000 * (11 % 9 + 1) = 3000 units, or 300 µs. Row 45 is 900
// ms and the last row 1 s; rows outside the list give 0.
int64_t TTimerDialog::RequestedTime(int row) {
  if (row < 1 || row > kRequestedRows) return 0;
  if (row == kRequestedRows) return 10000000;
  int64_t decade = 100;
  for (int d = 0; d < (row - 1) / 9; ++d) decade *= 10;
  return decade * ((row - 1) % 9 + 1);
}

int64_t TTimerDialog::ComputeInterval(int64_t requested, int clockRow) {
  if (!IsClockRateIndex(clockRow)) return 0;
  // Multiplying before dividing keeps the precision. A request of 1000 units (100 µs) gives 1000
  // cycles at the reference clock and 500 at a clock with twice its period; a fraction of a cycle
  // is dropped.
  return requested * ClockRates[kReferenceClockRow].Period / ClockRates[static_cast<size_t>(clockRow)].Period;
}

TTimerDialog::TTimerDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Interrupt Timer"));
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  EditLabel = new QLineEdit;
  EditLabel->setObjectName(QStringLiteral("EditLabel"));
  EditLabel->setMaxLength(31);
  EditInterval = new QLineEdit;
  EditInterval->setObjectName(QStringLiteral("EditInterval"));
  // Digits only, typed or pasted; the expert's texts are set by the dialog.
  form->addRow(QStringLiteral("Label:"), EditLabel);
  form->addRow(QStringLiteral("Interval (clock cycles):"), EditInterval);
  column->addLayout(form);

  ExpertPanel = new QWidget;
  auto* expert = new QFormLayout(ExpertPanel);
  RequestedList = new QComboBox;
  RequestedList->setObjectName(QStringLiteral("RequestedList"));
  RequestedList->addItem(QStringLiteral("----- Select -----"));
  for (int row = 1; row <= kRequestedRows; ++row) {
    const int64_t t = RequestedTime(row);  // 100 ns units
    int64_t shown = 0;
    const char* unit = "S";
    // The unit changes at 1 ms and 1 s, so the number shown stays between 1 and 900: 3000 units
    // show as 300 µS, 20000 as 2 mS.
    if (t < 10000) {
      shown = t / 10;
      unit = "\xC2\xB5S";
    } else if (t < 10000000) {
      shown = t / 10000;
      unit = "mS";
    } else {
      shown = t / 10000000;
    }
    RequestedList->addItem(QString::asprintf("%4lld ", static_cast<long long>(shown)) + QString::fromUtf8(unit));
  }
  ClockList = new QComboBox;
  ClockList->setObjectName(QStringLiteral("ClockList"));
  // Rows follow the ClockRates table one to one, because ExpertChanged passes the list index
  // straight to ComputeInterval.
  for (int i = 0; i < kClockRateCount; ++i) ClockList->addItem(QString::fromStdString(ClockRateCaption(i)));
  // The lists are filled and preset before their signals are connected, so building the dialog
  // does not run ExpertChanged.
  ClockList->setCurrentIndex(kReferenceClockRow);
  expert->addRow(QStringLiteral("Requested Time:"), RequestedList);
  expert->addRow(QStringLiteral("Clock Period:"), ClockList);
  ExpertPanel->setVisible(false);
  column->addWidget(ExpertPanel);

  auto* buttons = new QHBoxLayout;
  ExpertButton = new QPushButton(QStringLiteral("Show Expert"));
  ExpertButton->setToolTip(QStringLiteral("Show Interrupt Timer Expert"));
  OKButton = new QPushButton(QStringLiteral("OK"));
  OKButton->setToolTip(QStringLiteral("Validate the new Interval and exit dialog"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"));
  CancelButton->setToolTip(QStringLiteral("Exit dialog without changes"));
  buttons->addWidget(ExpertButton);
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  column->addLayout(buttons);

  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(ExpertButton, &QPushButton::clicked, this, [this] { ToggleExpert(); });
  connect(EditInterval, &QLineEdit::textChanged, this, [this] { IntervalEdited(); });
  connect(RequestedList, &QComboBox::currentIndexChanged, this, [this] { ExpertChanged(); });
  connect(ClockList, &QComboBox::currentIndexChanged, this, [this] { ExpertChanged(); });
  EditInterval->installEventFilter(this);
  // OK stays off until IntervalEdited or ExpertChanged has accepted an interval; SetData normally
  // triggers the first check by filling the box.
  OKButton->setEnabled(false);
}

// Returning true swallows the key, false lets the box handle it. Events of other objects and other
// event types go to the base class.
bool TTimerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != EditInterval || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  // Digits and the editing and navigation keys pass; everything else
  // (letters, signs, shortcuts) is swallowed.  Whatever else reaches the
  // box only fails to parse and keeps OK disabled.
  const auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return false;
    default:
      break;
  }
  const QString text = key->text();
  // The text is tested rather than the key code, so digits from the keypad pass too. With Ctrl or
  // Alt held, a digit is a shortcut and is refused.
  const bool digit = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9') &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  return !digit;
}

void TTimerDialog::SetData(const std::string& label, const TSlotRecord& record) {
  EditLabel->setText(QString::fromStdString(label));
  // A record with fewer than eight slots shows 0 instead of being read past its end.
  const int32_t period = record.Slots.size() > kSlotPeriod ? record.Slots[kSlotPeriod] : 0;
  // Changing the text runs IntervalEdited, which takes over interval_ and sets the state of OK.
  EditInterval->setText(QString::number(period));
  adjustSize();
  KeepOnScreen(this);
}

void TTimerDialog::GetData(std::string& label, TSlotRecord& record) const {
  // interval_ starts at 0 and is stored only when in range; otherwise the record keeps its old
  // period. A record that is too short is not extended. The label is returned in either case.
  if (interval_ >= kMinIntTimerPeriod && interval_ <= kMaxIntTimerPeriod && record.Slots.size() > kSlotPeriod)
    record.Slots[kSlotPeriod] = static_cast<int32_t>(interval_);
  label = EditLabel->text().toStdString();
}

void TTimerDialog::IntervalEdited() {
  // Text written by ExpertChanged is not treated as typing; that method sets interval_, the font
  // and OK itself.
  if (settingText_) return;
  QFont f = EditInterval->font();
  // Bold marks an interval computed by the expert, so typing over it returns to the normal weight.
  f.setBold(false);
  EditInterval->setFont(f);
  bool ok = false;
  const qlonglong v = EditInterval->text().toLongLong(&ok);
  // Empty text and numbers too large for 64 bits fail to parse and end in the other branch.
  // interval_ then keeps the last valid value while OK is disabled.
  if (ok && v >= kMinIntTimerPeriod && v <= kMaxIntTimerPeriod) {
    interval_ = v;
    OKButton->setEnabled(true);
  } else {
    OKButton->setEnabled(false);
  }
}

void TTimerDialog::ExpertChanged() {
  const int row = RequestedList->currentIndex();
  // Without a requested time there is nothing to compute, so changing only the clock leaves a
  // typed interval alone.
  if (row < 1) return;
  const int64_t interval = ComputeInterval(RequestedTime(row), ClockList->currentIndex());
  settingText_ = true;
  QFont f = EditInterval->font();
  // Out of range, a message takes the place of the number and interval_ is left as it was;
  // disabling OK keeps that older value from being accepted.
  if (interval > kMaxIntTimerPeriod) {
    f.setBold(false);
    EditInterval->setText(QStringLiteral(" Too big !"));
    OKButton->setEnabled(false);
  } else if (interval < kMinIntTimerPeriod) {
    f.setBold(false);
    EditInterval->setText(QStringLiteral(" Too Little! (< 2)"));
    OKButton->setEnabled(false);
  } else {
    interval_ = interval;
    f.setBold(true);
    EditInterval->setText(QString::number(interval));
    OKButton->setEnabled(true);
  }
  EditInterval->setFont(f);
  settingText_ = false;
}

void TTimerDialog::ToggleExpert() {
  // isVisible() is also false while the dialog itself is hidden, so the toggle relies on the
  // dialog being on screen.
  const bool show = !ExpertPanel->isVisible();
  ExpertPanel->setVisible(show);
  ExpertButton->setText(show ? QStringLiteral("Hide Expert") : QStringLiteral("Show Expert"));
  // The dialog is resized first so that KeepOnScreen works with the new size.
  adjustSize();
  KeepOnScreen(this);
}

}  // namespace zelk::ui
