#pragma once
// The main window's property commands: they open the dialogs of single
// objects from the context menu, from the properties tool and the double
// click (the editor's OnPropertiesRequest), store what the dialogs return
// with one undo entry, and refuse while a run holds the circuit.

#include <QObject>
#include <QPoint>
#include <cstdint>

namespace zelk {
struct TDigitComp;
enum class TTapSequence : uint8_t;
}  // namespace zelk

namespace zelk::ui {

class TMainWindow;

class TDialogCommands : public QObject {
 public:
  explicit TDialogCommands(TMainWindow& form);
  static TDialogCommands* Of(const TMainWindow& form);

  // Context commands: the object under the last right click.
  void EditContextComponent();
  void EditContextBusLabels();
  void EditContextBusIndexes();
  void EditContextBusName();
  void EditContextIntTimer();
  void EditContextTap();
  void ViewContextSplit();
  // The selected taps shifted together (the tap-group dialog).
  void EditSelectedTapIndexes();

  // Dialog runners (also for the object a mouse handler hit).
  void EditComponentProperties(TDigitComp* object);
  void RunBusLabelsDialog(TDigitComp* bus);
  void RunBusIndexesDialog(TDigitComp* bus);
  void RunIntTimerDialog(TDigitComp* timer);
  void RunTapDialog(TDigitComp* tap, TTapSequence sequence);
  void RunSplitDialog(TDigitComp* split);
  void RunTextBoxDialog(TDigitComp* textBox);
  void EditContextTextBox();
  // "Set Arrow" and "Cancel Arrow" of the text box under the last right click.
  void StartTextBoxArrow();
  void ClearContextTextBoxArrow();
  // The editor's request for the dialog of an object by its kind.
  void ObjectPropertiesRequested(TDigitComp& object);

  // The screen point a dialog is placed at for an object.
  QPoint NearPoint(const TDigitComp& object) const;

 private:
  TDigitComp* ContextObject(int kind) const;
  void SelectAlone(TDigitComp* object);
  bool Refused();

  TMainWindow& form_;
};

// Creates the commands of a main window and connects their actions.
void InstallDialogCommands(TMainWindow& form);
// Hands the context menu and the property dialogs to the editor, once it exists.
void ConnectDialogHooks(TMainWindow& form);

}  // namespace zelk::ui
