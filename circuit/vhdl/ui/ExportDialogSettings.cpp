// Where the VHDL export's dialogs were left, kept in the program's settings.

#include <QWidget>

#include "suite/ui/WindowPlaces.h"
#include "suite/Services.h"
#include "circuit/vhdl/ui/ExportDialog.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

void RestoreExportDialogBounds(QWidget* dialog, int& messageHeight) {
  suite::RestoreFormBoundsPos(dialog, ProgramOptions.ExpVHDLDlg_Left, ProgramOptions.ExpVHDLDlg_Top, ProgramOptions.ExpVHDLDlg_Width,
                              ProgramOptions.ExpVHDLDlg_Height, suite::poDesigned);
  messageHeight = ProgramOptions.ExpVHDLDlg_MessHeight;
}

void StoreExportDialogBounds(QWidget* dialog, int messageHeight) {
  suite::GetFormBounds(dialog, ProgramOptions.ExpVHDLDlg_Left, ProgramOptions.ExpVHDLDlg_Top, ProgramOptions.ExpVHDLDlg_Width,
                       ProgramOptions.ExpVHDLDlg_Height);
  if (messageHeight > 0) ProgramOptions.ExpVHDLDlg_MessHeight = messageHeight;
}

void RestoreResultsDialogBounds(QWidget* dialog) {
  suite::RestoreFormBoundsPos(dialog, ProgramOptions.OpenVhdlFolder_Left, ProgramOptions.OpenVhdlFolder_Top,
                              ProgramOptions.OpenVhdlFolder_Width, ProgramOptions.OpenVhdlFolder_Height, suite::poDesigned);
}

void StoreResultsDialogBounds(QWidget* dialog) {
  suite::GetFormBounds(dialog, ProgramOptions.OpenVhdlFolder_Left, ProgramOptions.OpenVhdlFolder_Top, ProgramOptions.OpenVhdlFolder_Width,
                       ProgramOptions.OpenVhdlFolder_Height);
}

}  // namespace zelk::ui
