#pragma once
// The pictures of the simulator's own tool-bar actions (the general ones
// come from the icon theme by name): drawn at every size the icon asks for,
// so they stay crisp on screens with a device pixel ratio of 2.

#include <QIcon>
#include <QString>

namespace zelk::ui {

enum class TToolPicture {
  Pointer,
  Wire,
  TextBox,
  AnimationMode,
  TimingMode,
  AnimateClocks,
  ErrorCheck,
  Busses,
  StateMachine,
  Microcomputer,
};

QIcon ToolPicture(TToolPicture picture);

// "x1", "x10" or "x100" under a clock pulse.
QIcon ClockMultiplierPicture(int multiplier);

// A group whose members have no symbol of their own to show: its short
// name in a component outline.
QIcon CaptionPicture(const QString& caption);

class TMainWindow;

// The pictures of the component actions that the drawing engine gives none
// or the wrong one (the window's own actions bring theirs from its table);
// the bars show only pictures.
void GiveToolBarPictures(TMainWindow& form);

// The clock multiplier's picture and status tip after its caption changed.
void UpdateClockMultiplierPicture(TMainWindow& form);

}  // namespace zelk::ui
