#pragma once
// TTextBoxDialog, the text box editor: text, font, alignment, margin,
// border, opaque background and shadow with their colours, and a live
// preview.  The arrow of the box passes through unchanged.

#include <QDialog>
#include <cstdint>

#include "circuit/database/CircuitDatabase.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zelk::ui {

// The colour of item (column 0..15, row 0..17) of the colour menu, as
// 00BBGGRRh.
uint32_t TextBoxMenuColour(int column, int row);
inline constexpr int kTextBoxFontCount = 4;
inline constexpr int kTextBoxSizeCount = 14;
inline constexpr int kTextBoxMaxMargin = 20;

class TTextBoxDialog : public QDialog {
 public:
  explicit TTextBoxDialog(QWidget* parent = nullptr);
  // Indexes read from a file outside their lists show the first entry.
  void SetData(const TTextBoxData& data, uint32_t pageColour);
  void GetData(TTextBoxData& data) const;
  // The target of the colour menu: 0 font, 1 border, 2 background, 3 shadow.
  void ChooseColour(int target, uint32_t colour);

  QPlainTextEdit* Memo = nullptr;
  QComboBox* FontList = nullptr;
  QComboBox* SizeList = nullptr;
  QComboBox* MarginList = nullptr;
  QToolButton* BoldButton = nullptr;
  QToolButton* ItalicButton = nullptr;
  QToolButton* BorderButton = nullptr;
  QToolButton* OpaqueButton = nullptr;
  QToolButton* ShadowButton = nullptr;
  QToolButton* AlignButtons[3] = {};
  QToolButton* ColourButtons[4] = {};
  QPushButton* OKButton = nullptr;
  QMenu* ColourMenu = nullptr;

 private:
  void ApplyFont();
  void ApplyBackground();
  void ApplyLayout();

  TTextBoxData data_;
  uint32_t page_ = 0xFFFFFF;
  int colourTarget_ = 0;
};

}  // namespace zelk::ui
