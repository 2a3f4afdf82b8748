#pragma once
// The simulator's run mode, stop states, clock ticks, toggle results and
// messages, apart from the simulator so that the windows can name them
// without its header.

#include <cstdint>
#include <string>

namespace zelk {

// The kind of run: interactive animation, or the run over the timing
// diagram's input sequences.
enum class TRunMode : uint8_t { Animation, Timing };

// Whether a run is on; the editor locks the circuit while it is.
enum class TRunState : uint8_t { Stopped, Running };

// Why a run stopped.  ByUser comes from the timing window's stop question,
// Failure from the main window when a start throws; the simulator itself
// sets the others.  The numbers are those the stop report always used.
enum class TStopState : uint8_t { None = 0, ByUser = 1, Oscillation = 2, BoardMessage = 3, Abort = 4, Failure = 6 };

// What one tick of the animation clock did.  A board's message turns the
// clocks off (BoardStopped); ClockOn is their state after the tick.
struct TClockTick {
  TStopState Stop = TStopState::None;
  bool ClockOn = false;
  bool BoardStopped = false;
};

// What a click on an input device did.
enum class TToggleOutcome : uint8_t { Nothing, BadPin, Refused, Settled, Stopped };
// Stop is the settle's stop state; it tells more only when Outcome is Stopped.
struct TToggleResult {
  TToggleOutcome Outcome = TToggleOutcome::Nothing;
  TStopState Stop = TStopState::None;
};

// A message of a run: about component ObjectID (0: none) or kernel node
// KernelId (-1: none), at Time.
struct TSimMessage {
  std::string Text;
  int64_t ObjectID = 0;
  int32_t KernelId = -1;
  int64_t Time = 0;
};

// The listener's side of a message: it counts the run's messages in Count
// (kept by the simulator from one message to the next) and sets Abort to
// stop the run.
struct TMessageTally {
  int32_t Count = 0;
  bool Abort = false;
};

}  // namespace zelk
