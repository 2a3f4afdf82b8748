#pragma once
// TAsmGridView, the "ASM Table" window: the state table as a grid, read on demand
// from a snapshot (TAsmGridModel), so 16,384 rows cost no more to open than
// the rows on screen.

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

class QTableView;

namespace gant {
class TAsmGridModel;
}

namespace gant::ui {

// Heading row as the horizontal header, table rows below it.
class TAsmGridItemModel : public QAbstractTableModel {
 public:
  explicit TAsmGridItemModel(std::shared_ptr<const TAsmGridModel> grid, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::shared_ptr<const TAsmGridModel> grid_;
};

class TAsmGridView : public QWidget {
 public:
  explicit TAsmGridView(std::shared_ptr<const TAsmGridModel> grid, QWidget* parent = nullptr);
  QTableView* Grid() const { return view_; }
  const TAsmGridModel& Model() const { return *grid_; }
  // The size the window asks for (its width by the column count).
  QSize PreferredSize() const;
  // Told the window's frame (the sub-window holding it, or itself) when it closes.
  std::function<void(const QWidget& frame)> Closing;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  std::shared_ptr<const TAsmGridModel> grid_;
  TAsmGridItemModel* items_ = nullptr;
  QTableView* view_ = nullptr;
};

}  // namespace gant::ui
