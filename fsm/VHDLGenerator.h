#pragma once
// Behavioural VHDL of the machine drawn in a chart: an entity with clock,
// reset, inputs and outputs, an enumerated state type, a next-state process,
// a state register and an output process.  It walks the analysed chart (each
// decision becomes an if statement), not the state table.  The window that
// shows the text lives elsewhere; this is its model.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fsm/ChartObjects.h"
#include "platform/HostServices.h"

namespace gant {

class TChartModel;

enum class TVHDLMode { NextState, Outputs };

class TVHDLGenerator {
 public:
  explicit TVHDLGenerator(const TChartModel& chart);

  // The date and time of the banner ("date, time"); local time unless set.
  std::function<std::string()> DateTimeText;
  // The entity name of the last BuildSaveVHDLFile (the default file name).
  std::string DefaultFileName;

  // Clears Lines and writes the text into it.  Names that would not compile
  // (not an identifier, a reserved word, a clash with a name the text
  // declares) are reported by raising.
  void BuildVHDL(const std::string& entity, const TSignalLists& lists, std::vector<std::string>& lines);

  // Walks from a state (branch unused) or a decision (branch 1 or 0) and
  // appends the lines of Mode at Indent to Target.
  bool FillLinesWithCode(const TObjRecord* start, int branch, const std::string& indent, TVHDLMode mode,
                         std::vector<std::string>& target);

  // Builds the text and, with a stream, appends its lines to it, each ended
  // by CR LF, in Windows-1252.  On a failure the message goes to the host's
  // exception dialog and the answer is false.
  bool BuildSaveVHDLFile(const std::string& entity, const TSignalLists& lists, std::string* stream,
                         platform::THostServices& host);

 private:
  struct TBlock {
    bool wrote = false;
    std::vector<std::string> lines;  // relative to the block's indent
  };

  bool Walk(const TObjRecord* start, int branch, const std::string& indent, TVHDLMode mode,
            std::vector<std::string>& out);
  bool DecisionResult(const TObjRecord* decision, const std::string& indent, TVHDLMode mode,
                      std::vector<std::string>& out);
  const TBlock& DecisionBlock(const TObjRecord* decision, TVHDLMode mode);
  bool AppendOutputs(const TObjRecord& obj, const std::string& indent, TVHDLMode mode, std::vector<std::string>& out);
  std::string SignalName(const std::string& name) const;

  const TChartModel& chart_;
  std::map<std::pair<const TObjRecord*, int>, TBlock> blocks_;
  std::set<std::pair<const TObjRecord*, int>> building_;
};

// True when Text is a basic VHDL identifier (a letter, then letters, digits
// and single underscores, not ending with one).
bool IsVHDLIdentifier(const std::string& text);
bool IsVHDLReservedWord(const std::string& text);

}  // namespace gant
