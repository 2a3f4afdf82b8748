// What a new user meets first in the circuit simulator: Save on a read-only
// circuit file, the first picture export, the debug viewer's layout kept
// when the program ends with it open, the graphics-style switch that says
// what is drawn, the debug viewer's room and font, and Rotate offered only
// while a component is being inserted.

#include <sys/stat.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QPainter>
#include <set>

#include "tests/circuit/editor/DialogTestKit.h"
#include "suite/Services.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/editor/NetlistDebugWindow.h"
#include "circuit/editor/PictureExport.h"

namespace {

using namespace editortest;
using dialogtest::Answer;
namespace fs = std::filesystem;

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FirstUse : public TEditorFixture {
 protected:
  testing_support::TTempDir files;
};

TEST_F(FirstUse, SaveNeverReplacesAReadOnlyCircuitFile) {
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  const fs::path file = files.path() / "lesson.pbs";
  FileAnswers() = {file.string()};
  Form().Action("FileSaveAs")->trigger();
  Pump();
  ASSERT_TRUE(fs::exists(file));
  ASSERT_FALSE(Db().Modified());
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string before = FileBytes(file);

  // An edit, then Save and Save As onto the same file: both refuse with a box.
  ASSERT_NE(zelktest::Insert(Db(), kindSwitch, {20, 200}, 0, "C"), nullptr);
  ASSERT_TRUE(Db().Modified());
  for (const char* action : {"FileSave", "FileSaveAs"}) {
    SCOPED_TRACE(action);
    Boxes().Boxes.clear();
    FileAnswers() = {file.string()};
    Form().Action(action)->trigger();
    Pump();
    EXPECT_TRUE(Boxes().Saw("is read-only")) << (Boxes().Boxes.empty() ? "" : Boxes().Boxes.back().Text);
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(Db().Modified());
  }
  // Another name is saved as usual.
  const fs::path other = files.path() / "copy.pbs";
  FileAnswers() = {other.string()};
  Form().Action("FileSaveAs")->trigger();
  Pump();
  EXPECT_TRUE(fs::exists(other));
  EXPECT_FALSE(Db().Modified());
}

TEST_F(FirstUse, DebugViewerAtItsOpeningSizeShowsItsCaptionAndCellsWholeInAFixedFont) {
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  Settings().DebugForm_Width = Settings().DebugForm_Height = -1;
  Settings().DebugForm_VSplit = -1;
  Form().Action("CircuitNetListDebug")->trigger();
  Pump();
  TNetlistDebugWindow* viewer = TNetlistDebugWindow::Of(Form());
  ASSERT_NE(viewer, nullptr);
  Pump();
  // The summary reads whole: its words, laid out in its width, fit its height.
  const QLabel* label = viewer->SummaryLabel;
  const QRect box = label->contentsRect();
  const QRect needed =
      QFontMetrics(label->font()).boundingRect(QRect(0, 0, box.width(), 10000), Qt::TextWordWrap, label->text());
  EXPECT_LE(needed.height(), box.height()) << label->text().toStdString();
  EXPECT_LE(needed.width(), box.width());
  for (QTableWidget* grid : {viewer->DatabaseGrid, viewer->LowerGrid}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    EXPECT_TRUE(QFontInfo(grid->font()).fixedPitch()) << QFontInfo(grid->font()).family().toStdString();
    const QFontMetrics m(grid->font());
    // Rows no taller than the text needs.
    ASSERT_GT(grid->rowCount(), 0);
    EXPECT_LE(grid->rowHeight(0), m.height() + 6);
    // No cell elided.
    for (int r = 0; r < grid->rowCount(); ++r) {
      for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* item = grid->item(r, c);
        if (!item) continue;
        EXPECT_LE(m.horizontalAdvance(item->text()) + 6, grid->columnWidth(c))
            << "row " << r << " column " << c << " \"" << item->text().toStdString() << "\"";
      }
    }
  }
  // ZELK_SCREENSHOT_DIR=<folder> keeps the viewer's picture (under Xvfb with QT_QPA_PLATFORM=xcb).
  const QByteArray folder = qgetenv("ZELK_SCREENSHOT_DIR");
  if (!folder.isEmpty()) viewer->grab().save(QString::fromUtf8(folder) + "/zelk-debug-viewer.png");
  viewer->close();
}

TEST_F(FirstUse, RotateIsOfferedOnlyWhileAComponentIsBeingInserted) {
  // At start nothing is being inserted.
  EXPECT_FALSE(Form().Action("ToolRotater")->isEnabled());
  EXPECT_FALSE(Form().Action("ToolRotateToggle")->isEnabled());
  Form().Action("CmpAND2")->trigger();
  EXPECT_TRUE(Form().Action("ToolRotater")->isEnabled());
  EXPECT_TRUE(Form().Action("ToolRotateToggle")->isEnabled());
  Form().Action("FileNew")->trigger();
  Pump();
  EXPECT_FALSE(Form().Action("ToolRotater")->isEnabled());
  EXPECT_FALSE(Form().Action("ToolRotateToggle")->isEnabled());
  Form().Action("CmpAND2")->trigger();
  Form().Action("ToolPointer")->trigger();
  EXPECT_FALSE(Form().Action("ToolRotater")->isEnabled());
}

// Which style a picture of the canvas shows: of the pixels where the two
// styles' pictures differ, how many agree with the flat and the 3D
// rendering of the same circuit.
std::pair<int, int> StyleVotes(TMainWindow& form, const QImage& shown, const QImage& other) {
  QImage flat(shown.size(), QImage::Format_RGB32), shaded(shown.size(), QImage::Format_RGB32);
  for (auto [image, style3D] : {std::pair<QImage*, bool>{&flat, false}, {&shaded, true}}) {
    image->fill(Qt::white);
    QPainter p(image);
    form.RenderCircuit(p, {form.Pitch(), form.DrawingOrigin()},
                       {.Style3D = style3D, .MarkSelected = true, .Mode = zelk::TRenderScope::Screen});
  }
  int forFlat = 0, forShaded = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb s = shown.pixel(x, y);
      if (s == other.pixel(x, y)) continue;
      if (s == flat.pixel(x, y)) ++forFlat;
      if (s == shaded.pixel(x, y)) ++forShaded;
    }
  return {forFlat, forShaded};
}

TEST_F(FirstUse, GraphicsStyleSwitchSaysWhatIsDrawn) {
  Settings().DrawingGrid = false;
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  QAction* style = Form().Action("ViewOldStyleLib");
  auto grab = [this] {
    Pump();
    return Form().Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  Settings().OldLibStyle = true;
  style->trigger();
  const std::string flatStatus = Form().StatusMessage(), flatCaption = style->text().toStdString();
  const QImage first = grab();
  style->trigger();
  const std::string shadedStatus = Form().StatusMessage(), shadedCaption = style->text().toStdString();
  const QImage second = grab();
  ASSERT_NE(first, second) << "the switch changes nothing drawn";
  const auto [firstFlat, firstShaded] = StyleVotes(Form(), first, second);
  const auto [secondFlat, secondShaded] = StyleVotes(Form(), second, first);
  // The first picture is the flat one, the second the shaded one...
  EXPECT_GT(firstFlat, firstShaded);
  EXPECT_GT(secondShaded, secondFlat);
  // ...and the texts say so, the caption offering the other style.
  EXPECT_EQ(flatStatus, "'Flat' Component Graphics Style");
  EXPECT_EQ(flatCaption, "'3D' Graphics Style");
  EXPECT_EQ(shadedStatus, "'3D' Component Graphics Style");
  EXPECT_EQ(shadedCaption, "'Flat' Graphics Style");
}

// A window of its own: the settings store of the test and a file dialog
// that records where it was asked to start.
class FirstUseWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = qgetenv("HOME");
    config_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / ".config").string()));
    fs::create_directories(home.path() / "Documents");
  }
  void TearDown() override {
    qputenv("HOME", home_);
    qputenv("XDG_CONFIG_HOME", config_);
  }
  struct TAsked {
    std::string Name, Folder;
  };
  std::unique_ptr<zelktest::TTestWindow> Window(std::vector<TAsked>& asked, bool useSettings) {
    return std::make_unique<zelktest::TTestWindow>(
        useSettings, std::function<uint32_t()>{}, true, [&asked](ui::TStartOptions& o) {
          o.FileDialog = [&asked](std::string& name, const std::string& folder, const std::string&,
                                  ui::TFileDialogKind) {
            asked.push_back({name, folder});
            // Save pressed at once: the proposed name in the
            // dialog's folder; with no folder, nothing sensible.
            if (folder.empty()) return false;
            if (fs::path(name).is_relative()) name = (fs::path(folder) / name).string();
            return true;
          };
        });
  }

  testing_support::TTempDir home;
  zelktest::TTempSettings settings;

 private:
  QByteArray home_, config_;
};

TEST_F(FirstUseWindow, TheFirstPictureExportStartsInTheDocumentsFolder) {
  std::vector<TAsked> asked;
  auto w = Window(asked, false);
  w->Form().Settings().LastImagePathUsed.clear();
  BuildSmallCircuit(w->Db());
  if (HasFatalFailure()) return;
  w->Form().show();
  Answer<TSaveImageDialog>([](TSaveImageDialog& d) {
    QTest::mouseClick(d.SaveButton, Qt::LeftButton);
    if (d.isVisible()) QTest::mouseClick(d.CancelButton, Qt::LeftButton);
  });
  w->Form().Action("FileSaveImage")->trigger();
  QCoreApplication::processEvents();
  const fs::path documents = home.path() / "Documents";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(fs::path(asked[0].Folder), documents);
  EXPECT_TRUE(fs::exists(documents / "Fig_Unnamed.png"));
  EXPECT_FALSE(fs::exists("/Fig_Unnamed.png"));
  EXPECT_EQ(fs::path(w->Form().Settings().LastImagePathUsed), documents);
}

// File > Open starts beside the open circuit, a lesson's circuit too (the
// suite hands those over as downloaded); with none, in the folder used
// last, but never in the temporary folder (what the suite offers when the
// user has no documents folder, and a lesson's working folder); else in
// the documents folder.
TEST_F(FirstUseWindow, OpenStartsBesideTheOpenCircuitElseInTheDocumentsFolder) {
  std::vector<TAsked> asked;
  zelktest::TTestWindow w(false, {}, true, [&asked](ui::TStartOptions& o) {
    o.FileDialog = [&asked](std::string& name, const std::string& folder, const std::string&, ui::TFileDialogKind) {
      asked.push_back({name, folder});
      return false;
    };
  });
  w.Form().show();
  std::string temp;
  suite::GetTempFolder(temp);
  const fs::path lesson = home.path() / "lesson", work = home.path() / "work";
  fs::create_directories(lesson);
  fs::create_directories(work);
  {
    TCircuitDatabase db;
    BuildSmallCircuit(db);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db.SaveToFile((lesson / "ex1.pbs").string()));
  }
  struct TCaseType {
    const char* what;
    std::function<void()> before;
    fs::path expected;
  };
  const TCaseType cases[] = {
      {"a lesson's circuit, the suite's folder the temporary one",
       [&] {
         w.Form().Settings().LastPathUsed = temp;
         ASSERT_TRUE(w.Form().ShowDocumentOutcome(
             w.Form().Documents().Load((lesson / "ex1.pbs").string(), {.Downloaded = true})));
       },
       lesson},
      {"a new circuit after it", [&] { w.Form().Action("FileNew")->trigger(); }, home.path() / "Documents"},
      {"a new circuit, a folder used last", [&] { w.Form().Settings().LastPathUsed = work.string(); }, work},
      {"a new circuit, a folder used last that is gone",
       [&] { w.Form().Settings().LastPathUsed = (home.path() / "gone").string(); }, home.path() / "Documents"},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    asked.clear();
    w.Form().Action("FileOpen")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(fs::path(asked[0].Folder), c.expected);
  }
}

TEST_F(FirstUseWindow, DebugViewerLayoutIsSavedWhenTheProgramEndsWithItOpen) {
  std::vector<TAsked> asked;
  auto w = Window(asked, true);
  TMainWindow& form = w->Form();
  form.resize(900, 700);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Action("CircuitNetListDebug")->trigger();
  QCoreApplication::processEvents();
  TNetlistDebugWindow* viewer = TNetlistDebugWindow::Of(form);
  ASSERT_NE(viewer, nullptr);
  viewer->setGeometry(40, 60, 640, 420);
  QCoreApplication::processEvents();
  viewer->Tabs->setCurrentIndex(2);
  viewer->SetDatabaseOrder(TNetlistDebugWindow::TDatabaseOrder::None);
  viewer->SetEventOrder(TNetlistDebugWindow::TEventOrder::ByComponent);
  viewer->Splitter->setSizes({120, 200});
  QCoreApplication::processEvents();
  const QRect placed = viewer->geometry();
  const int split = viewer->DatabaseGrid->height();
  EXPECT_TRUE(form.close());
  w->Destroy();

  QSettings s(QString::fromStdString(settings.File().string()), QSettings::IniFormat);
  auto value = [&s](const char* key) {
    return s.value(QStringLiteral("DefaultUser/m-Zlk/Setting/") + QString::fromLatin1(key), -1000).toInt();
  };
  EXPECT_EQ(value("DebugForm_Left"), placed.x());
  EXPECT_EQ(value("DebugForm_Top"), placed.y());
  EXPECT_EQ(value("DebugForm_Width"), placed.width());
  EXPECT_EQ(value("DebugForm_Height"), placed.height());
  EXPECT_EQ(value("DebugForm_VSplit"), split);
  EXPECT_EQ(value("DebugForm_TabIndex"), 2);
  EXPECT_EQ(value("DebugForm_DBOrder"), 1);
  EXPECT_EQ(value("DebugForm_EVOrder"), 0);
}

}  // namespace
