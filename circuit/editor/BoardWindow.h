#pragma once
// The window of one microcomputer board in a circuit: the board (processor,
// assembler, pins) over the debugger of the emulator, hosted, whose six
// views float in windows of their own.  The window itself is never shown;
// the database owns it with the board's auxiliary record.

#include <QDateTime>
#include <QMenu>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "circuit/database/VEX8Board.h"
#include "micro/ui/EmulatorWindow.h"

namespace zelk::ui {

struct TSettings;

// A file date of the circuit (days since 30 December 1899, local time kept
// as UTC) as a date-time to show.
QDateTime FromDateTimeDays(double days);

// Created before the window's bases, so the board can use its processor.
struct TBoardEmulatorHolder {
  explicit TBoardEmulatorHolder(vex8::ui::TEmulatorOptions options);
  vex8::ui::TEmulatorWindow* Emulator;  // owned by the window once it exists
};

class TBoardWindow : private TBoardEmulatorHolder, public QWidget, public TVEX8CircuitBoard {
 public:
  // Settings: the program's (the views' choices, the source colours).
  explicit TBoardWindow(TSettings& settings, vex8::ui::TEmulatorOptions options = {});
  ~TBoardWindow() override;

  // The screen area windows are fitted into; the available area of the
  // primary screen when unset.
  static std::function<QRect()> ScreenArea;
  // A window placed at Left, Top, Width, Height fitted into Area: negative
  // corners become 0, a size of 1 or more larger than the area shrinks to it
  // less 2, a window reaching past the area's far edge moves back into it;
  // a size below 1 keeps Current's size.  Left and Top both -1 keep Current.
  static QRect FitWindow(const QRect& current, const TVEX8WindowPlace& place, const QRect& area);

  // What a board's windows keep clear of when they first show, in screen
  // coordinates: the main window's title, menu and tool bars (never
  // covered), the circuit as drawn and, above all, its input devices, which
  // the user clicks while the board runs (covered only where there is no
  // other room).  Set by the main window; nothing to keep clear when unset.
  struct TKeepClear {
    std::vector<QRect> Bars;
    QRect Circuit;
    std::vector<QRect> Inputs;
  };
  // A part of the screen a window had better not cover, and how much
  // worse covering a pixel of it is than covering one of the circuit.
  struct TAvoid {
    QRect Rect;
    int Weight = 1;
  };
  static std::function<TKeepClear()> KeepClear;

  // A window's frame: the size it asks for and the smallest it reads at.
  struct TTileRequest {
    QSize Preferred;
    QSize Smallest;
  };
  // Frames for Windows, in their order, inside Area and off Taken and each
  // other (Gap pixels apart), covering the least of Avoid, each at its
  // preferred size where that fits, else as large as the room allows down
  // to its smallest; the windows that find no room are cascaded into the
  // lower right corner of the area.
  static std::vector<QRect> TileWindows(const QRect& area, const std::vector<QRect>& taken,
                                        const std::vector<TAvoid>& avoid, const std::vector<TTileRequest>& windows,
                                        int gap);

  // --- Board interface ---
  void SetComponentID(int64_t id) override;
  void UpdateCaption(const std::string& label, const std::string& programName) override;
  void SaveWindowsPlacement(TVEX8WindowsPlacement& placement) override;
  void RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) override;
  void ApplyViewOption(TBoardViewOption option) override;
  void ShowAnimStepButton(bool visible) override { Emulator->ShowAnimStepButton(visible); }
  void ShowTimingStepButton(bool visible) override { Emulator->ShowTimingStepButton(visible); }
  void RefreshViews() override { Emulator->RefreshViews(vex8::TViewRefresh::Full); }
  void RefreshPorts() override { RefreshBoardPorts(); }
  void ShowObjectCodeAt(int32_t row) override;
  void ShowWindow(vex8::TBoardWindowKind kind) override;

  // --- Menu commands of the views ---
  void SetRegisterHex(bool hex);
  void SetCodeExtended(bool extended);
  void GoToMemory(int32_t address) { Emulator->GoToMemoryAddress(address); }
  // The popup of a frame: 0 registers, 1 ports, 2 memory, 3 object code.
  QMenu* FramePopup(int frame) const { return popups_[static_cast<size_t>(frame)]; }
  // Builds the object-code popup for the current selection (the breakpoint
  // item only when a row is selected).
  void PrepareCodePopup();
  QAction* ToggleBreakAction() const { return toggleBreak_; }
  // "Stay On Top" of a frame's popup (frames as FramePopup): toggles the
  // floating window that holds the frame.
  QAction* StayOnTopAction(int frame) const { return stayOnTop_[static_cast<size_t>(frame)]; }
  void SetStayOnTop(int frame, bool on);

  vex8::ui::TEmulatorWindow& Debugger() const { return *Emulator; }
  vex8::ui::TFloatingWindow* Floating(int window) const { return Emulator->FloatingWindow(window); }

 protected:
  void RefreshBoardViews(vex8::TViewRefresh kind) override { Emulator->RefreshViews(kind); }
  void RefreshBoardPorts() override;
  bool AssembleLines(const std::string& fileName, const std::vector<std::string>& lines, int32_t& instructions,
                     uint8_t& code, int32_t& errorLine) override;
  void FirmwareLoaded(const TVEX8FirmWare& firmware, const std::vector<std::string>& lines) override;
  void ClearProgram() override { Emulator->ClearProgram(); }

 private:
  void BuildPopups();
  // Gives every window that has no place yet (never shown, nothing
  // restored) one beside the others, off the main window's bars and, where
  // there is room, off the circuit.
  void ArrangeUnplacedWindows();
  // The frames a window shown for the first time keeps off: the main
  // window's bars and the debugger windows on the screen.
  std::vector<QRect> TakenFrames(const TKeepClear& clear) const;
  // Whether the place an earlier arrangement gave Window is still on the
  // screen and off the bars and the windows shown since.
  bool ArrangedPlaceFree(int window) const;
  // The smallest content a window reads at: fewer rows of its list.
  QSize SmallestContent(int window) const;
  void RefreshChecks();
  void SetFloatingCaptions();
  // The source window: the text, its colours and the information line.
  void FillSourceWindow(const TVEX8FirmWare& firmware, const std::vector<std::string>& lines);
  void ApplySourceColours();
  void RefreshStayOnTopChecks();

  TSettings& settings_;
  std::array<QMenu*, 4> popups_{};
  std::array<QAction*, 4> hexDec_{};  // hex and dec on registers, then on ports
  QAction* compact_ = nullptr;
  QAction* extended_ = nullptr;
  QAction* toggleBreak_ = nullptr;
  std::array<QAction*, 4> stayOnTop_{};
  // The windows whose place the user has seen or a circuit file gave.
  std::array<bool, 6> placed_{};
  // The windows an arrangement gave a place (kept while it stays free).
  std::array<bool, 6> arranged_{};
};

}  // namespace zelk::ui
