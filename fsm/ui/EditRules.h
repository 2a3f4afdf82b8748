#pragma once
// Placement rules of the chart editor: object rectangles, the block rule,
// the line rule and the move rule, and the snapping of pixels to the grid.
// Plain integer geometry on the chart model; the chart window calls them.

#include <cstdint>

#include "fsm/ChartObjects.h"
#include "fsm/ChartModel.h"

namespace gant::ui {

// The rectangle hit tests and rules use; false for a line without direction
// or an unknown kind.
bool ObjectRect(const TObjRecord& obj, TRect& r);

// What is being placed: a state box, an oval or a decision of kind 1..6.
enum class TBlockKind { State, Oval, Decision };

// May a block of Kind (decision kind DecisionKind) stand with its top-left
// (the square's top-left for a decision) at P?  Selected objects are skipped.
bool BlockAllowed(const TChartModel& chart, TBlockKind kind, uint8_t decisionKind, TPoint p);
// May a straight line be traced from A to B (made straight first)?
bool LineAllowed(const TChartModel& chart, TPoint a, TPoint b);
// May the selection move by Offset?
bool MoveAllowed(const TChartModel& chart, TPoint offset);
// B made straight against A: horizontal when the vertical distance is the
// smaller one, else vertical.
TPoint StraightEnd(TPoint a, TPoint b);

// Pixel to chart units on the 20-unit and the 10-unit grid.
int32_t SnapTo20(int32_t pixel, int32_t margin, int32_t zoom);
int32_t SnapTo10(int32_t pixel, int32_t margin, int32_t zoom);

// R grown by D on every side, saturating at the int32 limits (coordinates
// come from files).
TRect Grow(const TRect& r, int32_t d);

// Bounds of the selected objects or of all objects; false when none.
enum class TObjectSet : uint8_t { Selection, All };
bool ObjectsBounds(const TChartModel& chart, TObjectSet set, TRect& bounds);

}  // namespace gant::ui
