// Where the VHDL export's dialogs were left, kept in the program's settings.

#include <QWidget>

#include "suite/ui/WindowPlaces.h"
#include "suite/Services.h"
#include "circuit/vhdl/ui/ExportDialog.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

// Copies the place and size of the export dialog and of its results dialog between the widgets and
// the program's settings, along with the height of the export dialog's message area. The restore
// and store functions come in pairs that name the same four fields, so a field changed in one half
// must change in the other or a dialog reopens somewhere else.
void RestoreExportDialogBounds(TSettings& settings, QWidget* dialog, int& messageHeight) {
  suite::RestoreFormBoundsPos(dialog, settings.ExpVHDLDlg_Left, settings.ExpVHDLDlg_Top, settings.ExpVHDLDlg_Width,
                              settings.ExpVHDLDlg_Height, suite::TFormPosition::Designed);
  messageHeight = settings.ExpVHDLDlg_MessHeight;
}

void StoreExportDialogBounds(TSettings& settings, QWidget* dialog, int messageHeight) {
  suite::GetFormBounds(dialog, settings.ExpVHDLDlg_Left, settings.ExpVHDLDlg_Top, settings.ExpVHDLDlg_Width,
                       settings.ExpVHDLDlg_Height);
  // A height of 0 or less leaves the stored one alone: with 120 kept, storing 0 still restores 120
  // next time.
  if (messageHeight > 0) settings.ExpVHDLDlg_MessHeight = messageHeight;
}

void RestoreResultsDialogBounds(TSettings& settings, QWidget* dialog) {
  suite::RestoreFormBoundsPos(dialog, settings.OpenVhdlFolder_Left, settings.OpenVhdlFolder_Top,
                              settings.OpenVhdlFolder_Width, settings.OpenVhdlFolder_Height,
                              suite::TFormPosition::Designed);
}

void StoreResultsDialogBounds(TSettings& settings, QWidget* dialog) {
  suite::GetFormBounds(dialog, settings.OpenVhdlFolder_Left, settings.OpenVhdlFolder_Top, settings.OpenVhdlFolder_Width,
                       settings.OpenVhdlFolder_Height);
}

}  // namespace zelk::ui
