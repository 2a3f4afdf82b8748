// Where the VHDL export's dialogs were left, kept in the program's settings.

#include <QWidget>

#include "MolvoForms.h"
#include "MolvoUtils.h"
#include "ZELKExportVHDLDialog.h"
#include "ZELKRegistry.h"

namespace zelk::ui {

// Moves the dialog to its stored bounds and hands back the stored height of the message area,
// which the caller has to apply.
void RestoreExportDialogBounds(QWidget* dialog, int& messageHeight) {
  suite::RestoreFormBoundsPos(dialog, Opzioni.ExpVHDLDlg_Left, Opzioni.ExpVHDLDlg_Top, Opzioni.ExpVHDLDlg_Width,
                              Opzioni.ExpVHDLDlg_Height, suite::poDesigned);
  messageHeight = Opzioni.ExpVHDLDlg_MessHeight;
}

// Writes the dialog's bounds straight into the settings fields that RestoreExportDialogBounds
// reads.
void StoreExportDialogBounds(QWidget* dialog, int messageHeight) {
  suite::GetFormBounds(dialog, Opzioni.ExpVHDLDlg_Left, Opzioni.ExpVHDLDlg_Top, Opzioni.ExpVHDLDlg_Width,
                       Opzioni.ExpVHDLDlg_Height);
  // A height of zero or less is not stored, so the last usable height survives.
  if (messageHeight > 0) Opzioni.ExpVHDLDlg_MessHeight = messageHeight;
}

void RestoreResultsDialogBounds(QWidget* dialog) {
  suite::RestoreFormBoundsPos(dialog, Opzioni.OpenVhdlFolder_Left, Opzioni.OpenVhdlFolder_Top,
                              Opzioni.OpenVhdlFolder_Width, Opzioni.OpenVhdlFolder_Height, suite::poDesigned);
}

// The results dialog has its own set of fields, so its place does not disturb that of the export
// dialog.
void StoreResultsDialogBounds(QWidget* dialog) {
  suite::GetFormBounds(dialog, Opzioni.OpenVhdlFolder_Left, Opzioni.OpenVhdlFolder_Top, Opzioni.OpenVhdlFolder_Width,
                       Opzioni.OpenVhdlFolder_Height);
}

}  // namespace zelk::ui
