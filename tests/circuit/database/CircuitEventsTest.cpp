// The events of the circuit database: each one reaches its own callback
// with the database as sender and the argument as given, an unset callback
// leaves its event without effect, and the database's operations raise
// them through the part it owns.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/CircuitEvents.h"

namespace {

using namespace zelk;

// Checks how the database's events travel to their callbacks. A TRecorder hooks all callbacks of a
// TCircuitEvents and turns each call into one line of text, so a test can compare the log with the
// lines it expects. One test raises every event by hand, one raises them with no callback set, and
// the last lets database operations raise them. Byte streams are logged through Bytes, which ends
// each number with a dot to keep neighbours apart.
std::string Bytes(const std::vector<uint8_t>& v) {
  std::string s;
  for (uint8_t b : v) s += std::to_string(b) + ".";
  return s;
}

// Every callback notes its event and arguments, and whether the sender was
// the database the events belong to.
struct TRecorder {
  // Compared by address, so a different database is noticed even if its contents are the same.
  TCircuitDatabase& db;
  std::vector<std::string> log;

  // A wrong sender puts "?" in front of the line, which makes the comparison with the expected
  // text fail.
  void Note(TCircuitDatabase& sender, const std::string& what) { log.push_back((&sender == &db ? "" : "?") + what); }

  // The callbacks capture this recorder by pointer, so it must stay in place and alive for as long
  // as events can be raised.
  void Hook(TCircuitEvents& e) {
    e.OnRepaintRect = [this](TCircuitDatabase& s, TGridRect& r) {
      Note(s, "repaint " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                  std::to_string(r.Bottom));
    };
    e.OnPaperChange = [this](TCircuitDatabase& s) { Note(s, "paper"); };
    e.OnSelectionCount = [this](TCircuitDatabase& s, int n) { Note(s, "selection " + std::to_string(n)); };
    e.OnCheckMessage = [this](TCircuitDatabase& s, const std::string& text, int32_t number) {
      Note(s, "check " + text + " #" + std::to_string(number));
    };
    e.OnBoardStep = [this](TCircuitDatabase& s, int64_t id) { Note(s, "board " + std::to_string(id)); };
    e.OnFSMConflict = [this](TCircuitDatabase& s, const TFSMConflict& c) {
      Note(s, "conflict " + c.Name + (c.Pasting ? " pasting " : " ") + std::to_string(c.NewSize) + "/" +
                  std::to_string(c.OldSize));
    };
    e.OnFSMMessage = [this](TCircuitDatabase& s, TFSMFileCode code, const std::string& name) {
      Note(s, "fsm " + std::to_string(static_cast<int>(code)) + " " + name);
    };
    e.OnCopyToClipboard = [this](TCircuitDatabase& s, std::vector<uint8_t>* stream) {
      Note(s, stream ? "copy " + Bytes(*stream) : "copy none");
    };
    e.OnPasteFromClipboard = [this](TCircuitDatabase& s, std::vector<uint8_t>& stream) {
      Note(s, "paste " + Bytes(stream));
      // Written after the note, so the log shows the stream as it arrived and the caller can see
      // that its own vector was changed.
      stream.push_back(9);
    };
  }
};

TEST(CircuitEvents, EachEventReachesItsOwnCallbackWithSenderAndArguments) {
  TCircuitDatabase db;
  // A separate object bound to db, so the callbacks the database owns stay unset.
  TCircuitEvents events(db);
  TRecorder recorder{db, {}};
  recorder.Hook(events);
  std::vector<uint8_t> bytes{1, 2};

  struct TCase {
    std::function<void()> raise;
    std::string expected;
  };
  // The order matters for bytes: the copy case expects 1.2. and must run before the paste case,
  // whose callback appends 9.
  const TCase cases[] = {
      {[&] {
         events.RepaintRect({1, -2, 30, 40});
       },
       "repaint 1,-2,30,40"},
      {[&] { events.RepaintAll(); }, "repaint -2,-2,-2,-2"},
      {[&] { events.PaperChange(); }, "paper"},
      {[&] { events.SelectionCount(0); }, "selection 0"},
      {[&] { events.SelectionCount(17); }, "selection 17"},
      {[&] { events.CheckMessage("Warning: x", 3); }, "check Warning: x #3"},
      {[&] { events.BoardStep(int64_t{1} << 40); }, "board 1099511627776"},
      {[&] {
         // The sizes 12 and 10 differ so that swapping new and old would show in the log.
         events.FSMConflict({true, "Traffic", 1.5, 12, 0.5, 10});
       },
       "conflict Traffic pasting 12/10"},
      {[&] { events.FSMMessage(TFSMFileCode::NotFound, "a.fsm"); },
       "fsm " + std::to_string(static_cast<int>(TFSMFileCode::NotFound)) + " a.fsm"},
      {[&] { events.CopyToClipboard(&bytes); }, "copy 1.2."},
      {[&] { events.CopyToClipboard(nullptr); }, "copy none"},
      {[&] { events.PasteFromClipboard(bytes); }, "paste 1.2."},
  };
  for (const TCase& c : cases) {
    recorder.log.clear();
    c.raise();
    // Comparing with a one-element list also proves that no second callback ran.
    EXPECT_EQ(recorder.log, std::vector<std::string>{c.expected});
  }
  // The paste handler filled the caller's stream.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 9}));
}

TEST(CircuitEvents, UnsetCallbacksLeaveEveryEventWithoutEffect) {
  TCircuitDatabase db;
  TCircuitEvents events(db);
  std::vector<uint8_t> bytes{4, 5};
  events.RepaintRect({0, 0, 1, 1});
  events.RepaintAll();
  events.PaperChange();
  events.SelectionCount(2);
  events.CheckMessage("Error", 1);
  events.BoardStep(7);
  events.FSMConflict({});
  events.FSMMessage(TFSMFileCode::Failed, "x");
  events.CopyToClipboard(&bytes);
  events.CopyToClipboard(nullptr);
  events.PasteFromClipboard(bytes);
  // With no paste callback the stream keeps its contents.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 5}));

  // A callback set and cleared again is gone too.
  int calls = 0;
  events.OnPaperChange = [&](TCircuitDatabase&) { ++calls; };
  events.OnPaperChange = nullptr;
  events.PaperChange();
  EXPECT_EQ(calls, 0);
}

TEST(CircuitEvents, TheDatabaseRaisesItsEventsAsSender) {
  TCircuitDatabase db;
  TRecorder recorder{db, {}};
  recorder.Hook(db.Events());
  db.SetPaperFormatNoUndo(1);
  db.ClearSelection();
  db.Clear();
  // Clearing reports a count of 0 even though nothing was selected. ClearSelection and Clear each
  // add one such line, and Clear raises no paper event.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"paper", "selection 0", "selection 0"}));

  // The events of two databases are apart.
  TCircuitDatabase other;
  recorder.log.clear();
  other.SetPaperFormatNoUndo(1);
  // The second database has no callbacks set, so its paper change must leave this log empty; a
  // shared callback would have logged "?paper".
  EXPECT_TRUE(recorder.log.empty());
}

}  // namespace
