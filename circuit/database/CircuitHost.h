#pragma once
// What the circuit database needs of the application around it: the program
// settings it reads, the warning beep, the exception dialog and the window of
// every microcomputer board.  The editor implements it with Qt; tests use a
// recording fake.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "micro/BoardWindowKinds.h"
#include "micro/InstructionTextForm.h"
#include "platform/HostServices.h"

namespace zelk {

// The settings of the circuit simulator that the database reads.
struct TDatabaseSettings {
  bool UseAcousticMessage = true;
  bool UndoAfterSave = true;
  int32_t DefaultClockTableIndex = 70;
  int32_t DefaultZoomLevel = 5;
  // Initial fields of a new text box.
  std::string DefBoxText;
  bool DefBordered = true;
  bool DefOpaque = true;
  bool DefShadowed = false;
  uint32_t DefBackGndColor = 0x00FFFFD4;
  uint32_t DefBorderColor = 0x00780000;
  uint32_t DefShadowColor = 0;
  int32_t DefFontNameIndex = 0;
  int32_t DefFontHeightIndex = 1;
  uint32_t DefFontColor = 0;
  bool DefFontBold = false;
  bool DefFontItalic = false;
  int32_t DefTextMargin = 2;
  int32_t DefTextAlign = 0;
  int32_t DefArrowProperties = 0;
  // Not kept in the settings store.
  int32_t DefaultIntTimerRow = 18;
  int32_t MessageLimit = 500;
};

struct TVEX8FirmWare;

// One floating window of a board: position, size (-1 where the window has
// no size of its own) and visibility.
struct TVEX8WindowPlace {
  int32_t Left = -1;
  int32_t Top = -1;
  int32_t Width = -1;
  int32_t Height = -1;
  bool Visible = false;
  friend bool operator==(const TVEX8WindowPlace&, const TVEX8WindowPlace&) = default;
};

// Registers, memory, object code, I/O ports, symbol table, source.
struct TVEX8WindowsPlacement {
  std::array<TVEX8WindowPlace, 6> Windows{};
  friend bool operator==(const TVEX8WindowsPlacement&, const TVEX8WindowsPlacement&) = default;
};

// A view setting of the board windows, which a change in one window passes
// on to the others.
enum class TBoardViewOption : uint8_t { RegisterHex, IOAddressHex, CodeExtended };

// Whether a line the circuit drives redraws the board's open windows; a
// timing run drives them quietly.
enum class TBoardViews : uint8_t { Redraw, Quiet };

// What a processor event means to the simulator: Fault for any flag from
// 10000h up, a breakpoint (flag 200h), the pause counter running out (flag
// 1000h), or Other for the rest.
enum class TBoardMessage : uint8_t { Other, Breakpoint, PauseExpired, Fault };

// The window of one microcomputer board.  Created through the host when a
// board is inserted, read or pasted; freed with the board's auxiliary record.
class TVEX8Computer {
 public:
  virtual ~TVEX8Computer() = default;

  virtual void SetComponentID(int64_t id) = 0;
  virtual void UpdateCaption(const std::string& label, const std::string& programName) = 0;
  virtual void SaveWindowsPlacement(TVEX8WindowsPlacement& placement) = 0;
  virtual void RestoreWindowsPlacement(const TVEX8WindowsPlacement& placement) = 0;
  virtual bool LoadFirmware(const TVEX8FirmWare& firmware) = 0;
  virtual bool IsProgramLoaded() const = 0;
  virtual int32_t GetInstructionCount() const = 0;
  virtual void ApplyViewOption(TBoardViewOption option) = 0;

  // What the simulator drives.  Levels are 0, 1 or 2 (undefined).
  virtual void PowerUp() {}
  virtual void ShowAnimStepButton(bool) {}
  virtual void ShowTimingStepButton(bool) {}
  virtual void RefreshViews() {}
  virtual void RefreshPorts() {}
  // One clock half-cycle; true when an instruction completed or an event came.
  virtual bool ClockEdge(uint8_t, TBoardViews) { return false; }
  virtual void SetResetLine(uint8_t, TBoardViews) {}
  virtual void SetIntLine(uint8_t) {}
  // Stores one input line (port 0..3, bit 0..7); the port's byte, -1 when a
  // line of it is undefined.
  virtual int32_t SetInputBit(int, int, uint8_t, TBoardViews) { return -1; }
  // Outputs 1..44: !RsOut, !IntA, !Sync, CkOut, OA..OD lines, 8 strobes.
  virtual uint8_t GetOutputPin(int) const { return 2; }
  // Row of the current instruction; -2 in the interrupt sequence, -1 undefined.
  virtual int32_t GetCurrentRowIndex() const { return -1; }
  // Cycles of the instruction in progress times the clock period; minus
  // 100000 periods when none is in progress.
  virtual int64_t GetInstructionDuration() const { return -100000 * ClockPeriod; }
  virtual void GetStateTexts(std::string& stateText, std::string& cycleText) const {
    stateText.clear();
    cycleText.clear();
  }
  // Texts of one instruction row (-2: the interrupt sequence) for the timing
  // diagram; all three are emptied first.  False when the board has none.
  virtual bool GetInstructionTexts(int32_t /*row*/, std::string& addressText, std::string& mnemonic,
                                   std::string& operands, vex8::TInstructionTextForm /*form*/) const {
    addressText.clear();
    mnemonic.clear();
    operands.clear();
    return false;
  }
  // Shows the object code at an instruction row (-2: interrupt sequence).
  virtual void ShowObjectCodeAt(int32_t /*row*/) {}
  // The identifier given by SetComponentID.
  virtual int64_t GetComponentID() const { return 0; }
  // The processor's pause counter for timing steps (-1 off).
  virtual void SetPauseCounter(int32_t /*value*/) {}
  // Shows one of the board's debugger windows.
  virtual void ShowWindow(vex8::TBoardWindowKind /*kind*/) {}
  // Picoseconds; the simulator sets it from the clock-rate table.
  int64_t ClockPeriod = 0;

  // Assigned by the database: a view option changed in this window, and a
  // request for one instruction step of the board.
  std::function<void(TVEX8Computer& sender, TBoardViewOption option)> OnViewOption;
  std::function<void(TVEX8Computer& sender, int64_t boardID)> OnStepRequest;
  // Assigned by the simulator: a message of the board's processor, and a
  // completed instruction with its duration.
  std::function<void(TVEX8Computer& sender, TBoardMessage kind, int64_t componentID, const std::string& source,
                     const std::string& text)>
      OnMessage;
  std::function<void(TVEX8Computer& sender, int64_t componentID, int64_t duration)> OnInstruction;
};

class TCircuitHost : public platform::THostServices {
 public:
  virtual const TDatabaseSettings& Options() const { return options_; }
  // A new board window owned by the main window; none where there is no
  // user interface.
  virtual std::unique_ptr<TVEX8Computer> CreateBoardWindow() { return nullptr; }
  // The placement given to new and pasted boards.
  virtual TVEX8WindowsPlacement DefaultBoardPlacement() const { return {}; }

 protected:
  TDatabaseSettings options_;
};

// A host without user interface and with default settings.
TCircuitHost& NullCircuitHost();

}  // namespace zelk
