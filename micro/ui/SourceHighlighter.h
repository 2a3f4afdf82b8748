#pragma once
// Colouring of VEX8 source text: labels, the directives EQU, ORG, DB and DW,
// comments, everything else in the instruction colour.  A QSyntaxHighlighter
// colours through formats only: the text and the editor's undo stack stay as
// the user left them, and nothing inside a string or a comment is taken for a
// label or a directive.

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

namespace vex8::ui {

struct TSourceColours {
  bool Enabled = true;
  QColor Instruction = QColor(0, 0, 0);
  QColor Label = QColor(128, 0, 0);
  QColor Directive = QColor(0, 0, 255);
  QColor Comment = QColor(0, 128, 0);
};

// One coloured stretch of a line.
struct TSourceSpan {
  enum TKind { Instruction, Label, Directive, Comment };
  int Start = 0;
  int Length = 0;
  TKind Kind = Instruction;
  bool operator==(const TSourceSpan&) const = default;
};

// The stretches of one line that are not in the instruction colour, in
// order.  Quotes (' or ") open strings that run to the matching quote or the
// end of the line.
std::vector<TSourceSpan> ColourSpans(const QString& line);

class TSourceHighlighter : public QSyntaxHighlighter {
 public:
  explicit TSourceHighlighter(QTextDocument* document, TSourceColours colours = {});

  void SetColours(const TSourceColours& colours);
  const TSourceColours& Colours() const { return colours_; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  TSourceColours colours_;
};

}  // namespace vex8::ui
