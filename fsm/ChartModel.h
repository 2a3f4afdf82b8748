#pragma once
// The chart model behind the chart window: the object list, the ID counter,
// the selection by stamp, the chart analysis (lines tidied, connection
// points, link lists, loose lines, unconnected objects, flow marks) and the
// chart checks.  No window code: the VHDL conversion service runs it headless.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fsm/ChartObjects.h"

namespace gant {

// One line of a path from a source exit to a target.  Decision sources carry
// the branch: 1 for exit 0 (followed when the input is 0), 2 for exit 1.
struct TLinkRecord {
  TObjRecord* Line = nullptr;
  TObjRecord* Source = nullptr;
  TObjRecord* Target = nullptr;
  uint8_t Branch = 0;
  bool SourceIsCond = false;
  bool TargetIsCond = false;

  int32_t LineID() const { return Line->ID; }
  int32_t SourceID() const { return Source->ID; }
  int32_t TargetID() const { return Target->ID; }
};

struct TLooseLine {
  TObjRecord* Line = nullptr;
  int32_t LineID = 0;
  TPoint Start, End;
};

// A box or decision with a missing line: the entry, a second point and its
// number (1: exit 0 or a box's exit, 2: exit 1).
struct TUnconnectedObject {
  TObjRecord* Object = nullptr;
  int32_t ID = 0;
  TPoint Entry, Second;
  int Number = 0;
};

// The first link of each list that leaves one source; the walks of the table
// builder and the VHDL generator follow these.  Decision links by stored
// branch (index 1 or 2).
struct TExitLinks {
  const TLinkRecord* BoxToBox = nullptr;
  const TLinkRecord* BoxToDecision = nullptr;
  const TLinkRecord* DecisionToBox[3] = {nullptr, nullptr, nullptr};
  const TLinkRecord* DecisionToDecision[3] = {nullptr, nullptr, nullptr};
};

// Chart check results; the first failure found wins.  fsmtool prints the
// numbers (ChartCheckCode), so they keep their values.
enum class TChartCheck : uint8_t {
  Ok = 0,
  LineConnection = 1,
  ObjectConnection = 2,
  LogicPath = 3,
  InputName = 4,
  SeparatedLoop = 5,
  StateNameMissing = 6,
  StateNameDuplicated = 7,
  StateCodeDuplicated = 8,
  ResetAssigned = 9,  // passed, after making the lowest state the reset state
};
constexpr int ChartCheckCode(TChartCheck check) { return static_cast<int>(check); }
// True when the chart may be simulated and converted.
constexpr bool ChartCheckPassed(TChartCheck check) {
  return check == TChartCheck::Ok || check == TChartCheck::ResetAssigned;
}

// The message shown for a failed check; empty for Ok and ResetAssigned.
std::string ChartErrorMessage(TChartCheck check);

class TChartModel {
 public:
  explicit TChartModel(TSignalLists& lists) : signals_(&lists) {}
  TChartModel(const TChartModel&) = delete;
  TChartModel& operator=(const TChartModel&) = delete;

  TSignalLists& Signals() { return *signals_; }
  const TSignalLists& Signals() const { return *signals_; }

  // Objects in drawing and creation order.
  const std::vector<std::unique_ptr<TObjRecord>>& Objects() const { return objects_; }
  // Appends an object as it is (the file reader, the builder).
  TObjRecord& AppendObject(std::unique_ptr<TObjRecord> obj);
  // A new empty object of Kind with the next ID of the counter, appended.
  TObjRecord& NewObject(uint8_t kind);
  // Removes and frees one object (also from the selection); the analysis
  // lists are cleared, so analyse again afterwards.
  void RemoveObject(TObjRecord* obj);
  // Empties the chart: objects, selection, analysis lists, ID counter.
  void ClearChart();

  int32_t IDCounter = 0;
  int32_t PaperCode = 1;  // A4 portrait
  int32_t SelectionNumber = 1;
  int32_t FreeStateCode = 0;
  std::vector<TObjRecord*> Selection;
  // Called with the reset state's code when the check settles it.
  std::function<void(int32_t)> OnSetResetCode;

  TObjRecord* FindObjectByID(int32_t id) const;
  TObjRecord* FindStateByCode(int32_t code) const;
  int StateCount() const;
  bool IsInputTested(const std::string& name) const;
  bool PrepareFreeStateCode();
  void UpdateIDCounter();
  // The counter's ID, advancing it; once a file's object took the highest
  // ID the counter stays there and the smallest ID no object has is given.
  int32_t TakeNewID();
  void MaskStateCodes();

  bool IsSelected(const TObjRecord& obj) const { return obj.SelectionStamp == SelectionNumber; }
  void ClearSelection();
  void AddToSelection(TObjRecord* obj);
  void SelectAll();
  // Removes every selected object, clears the selection and analyses again.
  void DeleteSelection();

  // Analysis.
  void AnalyzeChart();
  const std::vector<TObjRecord*>& ConnectionList() const { return connections_; }
  const std::vector<TObjRecord*>& LineList() const { return lines_; }
  const std::vector<TLinkRecord>& BoxToBox() const { return boxToBox_; }
  const std::vector<TLinkRecord>& BoxToDecision() const { return boxToDecision_; }
  const std::vector<TLinkRecord>& DecisionToBox() const { return decisionToBox_; }
  const std::vector<TLinkRecord>& DecisionToDecision() const { return decisionToDecision_; }
  const std::vector<TLooseLine>& LooseLines() const { return looseLines_; }
  const std::vector<TUnconnectedObject>& UnconnectedObjects() const { return unconnected_; }
  // First links leaving Source, or null when none leaves it.
  const TExitLinks* ExitLinksOf(const TObjRecord* source) const;
  // True when Line is the line of a record of any of the four lists.
  bool LineIsLinked(const TObjRecord* line) const;

  // Checks; the first failure gives its result and selects FaultObject.
  TChartCheck CheckChart();
  TObjRecord* FaultObject = nullptr;

 private:
  class TAnalyzer;

  void ClearAnalysis();
  void TidyLines();
  void BuildExitIndex();
  bool FindLogicLoop(TObjRecord*& fault) const;
  bool FindSeparatedPart(TObjRecord* reset, TObjRecord*& fault) const;

  TSignalLists* signals_;
  std::vector<std::unique_ptr<TObjRecord>> objects_;
  std::vector<TObjRecord*> connections_;
  std::vector<TObjRecord*> lines_;
  std::vector<TLinkRecord> boxToBox_, boxToDecision_, decisionToBox_, decisionToDecision_;
  std::vector<TLooseLine> looseLines_;
  std::vector<TUnconnectedObject> unconnected_;
  std::unordered_map<const TObjRecord*, TExitLinks> exitLinks_;
  std::unordered_map<const TObjRecord*, bool> linkedLines_;
};

}  // namespace gant
