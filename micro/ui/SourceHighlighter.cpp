/*
 * Colours one line of source at a time. Each line is first classified character by character as
 * code, string or comment; ColourSpans then looks for a label and a directive in the code part
 * alone and returns the stretches that differ from the instruction colour. The highlighter paints
 * the whole line in the instruction colour and lays those stretches over it. Nothing is carried
 * from one line to the next, so a string left open ends with its line.
 */
#include "micro/ui/SourceHighlighter.h"

namespace vex8::ui {

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Marks each character: 0 code, 1 inside a string (quotes included), 2 the
// comment (from the first ";" outside a string).
std::vector<uint8_t> Classify(const QString& line, int& commentAt) {
  // One entry per character of the line, so an index into the text is also an index into this
  // vector.
  std::vector<uint8_t> kind(static_cast<size_t>(line.size()), 0);
  commentAt = -1;
  // The quote that opened the current string; a null character means no string is open. The other
  // kind of quote inside a string is plain text and does not close it.
  QChar quote;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (!quote.isNull()) {
      kind[static_cast<size_t>(i)] = 1;
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      kind[static_cast<size_t>(i)] = 1;
    } else if (c == QLatin1Char(';')) {
      commentAt = i;
      // The rest of the line is marked at once and the scan stops, so quotes inside a comment open
      // nothing. In "DB ';',1 ; x" the semicolon at 4 lies in a string (3 to 5) and the comment
      // starts at 9.
      for (int k = i; k < line.size(); ++k) kind[static_cast<size_t>(k)] = 2;
      break;
    }
  }
  return kind;
}

}  // namespace

// Gives at most three spans, which do not overlap. For "loop: EQU 5 ; x" the colon is at 4 and EQU
// at 6, so the result is label {0, 6}, directive {6, 3} and comment {12, 3}.
std::vector<TSourceSpan> ColourSpans(const QString& line) {
  int commentAt = -1;
  const std::vector<uint8_t> kind = Classify(line, commentAt);
  const int codeEnd = commentAt < 0 ? static_cast<int>(line.size()) : commentAt;
  std::vector<TSourceSpan> spans;
  int labelEnd = 0;  // the line start up to here is in the label colour
  // A label: the text before the first ":" of the code.
  for (int i = 0; i < codeEnd; ++i) {
    if (kind[static_cast<size_t>(i)] == 0 && line[i] == QLatin1Char(':')) {
      labelEnd = i;
      break;
    }
  }
  // A directive: the first whole word EQU, ORG, DB or DW of the code; the text
  // before it is the label part.
  int directiveAt = -1, directiveLength = 0;
  for (int i = 0; i < codeEnd && directiveAt < 0; ++i) {
    // A word can start only where the character before it is not a word character; this keeps ORG
    // from being found inside FORGE.
    if (kind[static_cast<size_t>(i)] != 0 || !IsWordChar(line[i]) || (i > 0 && IsWordChar(line[i - 1]))) continue;
    int end = i;
    while (end < codeEnd && kind[static_cast<size_t>(end)] == 0 && IsWordChar(line[end])) ++end;
    const QString word = line.mid(i, end - i).toUpper();
    if (word == QLatin1String("EQU") || word == QLatin1String("ORG") || word == QLatin1String("DB") ||
        word == QLatin1String("DW")) {
      directiveAt = i;
      directiveLength = end - i;
    }
    // Goes to the last character of the word just read; the loop's own step then moves past it.
    i = end - 1;
  }
  // The later of the two ends wins, so a name before a directive is coloured as a label even
  // without a colon.
  if (directiveAt >= 0) labelEnd = std::max(labelEnd, directiveAt);
  // A directive in column 0 with no label before it leaves labelEnd at 0, and no empty span is
  // made.
  if (labelEnd > 0) spans.push_back({0, labelEnd, TSourceSpan::Label});
  if (directiveAt >= 0) spans.push_back({directiveAt, directiveLength, TSourceSpan::Directive});
  if (commentAt >= 0) spans.push_back({commentAt, static_cast<int>(line.size()) - commentAt, TSourceSpan::Comment});
  return spans;
}

TSourceHighlighter::TSourceHighlighter(QTextDocument* document, TSourceColours colours)
    : QSyntaxHighlighter(document), colours_(colours) {}

// The formats already in the document hold the old colours, so each block has to be formatted
// again.
void TSourceHighlighter::SetColours(const TSourceColours& colours) {
  colours_ = colours;
  rehighlight();
}

void TSourceHighlighter::highlightBlock(const QString& text) {
  // With no setFormat call the base class leaves the line without highlighting formats, which is
  // how colouring is switched off.
  if (!colours_.Enabled) return;
  QTextCharFormat base;
  base.setForeground(colours_.Instruction);
  // The base colour must come first: a later setFormat replaces an earlier one on the same
  // characters, and the spans rely on that.
  setFormat(0, static_cast<int>(text.size()), base);
  for (const TSourceSpan& span : ColourSpans(text)) {
    QTextCharFormat f;
    switch (span.Kind) {
      case TSourceSpan::Label:
        f.setForeground(colours_.Label);
        break;
      case TSourceSpan::Directive:
        f.setForeground(colours_.Directive);
        break;
      case TSourceSpan::Comment:
        f.setForeground(colours_.Comment);
        break;
      case TSourceSpan::Instruction:
        f.setForeground(colours_.Instruction);
        break;
    }
    setFormat(span.Start, span.Length, f);
  }
}

}  // namespace vex8::ui
