/*
 * Draws a chart from a list of nodes that refer to their successors by index. Blocks stand side by
 * side on one row; each target gets a horizontal track above them, and each exit gets its own row
 * below and its own column to the right. Successors are checked and tracks assigned first, because
 * the number of tracks decides how far down the blocks sit. Blocks are then created before lines,
 * and the lines run from the targets back to the exits.
 */
#include "fsm/ChartBuilder.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "fsm/ChartModel.h"

namespace gant {

namespace {

constexpr int32_t kSlot = 80;   // width of one block's place on the row
constexpr int32_t kPitch = 10;  // spacing of tracks, exit rows and columns
constexpr int32_t kMargin = 20;

struct TExit {
  int source;
  TPoint at;
  int target;
};

}  // namespace

void BuildChart(const std::vector<TChartNode>& nodes, TChartModel& chart) {
  const auto n = static_cast<int32_t>(nodes.size());
  auto valid = [&](int k) { return k >= 0 && k < n; };

  // Exits in node order, and the targets in order of first use.
  std::vector<TObjRecord> shapes(nodes.size());
  std::vector<TExit> exits;
  // Track number per target, -1 for none yet. Targets met in the order 2, 0, 2 get tracks 0 and 1,
  // with the first one shared.
  std::vector<int> trackOf(nodes.size(), -1);
  int tracks = 0;
  for (int32_t k = 0; k < n; ++k) {
    const TChartNode& node = nodes[static_cast<size_t>(k)];
    if (node.type == TChartNode::Decision) {
      if (!valid(node.next) || !valid(node.next1))
        throw std::invalid_argument("BuildChart: decision without successors");
    } else if (!valid(node.next)) {
      throw std::invalid_argument("BuildChart: block without successor");
    }
    for (int t : {node.next, node.next1})
      if (valid(t) && trackOf[static_cast<size_t>(t)] < 0) trackOf[static_cast<size_t>(t)] = tracks++;
  }

  // Leaves room for the tracks above the blocks. With 3 tracks y0 is 70 and the tracks lie at 50,
  // 40 and 30.
  const int32_t y0 = kMargin + kPitch * (tracks + 2);
  for (int32_t k = 0; k < n; ++k) {
    const TChartNode& node = nodes[static_cast<size_t>(k)];
    TObjRecord& s = shapes[static_cast<size_t>(k)];
    const int32_t x0 = kMargin + k * kSlot;
    if (node.type == TChartNode::Decision) {
      s.Kind = node.decisionKind;
      s.X1 = x0 + 20;
      s.Y1 = y0;
      s.X2 = x0 + 40;
      s.Y2 = y0 + 40;
    } else {
      s.Kind = BoxKind;
      s.IsCondOutput = node.type == TChartNode::CondOutput ? 1 : 0;
      s.X1 = x0;
      s.Y1 = y0;
      s.X2 = x0 + 40;
      s.Y2 = y0 + 20;
    }
    // Must come before the exits are stored, as they copy the points computed here.
    ComputeConnectionPoints(s);
    exits.push_back({k, s.Exit0, node.next});
    if (node.type == TChartNode::Decision) exits.push_back({k, s.Exit1, node.next1});
  }

  // Blocks first, in node order.
  const auto& outputs = chart.Signals().Outputs;
  for (int32_t k = 0; k < n; ++k) {
    const TChartNode& node = nodes[static_cast<size_t>(k)];
    const TObjRecord& s = shapes[static_cast<size_t>(k)];
    TObjRecord& o = chart.NewObject(s.Kind);
    o.IsCondOutput = s.IsCondOutput;
    o.X1 = s.X1;
    o.Y1 = s.Y1;
    o.X2 = s.X2;
    o.Y2 = s.Y2;
    if (node.type == TChartNode::State) {
      o.Name = node.name;
      o.Code = node.code;
      o.IsReset = node.reset ? 1 : 0;
    } else if (node.type == TChartNode::Decision) {
      o.InputName = node.input;
    }
    // Output numbers outside the used slots or the chart's signal list are skipped without an
    // error.
    for (int j : node.outputs)
      if (j >= 0 && j < kUsedOutputSlots && static_cast<size_t>(j) < outputs.size())
        o.Outputs[static_cast<size_t>(j)] = outputs[static_cast<size_t>(j)].Name;
  }

  auto line = [&](TPoint a, TPoint b, uint8_t direction) {
    TObjRecord& l = chart.NewObject(LineKind);
    l.X1 = a.X;
    l.Y1 = a.Y;
    l.X2 = b.X;
    l.Y2 = b.Y;
    l.Direction = direction;
  };

  // Columns start to the right of the last slot. With 3 nodes the last box ends at x = 220, and
  // the exits get columns at 300, 310 and so on.
  const int32_t columns = kMargin + n * kSlot + 40;
  auto columnOf = [&](size_t e) { return columns + kPitch * static_cast<int32_t>(e); };
  // Starts 20 below the bottom of a decision, which is 40 high.
  auto rowOf = [&](size_t e) { return y0 + 60 + kPitch * static_cast<int32_t>(e); };
  auto trackRow = [&](int target) { return y0 - 2 * kPitch - kPitch * trackOf[static_cast<size_t>(target)]; };

  // Per target: the drop onto its entry, then the track pieces from the drop
  // outwards (leftwards as drawn), so that a walk along a track meets the
  // piece towards the target first.
  std::map<int, std::vector<int32_t>> joins;
  for (size_t e = 0; e < exits.size(); ++e) joins[exits[e].target].push_back(columnOf(e));
  for (int32_t t = 0; t < n; ++t) {
    auto found = joins.find(t);
    // A node that no exit leads to gets neither a drop nor a track.
    if (found == joins.end()) continue;
    std::vector<int32_t> xs = found->second;
    std::sort(xs.begin(), xs.end());
    const TPoint entry = shapes[static_cast<size_t>(t)].Entry;
    const int32_t y = trackRow(t);
    line({entry.X, y}, entry, LineDown);
    int32_t from = entry.X;
    // The track is cut at each column that joins it. With the entry at x = 40 and columns at 300
    // and 320, the pieces are 300 to 40 and 320 to 300, so each column ends where pieces meet and
    // not in the middle of one.
    for (int32_t x : xs) {
      line({x, y}, {from, y}, LineLeft);
      from = x;
    }
  }
  // Per exit: the column up to the track, the row across, the stub down.
  for (size_t e = 0; e < exits.size(); ++e)
    line({columnOf(e), rowOf(e)}, {columnOf(e), trackRow(exits[e].target)}, LineUp);
  // The row number is that of the exit, so rows of different exits never share a height.
  for (size_t e = 0; e < exits.size(); ++e) line({exits[e].at.X, rowOf(e)}, {columnOf(e), rowOf(e)}, LineRight);
  for (size_t e = 0; e < exits.size(); ++e) line(exits[e].at, {exits[e].at.X, rowOf(e)}, LineDown);
}

}  // namespace gant
