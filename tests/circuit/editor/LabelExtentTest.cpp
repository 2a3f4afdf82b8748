// Names written beside their symbols belong to the object as the user sees
// it: the selection frame goes round them, and a saved picture keeps a clear
// margin around them like around the symbols.

#include <QFile>
#include <QPushButton>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/editor/PictureExport.h"

namespace {

using namespace editortest;
using dialogtest::Answer;

// The smallest rectangle holding the pixels where two pictures differ.
QRect Difference(const QImage& a, const QImage& b) {
  QRect r;
  if (a.size() != b.size()) return r;
  for (int y = 0; y < a.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (la[x] != lb[x]) r |= QRect(x, y, 1, 1);
  }
  return r;
}

// The smallest rectangle holding the pixels that differ from the picture's
// corner (its background).
QRect Ink(const QImage& image) {
  QRect r;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const QRgb background = rgb.pixel(0, 0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if (line[x] != background) r |= QRect(x, y, 1, 1);
  }
  return r;
}

struct TLabelled {
  int Kind;
  uint8_t Orientation;
  const char* Name;
  TGridPoint At;
};

std::string Describe(const TLabelled& row) {
  return std::to_string(row.Kind) + "/" + std::to_string(row.Orientation) + " \"" + row.Name + "\"";
}

class LabelExtent : public TEditorFixture {};

TEST_F(LabelExtent, SelectionFrameGoesRoundTheName) {
  const TLabelled rows[] = {
      {kindSwitch, 0, "A", {20, 30}},  {kindSwitch, 1, "A", {60, 30}},          {kindSwitch, 2, "A", {100, 30}},
      {kindSwitch, 3, "A", {140, 30}}, {kindSwitch, 0, "LongName12", {20, 80}}, {kindPushButton, 0, "B", {80, 80}},
      {kindDip4, 0, "D", {120, 80}},   {kindBitDisplay, 0, "Y", {160, 80}},
  };
  std::vector<TDigitComp*> made;
  for (const TLabelled& row : rows) {
    made.push_back(zelktest::Insert(Db(), row.Kind, row.At, row.Orientation, row.Name));
    ASSERT_NE(made.back(), nullptr) << Describe(row);
  }
  Ed().InvalidateHighlight();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const TLabelled& row = rows[i];
    TDigitComp* o = made[i];
    SCOPED_TRACE(Describe(row));
    // The name's pixels: what changes on the screen when it is taken away.
    MouseClick({2, 2});
    ASSERT_FALSE(Ed().FrameShown());
    const QImage named = Screen();
    o->Name.clear();
    Ed().InvalidateHighlight();
    const QImage bare = Screen();
    o->Name = row.Name;
    Ed().InvalidateHighlight();
    const QRect label = Difference(named, bare);
    ASSERT_FALSE(label.isEmpty());

    // Selected with a click on the symbol; the frame's pixels are what goes
    // when it is hidden.
    MouseClick(Centre(o));
    ASSERT_TRUE(Ed().FrameShown());
    ASSERT_EQ(Db().GetSingleSelected(), o);
    const QImage framed = Screen();
    Ed().ShowFrame(false);
    const QImage unframed = Screen();
    Ed().ShowFrame(true);
    const QRect frame = Difference(framed, unframed);
    ASSERT_FALSE(frame.isEmpty());
    if (const QByteArray dir = qgetenv("ZELK_DIALOG_SCREENS"); !dir.isEmpty() && i == 4)
      framed.copy(frame.adjusted(-20, -20, 20, 20))
          .save(QString::fromLocal8Bit(dir) + QStringLiteral("/zelk-selection-frame-round-name.png"));
    // The frame drawn, and the frame the editor works with, hold the name
    // with room to spare.
    EXPECT_TRUE(frame.adjusted(2, 2, -2, -2).contains(label))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << ", name "
        << label.x() << "," << label.y() << " " << label.width() << "x" << label.height();
    const TGridRect f = zelk::ui::Normalised(Ed().Frame());
    const QRect held = QRect(Px({f.Left, f.Top}), Px({f.Right, f.Bottom}));
    EXPECT_TRUE(held.adjusted(2, 2, -2, -2).contains(label));
    // A press on the name lies inside the frame (a move can start there).
    EXPECT_TRUE(Ed().PointInFrame(Form().DrawingPixel(label.center().x(), label.center().y()), Ed().Frame()));
  }
}

// Selected at one zoom, seen at every other: the name's size in grid units
// changes with the zoom, the frame follows it.
TEST_F(LabelExtent, SelectionFrameFollowsTheNameThroughTheZooms) {
  TDigitComp* o = zelktest::Insert(Db(), kindSwitch, {20, 30}, 0, "LongName12");
  ASSERT_NE(o, nullptr);
  Ed().InvalidateHighlight();
  MouseClick(Centre(o));
  ASSERT_TRUE(Ed().FrameShown());
  for (int zoom = 1; zoom <= 9; ++zoom) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    Form().Action(("ViewZoom" + std::to_string(zoom)).c_str())->trigger();
    Pump();
    ASSERT_EQ(Form().Pitch(), zoom);
    const QImage named = Screen();
    o->Name.clear();
    Ed().InvalidateHighlight();
    const QImage bare = Screen();
    o->Name = "LongName12";
    Ed().InvalidateHighlight();
    const QRect label = Difference(named, bare);
    if (label.isEmpty()) continue;  // too small to be written
    const TGridRect f = zelk::ui::Normalised(Ed().Frame());
    const QRect held = QRect(Px({f.Left, f.Top}), Px({f.Right, f.Bottom}));
    EXPECT_TRUE(held.contains(label)) << "frame " << held.x() << "," << held.y() << " " << held.width() << "x"
                                      << held.height() << ", name " << label.x() << "," << label.y() << " "
                                      << label.width() << "x" << label.height();
  }
}

TEST_F(LabelExtent, SavedPictureKeepsAMarginRoundTheNames) {
  const TLabelled rows[] = {
      {kindSwitch, 0, "A", {20, 30}},     {kindSwitch, 1, "A", {20, 30}},          {kindSwitch, 2, "A", {20, 30}},
      {kindSwitch, 3, "A", {20, 30}},     {kindSwitch, 0, "LongName12", {20, 30}}, {kindFlipFlopDPet, 0, "", {20, 30}},
      {kindBitDisplay, 2, "Y", {20, 30}},
  };
  zelktest::TTempSettings dir;
  auto seen = std::make_shared<int>(0);
  int n = 0;
  for (const TLabelled& row : rows) {
    SCOPED_TRACE(Describe(row));
    Form().Action("FileNew")->trigger();
    Pump();
    ASSERT_TRUE(Db().IsEmpty());
    ASSERT_NE(zelktest::Insert(Db(), row.Kind, row.At, row.Orientation, row.Name), nullptr);
    for (const int zoomIndex : {1, 4}) {
      Settings().ImageDlg_Quality = false;
      Settings().ImageDlg_ZoomWeb = zoomIndex;
      const int32_t zoom = kImageZoomTable[static_cast<size_t>(zoomIndex)];
      const std::string file = (dir.Folder() / ("fig" + std::to_string(n++) + ".png")).string();
      FileAnswers() = {file};
      Answer<TSaveImageDialog>([](TSaveImageDialog& d) { QTest::mouseClick(d.SaveButton, Qt::LeftButton); }, seen);
      Form().Action("FileSaveImage")->trigger();
      Pump();
      QImage picture;
      ASSERT_TRUE(picture.load(QString::fromStdString(file))) << file;
      const QRect ink = Ink(picture);
      ASSERT_FALSE(ink.isEmpty());
      // At least two grid units of background on every side, the name included.
      const int margin = 2 * zoom;
      EXPECT_GE(ink.top(), margin) << "zoom " << zoom;
      EXPECT_GE(ink.left(), margin) << "zoom " << zoom;
      EXPECT_GE(picture.height() - 1 - ink.bottom(), margin) << "zoom " << zoom;
      EXPECT_GE(picture.width() - 1 - ink.right(), margin) << "zoom " << zoom;
    }
  }
  EXPECT_EQ(*seen, n);
}

}  // namespace
