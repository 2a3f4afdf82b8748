#pragma once
// Builds circuits through the database's own editing operations, as the
// editor does: components in one row, left to right, and horizontal wire
// lanes per net below the row (and above it for pins on top), with a wire
// from every pin of the net onto its lane, where the database makes the
// node.  Pins on the left leave with the topmost going farthest, so no wire
// crosses another's end; a net with pins on top and elsewhere joins its two
// lanes right of the row.  Used by the GHDL test and by the simulator's
// benchmark.

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "circuit/database/CircuitDatabase.h"

namespace simbuild {

using namespace zelk;

class TCircuitBuilder {
 public:
  explicit TCircuitBuilder(TCircuitDatabase& db) : db_(db) {}

  // A component of Kind in the next column of the row.
  TDigitComp* Place(int kind, const std::string& name = {}) {
    db_.SetupNewObject(kind, -1, -1, name);
    db_.PlacementRecord().Orientation = 0;
    // Room before it for the wires of its left pins.
    db_.PlacementRecord().P1 = {nextX_ + 22, kRowY};
    const TPlacementResult result = db_.InsertActiveComponent(kMargins);
    TDigitComp* placed = result.Made;
    if (!result.Done() || !placed)
      throw std::runtime_error("component of kind " + std::to_string(kind) +
                               " refused: " + std::to_string(PlacementCodeNumber(result.Code)));
    nextX_ = std::max(placed->Bounds.Right, placed->P1.X) + 4;
    return placed;
  }

  // Pin slot Slot of C belongs to net Net.
  void Join(int net, TDigitComp* c, int slot) { nets_[net].push_back({c, slot}); }

  // Draws every net joined so far.
  void Wire() {
    int lower = 0, upper = 0;
    int32_t bridgeX = nextX_ + 10;
    for (const auto& [net, pins] : nets_) {
      (void)net;
      if (pins.size() < 2) continue;
      struct TDrop {
        TGridPoint Pin;
        int32_t X;
        bool Up;
        bool Straight;
      };
      std::vector<TDrop> drops;
      for (const auto& [c, slot] : pins) {
        const TGridPoint p = c->PinCoords.at(static_cast<size_t>(slot));
        const int side = Side(*c, slot);
        TDrop d{p, p.X, side == 4, side == 4 || side == 6};
        if (side == 0) {
          // Pins above this one on the left go farther left.
          int above = 0, total = 0;
          for (size_t k = 0; k < c->PinCoords.size(); ++k) {
            if (Side(*c, static_cast<int>(k)) != 0) continue;
            ++total;
            if (c->PinCoords[k].Y < p.Y) ++above;
          }
          d.X = p.X - 2 - 2 * (total - 1 - above);
        } else if (side == 2) {
          d.X = p.X + 2;
        }
        drops.push_back(d);
      }
      const bool anyUp = std::any_of(drops.begin(), drops.end(), [](const TDrop& d) { return d.Up; });
      const bool anyDown = std::any_of(drops.begin(), drops.end(), [](const TDrop& d) { return !d.Up; });
      const int32_t lowerY = kLowerLaneY + 2 * lower;
      const int32_t upperY = kUpperLaneY - 2 * upper;
      if (anyDown) ++lower;
      if (anyUp) ++upper;
      const bool bridged = anyUp && anyDown;
      if (bridged) bridgeX += 2;
      for (const bool up : {false, true}) {
        int32_t minX = INT32_MAX, maxX = INT32_MIN, n = 0;
        for (const TDrop& d : drops) {
          if (d.Up != up) continue;
          minX = std::min(minX, d.X);
          maxX = std::max(maxX, d.X);
          ++n;
        }
        if (n == 0) continue;
        if (bridged) maxX = bridgeX;
        if (minX < maxX) Segment({minX, up ? upperY : lowerY}, {maxX, up ? upperY : lowerY});
      }
      if (bridged) Segment({bridgeX, upperY}, {bridgeX, lowerY});
      for (const TDrop& d : drops) {
        if (!d.Straight) Segment(d.Pin, {d.X, d.Pin.Y});
        Segment({d.X, d.Pin.Y}, {d.X, d.Up ? upperY : lowerY});
      }
    }
    nets_.clear();
  }

 private:
  static constexpr int32_t kRowY = 200;
  static constexpr int32_t kLowerLaneY = 240;  // lanes below the row count down the page from here
  static constexpr int32_t kUpperLaneY = 170;  // lanes above it count up
  static constexpr TGridRect kMargins{0, 0, 1000000, 1000000};

  // Side of a pin: 0 left, 2 right, 4 top, 6 bottom; -1 for no pin.
  static int Side(const TDigitComp& c, int slot) {
    if (!c.PinTable || slot < 0 || static_cast<size_t>(slot) >= c.PinTable->size()) return -1;
    const TCompPinRecord& r = (*c.PinTable)[static_cast<size_t>(slot)];
    if (r.IsPlaceholder() || !r.HasPosition()) return -1;
    return r.Style & 6;
  }

  void Segment(TGridPoint a, TGridPoint b) {
    if (a == b) return;
    db_.SetupNewObjectDefault(kindWire);
    const TPlacementResult result = db_.InsertNewSegm(a, b, kMargins, false);
    if (!result.Done())
      throw std::runtime_error("wire (" + std::to_string(a.X) + "," + std::to_string(a.Y) + ")-(" +
                               std::to_string(b.X) + "," + std::to_string(b.Y) +
                               ") refused: " + std::to_string(PlacementCodeNumber(result.Code)));
  }

  TCircuitDatabase& db_;
  int32_t nextX_ = 10;
  std::map<int, std::vector<std::pair<TDigitComp*, int>>> nets_;
};

}  // namespace simbuild
