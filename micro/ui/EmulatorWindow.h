#pragma once
// TEmulatorWindow: the VEX8 debugger.  It owns the processor model and the
// assembler, carries the debug tool bar (Step, Animate, Run, Pause, Over,
// speed, cycle counters, Reset, Int), the information list, and the register,
// port, memory and object-code views; its step timer drives the clock engine
// in bursts.  Stand-alone it is the emulator's debugger page; hosted (inside
// a board of the circuit simulator) the circuit supplies the clock and the
// views can float in windows of their own.

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QHelpEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "platform/qt/QtHost.h"
#include "micro/Assembler.h"
#include "micro/BoardWindowKinds.h"
#include "micro/ui/CodeViews.h"
#include "micro/Vex8Cpu.h"
#include "micro/ui/Frames.h"
#include "micro/SourceFile.h"
#include "micro/ViewRefresh.h"
#include "micro/ui/SourceEditor.h"
#include "micro/ui/SourceHighlighter.h"

namespace vex8::ui {

class TEmulatorWindow;

// The symbol table of the last assembly.
class TSymbolModel : public QAbstractTableModel {
 public:
  explicit TSymbolModel(const TAssembler& assembler, QObject* parent = nullptr)
      : QAbstractTableModel(parent), assembler_(assembler) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Symbols are listed while the program is assembled.
  void Reload(bool assembled) {
    beginResetModel();
    assembled_ = assembled;
    endResetModel();
  }
  // The value columns: decimal, at least four hex digits and "h" (a negative
  // value as its 32-bit two's complement), sixteen binary digits of the
  // magnitude in groups of four.
  static QString DecText(int32_t value) { return QString::number(value); }
  static QString HexText(int32_t value);
  static QString BinText(int32_t value);

 private:
  const TAssembler& assembler_;
  bool assembled_ = false;
};

// A symbol grid (Courier New): on every resize the label column takes four
// fifteenths of the width, Dec and Hex a fifth of the rest each and Bin what
// remains, so all four columns show whatever the window's size.
class TSymbolGrid : public QTableView {
 public:
  explicit TSymbolGrid(QWidget* parent = nullptr);
  void FitColumns();
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// "Source Info": the counts of the last assembly.
class TSourceInfo : public QDialog {
 public:
  explicit TSourceInfo(QWidget* parent = nullptr);
  // Lines 0 or less: every count reads "None".
  void SetCounts(int32_t lines, int32_t instructions, int32_t labels);
  QLabel* Value(int which) const { return values_[static_cast<size_t>(which)]; }

 private:
  std::array<QLabel*, 3> values_{};
};

// The small clock of the tool bar: a clock face whose hand goes round once a
// cycle.  It plays to the end of the cycle once, restarts for one cycle, or
// loops.
class TClockAnimation : public QWidget {
 public:
  static constexpr int kFrames = 12;
  explicit TClockAnimation(QWidget* parent = nullptr);
  void PlayOnce();
  void PlayCycle();
  void Loop();
  int Frame() const { return frame_; }
  bool Playing() const { return timer_.isActive(); }
  bool Looping() const { return looping_ && timer_.isActive(); }
  // One frame on, as the timer does.
  void Tick();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
  bool looping_ = false;
};

// A caption of the tool bar and the value it names: side by side, or the
// caption over the value where the bar is short of width.
class TCaptionedValue : public QWidget {
 public:
  TCaptionedValue(const QString& caption, QWidget* value, QWidget* parent = nullptr);
  QLabel* Caption() const { return caption_; }
  QWidget* Value() const { return value_; }
  bool Stacked() const;
  void SetStacked(bool stacked);
  // The width each arrangement takes.
  int WideWidth() const;
  int StackedWidth() const;

 private:
  QLabel* caption_ = nullptr;
  QWidget* value_ = nullptr;
  QBoxLayout* layout_ = nullptr;
};

// The information panel of the symbol-table and source windows: caption and
// value rows, and for the source its error and information pictures.
class TInfoPanel : public QWidget {
 public:
  enum class TPictures : uint8_t { None, ErrorAndInfo };
  TInfoPanel(const std::vector<QString>& captions, TPictures pictures, QWidget* parent = nullptr);
  QLabel* Value(int row) const { return values_[static_cast<size_t>(row)]; }
  QLabel* ImageError() const { return imageError_; }
  QLabel* ImageInfo() const { return imageInfo_; }

 private:
  std::vector<QLabel*> values_;
  QLabel* imageError_ = nullptr;
  QLabel* imageInfo_ = nullptr;
};

// A window that holds one of the debugger's frames while it is shown.
class TFloatingWindow : public QWidget {
 public:
  TFloatingWindow(const QString& caption, QWidget* frame, QWidget* parent);
  // The title panel's text, and its status box " Code not assembled! ".
  void SetTitlePanel(const QString& text);
  QLabel* TitlePanel() const { return title_; }
  QLabel* StatusBox() const { return status_; }
  void ShowCodeNotAssembled(bool visible);
  // Moves the frame into this window (from wherever it is) and shows it: as
  // large as its content unless the window was given a size.
  void ShowFrame();
  // The size that shows the title panel and the whole frame.
  QSize ContentSize() const;
  // The smallest size the title panel and the frame's controls take.
  QSize SmallestContentSize() const;
  QWidget* Frame() const { return frame_; }
  // The object-code window's step buttons ("Instruction Step" and the
  // timing step); Space clicks the visible ones.
  void AddStepButtons(std::function<void()> animStep, std::function<void()> timingStep);
  QToolButton* AnimStepButton() const { return animStep_; }
  QToolButton* TimingStepButton() const { return timingStep_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* frame_;
  QLabel* title_ = nullptr;
  QLabel* status_ = nullptr;
  QToolButton* animStep_ = nullptr;
  QToolButton* timingStep_ = nullptr;
};

// The assembler's progress: a small window with a caption and a bar.  While
// it runs, events are processed without user input, so nothing typed can
// change the program the assembler is filling.
class TProgressWindow : public QDialog {
 public:
  explicit TProgressWindow(QWidget* parent = nullptr);
  ~TProgressWindow() override;
  // The assembler's progress event (Value steps at the start, -1 none).
  void Progress(TProgressKind kind, const std::string& text, int32_t value);
  QProgressBar* Bar() const { return bar_; }
  QLabel* Caption() const { return caption_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void ReleaseInput();

  QLabel* caption_;
  QProgressBar* bar_;
  bool holding_ = false;
  // Keys and clicks that came while the assembler ran, delivered after it.
  std::vector<std::pair<QPointer<QObject>, QEvent*>> held_;
};

struct TEmulatorOptions {
  platform::TTickClock Clock;               // the steady clock when empty
  platform::TMessageBoxHandler MessageBox;  // Qt message boxes when empty
};

class TEmulatorWindow : public QWidget {
 public:
  explicit TEmulatorWindow(TEmulatorOptions options = {}, QWidget* parent = nullptr);
  ~TEmulatorWindow() override;

  // Owner callbacks (each skipped when unassigned).
  std::function<void(bool assembled)> OnButtonsChanged;
  std::function<void(int32_t address)> OnMemoryHover;
  std::function<bool()> GetViewRegisterHex;
  std::function<bool()> GetViewIOAddressHex;
  std::function<void(bool hex)> SetViewIOAddressHex;
  std::function<bool()> GetViewCodeExtended;
  std::function<void(int32_t flags, const std::string& text)> OnCpuMessage;
  std::function<void(uint64_t hostId)> OnAnimStep;
  std::function<void(uint64_t hostId)> OnTimingStep;

  // --- Life cycle ---
  // Stand-alone the debugger runs its own clock; hosted a circuit's board
  // (HostId) supplies it.
  void Initialize(THosting hosting, uint64_t hostId = 0);
  // Stops the timers, then frees the model and the assembler.
  void Finalize();
  // True once the window has closed for good: the machine is gone.
  bool Finalized() const { return finalized_; }
  bool Hosted() const { return hosting_ == THosting::Hosted; }
  void ResetDebugger();
  void ClearMachine();
  void ClearProgram();
  // Assembles into the emulator's processor (see TAssembler::Assemble);
  // a failure of the run itself is shown and gives false.
  bool Assemble(const TAsmSource& source, TAsmResult& result);

  // --- Run control (stand-alone) ---
  void Step();
  void Animate();
  void Run();
  void Pause();
  void ToggleStepOverMode();
  bool IsStopped() const;
  void ResetDown();
  // After a long press the run goes on a second later, else a tenth.
  enum class TResetPress : uint8_t { Short, Long };
  void ResetUp(TResetPress press);
  void ResetBoard();
  void ResetPulse();
  void ToggleIntButton();
  void ClearPartialCounter();
  void SetAnimationSpeed(int position);
  int GetAnimationSpeed() const;
  // Milliseconds per animated instruction at a speed bar position 1..100.
  static int AnimationInterval(int position);

  // --- Views ---
  void RefreshViews(TViewRefresh kind);
  void UpdateButtons();
  void ApplyRegisterHexView();
  void RefreshPortsAndRegisters();
  void RedrawObjectCode(bool extended);
  void SetCodeViewExtended(bool value, bool& flag);
  void RefreshMemoryView();
  void GoToMemoryAddress(int32_t address);
  void ViewStackArea();
  void ShowFloatingWindow(TBoardWindowKind kind);
  TFloatingWindow* FloatingWindow(int window) const;
  void ShowAnimStepButton(bool show);
  void ShowTimingStepButton(bool show);
  // The status box of the six windows (hosted).
  void ShowCodeNotAssembled(bool visible);
  // The source window's panel: line count, file, and the file's size and
  // time; an empty name shows that no program is loaded.
  void LoadSource(int32_t lines, const std::string& fileName, bool assembled, int64_t size, const QDateTime& modified);
  // The symbol window's panel: source lines, and instructions and symbols
  // (" -" when there are no instructions).
  void LoadSymbolTable(int32_t sourceLines, int32_t instructions, int32_t symbols);
  TInfoPanel* SourceInfo() const { return sourceInfo_; }
  TInfoPanel* SymbolInfo() const { return symbolInfo_; }
  // The keys Ctrl+F2 (Reset) and F2 (Int) and the run keys of the tool bar
  // are the controller's own unless its owner has them in a menu.
  void UseOwnShortcuts(bool use);
  TClockAnimation* ClockAnimation() const { return clock_; }
  // The information list's hint: shown 10 s, on F0CAA6h (BGR).
  static constexpr int kInfoHintMillis = 10000;
  static QColor InfoHintColour() { return QColor(0xA6, 0xCA, 0xF0); }

  // --- Ports ---
  const TVEX8Ports& GetPorts() const;
  bool ApplyPortAddresses(const TVEX8Ports& ports);
  bool ShowPortsAddressDialog(bool& changed);
  bool GetIOAddressHex() const;
  void SetIOAddressHex(bool hex);

  // --- Program ---
  void ForcePC();
  bool ToggleBreakPoint(bool& state, int32_t& sourceLine);
  void ToggleBreakpointAtLine(int32_t line);
  // The source lines whose instruction holds a breakpoint.
  std::set<int32_t> BreakpointLines() const;
  bool GetProgramCounts(int32_t& instructions, int32_t& symbols) const;
  void SetProgressCallback(TAssembler::TProgressEvent callback);
  void WriteIOSettingBlock(std::vector<std::string>& lines) const;
  bool ReadIOSettingBlock(std::vector<std::string>& lines);
  // The source shown in the source window (hosted).
  void SetSourceText(const QString& text);

  // --- Information list ---
  void ClearInfo();
  bool HasInfo() const;
  void CopyInfoToClipboard() const;
  static QString EventHint(int32_t flags);

  // --- Parts, for the owner and for tests ---
  TVEX8Cpu& Cpu() { return *cpu_; }
  TAssembler& Assembler() { return *assembler_; }
  QAction* Action(const char* name) const;
  QToolButton* ResetButton() const { return resetButton_; }
  QToolButton* IntButton() const { return intButton_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QSlider* SpeedBar() const { return speedBar_; }
  QListWidget* InfoList() const { return infoList_; }
  QLabel* CounterLabel(int which) const { return counters_[static_cast<size_t>(which)]; }
  TVEX8RegisterFrame* Registers() const { return registers_; }
  TVEX8InOutPortsFrame* PortsView() const { return ports_; }
  TMemoryView* MemoryView() const { return memoryView_; }
  TObjCodeView* CodeView() const { return codeView_; }
  TSymbolGrid* SymbolView() const { return symbolView_; }
  TSourceEditor* SourceView() const { return sourceView_; }
  QTimer* StepTimer() const { return stepTimer_; }
  bool Assembled() const { return assembled_; }
  // Instructions the last burst counted (for tests and benchmarks).
  int64_t LastBurstCount() const { return lastBurstCount_; }
  // Instructions counted by every burst so far.
  int64_t TotalBurstCount() const { return totalBurstCount_; }
  // The step timer's work, also run by the timer.
  void StepTimerWork();

 private:
  void BuildUi();
  // The tool bar from its table of actions, then its counters and buttons.
  void BuildToolBar();
  // The page's keys without a button of their own.
  void BuildKeys();
  void BuildViews(QVBoxLayout* layout);
  void BuildTimers();
  void ListCpuEvent(int32_t flags, const std::string& text);
  void FlashInfo();
  void ShowCounters();
  void RegisterEdited(int index, int32_t value);
  // The "»" menu of the tool bar: what the bar cannot show.
  void FillOverflowMenu(QMenu* menu);
  void FitMemoryColumns();
  // Captions over their values where the tool bar's row is too short for
  // them beside.
  void FitToolBar();
  bool RegisterHex() const { return GetViewRegisterHex ? GetViewRegisterHex() : true; }
  bool CodeExtended() const { return GetViewCodeExtended ? GetViewCodeExtended() : false; }
  std::array<int32_t, kRegisterCount> RegisterValues() const;
  void CreateFloatingWindows();
  bool InfoHintEvent(QHelpEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TEmulatorOptions options_;
  platform::TQtHost<> host_;
  THosting hosting_ = THosting::StandAlone;
  uint64_t hostId_ = 0;
  int infoHover_ = -1;
  int blink_ = 0;
  std::unique_ptr<TAssembler> assembler_;
  std::unique_ptr<TVEX8Cpu> cpu_;
  bool assembled_ = false;
  bool assembledOnce_ = false;
  int32_t instructionCount_ = 0;
  bool shownRunning_ = false;
  int64_t lastBurstCount_ = 0;
  int64_t totalBurstCount_ = 0;
  bool finalized_ = false;

  QToolBar* toolBar_ = nullptr;
  std::map<std::string, QAction*> actions_;
  QSlider* speedBar_ = nullptr;
  std::array<QLabel*, 3> counters_{};
  TCaptionedValue* speedBox_ = nullptr;
  std::vector<TCaptionedValue*> captioned_;
  QToolButton* partialButton_ = nullptr;
  QToolButton* resetButton_ = nullptr;
  QToolButton* intButton_ = nullptr;
  QListWidget* infoList_ = nullptr;
  QLabel* marker_ = nullptr;
  QTimer* stepTimer_ = nullptr;
  QTimer* markerTimer_ = nullptr;
  TClockAnimation* clock_ = nullptr;
  TInfoPanel* sourceInfo_ = nullptr;
  TInfoPanel* symbolInfo_ = nullptr;
  QWidget* sourcePage_ = nullptr;
  QWidget* symbolPage_ = nullptr;
  std::map<std::string, QKeySequence> ownKeys_;

  std::unique_ptr<TObjCodeModel> codeModel_;
  std::unique_ptr<TMemoryModel> memoryModel_;
  std::unique_ptr<TSymbolModel> symbolModel_;
  TVEX8RegisterFrame* registers_ = nullptr;
  TVEX8InOutPortsFrame* ports_ = nullptr;
  TMemoryView* memoryView_ = nullptr;
  TObjCodeView* codeView_ = nullptr;
  TSymbolGrid* symbolView_ = nullptr;
  TSourceEditor* sourceView_ = nullptr;
  std::array<QWidget*, 4> frameBoxes_{};
  QSplitter* split_ = nullptr;
  bool splitMoved_ = false;
  std::array<TFloatingWindow*, 6> floating_{};
};

}  // namespace vex8::ui
