// The text box editor.

#include "circuit/editor/TextBoxDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk::ui {

namespace {

// A box stores its font as a position in this list and GetData hands that position back, so
// reordering the names would change the font of existing boxes.
const char* const kFonts[kTextBoxFontCount] = {"Arial", "Courier New", "Times New Roman", "Symbol"};
// Sizes are stored by position too: FontHeightIndex 3 means 16, not 3 units. New entries belong at
// the end, with kTextBoxSizeCount raised to match.
const int kSizes[kTextBoxSizeCount] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48};
constexpr uint8_t kLevels[6] = {0, 0x40, 0x80, 0xAA, 0xD4, 0xFF};

// Colours are 00BBGGRRh, red in the low byte, while QColor takes red first; 0x0000FF becomes pure
// red.
QColor ToColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The style sheet wants #RRGGBB, so the bytes come out in reverse order: 0x8040D4 gives #D44080.
QString Swatch(uint32_t c) {
  return QString::asprintf("background: #%02X%02X%02X;", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The button gets no parent here; it passes to the dialog when the layout that holds it is
// attached.
QToolButton* Toggle(const QString& text) {
  auto* b = new QToolButton;
  b->setText(text);
  b->setCheckable(true);
  return b;
}

}  // namespace

// Columns 0 to 11 form a 6 x 6 x 6 colour cube and columns 12 to 15 are ramps of grey, red, green
// and blue. The caller must keep c within 0..15 and r within 0..17, since both index kLevels
// unchecked.
uint32_t TextBoxMenuColour(int c, int r) {
  auto rgb = [](uint32_t red, uint32_t green, uint32_t blue) { return red | (green << 8) | (blue << 16); };
  // The last row, 17, gives 17 * 15 = 255, so each ramp runs from black to full intensity without
  // leaving one byte.
  const uint32_t ramp = static_cast<uint32_t>(r * 15);
  // Red is constant within a 6 x 6 block, with three blocks down and two across. For c = 7, r = 8
  // red is level 1 + 3 = 4 (D4h), green level 1 (40h) and blue level 2 (80h), together 8040D4h.
  if (c < 12) return rgb(kLevels[r / 6 + 3 * (c / 6)], kLevels[c % 6], kLevels[r % 6]);
  switch (c) {
    case 12:
      return rgb(ramp, ramp, ramp);
    case 13:
      return rgb(ramp, 0, 0);
    case 14:
      return rgb(0, ramp, 0);
    default:
      return rgb(0, 0, ramp);
  }
}

TTextBoxDialog::TTextBoxDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Text Box"));
  auto* column = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  FontList = new QComboBox;
  SizeList = new QComboBox;
  for (const char* f : kFonts) FontList->addItem(QString::fromLatin1(f));
  for (int s : kSizes) SizeList->addItem(QString::number(s));
  BoldButton = Toggle(QStringLiteral("B"));
  ItalicButton = Toggle(QStringLiteral("I"));
  bar->addWidget(FontList);
  bar->addWidget(SizeList);
  bar->addWidget(BoldButton);
  bar->addWidget(ItalicButton);
  const char* aligns[] = {"Left", "Centre", "Right"};
  for (int i = 0; i < 3; ++i) {
    AlignButtons[i] = Toggle(QString::fromLatin1(aligns[i]));
    // Auto-exclusive buttons under one parent switch each other off. The bold, italic and frame
    // toggles share the parent but lack the flag, so they stay independent.
    AlignButtons[i]->setAutoExclusive(true);
    bar->addWidget(AlignButtons[i]);
  }
  column->addLayout(bar);
  auto* frame = new QHBoxLayout;
  BorderButton = Toggle(QStringLiteral("Border"));
  OpaqueButton = Toggle(QStringLiteral("Bgnd: "));
  ShadowButton = Toggle(QStringLiteral("Shadow"));
  MarginList = new QComboBox;
  // Each row number equals its margin, which lets SetData and GetData use the list index as the
  // value itself.
  for (int m = 0; m <= kTextBoxMaxMargin; ++m) MarginList->addItem(QString::number(m));
  const char* colourHints[] = {"Font Color", "Frame Border Color", "Frame Background Color", "Frame Shadow Color"};
  ColourMenu = new QMenu(this);
  for (int c = 0; c < 16; ++c) {
    for (int r = 0; r < 18; ++r) {
      const uint32_t colour = TextBoxMenuColour(c, r);
      QPixmap pm(12, 10);
      pm.fill(ToColor(colour));
      QAction* a = ColourMenu->addAction(QIcon(pm), QString());
      a->setToolTip(QString::asprintf("Color Hex Code = %06Xh", colour));
      // The colour travels with the action, so the triggered handler needs no row or column to
      // find it again.
      a->setData(QVariant::fromValue<uint>(colour));
    }
  }
  // One menu serves all four colour buttons; colourTarget_ tells which of them opened it.
  connect(ColourMenu, &QMenu::triggered, this, [this](QAction* a) { ChooseColour(colourTarget_, a->data().toUInt()); });
  for (int i = 0; i < 4; ++i) {
    ColourButtons[i] = new QToolButton;
    ColourButtons[i]->setToolTip(QString::fromLatin1(colourHints[i]));
    ColourButtons[i]->setFixedSize(22, 22);
    // popup() returns at once and the choice arrives later through the menu's signal, so the
    // target must be in the member before the menu opens.
    connect(ColourButtons[i], &QToolButton::pressed, this, [this, i] {
      colourTarget_ = i;
      ColourMenu->popup(ColourButtons[i]->mapToGlobal(QPoint(0, ColourButtons[i]->height())));
    });
  }
  frame->addWidget(ColourButtons[0]);
  frame->addWidget(BorderButton);
  frame->addWidget(ColourButtons[1]);
  frame->addWidget(OpaqueButton);
  frame->addWidget(ColourButtons[2]);
  frame->addWidget(ShadowButton);
  frame->addWidget(ColourButtons[3]);
  frame->addWidget(MarginList);
  column->addLayout(frame);
  Memo = new QPlainTextEdit;
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setMinimumSize(320, 160);
  column->addWidget(Memo, 1);
  auto* row = new QHBoxLayout;
  OKButton = new QPushButton(QStringLiteral("OK"));
  OKButton->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setEnabled(false);
  row->addStretch(1);
  row->addWidget(OKButton);
  row->addWidget(cancel);
  row->addWidget(help);
  column->addLayout(row);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // These connections come after the lists are filled and Memo exists. Adding the first item
  // already changes the current index, which would otherwise run ApplyFont on a half-built dialog.
  auto font = [this] { ApplyFont(); };
  connect(FontList, &QComboBox::currentIndexChanged, this, font);
  connect(SizeList, &QComboBox::currentIndexChanged, this, font);
  connect(BoldButton, &QToolButton::toggled, this, font);
  connect(ItalicButton, &QToolButton::toggled, this, font);
  for (QToolButton* b : {BorderButton, OpaqueButton, ShadowButton})
    connect(b, &QToolButton::toggled, this, [this] {
      // Switching a feature off only disables its colour button. The colour stays in data_, so it
      // returns when the feature is switched on again, and GetData reports it either way.
      ColourButtons[1]->setEnabled(BorderButton->isChecked());
      ColourButtons[2]->setEnabled(OpaqueButton->isChecked());
      ColourButtons[3]->setEnabled(ShadowButton->isChecked());
      ApplyBackground();
      ApplyLayout();
    });
  connect(MarginList, &QComboBox::currentIndexChanged, this, [this] { ApplyLayout(); });
  for (int i = 0; i < 3; ++i)
    connect(AlignButtons[i], &QToolButton::toggled, this, [this, i](bool on) {
      // An exclusive change emits toggled twice, once for the button going off; only the one going
      // on sets the alignment.
      if (!on) return;
      QTextOption o = Memo->document()->defaultTextOption();
      o.setAlignment(i == 1 ? Qt::AlignHCenter : i == 2 ? Qt::AlignRight : Qt::AlignLeft);
      Memo->document()->setDefaultTextOption(o);
    });
}

// data_ and page_ are filled before any widget is touched, because the setters below emit signals
// that run ApplyFont and ApplyBackground, and these read the colours from there.
void TTextBoxDialog::SetData(const TTextBoxData& data, uint32_t pageColour) {
  data_.Text = data.Text;
  data_.Bordered = data.Bordered;
  data_.Opaque = data.Opaque;
  data_.Shadowed = data.Shadowed;
  data_.BackgroundColor = data.BackgroundColor;
  data_.BorderColor = data.BorderColor;
  data_.ShadowColor = data.ShadowColor;
  data_.FontNameIndex = data.FontNameIndex;
  data_.FontHeightIndex = data.FontHeightIndex;
  data_.FontColor = data.FontColor;
  data_.Bold = data.Bold;
  data_.Italic = data.Italic;
  data_.TextMargin = data.TextMargin;
  data_.TextAlign = data.TextAlign;
  data_.ArrowTarget = data.ArrowTarget;
  data_.ArrowProperties = data.ArrowProperties;
  page_ = pageColour;
  QString text = QString::fromStdString(data.Text);
  // The record keeps CR LF line ends while the editor works with LF; GetData converts back. A lone
  // LF in the record therefore comes back as CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo->setPlainText(text);
  // Indexes come from files: outside their lists they show the first entry.
  FontList->setCurrentIndex(data.FontNameIndex >= 0 && data.FontNameIndex < kTextBoxFontCount ? data.FontNameIndex : 0);
  SizeList->setCurrentIndex(data.FontHeightIndex >= 0 && data.FontHeightIndex < kTextBoxSizeCount ? data.FontHeightIndex
                                                                                                  : 0);
  // Unlike the two indexes above, the margin goes to the nearest limit: 35 shows 20 and -3 shows
  // 0. GetData returns the value shown, not the one read.
  MarginList->setCurrentIndex(std::clamp(data.TextMargin, 0, kTextBoxMaxMargin));
  BoldButton->setChecked(data.Bold);
  ItalicButton->setChecked(data.Italic);
  BorderButton->setChecked(data.Bordered);
  OpaqueButton->setChecked(data.Opaque);
  ShadowButton->setChecked(data.Shadowed);
  // Set directly because setChecked emits toggled only when the state changes. A box without a
  // border, loaded into a new dialog, would otherwise leave the border colour enabled.
  ColourButtons[1]->setEnabled(data.Bordered);
  ColourButtons[2]->setEnabled(data.Opaque);
  ColourButtons[3]->setEnabled(data.Shadowed);
  // An alignment other than 1 (centre) or 2 (right) counts as left.
  AlignButtons[data.TextAlign == 1 || data.TextAlign == 2 ? data.TextAlign : 0]->setChecked(true);
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = i == 0   ? data.FontColor
                       : i == 1 ? data.BorderColor
                       : i == 2 ? data.BackgroundColor
                                : data.ShadowColor;
    ColourButtons[i]->setStyleSheet(Swatch(c));
  }
  // The signals above fire only for values that differ from the previous ones, so the preview is
  // brought up to date explicitly.
  ApplyBackground();
  ApplyFont();
  ApplyLayout();
}

// The choice is kept in data_, where GetData picks it up; the button only shows it as a swatch.
// Font and background colours also change the preview, border and shadow colours only their
// swatches.
void TTextBoxDialog::ChooseColour(int target, uint32_t colour) {
  switch (target) {
    case 0:
      data_.FontColor = colour;
      break;
    case 1:
      data_.BorderColor = colour;
      break;
    case 2:
      data_.BackgroundColor = colour;
      break;
    default:
      data_.ShadowColor = colour;
      break;
  }
  ColourButtons[std::clamp(target, 0, 3)]->setStyleSheet(Swatch(colour));
  ApplyFont();
  ApplyBackground();
}

void TTextBoxDialog::ApplyFont() {
  QFont f(QString::fromLatin1(kFonts[std::max(0, FontList->currentIndex())]));
  // The preview enlarges sizes by 20/16 in whole pixels: 16 becomes 20, and 10 becomes 12 (200 /
  // 16 cut down).
  f.setPixelSize(kSizes[std::max(0, SizeList->currentIndex())] * 20 / 16);
  f.setBold(BoldButton->isChecked());
  f.setItalic(ItalicButton->isChecked());
  Memo->setFont(f);
  // The current palette is modified rather than replaced, so the base colour set by
  // ApplyBackground survives.
  QPalette p = Memo->palette();
  p.setColor(QPalette::Text, ToColor(data_.FontColor));
  Memo->setPalette(p);
}

void TTextBoxDialog::ApplyBackground() {
  QPalette p = Memo->palette();
  // A transparent box shows the page colour behind its text, as it would on the sheet.
  p.setColor(QPalette::Base, ToColor(OpaqueButton->isChecked() ? data_.BackgroundColor : page_));
  Memo->setPalette(p);
}

void TTextBoxDialog::ApplyLayout() {
  // The preview shows the margin at twice its size.
  const int m = 2 * std::max(0, MarginList->currentIndex());
  // Margin 5 gives 4 + 2 * 5 = 14; margin 0 still leaves 4 pixels.
  Memo->document()->setDocumentMargin(4 + m);
  Memo->setFrameShape(BorderButton->isChecked() ? QFrame::Box : QFrame::NoFrame);
}

// Text, switches and indexes are read from the widgets, colours from data_, which ChooseColour
// keeps current. The text in data_ is not updated while typing, so it must not be used here.
void TTextBoxDialog::GetData(TTextBoxData& data) const {
  const int64_t arrowTarget = data.ArrowTarget;
  const int32_t arrowProperties = data.ArrowProperties;
  data.Text = Memo->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
  data.Bordered = BorderButton->isChecked();
  data.Opaque = OpaqueButton->isChecked();
  data.Shadowed = ShadowButton->isChecked();
  data.BackgroundColor = data_.BackgroundColor;
  data.BorderColor = data_.BorderColor;
  data.ShadowColor = data_.ShadowColor;
  data.FontNameIndex = FontList->currentIndex();
  data.FontHeightIndex = SizeList->currentIndex();
  data.FontColor = data_.FontColor;
  data.Bold = BoldButton->isChecked();
  data.Italic = ItalicButton->isChecked();
  data.TextMargin = MarginList->currentIndex();
  data.TextAlign = AlignButtons[1]->isChecked() ? 1 : AlignButtons[2]->isChecked() ? 2 : 0;
  // The arrow is not edited here.
  data.ArrowTarget = arrowTarget;
  data.ArrowProperties = arrowProperties;
}

}  // namespace zelk::ui
