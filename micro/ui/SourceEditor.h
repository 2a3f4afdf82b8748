#pragma once
// The source editor control: a plain-text editor with a gutter that numbers
// the lines and shows the assembler's mark of each line and the breakpoints;
// a click in the gutter asks the owner to toggle the breakpoint of that line.
// Colouring is the source highlighter's (text and undo are left alone).

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "micro/ui/SourceHighlighter.h"

namespace vex8::ui {

class TSourceEditor : public QPlainTextEdit {
 public:
  explicit TSourceEditor(QWidget* parent = nullptr);

  // Line (0-based) clicked in the gutter.
  std::function<void(int32_t line)> OnGutterClick;
  // The window that scrolls along with the text (none: nothing follows).
  std::function<QAbstractScrollArea*()> OnGetLinkedWindow;

  // The document's file name and whether the text came from a download or
  // the suite (so that the next save asks for a name).
  std::string FileName;
  bool Downloaded = false;
  void SetFileName(const std::string& name) { FileName = name; }

  // Tab stops at 60, 90, 170 and 250 points.
  void SetTabStops();
  static constexpr int kTabStopPoints[4] = {60, 90, 170, 250};
  // Gives the linked window the editor's vertical position.
  void SyncLinkedWindow();

  // The assembler's marks, one per source line (may be shorter).
  void SetGutterMarks(const std::vector<std::string>& marks);
  void SetBreakpointLines(const std::set<int32_t>& lines);
  const std::set<int32_t>& BreakpointLines() const { return breakpoints_; }
  std::vector<std::string> Lines() const;
  int GutterWidth() const;
  QWidget* Gutter() const { return gutter_; }
  TSourceHighlighter* Highlighter() const { return highlighter_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class TSourceGutter;
  void PaintGutter(QPaintEvent* event);
  void GutterPressed(QMouseEvent* event);

  QWidget* gutter_;
  TSourceHighlighter* highlighter_;
  std::vector<std::string> marks_;
  std::set<int32_t> breakpoints_;
};

}  // namespace vex8::ui
