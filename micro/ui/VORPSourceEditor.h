#pragma once
// The source editor control: a plain-text editor with a gutter that numbers
// the lines and shows the assembler's mark of each line and the breakpoints;
// a click in the gutter asks the owner to toggle the breakpoint of that line.
// Colouring is the source highlighter's (text and undo are left alone).

#include <QPlainTextEdit>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "VORPSourceHighlighter.h"

namespace vex8::ui {

class TSourceEditor : public QPlainTextEdit {
 public:
  explicit TSourceEditor(QWidget* parent = nullptr);

  // Line (0-based) clicked in the gutter.
  std::function<void(int32_t line)> OnGutterClick;

  // The assembler's marks, one per source line (may be shorter).
  void SetGutterMarks(const std::vector<std::string>& marks);
  void SetBreakpointLines(const std::set<int32_t>& lines);
  const std::set<int32_t>& BreakpointLines() const { return breakpoints_; }
  std::vector<std::string> Lines() const;
  int GutterWidth() const;
  QWidget* Gutter() const { return gutter_; }
  TVEX8SourceHighlighter* Highlighter() const { return highlighter_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TSourceGutter;
  void PaintGutter(QPaintEvent* event);
  void GutterPressed(QMouseEvent* event);

  QWidget* gutter_;
  TVEX8SourceHighlighter* highlighter_;
  std::vector<std::string> marks_;
  std::set<int32_t> breakpoints_;
};

}  // namespace vex8::ui
