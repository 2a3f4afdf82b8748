#pragma once
// Chart objects of an algorithmic-state-machine chart, the signal lists of a
// machine and the small geometry helpers that the editor and the analysis
// share.  Plain data: the chart model (ChartModel.h) owns the objects.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gant {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Inclusive rectangle.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Object kinds.
enum : uint8_t {
  BoxKind = 0,  // state box or conditional-output oval
  DiamondD01 = 1,
  DiamondD10 = 2,
  DiamondS01 = 3,
  DiamondS10 = 4,
  DiamondC01 = 5,
  DiamondC10 = 6,
  LineKind = 7,
  NoKind = 8,  // a record not yet given a kind
};

// Line directions (how the line was drawn); other objects have none.
enum : uint8_t {
  LineLeft = 0,   // leftwards
  LineRight = 1,  // rightwards
  LineUp = 2,     // upwards
  LineDown = 3,   // downwards
  NoDirection = 4,
};

constexpr int kOutputSlots = 26;       // slots stored per object
constexpr int kUsedOutputSlots = 8;    // slots that can name an output
constexpr size_t kMaxNameLength = 31;  // string[31]

// Limits the inputs/outputs dialog keeps.
constexpr int kMaxInputs = 8;
constexpr int kMaxOutputs = 8;
constexpr int kMaxStateVars = 6;

// One chart object.
struct TObjRecord {
  int32_t ID = 0;
  std::string Name;                               // state name (states only), lower case
  std::string InputName;                          // tested input (decisions only)
  std::array<std::string, kOutputSlots> Outputs;  // slot k names output k when asserted
  uint8_t IsReset = 0;
  int32_t Code = 0;
  uint8_t Kind = NoKind;
  uint8_t IsCondOutput = 0;
  uint8_t Direction = NoDirection;
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int32_t SelectionStamp = 0;
  uint8_t FlowMark = 0;  // lines: 0 none, 1 arrow at (X1,Y1), 2 at (X2,Y2)
  TPoint Entry, Exit0, Exit1;
  TPoint LineStart, LineEnd;

  bool IsBox() const { return Kind == BoxKind; }
  bool IsState() const { return Kind == BoxKind && IsCondOutput == 0; }
  bool IsCondBox() const { return Kind == BoxKind && IsCondOutput != 0; }
  bool IsDecision() const { return Kind >= DiamondD01 && Kind <= DiamondC10; }
  bool IsLine() const { return Kind == LineKind; }
  // A box or a decision: an object with connection points.
  bool IsBlock() const { return Kind <= DiamondC10; }
  TPoint P1() const { return {X1, Y1}; }
  TPoint P2() const { return {X2, Y2}; }
  // Horizontal lines have direction 0 or 1; a line without a direction is
  // horizontal when both ends lie on one row.
  bool IsHorizontalLine() const {
    if (Direction == LineLeft || Direction == LineRight) return true;
    if (Direction == LineUp || Direction == LineDown) return false;
    return Y1 == Y2;
  }
};

// The three signal lists of a machine; the first entry is the most
// significant bit.
struct TSignalName {
  std::string Name;
};

struct TSignalLists {
  std::vector<TSignalName> Inputs;
  std::vector<TSignalName> Outputs;
  std::vector<TSignalName> StateVars;

  void Clear() {
    Inputs.clear();
    Outputs.clear();
    StateVars.clear();
  }
  // Index of the input named exactly Name, or -1.
  int InputIndex(const std::string& name) const;
  int OutputIndex(const std::string& name) const;
};

// Geometry helpers (integer arithmetic; rectangles are inclusive).
bool PointsEqual(TPoint a, TPoint b);
bool PointInRect(TPoint p, const TRect& r);
bool PointOnRectCorner(TPoint p, const TRect& r);
bool PointNear(TPoint p, int32_t x, int32_t y, int32_t tolerance);
// 0: near neither end; 2 or 3: which end of the line's record the point is
// near, by the line's direction.
int HitLineEnd(TPoint p, const TRect& lineRect, uint8_t direction, int32_t tolerance);
bool RectInRect(const TRect& inner, const TRect& outer);
TPoint PointAdd(TPoint a, TPoint b);
TPoint RectTopLeftMinus(const TRect& r, TPoint offset);
TPoint Midpoint(TPoint a, TPoint b);
TRect InflateRectBy(const TRect& r, int32_t d);
TRect OffsetRectBy(const TRect& r, TPoint offset);
TPoint PointDiff(TPoint a, TPoint b);
void NormalizePoints(TPoint& a, TPoint& b);
TPoint ClampPointToRect(TPoint p, const TRect& r);
TRect KeepRectInside(const TRect& r, const TRect& bounds);

// Name entry filter: letters, digits and backspace (8) pass; anything else,
// and a character when the field already holds MaxLength characters, becomes
// 0.  Letters are turned to the field's case.
enum class TNameCase : uint8_t { Upper, Lower };
char FilterNameKey(size_t currentLength, size_t maxLength, char key, TNameCase nameCase);

// Connection points of a box or decision (entry, exit 0, exit 1).  A box has
// no exit 1; it gets its exit 0 there.
void ComputeConnectionPoints(TObjRecord& obj);

// ASCII and Windows-1252 letters to lower case, on UTF-8 text.
std::string LowerName(const std::string& text);
bool SameTextIgnoreCase(const std::string& a, const std::string& b);

}  // namespace gant
