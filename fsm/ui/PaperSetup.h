#pragma once
// The paper dialog: size (A5, A4, A3) and orientation, as a paper index
// (twice the size number, plus 1 for landscape).

#include <QDialog>

class QComboBox;
class QRadioButton;
class QLabel;
class QPushButton;

namespace gant::ui {

class TPaperSetupDialog : public QDialog {
 public:
  explicit TPaperSetupDialog(QWidget* parent);

  void Initialise(int index);
  int Result() const;
  void SetLandscape(bool on);

  QComboBox* Sizes = nullptr;
  QRadioButton* Vertical = nullptr;
  QRadioButton* Horizontal = nullptr;
  QPushButton* OkButton = nullptr;

 private:
  QLabel* upright_ = nullptr;
  QLabel* lying_ = nullptr;
  bool landscape_ = false;
};

}  // namespace gant::ui
