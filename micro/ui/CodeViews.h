#pragma once
// The object-code view and the memory grid of the VEX8 debugger.  Both are
// virtual Qt models over the processor model (nothing is copied: a row is
// drawn from the model when it is shown), so a refresh costs a repaint of
// the visible cells only.

#include <QAbstractTableModel>
#include <QFontMetricsF>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "micro/Assembler.h"
#include "micro/Vex8Cpu.h"

namespace vex8::ui {

// Background colours of the memory tags and of the object-code rows.
QColor TagColour(uint8_t tag, bool ram);

// --- Object code ---------------------------------------------------------------------------

class TObjCodeModel : public QAbstractTableModel {
 public:
  // The colours of a row that shows an instruction while it is selected.
  static constexpr int kSelectedBackgroundRole = Qt::UserRole + 1;
  static constexpr int kSelectedForegroundRole = Qt::UserRole + 2;
  TObjCodeModel(TVEX8Cpu& cpu, const TAssembler& assembler, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Rebuilds after an assembly or a change of layout.
  void SetRowCount(int32_t instructionCount, bool extended);
  bool Extended() const { return extended_; }
  // The row (0-based) that shows Address (extended) or instruction Index.
  int RowOf(int32_t address, int32_t index) const { return extended_ ? address : index; }
  // The current row (the instruction at PC), -1 none.
  void SetCurrentRow(int row);
  int CurrentRow() const { return current_; }
  void SetRunning(bool running);
  // Repaints every visible cell.
  void RefreshAll();

  // The instruction shown on Row and its index (none and -1 when the row
  // holds no instruction start); looked up in the model each time.
  const TInstructionListRow* RowInstruction(int row, int32_t& index, int32_t& address) const;
  QString Label(int32_t address) const;
  // The widest text of Column (1 op code, 2 label, 3 instruction) over
  // every instruction, as this layout shows it, in whole pixels.
  int WidestText(int column, const QFontMetricsF& metrics) const;

 private:
  TVEX8Cpu& cpu_;
  const TAssembler& assembler_;
  int rows_ = 1;
  bool extended_ = false;
  int current_ = -1;
  bool running_ = false;
};

class TObjCodeView : public QTableView {
 public:
  // The widths the columns start with: address, op code, label,
  // instruction, comment.
  static constexpr int kColumnWidths[5] = {34, 58, 67, 121, 587};
  TObjCodeView(TObjCodeModel& model, QWidget* parent = nullptr);
  TObjCodeModel& Model() { return model_; }
  QSize sizeHint() const override;

  // The selection: the address and the instruction index only, never the
  // row itself, so an assembly that frees the rows leaves nothing dangling.
  struct TSelection {
    int Row = 0;
    int32_t Address = -1;
    int32_t Index = -1;
  };
  TSelection Selection() const { return selection_; }
  // The selected instruction, looked up now (none when there is none).
  const TInstructionListRow* SelectedInstruction() const;

  // Op code, label and instruction as wide as their widest texts and
  // headings; the address as four digits.
  void FitColumns();
  // The width that shows the columns up to the instruction whole.
  int InstructionWidth() const;

  // Rebuilds keeping the selection at its distance from the top row.
  void RedrawCode(bool extended, int32_t count, int32_t currentIndex, int32_t currentAddress);
  void ShowCurrent(int32_t address, int32_t index);
  void SelectRow(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Record(int row);

  TObjCodeModel& model_;
  TSelection selection_;
};

// --- Memory ----------------------------------------------------------------------------------

class TMemoryModel : public QAbstractTableModel {
 public:
  static constexpr int kColumns = 34;
  static constexpr int kRows = 4096;

  TMemoryModel(TVEX8Cpu& cpu, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The address of a byte or character cell, -1 for other cells.
  static int32_t AddressOf(const QModelIndex& index);
  static bool IsHexColumn(int column) { return column >= 1 && column <= 16; }
  static bool IsCharColumn(int column) { return column >= 18 && column <= 33; }

  void SetEditable(bool editable) { editable_ = editable; }
  bool Editable() const { return editable_; }
  void RefreshAll();
  // Writes one cell with the run-time tag and repaints both of its cells.
  void WriteByte(int32_t address, int32_t value);

 private:
  TVEX8Cpu& cpu_;
  bool editable_ = true;
};

// The in-place editor of a memory cell: every change is written at once.
// In hexadecimal, 0-9 and A-F pass (shown upper case); in a character cell
// the printable ASCII characters; Backspace always; any other key, and any
// key but Backspace and Enter once the value is above 10h, is dropped.
class TMemoryCellDelegate : public QStyledItemDelegate {
 public:
  explicit TMemoryCellDelegate(TMemoryModel& model, QObject* parent = nullptr);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  TMemoryModel& model_;
};

class TMemoryView : public QTableView {
 public:
  TMemoryView(TMemoryModel& model, QWidget* parent = nullptr);
  TMemoryModel& Model() { return model_; }

  // What the view tells its owner.
  enum class TEvent : uint8_t {
    RomClicked,  // a ROM cell was clicked for editing (address -1)
    Hover,       // the address under the mouse (-1 off the bytes)
  };
  std::function<void(TEvent event, int32_t address)> OnMemoryEvent;

  // Wide enough for every column: the bytes and their characters.
  int FullWidth() const;
  // Wide enough for the address and the sixteen bytes.
  int BytesWidth() const;
  QSize sizeHint() const override;

  void GoToAddress(int32_t address);
  void ShowStack(int32_t stackPointer);
  void SetEditable(bool editable);
  void EndEdit();
  bool Editing() const { return state() == EditingState; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  TMemoryModel& model_;
  TMemoryCellDelegate delegate_;
};

}  // namespace vex8::ui
