// Pictures of the dialogs.  With ZELK_DIALOG_SCREENS set to a folder each
// dialog, filled as a user sees it, is written there as a PNG (run under a
// real X server, e.g. xvfb-run, for the pictures in tests/data/screens/);
// without it the pictures are only checked to have something on them.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>

#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/database/AuxData.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/BusDialogs.h"
#include "circuit/editor/PaperSetupDialog.h"
#include "circuit/editor/TapDialogs.h"
#include "circuit/editor/TimerDialog.h"
#include "circuit/editor/NetlistDebugWindow.h"
#include "circuit/editor/PictureExport.h"
#include "circuit/editor/PropertiesDialog.h"

namespace {

using namespace editortest;

// Shows one dialog after another, grabs its picture and checks it. A picture is written to disk
// just when the environment names a folder, so an ordinary run leaves no files.
class DialogScreens : public TEditorFixture {
 protected:
  void Shot(QWidget& w, const char* name) {
    w.show();
    // Runs the event loop for a moment so that the pending layout and paint events are handled
    // before the widget is grabbed.
    QTest::qWait(30);
    const QImage image = w.grab().toImage();
    // A failed ASSERT leaves Shot but not the test that called it; the next dialogs are still
    // shown.
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_GT(image.width(), 50) << name;
    if (const char* dir = std::getenv("ZELK_DIALOG_SCREENS")) {
      // With the folder set, a picture that cannot be written, for instance because the folder
      // does not exist, fails the test.
      EXPECT_TRUE(image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name))) << name;
    }
    w.hide();
  }
};

// Each block owns its dialog, so one is destroyed before the next is built. The first ones are
// filled directly with data and need no circuit; the last two need the one built on the way.
TEST_F(DialogScreens, EveryDialog) {
  {
    TPropertiesDialog d;
    d.EditClock("CK", 60, 1);
    Shot(d, "zelk-properties-clock.png");
  }
  {
    TPropertiesDialog d;
    d.EditPushButton("START", 1);
    Shot(d, "zelk-properties-pushbutton.png");
  }
  {
    TPropertiesDialog d;
    d.SetupFSM({.Label = "CTRL",
                .InputNames = {"GO", "STOP", "MODE"},
                .OutputNames = {"Q0", "Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7"},
                .InputCount = 3,
                .OutputCount = 8,
                .ReadOnly = false,
                .Traced = (uint64_t{1} << 0) | (uint64_t{1} << 17)});
    Shot(d, "zelk-properties-fsm-traced.png");
  }
  {
    TBusNewExpertDialog w;
    w.Start({8, 0, 0, 0}, true);
    // Leaves the size step, so that the picture shows the page with the index ranges for 8 lines.
    w.Next();
    Shot(w, "zelk-bus-wizard-indexes.png");
  }
  {
    TBusDescriptionDialog d;
    TBusAliasesArray aliases(64);
    aliases[5] = "CLK";
    d.SetData("DATA", "D", TBusDescriptionOf::NewBus, aliases);
    Shot(d, "zelk-bus-description.png");
  }
  {
    TBusLabelsDialog d;
    d.SetData({8, 0, 0, 2}, "DATA", "D");
    Shot(d, "zelk-bus-labels.png");
  }
  {
    TBusIndexesDialog d;
    d.SetData({8, 0, 0, 0}, "DATA", "AD");
    Shot(d, "zelk-bus-indexes.png");
  }
  {
    TTapPropertiesDialog d;
    TBusAliasesArray aliases(64);
    aliases[3] = "!EN";
    d.Setup({.WireIndex = 3,
             .Width = 8,
             .LowestIndex = 0,
             .ShortName = "D",
             .Aliases = aliases,
             .Numbering = TTapNumbering::Up},
            TTapSequence::Continue);
    Shot(d, "zelk-tap-properties.png");
  }
  {
    TTapSelectionDialog d;
    Shot(d, "zelk-tap-group.png");
  }
  {
    TSplitPropertiesDialog d;
    // The lines add up: the 8 lines of the first bus are 0 to 7, the second takes 0 to 3 and the
    // third, starting at 4, takes 4 to 7.
    d.SetData({.BusName = "DATA",
               .ShortName = "D",
               .Aliases = TBusAliasesArray(64),
               .Widths = {8, 4, 4},
               .LowestIndexes = {0, 0, 4},
               .Orientation = 0});
    Shot(d, "zelk-split-properties.png");
  }
  {
    TTimerDialog d;
    TIntTimerData record;
    record.Period() = 100;
    d.SetData("TICK", record);
    d.ExpertButton->click();
    d.RequestedList->setCurrentIndex(1);
    Shot(d, "zelk-interrupt-timer.png");
  }
  {
    TPaperSetupDialog d;
    d.SetPaper(3);
    Shot(d, "zelk-paper-setup.png");
  }
  {
    TPreviewFrame f;
    f.resize(200, 200);
    f.SetFilename((testing_support::DataDir() / "fsm" / "toggle.fsm").string());
    Shot(f, "zelk-fsm-preview.png");
  }
  BuildSmallCircuit(Db());
  // A fatal failure inside the builder ends just the builder, so it is asked for here. One from an
  // earlier Shot stops the test at this point too.
  if (HasFatalFailure()) return;
  {
    TSaveImageDialog d(Settings());
    d.OnExtent = [this](TGridRect& g, int32_t z, TPixelRect& p) { Form().GetImageBounds(g, z, p); };
    // Set before LoadSettings, which fills the dialog from these settings.
    Settings().ImageDlg_Quality = true;
    d.LoadSettings();
    Shot(d, "zelk-save-image.png");
  }
  {
    TNetlistDebugWindow* v = TNetlistDebugWindow::Open(Form());
    v->resize(900, 500);
    Shot(*v, "zelk-netlist-debug.png");
    // The window comes from Open as a pointer, so unlike the dialogs above it does not end with
    // the block and has to be closed.
    v->close();
  }
}

}  // namespace
