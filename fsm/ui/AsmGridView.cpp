/*
 * Shows a state table in a read-only grid window. The view and its item model share one constant
 * table, and Qt asks the item model for a cell only when it needs it. Row 0 of the table supplies
 * the column headings.
 */
#include "fsm/ui/AsmGridView.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "fsm/AsmGrid.h"

namespace gant::ui {

TAsmGridItemModel::TAsmGridItemModel(std::shared_ptr<const TAsmGridModel> grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)) {}

int TAsmGridItemModel::rowCount(const QModelIndex& parent) const {
  // The heading row is not counted, so view row 0 is table row 1. A valid parent is a cell, and
  // cells have no children.
  return parent.isValid() ? 0 : grid_->RowCount() - 1;
}

int TAsmGridItemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_->ColumnCount();
}

QVariant TAsmGridItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  if (role == Qt::DisplayRole) return QString::fromStdString(grid_->Cell(index.column(), index.row() + 1));
  if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
  return QVariant();
}

QVariant TAsmGridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QVariant();
  return QString::fromStdString(grid_->Cell(section, 0));
}

TAsmGridView::TAsmGridView(std::shared_ptr<const TAsmGridModel> grid, QWidget* parent)
    : QWidget(parent), grid_(std::move(grid)) {
  setObjectName(QStringLiteral("AsmGrid"));
  setWindowTitle(QStringLiteral("ASM Table"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("StringGrid1"));
  items_ = new TAsmGridItemModel(grid_, view_);
  view_->setModel(items_);
  view_->verticalHeader()->setVisible(false);
  // Fixed row heights: the view never measures rows it does not show.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(24);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  for (int c = 0; c < grid_->ColumnCount(); ++c) view_->setColumnWidth(c, grid_->ColumnWidth(c));
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lay->addWidget(view_);
}

void TAsmGridView::closeEvent(QCloseEvent* e) {
  // Runs before the base class handles the close, while the frame still has its place on the
  // screen.
  if (Closing) Closing(parentWidget() ? *parentWidget() : *this);
  QWidget::closeEvent(e);
}

QSize TAsmGridView::PreferredSize() const {
  // Adds 40 pixels to the grid height and stops at 600: a grid of 300 asks for 340, one of 700 for
  // 600.
  return QSize(grid_->WindowWidth(), std::min(grid_->GridHeight() + 40, 600));
}

}  // namespace gant::ui
