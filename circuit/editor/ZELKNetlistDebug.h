#pragma once
// "Netlist Debug": TFrmDebug, a stay-on-top tool window listing the circuit
// database's objects and, below them, one of four internal lists (internal
// netlist, logical netlist, segment sets, timing events).  It follows the
// editor's selection, and clicks in it select objects or nets in the editor.
//
// Rows keep the 64-bit identifier of what they show, never a pointer: an
// edit made while the window is open may free the object, so each use
// looks it up again and a row whose object is gone selects nothing.

#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace zelk {
struct TDigitComp;
}

namespace zelk::ui {

class TZELKMainForm;

class TFrmDebug : public QWidget {
 public:
  explicit TFrmDebug(TZELKMainForm& form);
  ~TFrmDebug() override;
  // The viewer of a main window, none when it is closed.
  static TFrmDebug* Of(const TZELKMainForm& form);
  static TFrmDebug* Open(TZELKMainForm& form);

  void FillDatabaseGrid();
  void FillLowerGrid();
  // The main window's selection handler calls this while the viewer exists.
  void ShowSelected(TDigitComp* component);
  // Clicks as the user makes them.
  void DatabaseCellPressed(int row, int column);
  void LowerCellClicked(int row, int column);
  // 0 by type, 1 none.
  void SetDatabaseOrder(int order);

  std::string Summary() const;
  QTableWidget* DatabaseGrid = nullptr;
  QTableWidget* LowerGrid = nullptr;
  QTabBar* Tabs = nullptr;
  QLabel* SummaryLabel = nullptr;
  QPushButton* OrderNone = nullptr;
  QPushButton* OrderByType = nullptr;

  // Identifier texts.
  static std::string FullID(int64_t id);
  static std::string ShortID(int64_t id);
  static std::string MemberID(int64_t id);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddObjectRow(const TDigitComp& o);
  void SelectByID(int64_t id);
  void FillNetlist(bool logical);
  void FillSegmentSets();

  TZELKMainForm& form_;
  int64_t lastSelected_ = 0;
  bool ownSelection_ = false;
  int databaseOrder_ = 0;
};

// Creates the Netlist Debug command of a main window.
void InstallNetlistDebug(TZELKMainForm& form);

}  // namespace zelk::ui
