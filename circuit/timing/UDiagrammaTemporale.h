#pragma once
// The model behind the timing-diagram window (first form): it is created by
// the document container after the simulator and the transition store and
// freed before them.  It keeps the view state and the pane records with the
// values they take before the window lays them out, the zoom-out limit and
// the saved track order; the window, the painting and the edit lists come
// with the timing window.

#include <array>
#include <cstdint>

#include "UBasicObject.h"
#include "UInputVectors.h"
#include "UTransizioni.h"

namespace zelk {

class TOSimulatore;

// One pixel spans Scale / 8 ps; the scale after creation and after a reset.
constexpr int64_t kDefaultTimeScale = 0x8000;

struct TDiagramViewState {
  int64_t ViewStart = 0;
  int64_t Scale = kDefaultTimeScale;
  int64_t MagnifyFactor = 8;
  uint8_t MagnifierShown = 0;
  int32_t MagnifierLeft = 50;
  int32_t MagnifierWidth = 100;
  uint8_t HistoryKind = 0;
};

struct TDiagramPane {
  int32_t LeftX = 0;
  int32_t RightX = 0;
  int64_t Scale = kDefaultTimeScale;
  int64_t WideLeftX = 0;
  int64_t SixteenStart = 0;
  int64_t PixelOffset = 0;
  // Not zero before the first layout, so that no conversion divides by zero.
  int64_t ConversionScale = 1;
  int64_t DurationScale = 1;
  int64_t StartTime = 0;
  int64_t EndTime = 1;
  int64_t TraceStep = 1;
  int64_t ReferenceStep = 1;
  int64_t RulerStep = 0;
  int64_t RulerHalfStep = 0;
  std::array<uint8_t, 4> RulerFlags{};
};

class TODiagramma : public TBasicObject {
 public:
  // ScreenWidth is the width of the screen in pixels (the zoom-out limit and
  // the pixel clamp depend on it).
  TODiagramma(TOSimulatore& simulator, TTransitions& transitions, int32_t screenWidth = 1920);
  ~TODiagramma();
  TODiagramma(const TODiagramma&) = delete;
  TODiagramma& operator=(const TODiagramma&) = delete;

  // From 2, doubled while it is not above (the maximum time x 8 div
  // (ScreenWidth - 10)) div 2.
  static int64_t MaximumScaleFor(int32_t screenWidth);

  TOSimulatore& Simulator() const { return simulator_; }
  TTransitions& Transitions() const { return transitions_; }

  TVerticalList TrackOrder;
  int32_t ReferenceTrack = 0;
  uint8_t ReferenceMode = 0;
  uint8_t ScrollEventsOn = 1;
  std::array<TDiagramPane, 3> Panes{};
  TDiagramViewState View;
  TDiagramViewState DragBackup;
  int64_t MaximumScale = 2;
  int64_t ViewEndTime = 0;
  int64_t PixelClamp = 0;
  uint8_t StepModeKind = 0;
  int32_t StepReference = -1;
  int32_t VisibleGridRows = 2;
  int32_t EditComponent = -1;

 private:
  TOSimulatore& simulator_;
  TTransitions& transitions_;
};

}  // namespace zelk
