#pragma once
// "Netlist Debug": TNetlistDebugWindow, a stay-on-top tool window listing the circuit
// database's objects and, below them, one of four internal lists (internal
// netlist, logical netlist, segment sets, timing events).  It follows the
// editor's selection, and clicks in it select objects or nets in the editor.
//
// Rows keep the 64-bit identifier of what they show, never a pointer: an
// edit made while the window is open may free the object, so each use
// looks it up again and a row whose object is gone selects nothing.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QTableWidget;

namespace zelk {
struct TDigitComp;
}

namespace zelk::ui {

class TMainWindow;

class TNetlistDebugWindow : public QWidget {
 public:
  explicit TNetlistDebugWindow(TMainWindow& form);
  ~TNetlistDebugWindow() override;
  // The viewer of a main window, none when it is closed.
  static TNetlistDebugWindow* Of(const TMainWindow& form);
  static TNetlistDebugWindow* Open(TMainWindow& form);

  void FillDatabaseGrid();
  void FillLowerGrid();
  // The main window's selection handler calls this while the viewer exists.
  void ShowSelected(TDigitComp* component);
  // Clicks as the user makes them.
  void DatabaseCellPressed(int row, int column);
  // A release on column 3 or 4 chooses that point: every row with the same
  // point in either column is outlined; any other column clears the choice.
  void DatabaseCellReleased(int row, int column);
  void LowerCellClicked(int row, int column);
  // The object list's order: by type, or as the database keeps the objects.
  enum class TDatabaseOrder : uint8_t { ByType, None };
  // The event list's order.
  enum class TEventOrder : uint8_t { ByComponent, ByTime };
  void SetDatabaseOrder(TDatabaseOrder order);
  void SetEventOrder(TEventOrder order);

  // The chosen point (column -1: none) and whether a row shows it.
  int ChosenColumn() const { return chosenColumn_; }
  const QString& ChosenText() const { return chosenText_; }
  bool RowOutlined(int row) const;
  bool CellMatches(int row, int column) const;

  std::string Summary() const;
  QTableWidget* DatabaseGrid = nullptr;
  QTableWidget* LowerGrid = nullptr;
  QTabBar* Tabs = nullptr;
  QLabel* SummaryLabel = nullptr;
  QPushButton* OrderNone = nullptr;
  QPushButton* OrderByType = nullptr;
  // Shown on the event list only.
  QWidget* EventOrdering = nullptr;
  QPushButton* OrderByTime = nullptr;
  QPushButton* OrderByComp = nullptr;
  QSplitter* Splitter = nullptr;
  // Most rows the event list shows: each row is 16 grid items.
  static constexpr int kMaxEventRows = 20000;

  // Identifier texts.
  static std::string FullID(int64_t id);
  static std::string ShortID(int64_t id);
  static std::string MemberID(int64_t id);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The netlist as kept, or its logical view: the pins alone, without the
  // rows of the objects themselves.
  enum class TNetlistView : uint8_t { Internal, Logical };

  void AddObjectRow(const TDigitComp& o);
  void SelectByID(int64_t id);
  void FillNetlist(TNetlistView view);
  void FillSegmentSets();
  void FillEvents();
  void Activated();

  TMainWindow& form_;
  int64_t lastSelected_ = 0;
  bool ownSelection_ = false;
  TDatabaseOrder databaseOrder_ = TDatabaseOrder::ByType;
  TEventOrder eventOrder_ = TEventOrder::ByTime;
  int chosenColumn_ = -1;
  QString chosenText_;
  bool splitApplied_ = false;
};

// Creates the Netlist Debug command of a main window.
void InstallNetlistDebug(TMainWindow& form);

}  // namespace zelk::ui
