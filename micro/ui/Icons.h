#pragma once
// The pictures of the debugger's own actions (the kinds of step, the reset
// and interrupt lines, the partial counter) and of the emulator's assemble
// and debug-session commands, drawn so they read at every size.

#include <QIcon>

namespace vex8::ui {

enum class TDebuggerPicture { Step, Animate, StepOver, Reset, Interrupt, Partial, Assemble, DebugSession };

QIcon DebuggerIcon(TDebuggerPicture picture);

}  // namespace vex8::ui
