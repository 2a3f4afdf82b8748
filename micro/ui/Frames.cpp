/*
 * Shows the processor's registers and ports as bit buttons and value boxes, and edits the port
 * addresses in a dialog. Values enter through UpdateRegisters and UpdatePorts, which keep a copy
 * (shown_, copy_) and can redraw just what differs from it. A user's edit goes the other way: it
 * is checked, stored in that copy, drawn in the part the user did not touch, and reported through
 * OnRegisterEdited or OnPortChanged. The filling_ flags keep the program's own writing from being
 * taken for an edit. The dialog changes its own copy of the ports and hands it over at OK.
 */
#include "micro/ui/Frames.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>

namespace vex8::ui {

namespace {

// The digit count is a least width, not a limit: 31 gives "1F" with 2 digits and "001F" with 4,
// and a larger number keeps its extra digits. The number is formatted with small letters, hence
// the toUpper.
QString HexText(int32_t value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// A bit's cell is 14 x 16 where there is room and narrows to 10 pixels
// where the debugger is narrow, so that a row of bits never runs into its
// value box.
constexpr int kBitWidth = 14, kNarrowBitWidth = 10, kBitHeight = 16;

void SizeAsBit(QWidget* w) {
  w->setMinimumSize(kNarrowBitWidth, kBitHeight);
  w->setMaximumSize(kBitWidth, kBitHeight);
}

QToolButton* BitButtonWidget(QWidget* parent, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  SizeAsBit(b);
  b->setToolTip(hint);
  // ShowLevel draws only on a change and knows the levels -1, 0 and 1. Starting at -2 makes the
  // first call draw whatever its level is; a missing property would read as 0 and leave a bit of
  // level 0 blank.
  b->setProperty("level", -2);
  return b;
}

// The "-" of a flag bit that is not used, as wide as a bit button.
class TUnusedBit : public QLabel {
 public:
  using QLabel::QLabel;
  // The layout asks for this size; a label's own hint would follow its text and shift the flags
  // out of line with the bits of the other registers.
  QSize sizeHint() const override { return {kBitWidth, kBitHeight}; }
};

// A value box as wide as the widest text it shows, with its frame, the
// line edit's own margins and the cursor.
int ValueBoxWidth(const QWidget* w, const QString& widest) {
  const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
  // The frame and the 2 pixel margin count on both sides, the cursor once. A text 30 pixels wide
  // with a frame of 2 gives 30 + 4 + 4 + 2 = 40.
  return w->fontMetrics().horizontalAdvance(widest) + 2 * frame + 2 * 2 + 2;
}

QString WidestValue(bool sixteenBits) { return sixteenBits ? QStringLiteral("65535") : QStringLiteral("255"); }

// Shows a level on a line or bit button: "0", "1" or "x"; the text is set
// only when the level changes.
void ShowLevel(QToolButton* b, int level, bool clickable) {
  if (b->property("level").toInt() == level) return;
  b->setProperty("level", level);
  b->setText(level < 0 ? QStringLiteral("x") : QString::number(level));
  b->setCursor(level >= 0 && clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Converts an edit's text: hexadecimal or decimal, empty is 0; false when it
// does not convert or is outside 0..Max.
bool ConvertValue(const QString& text, bool hex, int32_t max, int32_t& value) {
  if (text.isEmpty()) {
    value = 0;
    return true;
  }
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok, hex ? 16 : 10);
  // On failure the caller's value stays as it was. With a limit of 255, decimal "300" is refused,
  // while hexadecimal "1F" gives 31.
  if (!ok || v < 0 || v > max) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// Tells the event filters whether a key may reach a number box. Editing and cursor keys pass, and
// so does Tab, without which the focus could not leave the box by keyboard.
bool KeyPassesNumber(const QKeyEvent* key, bool hex) {
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left ||
      key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
      key->key() == Qt::Key_Tab)
    return true;
  const QString text = key->text();
  // Keys that carry no text, such as the function keys, stop here.
  if (text.size() != 1) return false;
  const QChar c = text[0];
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
  if (!hex) return false;
  const QChar u = c.toUpper();
  // Small and capital letters both pass; the test against 128 keeps them to plain ASCII.
  return u >= QLatin1Char('A') && u <= QLatin1Char('F') && c.unicode() < 128;
}

// Indexed by register number, as is the hint table below, so both must keep the order of the rA,
// rF, rB constants. A name moved in one of them would label the wrong register.
const char* const kRegisterNames[kRegisterCount] = {"A", "F",  "B",  "C",  "D",  "E",   "H",
                                                    "L", "PC", "SP", "IX", "IY", "IFF", "HALT"};
const char* const kRegisterHints[kRegisterCount] = {"'A' Register",
                                                    "'F' Register (Flags)",
                                                    "'B' Register",
                                                    "'C' Register",
                                                    "'D' Register",
                                                    "'E' Register",
                                                    "'H' Register",
                                                    "'L' Register",
                                                    "'Program Counter' Register",
                                                    "'Stack Pointer' Register",
                                                    "'IX' Register",
                                                    "'IY' Register",
                                                    "Interrupt Flip Flop (IFF)",
                                                    ""};

// Tells which value boxes hold 16 bits. The PC is left out because it has a combo box instead of a
// line edit; Format adds it where the number of hex digits is chosen.
bool Is16(int index) { return index == rSP || index == rIX || index == rIY; }

}  // namespace

// --- Registers ---------------------------------------------------------------------------

TVEX8RegisterFrame::TVEX8RegisterFrame(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setSpacing(1);
  grid->setContentsMargins(2, 2, 2, 2);
  // One register: caption, bit buttons (highest bit on the left; F has none
  // at bits 5 and 3), value box.
  auto addRegister = [&](int index, int width, int row, int column, int span) {
    auto* box = new QWidget(this);
    box->setToolTip(QString::fromLatin1(kRegisterHints[index]));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* caption = new QLabel(QString::fromLatin1(kRegisterNames[index]), box);
    caption->setFixedWidth(width == 16 ? 18 : 12);
    h->addWidget(caption);
    static const char* const flagHints[8] = {"C (Carry flag) ",
                                             "N (Add/Subtract flag)",
                                             "Not Used",
                                             "P/V (Parity / Overflow flag)",
                                             "H (Half-Carry flag)",
                                             "Not Used",
                                             "Z (Zero flag)",
                                             "S (Sign flag)"};
    for (int bit = width - 1; bit >= 0; --bit) {
      // These two bits get a label, so their entries in bits_ receive no button. Code that walks
      // the bits of a register must test for null, as RefreshRegister and ToggleBit do.
      if (index == rF && (bit == 5 || bit == 3)) {
        auto* unused = new TUnusedBit(QStringLiteral("-"), box);
        SizeAsBit(unused);
        unused->setToolTip(QStringLiteral("Not Used"));
        h->addWidget(unused);
        continue;
      }
      QToolButton* b = BitButtonWidget(box, index == rF ? QString::fromLatin1(flagHints[bit]) : QString());
      bits_[static_cast<size_t>(index)][static_cast<size_t>(bit)] = b;
      connect(b, &QToolButton::clicked, this, [this, index, bit] { ToggleBit(index, bit); });
      h->addWidget(b);
    }
    auto* edit = new QLineEdit(width == 16 ? QStringLiteral("0000") : QStringLiteral("00"), box);
    // The wider of the decimal and the hexadecimal text decides, so the box need not change its
    // width when the number base is switched.
    edit->setFixedWidth(std::max(ValueBoxWidth(edit, WidestValue(width == 16)),
                                 ValueBoxWidth(edit, width == 16 ? QStringLiteral("FFFF") : QStringLiteral("FF"))));
    edits_[static_cast<size_t>(index)] = edit;
    edit->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText, so values written by
    // RefreshRegister do not return here as edits.
    connect(edit, &QLineEdit::textEdited, this, [this, index] { ApplyEdit(index); });
    h->addWidget(edit);
    if (width == 16) h->addStretch();
    grid->addWidget(box, row, column, 1, span);
  };
  // Each row of the grid holds one pair: A F, B C, D E, H L. The 16-bit registers below span both
  // columns.
  const int left[] = {rA, rB, rD, rH}, right[] = {rF, rC, rE, rL};
  for (int i = 0; i < 4; ++i) {
    addRegister(left[i], 8, i, 0, 1);
    addRegister(right[i], 8, i, 1, 1);
  }
  addRegister(rIX, 16, 4, 0, 2);
  addRegister(rIY, 16, 5, 0, 2);
  addRegister(rSP, 16, 6, 0, 2);

  auto* bottom = new QHBoxLayout;
  auto* iffCaption = new QLabel(QStringLiteral("IFF"), this);
  bottom->addWidget(iffCaption);
  QToolButton* iff = BitButtonWidget(this, QStringLiteral("Interrupt Flip Flop (IFF)"));
  // IFF is a register of a single bit with no value box; its edits_ entry is not set, which
  // RefreshRegister checks before it writes text.
  bits_[rIFF][0] = iff;
  connect(iff, &QToolButton::clicked, this, [this] { ToggleBit(rIFF, 0); });
  bottom->addWidget(iff);
  halted_ = new QLabel(QStringLiteral(" CPU  Halted!"), this);
  halted_->setStyleSheet(QStringLiteral("color: yellow; background: rgb(135,206,235);"));
  halted_->hide();
  bottom->addWidget(halted_);
  bottom->addStretch();
  bottom->addWidget(new QLabel(QStringLiteral("PC"), this));
  pcBox_ = new QComboBox(this);
  pcBox_->setToolTip(QString::fromLatin1(kRegisterHints[rPC]));
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::Monospace);
  pcBox_->setFont(courier);
  pcBox_->setMaxVisibleItems(16);
  pcBox_->setEditable(false);  // the PC is chosen among the assembled instruction addresses only
  pcBox_->addItem(QStringLiteral("0000"));
  // The signal also fires when the list is refilled or the PC is shown by the program. filling_ is
  // set during both, so that only a choice by the user reaches ApplyPCSelection.
  connect(pcBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) ApplyPCSelection();
  });
  bottom->addWidget(pcBox_);
  grid->addLayout(bottom, 7, 0, 1, 2);
  SetEditLengths(true);
}

QToolButton* TVEX8RegisterFrame::BitButton(int index, int bit) const {
  return bits_[static_cast<size_t>(index)][static_cast<size_t>(bit)];
}

// Decimal numbers are not padded; hexadecimal ones get 4 digits for SP, IX, IY and PC and 2 for
// the rest. The PC list is built and searched with this text, so it has to be filled again after a
// change of base.
QString TVEX8RegisterFrame::Format(int index, int32_t value) const {
  if (!Hex()) return QString::number(value);
  return HexText(value, Is16(index) || index == rPC ? 4 : 2);
}

// Must run before values are drawn in a new base: with the hexadecimal limit of 2 still in force,
// a decimal "255" would be cut to "25". Registers without a line edit are passed over.
void TVEX8RegisterFrame::SetEditLengths(bool hex) {
  for (int i = 0; i < kRegisterCount; ++i)
    if (QLineEdit* e = edits_[static_cast<size_t>(i)]) e->setMaxLength(Is16(i) ? (hex ? 4 : 5) : (hex ? 2 : 3));
}

void TVEX8RegisterFrame::SetPCEnabled(bool enabled) { pcBox_->setEnabled(enabled); }

// With Changed, a register is skipped when its value equals the one in shown_. Edits by the user
// are stored there too, so the owner's next update does not rewrite the box being typed in.
void TVEX8RegisterFrame::UpdateRegisters(const std::array<int32_t, kRegisterCount>& values, TFrameRedraw redraw) {
  for (int i = 0; i < kRegisterCount; ++i) {
    if (redraw == TFrameRedraw::Changed && values[static_cast<size_t>(i)] == shown_[static_cast<size_t>(i)]) continue;
    RefreshRegister(i, values[static_cast<size_t>(i)], TValueRedraw::Both);
    shown_[static_cast<size_t>(i)] = values[static_cast<size_t>(i)];
  }
}

// shown_ keeps its old values, so a later update with Changed skips registers that still have
// them. Bringing back every box takes a redraw other than Changed.
void TVEX8RegisterFrame::SetUndefined() {
  for (int i = 0; i < kRegisterCount; ++i) RefreshRegister(i, 0, TValueRedraw::Undefined);
}

// Bits and Text draw one half of a register, so that an edit in one half refreshes the other; Both
// draws the two, and Undefined puts "x" on the bits and disables the box. HALT and PC have
// displays of their own and return early.
void TVEX8RegisterFrame::RefreshRegister(int index, int32_t value, TValueRedraw what) {
  if (index == rHALT) {
    halted_->setVisible(value != 0);
    return;
  }
  if (index == rPC) {
    // Setting the index below emits currentIndexChanged; without the flag, showing the PC would be
    // reported to the owner as a choice of the user.
    filling_ = true;
    if (what == TValueRedraw::Undefined) {
      pcBox_->setEnabled(false);
      pcBox_->setPlaceholderText(QStringLiteral("----"));
      pcBox_->setCurrentIndex(-1);
    } else if (what != TValueRedraw::Bits) {
      const QString text = Format(rPC, value);
      int found = pcBox_->findText(text);
      // The PC may stand at an address that is not in the list. With no entry selected the combo
      // box shows its placeholder, so the address is still readable.
      if (found < 0) {
        pcBox_->setPlaceholderText(text);
        pcBox_->setCurrentIndex(-1);
      } else {
        pcBox_->setCurrentIndex(found);
      }
      pcBox_->setEnabled(true);
    }
    filling_ = false;
    return;
  }
  const int width = Is16(index) ? 16 : (index == rIFF ? 1 : 8);
  for (int bit = 0; bit < width; ++bit) {
    QToolButton* b = bits_[static_cast<size_t>(index)][static_cast<size_t>(bit)];
    if (!b) continue;
    if (what == TValueRedraw::Undefined) {
      ShowLevel(b, -1, false);
    } else if (what == TValueRedraw::Bits || what == TValueRedraw::Both) {
      ShowLevel(b, (value >> bit) & 1, true);
    }
  }
  QLineEdit* edit = edits_[static_cast<size_t>(index)];
  if (!edit) return;
  if (what == TValueRedraw::Undefined) {
    edit->setEnabled(false);
    edit->setText(QStringLiteral("xx"));
  } else if (what == TValueRedraw::Text || what == TValueRedraw::Both) {
    edit->setText(Format(index, value));
    edit->setEnabled(true);
  }
}

// Flips one bit of the stored value and redraws the number beside it. With F at 41h, a click on
// bit 0 gives 40h: the button shows 0 and the box "40". Bits shown as "x" have a negative level
// and do not react.
void TVEX8RegisterFrame::ToggleBit(int index, int bit) {
  QToolButton* b = bits_[static_cast<size_t>(index)][static_cast<size_t>(bit)];
  if (!b || b->property("level").toInt() < 0) return;
  const int32_t word = shown_[static_cast<size_t>(index)] ^ (1 << bit);
  ShowLevel(b, (word >> bit) & 1, true);
  // Stored before the owner is told, so that an update it makes from the callback compares with
  // the new value.
  shown_[static_cast<size_t>(index)] = word;
  RefreshRegister(index, word, TValueRedraw::Text);
  if (OnRegisterEdited) OnRegisterEdited(index, word);
}

// Runs at each change of the text, not just at Return. Typing "1F" in hexadecimal sets the
// register to 1 and then to 31, and emptying the box sets it to 0.
void TVEX8RegisterFrame::ApplyEdit(int index) {
  QLineEdit* edit = edits_[static_cast<size_t>(index)];
  if (!edit || !edit->isEnabled()) return;
  int32_t value = 0;
  if (!ConvertValue(edit->text(), Hex(), Is16(index) ? 0xFFFF : 0xFF, value)) {
    QApplication::beep();
    // The refused text does not stay: the box shows the register's value again.
    const int cursor = edit->cursorPosition();
    edit->setText(Format(index, shown_[static_cast<size_t>(index)]));
    // setText puts the cursor at the end; it goes back to where the user was, but not beyond the
    // restored text, which may be shorter.
    edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(edit->text().size())));
    return;
  }
  if (value == shown_[static_cast<size_t>(index)]) return;
  // Only the bits are drawn. Writing the text as well would pad a first "1" to "01" and disturb
  // the typing.
  RefreshRegister(index, value, TValueRedraw::Bits);
  shown_[static_cast<size_t>(index)] = value;
  if (OnRegisterEdited) OnRegisterEdited(index, value);
}

// Rows for which OnGetRowAddress gives a negative number are left out, so a list index is not a
// row number. The addresses are entered as text in the present base.
void TVEX8RegisterFrame::FillPCList(int32_t count) {
  // Both clear and the first addItem change the current index, which must not count as a choice of
  // the user.
  filling_ = true;
  pcBox_->clear();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t address = OnGetRowAddress ? OnGetRowAddress(i) : -1;
    if (address >= 0) pcBox_->addItem(Format(rPC, address));
  }
  filling_ = false;
}

void TVEX8RegisterFrame::ApplyPCSelection() {
  if (!pcBox_->isEnabled()) return;
  bool ok = false;
  // The text is read in the base it was written in by Format: "0100" is 256 in hexadecimal and 100
  // in decimal.
  const int32_t address = pcBox_->currentText().toInt(&ok, Hex() ? 16 : 10);
  if (pcBox_->currentIndex() < 0 || !ok) {
    pcBox_->setPlaceholderText(QStringLiteral("????"));
    return;
  }
  if (address != chosenPC_) {
    chosenPC_ = address;
    if (OnRegisterEdited) OnRegisterEdited(rPC, address);
  }
}

// Returning true keeps a key from the box. Return applies the value and goes no further; other
// keys pass if KeyPassesNumber allows them.
bool TVEX8RegisterFrame::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(object, event);
  auto* edit = qobject_cast<QLineEdit*>(object);
  if (!edit || !edit->isEnabled()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  int index = -1;
  // The filter is installed just on boxes stored in edits_, so the search finds an index before
  // ApplyEdit uses it.
  for (int i = 0; i < kRegisterCount; ++i)
    if (edits_[static_cast<size_t>(i)] == edit) index = i;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    ApplyEdit(index);
    return true;
  }
  return !KeyPassesNumber(key, Hex());
}

// --- Ports -------------------------------------------------------------------------------

TVEX8InOutPortsFrame::TVEX8InOutPortsFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  static const char* const names[kPortCount] = {"IA", "IB", "IC", "ID", "OA", "OB", "OC", "OD"};
  for (int group = 0; group < 2; ++group) {
    auto* box = new QGroupBox(group == 0 ? QStringLiteral(" IN ") : QStringLiteral(" OUT "), this);
    box->setToolTip(QStringLiteral("In Ports viewer"));
    auto* grid = new QGridLayout(box);
    grid->setSpacing(1);
    // Narrow margins: both groups beside the registers on a small screen.
    grid->setContentsMargins(4, 2, 4, 4);
    for (int k = 0; k < 4; ++k) {
      // Inputs are ports 0 to 3 and outputs 4 to 7, in the order of the names table: group 1 with
      // k = 2 is port 6, "OC".
      const int port = group * 4 + k;
      grid->addWidget(new QLabel(QString::fromLatin1(names[port]), box), k, 0);
      auto* address = new QLabel(QStringLiteral("[00]"), box);
      addresses_[static_cast<size_t>(port)] = address;
      grid->addWidget(address, k, 1);
      for (int line = 7; line >= 0; --line) {
        QToolButton* b = BitButtonWidget(box, {});
        buttons_[static_cast<size_t>(port)][static_cast<size_t>(line)] = b;
        if (port < kFirstOutputPort)
          connect(b, &QToolButton::clicked, this, [this, port, line] { ClickLine(port, line); });
        grid->addWidget(b, k, 2 + (7 - line));
      }
      auto* edit = new QLineEdit(QStringLiteral("xx"), box);
      edit->setFixedWidth(std::max(ValueBoxWidth(edit, WidestValue(false)), ValueBoxWidth(edit, QStringLiteral("FF"))));
      edit->setReadOnly(port >= kFirstOutputPort);
      edits_[static_cast<size_t>(port)] = edit;
      if (port < kFirstOutputPort) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, port] { Commit(port); });
        // Leaving the box commits once more. That is harmless after typing, since Commit returns
        // when the value equals the present one.
        connect(edit, &QLineEdit::editingFinished, this, [this, port] { Commit(port); });
      }
      grid->addWidget(edit, k, 10);
    }
    layout->addWidget(box);
  }
  SetHexView(true);
}

// Sets the length alone; the texts change when ShowPort next draws them. It has to come first, or
// a decimal value of three digits would be cut to two.
void TVEX8InOutPortsFrame::SetHexView(bool hex) {
  for (QLineEdit* e : edits_) e->setMaxLength(hex ? 2 : 3);
}

void TVEX8InOutPortsFrame::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  for (int p = 0; p < kFirstOutputPort; ++p) edits_[static_cast<size_t>(p)]->setReadOnly(readOnly);
}

void TVEX8InOutPortsFrame::ShowPortAddresses(const TVEX8Ports& ports, bool hex) {
  for (int p = 0; p < kPortCount; ++p) {
    const int32_t a = ports[static_cast<size_t>(p)].Address;
    // Address 31 reads "[1F]" in hexadecimal and "[031]" in decimal.
    addresses_[static_cast<size_t>(p)]->setText(
        QStringLiteral("[%1]").arg(hex ? HexText(a, 2) : QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0'))));
  }
}

// Levels are compared with the copy, but the addresses are written at every call, since a change
// of address or base does not show in the levels.
void TVEX8InOutPortsFrame::UpdatePorts(const TVEX8Ports& ports, TFrameRedraw redraw, bool hexAddresses) {
  for (int p = 0; p < kPortCount; ++p) {
    if (redraw == TFrameRedraw::Changed &&
        TVEX8Cpu::SamePortLevels(ports[static_cast<size_t>(p)].Levels, copy_[static_cast<size_t>(p)].Levels))
      continue;
    copy_[static_cast<size_t>(p)].Levels = ports[static_cast<size_t>(p)].Levels;
    ShowPort(p, TValueRedraw::Both);
  }
  ShowPortAddresses(ports, hexAddresses);
}

// The levels are copied although "x" is shown, so a following update with Changed skips ports
// whose levels stay the same. A full redraw is needed to show them again.
void TVEX8InOutPortsFrame::ShowPortsUndefined(const TVEX8Ports& ports, bool hexAddresses) {
  for (int p = 0; p < kPortCount; ++p) {
    copy_[static_cast<size_t>(p)].Levels = ports[static_cast<size_t>(p)].Levels;
    ShowPort(p, TValueRedraw::Undefined);
  }
  ShowPortAddresses(ports, hexAddresses);
}

void TVEX8InOutPortsFrame::ShowPort(int port, TValueRedraw what) {
  const TPortLevels& levels = copy_[static_cast<size_t>(port)].Levels;
  const bool clickable = port < kFirstOutputPort && !readOnly_;
  for (int line = 0; line < 8; ++line) {
    QToolButton* b = buttons_[static_cast<size_t>(port)][static_cast<size_t>(line)];
    if (what == TValueRedraw::Undefined) {
      ShowLevel(b, -1, false);
    } else if (what == TValueRedraw::Bits || what == TValueRedraw::Both) {
      const uint8_t level = levels[static_cast<size_t>(line)];
      ShowLevel(b, level == kLevelUndefined ? -1 : level, clickable);
    }
  }
  QLineEdit* edit = edits_[static_cast<size_t>(port)];
  // Disabling a box that has the focus can make it emit editingFinished; the flag makes Commit
  // ignore that.
  filling_ = true;
  if (what == TValueRedraw::Undefined) {
    edit->setEnabled(false);
    edit->setText(QStringLiteral("xx"));
  } else if (what == TValueRedraw::Text || what == TValueRedraw::Both) {
    const int32_t value = TVEX8Cpu::PortLevelsToByte(levels);
    // A negative result means that the levels do not form a byte. The box is then disabled while
    // the line buttons still show each level.
    if (value < 0) {
      edit->setEnabled(false);
      edit->setText(Hex() ? QStringLiteral("xx") : QStringLiteral("x"));
    } else {
      edit->setEnabled(true);
      edit->setText(Hex() ? HexText(value, 2) : QString::number(value));
    }
  }
  filling_ = false;
}

void TVEX8InOutPortsFrame::ClickLine(int port, int line) {
  if (readOnly_) return;
  uint8_t& level = copy_[static_cast<size_t>(port)].Levels[static_cast<size_t>(line)];
  // High and undefined both go to low, so the first click on an "x" gives 0 and the second gives
  // 1.
  level = level == kLevelLow ? kLevelHigh : kLevelLow;
  ShowLevel(buttons_[static_cast<size_t>(port)][static_cast<size_t>(line)], level, true);
  ShowPort(port, TValueRedraw::Text);
  if (OnPortChanged) OnPortChanged(port, copy_[static_cast<size_t>(port)].Levels);
}

void TVEX8InOutPortsFrame::Commit(int port) {
  QLineEdit* edit = edits_[static_cast<size_t>(port)];
  // Output ports do not come here, as their boxes are not connected; these tests stop the view's
  // own writing, undefined ports and the read-only state.
  if (filling_ || !edit->isEnabled() || readOnly_) return;
  int32_t value = 0;
  const int32_t present = TVEX8Cpu::PortLevelsToByte(copy_[static_cast<size_t>(port)].Levels);
  if (!ConvertValue(edit->text(), Hex(), 0xFF, value)) {
    QApplication::beep();
    // The refused text does not stay: the box shows the port's value again.
    ShowPort(port, TValueRedraw::Text);
    return;
  }
  if (value == present) return;
  TVEX8Cpu::PortBitsToLevels(value, copy_[static_cast<size_t>(port)].Levels);
  ShowPort(port, TValueRedraw::Bits);
  if (OnPortChanged) OnPortChanged(port, copy_[static_cast<size_t>(port)].Levels);
}

bool TVEX8InOutPortsFrame::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(object, event);
  auto* edit = qobject_cast<QLineEdit*>(object);
  if (!edit) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    for (int p = 0; p < kFirstOutputPort; ++p)
      if (edits_[static_cast<size_t>(p)] == edit) Commit(p);
    return true;
  }
  return !KeyPassesNumber(key, Hex());
}

// --- Port addresses ----------------------------------------------------------------------

const char* const TPortsAddress::kDuplicateWarning =
    "I/O address duplicated!\r\nYou must set different addresses for the I/O Ports";

// ports_ is a copy, so Cancel leaves the caller's addresses alone. The result goes out through
// apply, and warnings through warn.
TPortsAddress::TPortsAddress(const TVEX8Ports& ports, bool hex, std::function<bool(const TVEX8Ports&, bool)> apply,
                             std::function<void(const std::string&)> warn, QWidget* parent)
    : QDialog(parent), ports_(ports), hex_(hex), apply_(std::move(apply)), warn_(std::move(warn)) {
  setWindowTitle(QStringLiteral("I/O Ports Address Decoding"));
  setObjectName(QStringLiteral("PortsAddress"));
  auto* layout = new QVBoxLayout(this);
  static const char* const names[kPortCount] = {"IA", "IB", "IC", "ID", "OA", "OB", "OC", "OD"};
  for (int group = 0; group < 2; ++group) {
    auto* box = new QGroupBox(
        group == 0 ? QStringLiteral(" Input Ports Address: ") : QStringLiteral(" Output Ports Address: "), this);
    auto* h = new QHBoxLayout(box);
    for (int k = 0; k < 4; ++k) {
      const int port = group * 4 + k;
      h->addWidget(new QLabel(QString::fromLatin1(names[port]), box));
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QStringLiteral("EditAddressPort%1").arg(QString::fromLatin1(names[port])));
      edit->setFixedWidth(40);
      edit->installEventFilter(this);
      edits_[static_cast<size_t>(port)] = edit;
      connect(edit, &QLineEdit::textEdited, this, [this, port] { TextChanged(port); });
      h->addWidget(edit);
    }
    layout->addWidget(box);
  }
  auto* viewBox = new QGroupBox(QStringLiteral(" Ports Address in: "), this);
  auto* v = new QHBoxLayout(viewBox);
  hexButton_ = new QRadioButton(QStringLiteral("Hex"), viewBox);
  decButton_ = new QRadioButton(QStringLiteral("Dec"), viewBox);
  v->addWidget(hexButton_);
  v->addWidget(decButton_);
  layout->addWidget(viewBox);
  connect(hexButton_, &QRadioButton::toggled, this, [this](bool on) {
    // Switching the base toggles both radio buttons; only the one turned on acts. filling_ stops
    // Fill from calling itself through its own setChecked.
    if (filling_ || !on) return;
    hex_ = true;
    Fill();
  });
  connect(decButton_, &QRadioButton::toggled, this, [this](bool on) {
    if (filling_ || !on) return;
    hex_ = false;
    Fill();
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  Fill();
}

// Rewrites the eight boxes from ports_ in the chosen base. The length is set before the text,
// because a limit of 2 would cut a decimal "255" to "25".
void TPortsAddress::Fill() {
  filling_ = true;
  hexButton_->setChecked(hex_);
  decButton_->setChecked(!hex_);
  for (int p = 0; p < kPortCount; ++p) {
    QLineEdit* e = edits_[static_cast<size_t>(p)];
    e->setMaxLength(hex_ ? 2 : 3);
    const int32_t a = ports_[static_cast<size_t>(p)].Address;
    e->setText(hex_ ? HexText(a, 2) : QString::number(a));
  }
  filling_ = false;
}

void TPortsAddress::TextChanged(int port) {
  if (filling_) return;
  int32_t value = 0;
  if (!ConvertValue(edits_[static_cast<size_t>(port)]->text(), hex_, 0xFF, value)) {
    QApplication::beep();
    return;
  }
  // Each value that converts is stored at once, so Fill can show it in the other base when the
  // user switches between Hex and Dec.
  ports_[static_cast<size_t>(port)].Address = value;
}

bool TPortsAddress::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !qobject_cast<QLineEdit*>(object))
    return QDialog::eventFilter(object, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Unlike in the two views, these keys go on, so that the dialog's OK and Cancel work from the
  // keyboard.
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) return false;
  if (!KeyPassesNumber(key, hex_)) return true;
  const QString text = key->text();
  if (hex_ && text.size() == 1 && text[0].isLower()) {
    QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper());
    // The small letter is replaced by a key event with the capital one. That event passes through
    // this filter again, is no longer lower case and reaches the box; sendEvent returns after
    // delivery, so the event can live on the stack.
    QCoreApplication::sendEvent(object, &upper);
    return true;
  }
  return false;
}

void TPortsAddress::accept() {
  if (!TVEX8Cpu::PortAddressesDistinct(ports_)) {
    changed_ = false;
    if (warn_) warn_(kDuplicateWarning);
    return;  // stays open
  }
  // The dialog closes whatever apply_ returns; its answer is kept in changed_, which is false when
  // no function was given.
  changed_ = apply_ ? apply_(ports_, hex_) : false;
  QDialog::accept();
}

}  // namespace vex8::ui
