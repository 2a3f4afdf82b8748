/*
 * Shows the program and the memory of the processor model in two Qt tables and writes memory edits
 * back to it. Each table model reads the processor afresh when the view asks for a cell, so
 * nothing is cached here and a change appears once dataChanged is emitted or the model is reset.
 * The code table works in two forms, one row per instruction or one row per memory address, and
 * its view keeps its own record of the selected row, address and index so that the selection
 * survives a switch between them. In the memory table an in-place editor writes each keystroke
 * straight through the model, which leaves nothing to commit when the editor closes.
 */
#include "micro/ui/CodeViews.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <cmath>
#include <set>

namespace vex8::ui {

namespace {

// Pads with zeros to the given width, so 0x3F with four digits gives "003F".
QString Hex(int32_t value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QFont CodeFont() {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setPointSize(9);
  return f;
}

const char* const kWrittenByProgram = "Written by the program";

}  // namespace

// The tag is the high byte of a memory word. The RAM flag matters just for a cell with none of the
// three tags, where it picks the pale background.
QColor TagColour(uint8_t tag, bool ram) {
  switch (tag) {
    case kTagInstruction:
      return QColor(0, 255, 255);
    case kTagData:
      return QColor(0, 208, 208);
    case kTagRunTime:
      return QColor(255, 255, 0);
    default:
      return ram ? QColor(255, 255, 216) : QColor(224, 255, 255);
  }
}

// --- Object code ---------------------------------------------------------------------------

TObjCodeModel::TObjCodeModel(TVEX8Cpu& cpu, const TAssembler& assembler, QObject* parent)
    : QAbstractTableModel(parent), cpu_(cpu), assembler_(assembler) {}

int TObjCodeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TObjCodeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

// The reset makes an attached view drop its selection, so RedrawCode selects again afterwards. A
// current row past the new end falls back to -1, which data() shows as row 0: with current row 40
// and 30 rows left, row 0 is marked.
void TObjCodeModel::SetRowCount(int32_t instructionCount, bool extended) {
  beginResetModel();
  extended_ = extended;
  // An empty program still gets one row, which data() leaves blank because no instruction belongs
  // to it.
  rows_ = extended ? kMemorySize : std::max<int32_t>(1, instructionCount);
  if (current_ >= rows_) current_ = -1;
  endResetModel();
}

// Takes a row number, -1 for the default (row 0 is marked) or -2 for no marked row. Just the old
// and the new row are repainted, and the range checks keep the two negative values and stale rows
// out of index().
void TObjCodeModel::SetCurrentRow(int row) {
  const int old = current_;
  current_ = row;
  if (old >= 0 && old < rows_) emit dataChanged(index(old, 0), index(old, 4));
  if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, 4));
}

// Emits nothing: the current-row colour goes or comes back when the rows are next repainted.
void TObjCodeModel::SetRunning(bool running) { running_ = running; }

void TObjCodeModel::RefreshAll() {
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, 4));
}

// Translates a table row for both forms. In the extended form the row is itself the address, which
// stays valid even where no instruction starts, and data() relies on that to show plain bytes. In
// the list form the row is the instruction's index, and without an instruction both index and
// address come back as -1.
const TInstructionListRow* TObjCodeModel::RowInstruction(int row, int32_t& index, int32_t& address) const {
  const TInstructionListRow* found = nullptr;
  if (extended_) {
    address = row;
    cpu_.FindRow(row, index, found);
  } else {
    index = row;
    cpu_.FindRow(-1, index, found);
    if (!found) index = -1;
    address = found ? found->Address : -1;
  }
  return found;
}

// A linear search through the symbols; if several labels share an address, the first in the table
// is shown.
QString TObjCodeModel::Label(int32_t address) const {
  for (int32_t i = 0; i < assembler_.GetSymbolCount(); ++i) {
    const TSymbolTableRow& s = assembler_.GetSymbol(i);
    if (s.Kind == TSymbolKind::Label && s.Value == address) return QString::fromStdString(s.Name);
  }
  return {};
}

// Returns the pixel width the longest text of a column needs, without margins. It depends on the
// form set by SetRowCount, so FitColumns has to run after that call.
int TObjCodeModel::WidestText(int column, const QFontMetricsF& metrics) const {
  // Measured unrounded: the view cuts a text that is a fraction too wide.
  qreal widest = 0;
  if (column == 2) {
    // The labels that stand on an instruction.
    std::set<int32_t> starts;
    // Collected first so that each label needs one lookup; a label on a data address does not
    // widen the column.
    for (int32_t i = 0; i < cpu_.GetRowCount(); ++i)
      if (const TInstructionListRow* r = cpu_.GetRow(i)) starts.insert(r->Address);
    for (int32_t i = 0; i < assembler_.GetSymbolCount(); ++i) {
      const TSymbolTableRow& s = assembler_.GetSymbol(i);
      if (s.Kind == TSymbolKind::Label && starts.count(s.Value))
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(s.Name)));
    }
    return static_cast<int>(std::ceil(widest));
  }
  for (int32_t i = 0; i < cpu_.GetRowCount(); ++i) {
    const TInstructionListRow* r = cpu_.GetRow(i);
    if (!r) continue;
    QString text;
    if (column == 1) {
      // An extended row holds a single byte, and in a fixed-pitch font any two digits are as wide
      // as "00".
      text = extended_ ? QStringLiteral("00") : QString::fromStdString(r->OpCodeText);
    } else if (column == 3) {
      text = QString::fromStdString(r->MnemonicText) + QLatin1Char(' ') + QString::fromStdString(r->OperandText);
    }
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  // Rounded up, so 40.2 becomes 41: rounding down would bring back the cut text.
  return static_cast<int>(std::ceil(widest));
}

// Answers colour roles first, then the display text. The two kSelected roles are the model's own
// and are asked for by the row delegate when a row is selected.
QVariant TObjCodeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), column = index.column();
  int32_t rowIndex = -1, address = -1;
  const TInstructionListRow* instruction = RowInstruction(row, rowIndex, address);
  if (role == Qt::FontRole) return CodeFont();
  if (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == kSelectedBackgroundRole ||
      role == kSelectedForegroundRole) {
    if (!instruction) return {};
    // Row 0 counts as current while current_ is -1, no row does at -2, and none is marked while
    // the program runs.
    const bool current = row == (current_ == -1 ? 0 : current_) && current_ != -2 && !running_;
    const bool selected = role == kSelectedBackgroundRole || role == kSelectedForegroundRole;
    QColor back;
    if (current && instruction->Breakpoint) {
      back = QColor(255, 0, 255);
    } else if (current) {
      back = selected ? QColor(0, 0, 128) : QColor(192, 192, 192);
    } else if (instruction->Breakpoint) {
      back = selected ? QColor(128, 0, 0) : QColor(255, 0, 0);
    } else {
      // An invalid value leaves the row to the style's normal colours and tells the delegate to
      // paint it the standard way.
      return {};
    }
    if (role == Qt::BackgroundRole || role == kSelectedBackgroundRole) return back;
    // Black on the light grey of an unselected current row, white on the other, stronger colours.
    return QColor(back == QColor(192, 192, 192) ? Qt::black : Qt::white);
  }
  if (role != Qt::DisplayRole) return {};
  if (!extended_ && !instruction) return {};
  if (column == 0) return Hex(address, 4);
  if (instruction) {
    switch (column) {
      case 1:
        // The extended form reads the byte from memory, so it follows a program that changes
        // itself; the mask removes the tag in the high byte. The list form shows the stored text
        // of the whole instruction.
        return extended_ ? Hex(cpu_.GetMemoryWord(address) & 0xFF, 2) : QString::fromStdString(instruction->OpCodeText);
      case 2:
        return Label(address);
      case 3:
        return QString::fromStdString(instruction->MnemonicText) + QLatin1Char(' ') +
               QString::fromStdString(instruction->OperandText);
      case 4:
        return QString::fromStdString(instruction->Comment);
      default:
        return {};
    }
  }
  // Reached in the extended form alone, for an address where no instruction starts: the list form
  // has already returned without one.
  const uint16_t cell = cpu_.GetMemoryWord(address);
  const uint8_t tag = static_cast<uint8_t>(cell >> 8);
  if (tag == kTagUntouched) return QStringLiteral("??");
  if (column == 1) return Hex(cell & 0xFF, 2);
  if (column == 4 && tag == kTagRunTime) return QString::fromLatin1(kWrittenByProgram);
  return {};
}

QVariant TObjCodeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  static const char* const names[] = {"Addr", "Op Code", "Label", "Istruction", "Comment"};
  return section >= 0 && section < 5 ? QVariant(QString::fromLatin1(names[section])) : QVariant();
}

namespace {

// The rows the model colours keep their colours when selected: a selected
// breakpoint or current row shows its own selected colour, never the
// style's highlight over it.
class TCodeRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant back =
        option.state & QStyle::State_Selected ? index.data(TObjCodeModel::kSelectedBackgroundRole) : QVariant();
    // Covers unselected rows as well as selected ones that have no colour of their own.
    if (!back.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // With these states left on, the style would draw its highlight and focus frame over the
    // model's colour.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    o.backgroundBrush = back.value<QColor>();
    o.palette.setColor(QPalette::Text, index.data(TObjCodeModel::kSelectedForegroundRole).value<QColor>());
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Drawn through the style directly: the base class's paint() would run initStyleOption again
    // on its own copy and replace the brush and text colour set above with those for an unselected
    // row.
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
  }
};

}  // namespace

TObjCodeView::TObjCodeView(TObjCodeModel& model, QWidget* parent) : QTableView(parent), model_(model) {
  setModel(&model);
  // A view does not own its delegate, so the parent passed here is what deletes it.
  setItemDelegate(new TCodeRowDelegate(this));
  setToolTip(QStringLiteral("Istructions Viewer"));
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(16);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setMinimumSectionSize(0);
  for (int c = 0; c < 5; ++c) setColumnWidth(c, kColumnWidths[c]);
  setFont(CodeFont());
  // A text too long for its column is cut at its end, never wrapped: a
  // wrapped instruction would show its first word only.
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  FitColumns();
}

void TObjCodeView::FitColumns() {
  const QFontMetricsF metrics(CodeFont());
  // What the item's text leaves of its cell: the style's text margin on
  // each side and the grid line.
  const int margins =
      2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
  setColumnWidth(0, std::max(horizontalHeader()->sectionSizeHint(0),
                             static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("0000")))) + margins));
  // Column 4, the comment, is left out because the header stretches the last section over the
  // remaining width.
  for (int c = 1; c <= 3; ++c)
    setColumnWidth(c, std::max(horizontalHeader()->sectionSizeHint(c), model_.WidestText(c, metrics) + margins));
}

// Width of the frame, the scroll bar and the first four columns, leaving out the comment. The
// scroll bar is counted whether or not it is showing.
int TObjCodeView::InstructionWidth() const {
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < 4; ++c) width += columnWidth(c);
  return width;
}

QSize TObjCodeView::sizeHint() const {
  // Address, op code, label and instruction whole, and room for a comment.
  return {InstructionWidth() + 200, 2 * frameWidth() + horizontalHeader()->sizeHint().height() + 16 * 16};
}

// Returns the recorded instruction only if the same index still stands at the same address. After
// the program has changed, a stale record gives null instead of some other instruction.
const TInstructionListRow* TObjCodeView::SelectedInstruction() const {
  if (selection_.Index < 0) return nullptr;
  int32_t index = -1, address = -1;
  const TInstructionListRow* r =
      model_.RowInstruction(model_.RowOf(selection_.Address, selection_.Index), index, address);
  return r && r->Address == selection_.Address && index == selection_.Index ? r : nullptr;
}

// Stores what is needed to find the row again in either form. In the extended form the address is
// kept even without an instruction, while the index is then -1.
void TObjCodeView::Record(int row) {
  selection_ = {row, -1, -1};
  int32_t index = -1, address = -1;
  const TInstructionListRow* r = model_.RowInstruction(row, index, address);
  selection_.Address = model_.Extended() ? row : (r ? r->Address : -1);
  selection_.Index = r ? index : -1;
}

// Clamps the row into the table, and records it as well, since a selection made by code does not
// pass through mousePressEvent.
void TObjCodeView::SelectRow(int row) {
  if (model_.rowCount() == 0) return;
  row = std::clamp(row, 0, model_.rowCount() - 1);
  selectRow(row);
  Record(row);
}

void TObjCodeView::mousePressEvent(QMouseEvent* event) {
  // Looked up before the base class handles the press, because that may scroll the table and put
  // another row under the mouse.
  const QModelIndex index = indexAt(event->position().toPoint());
  QTableView::mousePressEvent(event);
  if (!index.isValid()) return;
  Record(index.row());
}

// Marks and selects the instruction where the program stands. A negative index means there is none
// to show: the mark is removed and the user's selection stays as it was.
void TObjCodeView::ShowCurrent(int32_t address, int32_t index) {
  setEnabled(true);
  model_.SetRunning(false);
  if (index >= 0) {
    const int row = model_.RowOf(address, index);
    model_.SetCurrentRow(row);
    SelectRow(row);
    scrollTo(model_.index(row, 0));
  } else {
    model_.SetCurrentRow(-2);
  }
}

// Rebuilds the table, possibly in the other form, and keeps the selected instruction at the same
// distance from the top of the view. With row 20 selected and row 15 on top the distance is 5; if
// the instruction moves to row 100, the scroll value becomes 95. The old position and the new row
// must be worked out first, because SetRowCount resets the view and SelectRow overwrites the
// record.
void TObjCodeView::RedrawCode(bool extended, int32_t count, int32_t currentIndex, int32_t currentAddress) {
  const int oldTop = rowAt(0);
  int distance = selection_.Row - std::max(0, oldTop);
  int newRow = 0;
  if (count > 0 && selection_.Index >= 0) newRow = extended ? selection_.Address : selection_.Index;
  if (count <= 0) distance = 0;
  model_.SetRowCount(count, extended);
  FitColumns();
  if (currentIndex >= 0) model_.SetCurrentRow(extended ? currentAddress : currentIndex);
  SelectRow(newRow);
  if (newRow - distance > 0) verticalScrollBar()->setValue(newRow - distance);
}

// --- Memory ----------------------------------------------------------------------------------

TMemoryModel::TMemoryModel(TVEX8Cpu& cpu, QObject* parent) : QAbstractTableModel(parent), cpu_(cpu) {}

int TMemoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRows; }
int TMemoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// Hex cells start at column 1 and character cells at column 18, so in row 2 both column 5 and
// column 22 give 2 * 16 + 4 = 36. Columns that hold no byte give -1, which callers must check for.
int32_t TMemoryModel::AddressOf(const QModelIndex& index) {
  if (!index.isValid()) return -1;
  const int c = index.column();
  if (IsHexColumn(c)) return index.row() * 16 + c - 1;
  if (IsCharColumn(c)) return index.row() * 16 + c - 18;
  return -1;
}

QVariant TMemoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), column = index.column();
  if (role == Qt::FontRole) return CodeFont();
  if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
  if (column == 0) {
    if (role == Qt::DisplayRole) return Hex(row * 16, 4);
    if (role == Qt::BackgroundRole) return row * 16 >= kRamStart ? QColor(255, 255, 232) : QColor(248, 255, 255);
    return {};
  }
  const int32_t address = AddressOf(index);
  if (address < 0) return {};
  const uint16_t cell = cpu_.GetMemoryWord(address);
  const int value = cell & 0xFF;
  switch (role) {
    case Qt::DisplayRole:
      if (IsHexColumn(column)) return Hex(value, 2);
      // Control codes and 127 show as a blank; values from 128 up are shown as the Latin-1
      // character of that code.
      return value >= 32 && value != 127 ? QString(QChar(value)) : QString(QLatin1Char(' '));
    case Qt::EditRole:
      if (IsHexColumn(column)) return Hex(value, 2);
      return QString(QChar(value));
    case Qt::BackgroundRole:
      return TagColour(static_cast<uint8_t>(cell >> 8), address >= kRamStart);
    case Qt::ForegroundRole:
      return QApplication::palette().color(QPalette::WindowText);
    // The whole word, tag included; setEditorData masks it to get the byte as a number.
    case Qt::UserRole:
      return static_cast<int>(cell);
    default:
      return {};
  }
}

QVariant TMemoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return {};
  if (section == 0) return QStringLiteral("Addr");
  // Column 11 is headed "+A": offset 10 in hexadecimal.
  if (IsHexColumn(section)) return QStringLiteral("+%1").arg(section - 1, 0, 16).toUpper();
  if (IsCharColumn(section)) return QStringLiteral("%1").arg(section - 18, 0, 16).toUpper();
  return {};
}

Qt::ItemFlags TMemoryModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  const int32_t address = AddressOf(index);
  // Only RAM is edited, and only while the view is editable.
  if (editable_ && address >= kRamStart) f |= Qt::ItemIsEditable;
  return f;
}

// Takes a number from 0 to 255; a text is read as decimal. The in-place editor does not come this
// way but calls WriteByte.
bool TMemoryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  bool ok = false;
  const int v = value.toInt(&ok);
  if (!ok || v < 0 || v > 0xFF) return false;
  WriteByte(AddressOf(index), v);
  return true;
}

// Ignores addresses outside RAM but does not look at the editable flag, which its callers have to
// respect. The byte is tagged as written at run time, and both cells showing it are repainted:
// address 0x8123 is row 0x812, columns 4 and 21.
void TMemoryModel::WriteByte(int32_t address, int32_t value) {
  if (address < kRamStart || address >= kMemorySize) return;
  cpu_.SetMemoryWord(address, value & 0xFF, kTagRunTime);
  const int row = address / 16, offset = address % 16;
  emit dataChanged(index(row, 1 + offset), index(row, 1 + offset));
  emit dataChanged(index(row, 18 + offset), index(row, 18 + offset));
}

void TMemoryModel::RefreshAll() { emit dataChanged(index(0, 0), index(kRows - 1, kColumns - 1)); }

TMemoryCellDelegate::TMemoryCellDelegate(TMemoryModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QWidget* TMemoryCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  const int32_t address = TMemoryModel::AddressOf(index);
  // No editor opens in ROM, on a column without a byte (address -1) or while editing is off.
  if (address < kRamStart || !model_.Editable()) return nullptr;
  auto* edit = new QLineEdit(parent);
  const bool hex = TMemoryModel::IsHexColumn(index.column());
  edit->setMaxLength(hex ? 2 : 1);
  edit->setFrame(false);
  edit->setProperty("hex", hex);
  edit->setProperty("address", address);
  edit->installEventFilter(const_cast<TMemoryCellDelegate*>(this));
  TMemoryModel* model = &model_;
  // textEdited fires for the user's changes and not for setText, so loading the editor writes
  // nothing. Typing "4" and then "F" writes 0x04 and then 0x4F.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, model](const QString& text) {
    const bool isHex = edit->property("hex").toBool();
    int value = 0;
    // An emptied field writes 0.
    if (!text.isEmpty()) {
      if (isHex) {
        bool ok = false;
        value = text.toInt(&ok, 16);
        if (!ok) return;
      } else {
        if (text.size() != 1) return;
        value = text[0].unicode();
      }
    }
    // A cell holds one byte: a larger value is not written.
    if (value > 0xFF) {
      QApplication::beep();
      return;
    }
    model->WriteByte(edit->property("address").toInt(), value);
    edit->setProperty("value", value);
  });
  return edit;
}

void TMemoryCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cells are as narrow as their digits: drawn without the style's text
  // margins, which would cut "FF" to an ellipsis.
  const bool selected = option.state & QStyle::State_Selected;
  const QVariant back = index.data(Qt::BackgroundRole);
  if (selected) {
    painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
  } else if (back.isValid()) {
    painter->fillRect(option.rect, back.value<QColor>());
  }
  const QVariant font = index.data(Qt::FontRole);
  // The painter is shared with the cells drawn next, so font and pen must be put back.
  painter->save();
  if (font.isValid()) painter->setFont(font.value<QFont>());
  painter->setPen(selected                                   ? option.palette.color(QPalette::HighlightedText)
                  : index.data(Qt::ForegroundRole).isValid() ? index.data(Qt::ForegroundRole).value<QColor>()
                                                             : option.palette.color(QPalette::Text));
  painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
  painter->restore();
}

void TMemoryCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* edit = static_cast<QLineEdit*>(editor);
  // Loaded once: the writes made while typing come back as data changes, and
  // the text being typed stays what the user typed.
  if (edit->property("loaded").toBool()) return;
  edit->setProperty("loaded", true);
  // Read as a number from the user role, because the edit role gives text.
  const int cell = index.data(Qt::UserRole).toInt();
  edit->setProperty("value", cell & 0xFF);
  edit->setText(index.data(Qt::EditRole).toString());
}

void TMemoryCellDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
  // Every change is written as it is typed.
}

// Decides which keys reach the editor: returning true swallows a key, returning false lets the
// line edit handle it.
bool TMemoryCellDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  if (edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The base class closes the editor or moves on for these keys. Escape does not bring the old
    // byte back, as each change is already in memory.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape ||
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
      return QStyledItemDelegate::eventFilter(object, event);
    if (key->key() == Qt::Key_Backspace) return false;
    if (edit->property("value").toInt() > 0x10) return true;
    const QString text = key->text();
    // Keys that produce no single character, such as the arrows, are swallowed here.
    if (text.size() != 1) return true;
    const QChar c = text[0];
    if (edit->property("hex").toBool()) {
      const bool digit = (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
      const bool upper = (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
      const bool lower = (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
      if (lower) {
        // A lower-case digit is sent again as its capital: "a" is swallowed, and the new "A"
        // passes through this filter a second time and is accepted.
        QKeyEvent shifted(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper());
        QCoreApplication::sendEvent(edit, &shifted);
        return true;
      }
      return !(digit || upper);
    }
    // Character cells take printable ASCII, space to tilde.
    return !(c.unicode() >= 32 && c.unicode() <= 126);
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

TMemoryView::TMemoryView(TMemoryModel& model, QWidget* parent) : QTableView(parent), model_(model), delegate_(model) {
  setModel(&model);
  setItemDelegate(&delegate_);
  setToolTip(QStringLiteral("Memory Contents"));
  setCursor(Qt::PointingHandCursor);
  // Without tracking, mouseMoveEvent would come only while a button is held, and the hover address
  // would not follow the mouse.
  setMouseTracking(true);
  setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(16);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setFont(CodeFont());
  const QFontMetrics m(CodeFont());
  // As narrow as the texts allow, so a row and its characters show whole.
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setFont(CodeFont());
  setColumnWidth(0, m.horizontalAdvance(QStringLiteral("FFFF")) + 3);
  for (int c = 1; c <= 17; ++c) setColumnWidth(c, m.horizontalAdvance(QStringLiteral("FF")) + 4);
  for (int c = 18; c <= 33; ++c) setColumnWidth(c, m.horizontalAdvance(QStringLiteral("F")) + 4);
}

int TMemoryView::FullWidth() const {
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < TMemoryModel::kColumns; ++c) width += columnWidth(c);
  return width;
}

// Width up to the last hex column, for showing the bytes without their characters.
int TMemoryView::BytesWidth() const {
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int c = 0; c <= 16; ++c) width += columnWidth(c);
  return width;
}

QSize TMemoryView::sizeHint() const {
  // Every column and sixteen rows under the header.
  return {FullWidth(), 2 * frameWidth() + horizontalHeader()->sizeHint().height() + 16 * 16};
}

// Puts the address on the fifth visible row where scrolling allows: 0x0100 is row 16, and the bar
// is set to 12. The first four rows need no scrolling.
void TMemoryView::GoToAddress(int32_t address) {
  const int row = std::clamp(address / 16, 0, TMemoryModel::kRows - 1);
  setCurrentIndex(model_.index(row, 1));
  if (row > 3) verticalScrollBar()->setValue(row - 4);
}

void TMemoryView::ShowStack(int32_t stackPointer) {
  // A stack pointer of 0 is taken as just past the end of memory, so the last row is shown and not
  // row 0.
  const int row = stackPointer == 0 ? TMemoryModel::kRows - 1 : std::min(stackPointer / 16, TMemoryModel::kRows - 1);
  setCurrentIndex(model_.index(row, 1));
  scrollTo(model_.index(row, 1));
}

void TMemoryView::SetEditable(bool editable) {
  // An open editor must go first: its keystrokes reach WriteByte, which does not check the
  // editable flag.
  if (!editable) EndEdit();
  model_.SetEditable(editable);
}

void TMemoryView::EndEdit() {
  // Moving the focus away ends the in-place editor (its text is written already).
  if (state() == EditingState) setFocus();
}

void TMemoryView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The test uses the row's first address, so a click on the address column of a ROM row counts
  // too.
  if (event->button() == Qt::LeftButton && index.isValid() && model_.Editable() && index.row() * 16 < kRamStart) {
    // ROM: the editor closes and the user is told where RAM starts.
    if (state() == EditingState) setFocus();
    QTableView::mousePressEvent(event);
    if (OnMemoryEvent) OnMemoryEvent(TEvent::RomClicked, -1);
    return;
  }
  QTableView::mousePressEvent(event);
  // The base class has made the cell current by now, and a single click then opens its editor.
  if (event->button() == Qt::LeftButton && index.isValid() && (model_.flags(index) & Qt::ItemIsEditable)) edit(index);
}

void TMemoryView::mouseMoveEvent(QMouseEvent* event) {
  QTableView::mouseMoveEvent(event);
  // Reports -1 when the mouse is over no byte, so the receiver can clear what it shows.
  if (OnMemoryEvent) OnMemoryEvent(TEvent::Hover, TMemoryModel::AddressOf(indexAt(event->position().toPoint())));
}

}  // namespace vex8::ui
