/*
 * Lets the user choose a paper size and orientation and packs both into one index. Initialise
 * unpacks an index into the controls and Result packs it again, so the entries of Sizes must stay
 * in index order. SetLandscape keeps the radio buttons, the preview and the flag that Result reads
 * in step.
 */
#include "fsm/ui/PaperSetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace gant::ui {

namespace {

// The outline drawn by drawRect reaches one pixel beyond w and h, hence the larger pixmap.
QPixmap Sheet(int w, int h) {
  QPixmap pm(w + 2, h + 2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(0, 0, w, h);
  for (int y = 6; y < h - 4; y += 5) p.drawLine(4, y, w - 4, y);
  return pm;
}

}  // namespace

TPaperSetupDialog::TPaperSetupDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Paper Setup"));
  auto* g = new QGridLayout(this);
  Sizes = new QComboBox;
  Sizes->addItems({QStringLiteral("A5 - (14.8 x 21 cm)"), QStringLiteral("A4 - (21 x 29,7 cm)"),
                   QStringLiteral("A3 - (29,7 x 42 cm)")});
  g->addWidget(Sizes, 0, 0, 1, 2);
  Vertical = new QRadioButton(QStringLiteral(" Vertical"));
  Horizontal = new QRadioButton(QStringLiteral(" Horizontal"));
  g->addWidget(Vertical, 1, 0);
  g->addWidget(Horizontal, 2, 0);
  upright_ = new QLabel;
  upright_->setPixmap(Sheet(30, 42));
  lying_ = new QLabel;
  lying_->setPixmap(Sheet(42, 30));
  g->addWidget(upright_, 1, 1, 2, 1);
  // Both previews share one grid cell; SetLandscape shows one and hides the other.
  g->addWidget(lying_, 1, 1, 2, 1);
  OkButton = new QPushButton(QStringLiteral("OK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setEnabled(false);  // no help file
  g->addWidget(OkButton, 3, 0);
  g->addWidget(cancel, 3, 1);
  g->addWidget(help, 3, 2);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Vertical, &QRadioButton::clicked, this, [this] { SetLandscape(Horizontal->isChecked()); });
  connect(Horizontal, &QRadioButton::clicked, this, [this] { SetLandscape(Horizontal->isChecked()); });
  SetLandscape(false);
}

// setChecked does not emit clicked, so the handlers that call this are not triggered again.
void TPaperSetupDialog::SetLandscape(bool on) {
  landscape_ = on;
  Horizontal->setChecked(on);
  Vertical->setChecked(!on);
  upright_->setVisible(!on);
  lying_->setVisible(on);
}

void TPaperSetupDialog::Initialise(int index) {
  if (index >= 0 && index <= 5) {
    // Index 3 gives size 1 (A4) and, being odd, landscape. An index outside 0..5 leaves no size
    // selected.
    Sizes->setCurrentIndex(index / 2);
    SetLandscape(index % 2 == 1);
  } else {
    Sizes->setCurrentIndex(-1);
    SetLandscape(false);
  }
}

int TPaperSetupDialog::Result() const {
  const int item = Sizes->currentIndex();
  // With no size selected the answer is 2, upright A4.
  if (item < 0) return 2;
  return item * 2 + (landscape_ ? 1 : 0);
}

}  // namespace gant::ui
