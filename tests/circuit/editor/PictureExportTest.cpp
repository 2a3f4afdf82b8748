// "Save Circuit Image": the physical resolution in the files (read back from
// the bytes), refused file types, pictures too large, and the settings that
// change only after a file was written.

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QComboBox>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/editor/PictureExport.h"

namespace {

using namespace editortest;
using dialogtest::Answer;

// Reads four bytes with the lowest byte first, as BMP headers store numbers. The loop starts at
// the highest byte, at + 3, and shifts it up as the lower ones follow: 23 2E 00 00 gives 0x2E23,
// which is 11811. The caller must make sure that at + 3 lies inside the array.
uint32_t Le32(const QByteArray& b, int at) {
  uint32_t v = 0;
  // The cast matters because char may be signed. The 96 dpi value 3780 is 0x0EC4, and its byte C4
  // would otherwise widen to FFFFFFC4 and overwrite the bits already gathered.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
// The counterpart for PNG, which stores its numbers with the highest byte first, so the loop walks
// forward.
uint32_t Be32(const QByteArray& b, qsizetype at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

// The chunk types of a PNG in file order, and the pHYs fields.
struct TPngChunks {
  // Repeated types stay repeated and in place, so the tests can count a type and compare
  // positions.
  std::vector<std::string> Types;
  uint32_t PhysX = 0, PhysY = 0;
  // A byte read from the file lies in 0 to 255, so -1 can only mean that no pHYs chunk was met.
  int PhysUnit = -1;
};
// Walks the file from behind the 8-byte signature, chunk by chunk: 4 bytes of length, 4 of type,
// the data, 4 of checksum. Neither the signature nor the checksums are verified here; the tests
// leave that to Qt by loading the picture.
TPngChunks ReadChunks(const QByteArray& png) {
  TPngChunks c;
  qsizetype pos = 8;
  // 12 bytes are a chunk without data, the smallest there is, so a shorter rest ends the walk.
  while (pos + 12 <= png.size()) {
    const uint32_t length = Be32(png, pos);
    const std::string type = png.mid(pos + 4, 4).toStdString();
    c.Types.push_back(type);
    if (type == "pHYs") {
      // The data starts 8 bytes into the chunk: X at 8, Y at 12 and the one-byte unit at 16.
      c.PhysX = Be32(png, pos + 8);
      c.PhysY = Be32(png, pos + 12);
      c.PhysUnit = static_cast<uint8_t>(png[pos + 16]);
    }
    // The length field counts the data alone. A pHYs with 9 data bytes therefore moves the
    // position by 21.
    pos += 12 + length;
  }
  return c;
}

class PictureExport : public TEditorFixture {};

TEST_F(PictureExport, PixelsPerMetreTable) {
  struct TRowType {
    int Dpi, Ppm;
  };
  // The values are rounded to the nearest whole number: 96 / 0.0254 is 3779.53 and gives 3780, 150
  // / 0.0254 is 5905.51 and gives 5906. Cutting off the fraction would fail both rows.
  for (const TRowType& r : {TRowType{96, 3780}, TRowType{150, 5906}, TRowType{300, 11811}, TRowType{2400, 94488}})
    EXPECT_EQ(PixelsPerMetre(r.Dpi), r.Ppm) << r.Dpi;
  // The settings store a position in this table, not the zoom itself, so moving entries would
  // change the meaning of stored values. Position 9, the default of ImageDlg_Zoom, stands for zoom
  // 12.
  EXPECT_EQ(kImageZoomTable.front(), 2);
  EXPECT_EQ(kImageZoomTable[9], 12);
  EXPECT_EQ(kImageZoomTable.back(), 80);
  // A PNG that already has a pHYs keeps one, with the new value, before IDAT.
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  // 1000 differs from the 11811 asked for below, so an old value left in the file would show.
  image.setDotsPerMeterX(1000);
  image.setDotsPerMeterY(1000);
  QByteArray png = EncodePng(image, 11811, "T");
  TPngChunks c = ReadChunks(png);
  EXPECT_EQ(std::count(c.Types.begin(), c.Types.end(), "pHYs"), 1);
  EXPECT_EQ(c.PhysX, 11811u);
  // A resolution of 0 takes the chunk out instead of writing a zero into it.
  ASSERT_TRUE(SetPngPixelsPerMetre(png, 0));
  c = ReadChunks(png);
  EXPECT_EQ(std::count(c.Types.begin(), c.Types.end(), "pHYs"), 0);
  QImage back;
  EXPECT_TRUE(back.loadFromData(png, "PNG"));  // still a valid file
  QByteArray notPng("GIF89a........");
  EXPECT_FALSE(SetPngPixelsPerMetre(notPng, 100));
  // 40000 x 10 is only 400,000 pixels, far fewer than the 3,000,000 of the accepted 2000 x 1500,
  // so the length of a side is limited as well as the area.
  EXPECT_FALSE(PictureFits(0, 10));
  EXPECT_FALSE(PictureFits(40000, 10));
  EXPECT_FALSE(PictureFits(30000, 30000));  // A3 at pitch 80 is of this size
  EXPECT_TRUE(PictureFits(2000, 1500));
}

TEST_F(PictureExport, PrintQualityFilesCarryTheirResolution) {
  BuildSmallCircuit(Db());
  // A fatal assertion inside a helper leaves only that helper, so the test has to ask and return
  // by itself.
  if (HasFatalFailure()) return;
  Settings().ImageDlg_Quality = true;
  Settings().ImageDlg_Zoom = 0;        // x 2
  Settings().ImageDlg_Resolution = 2;  // 300 dpi
  // A marker no save would produce: it must survive the refused save and give way to the real
  // folder after a successful one.
  Settings().LastImagePathUsed = "/nowhere";
  zelktest::TTempSettings dir;
  const std::string folder = dir.Folder().string();
  auto seen = std::make_shared<int>(0);

  // A type that is not offered: a warning, no file, the dialog stays open,
  // the settings stay as they were.
  FileAnswers() = {folder + "/fig.jpg"};
  bool stillOpen = false;
  Answer<TSaveImageDialog>(
      [&stillOpen](TSaveImageDialog& d) {
        QTest::mouseClick(d.SaveButton, Qt::LeftButton);
        // Read between the two clicks, because after Cancel the dialog is closed in either case.
        stillOpen = d.isVisible();
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
      },
      seen);
  Form().Action("FileSaveImage")->trigger();
  Pump();
  EXPECT_EQ(*seen, 1);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(Boxes().Saw("Image file type (.jpg) not supported!"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/fig.jpg"));
  EXPECT_EQ(Settings().LastImagePathUsed, "/nowhere");

  for (const char* ext : {".bmp", ".png"}) {
    const std::string file = folder + "/fig" + ext;
    FileAnswers() = {file};
    Answer<TSaveImageDialog>(
        [](TSaveImageDialog& d) {
          EXPECT_TRUE(d.PrintQuality());
          EXPECT_EQ(d.Zoom(), 2);
          EXPECT_EQ(d.Dpi(), 300);
          EXPECT_GT(d.PictureWidth(), 0);
          // The label pads the number with a space on both sides, and the comparison includes
          // them.
          EXPECT_EQ(d.PrintWidth->text(), QString::asprintf(" %d ", d.PictureWidth()));
          QTest::mouseClick(d.SaveButton, Qt::LeftButton);
        },
        seen);
    Form().Action("FileSaveImage")->trigger();
    Pump();
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    const QByteArray bytes = f.readAll();
    if (std::string(ext) == ".bmp") {
      // The two fields read next occupy bytes 38 to 45, so the size is settled before they are
      // touched.
      ASSERT_GT(bytes.size(), 46);
      EXPECT_EQ(bytes.left(2), QByteArray("BM"));
      // The file header takes 14 bytes, and the horizontal pixels per metre stand 24 bytes into
      // the info header after it; the vertical value follows at 42.
      EXPECT_EQ(Le32(bytes, 38), 11811u);
      EXPECT_EQ(Le32(bytes, 42), 11811u);
    } else {
      const TPngChunks c = ReadChunks(bytes);
      const auto phys = std::find(c.Types.begin(), c.Types.end(), "pHYs");
      const auto idat = std::find(c.Types.begin(), c.Types.end(), "IDAT");
      ASSERT_NE(phys, c.Types.end());
      // The iterators compare by position in the file. PNG requires pHYs to come before the first
      // IDAT.
      EXPECT_LT(phys, idat);
      EXPECT_EQ(c.PhysX, 11811u);
      EXPECT_EQ(c.PhysY, 11811u);
      // Unit 1 is the metre. With unit 0 the two numbers would give only the shape of a pixel, not
      // a physical size.
      EXPECT_EQ(c.PhysUnit, 1);
      EXPECT_NE(std::find(c.Types.begin(), c.Types.end(), "tEXt"), c.Types.end());
    }
    EXPECT_EQ(Settings().LastImagePathUsed, folder);
  }
}

TEST_F(PictureExport, WebQualityIsTaggedWith96Dpi) {
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  TSaveImageDialog d(Settings());
  // The dialog gets the picture's extent and its pixels through these two hooks, which lead to the
  // form holding the built circuit.
  d.OnExtent = [this](TGridRect& g, int32_t z, TPixelRect& p) { Form().GetImageBounds(g, z, p); };
  d.OnRender = [this](QImage& i, bool m, const TPixelRect& p, int32_t z) { Form().RenderImage(i, m, p, z); };
  Settings().ImageDlg_Quality = false;
  Settings().ImageDlg_ZoomWeb = 1;
  // The dialog was constructed before the two settings were changed, so they have to be loaded
  // explicitly.
  d.LoadSettings();
  EXPECT_EQ(d.Dpi(), 96);
  EXPECT_EQ(d.Zoom(), 3);
  // The text cuts the fraction off, 96 / 2.54 being 37.8, while the value in the file is rounded
  // up to 3780.
  EXPECT_EQ(d.WebResolution->text(), QStringLiteral(" 96 pixel/inch (37 pixel/cm)"));
  zelktest::TTempSettings dir;
  const std::string file = (dir.Folder() / "web.bmp").string();
  ASSERT_TRUE(d.SaveImageWithName(file));
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(Le32(f.readAll(), 38), 3780u);
  EXPECT_FALSE(Settings().ImageDlg_Quality);
}

// --- The preview window (Shift+S) -------------------------------------------------------------

TEST_F(PictureExport, PreviewZoomsWhereClickedAndOpensWhereItWasClosed) {
  BuildSmallCircuit(Db());
  if (HasFatalFailure()) return;
  // Where the last preview was closed.
  const QRect last(120, 80, 520, 400);
  Settings().ImageDlg_Left = last.x();
  Settings().ImageDlg_Top = last.y();
  Settings().ImageDlg_Width = last.width();
  Settings().ImageDlg_Height = last.height();
  Settings().ImageDlg_Maximized = false;
  Settings().ImageDlg_Zoom = 8;  // x 10: larger than the window
  Settings().ImageDlg_Resolution = 0;
  // Filled while the preview is open and checked after it has closed. An ASSERT inside the handler
  // would leave only the handler, not the test.
  struct TSeenType {
    QSize Picture;
    QPoint Opened, Shrunk, Zoomed, Restored;
    QSize Client;
    QPoint ClickedAt;
    QSize ShrunkSize;
    bool WasFull = false, ShrunkByClick = false, FullByClick = false;
    QString ShrunkCaption;
    QRect OpenedAt, ClosedAt;
  } seen;
  auto answered = std::make_shared<int>(0);
  Answer<TImagePreviewDialog>(
      [&seen](TImagePreviewDialog& p) {
        QTest::qWait(30);
        seen.OpenedAt = QRect(p.pos(), p.size());
        seen.WasFull = p.FullSize();
        seen.Picture = p.Picture()->size();
        seen.Client = p.ScrollBox()->viewport()->size();
        seen.Opened = p.ScrollPosition();
        // A release on the full-size picture shrinks it.
        QTest::mouseClick(p.Picture(), Qt::LeftButton, {}, QPoint(5, 5));
        seen.ShrunkByClick = !p.FullSize();
        seen.ShrunkCaption = p.SizeButton->text();
        seen.ShrunkSize = p.Picture()->size();
        if (const QByteArray dir = qgetenv("ZELK_DIALOG_SCREENS"); !dir.isEmpty())
          p.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/zelk-image-preview.png"));
        // A release at three quarters of the shrunk picture zooms there.
        seen.ClickedAt = QPoint(seen.ShrunkSize.width() * 3 / 4, seen.ShrunkSize.height() / 4);
        QTest::mouseClick(p.Picture(), Qt::LeftButton, {}, seen.ClickedAt);
        seen.FullByClick = p.FullSize();
        seen.Zoomed = p.ScrollPosition();
        // The button shrinks and restores the same view.
        QTest::mouseClick(p.SizeButton, Qt::LeftButton);
        QTest::mouseClick(p.SizeButton, Qt::LeftButton);
        seen.Restored = p.ScrollPosition();
        // Moved from (120, 80), so the place stored on closing can be told from the one the
        // preview opened at.
        p.move(140, 90);
        seen.ClosedAt = QRect(p.pos(), p.size());
        QTest::mouseClick(p.findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
      },
      answered);
  Form().Action("Short_DebugGraphics")->trigger();
  Pump();
  ASSERT_EQ(*answered, 1);
  ASSERT_TRUE(seen.WasFull);
  EXPECT_EQ(seen.OpenedAt, last);
  // With a picture more than twice as large as the view, the middle view ends before three
  // quarters of the width and starts below a quarter of the height. The clicked point is thus
  // outside it, and only real scrolling can bring it in.
  ASSERT_GT(seen.Picture.width(), 2 * seen.Client.width());
  ASSERT_GT(seen.Picture.height(), 2 * seen.Client.height());
  // Opened at the picture's middle.
  const QPoint middle((seen.Picture.width() - seen.Client.width()) / 2,
                      (seen.Picture.height() - seen.Client.height()) / 2);
  EXPECT_LE(std::abs(seen.Opened.x() - middle.x()), 20) << seen.Opened.x();
  EXPECT_LE(std::abs(seen.Opened.y() - middle.y()), 20) << seen.Opened.y();
  EXPECT_TRUE(seen.ShrunkByClick);
  EXPECT_EQ(seen.ShrunkCaption, QStringLiteral("Full size"));
  EXPECT_LE(seen.ShrunkSize.width(), seen.Client.width());
  // The clicked point, taken to full size, lies in the view.
  EXPECT_TRUE(seen.FullByClick);
  // If a picture 2000 wide is shrunk to 500, the scale is 4 and a click at x = 375 means x = 1500
  // at full size. The one factor serves both axes, as the proportions are kept.
  const double scale = static_cast<double>(seen.Picture.width()) / seen.ShrunkSize.width();
  const QPoint target(static_cast<int>(seen.ClickedAt.x() * scale), static_cast<int>(seen.ClickedAt.y() * scale));
  EXPECT_TRUE(QRect(seen.Zoomed, seen.Client).contains(target))
      << target.x() << "," << target.y() << " in " << seen.Zoomed.x() << "," << seen.Zoomed.y();
  EXPECT_NE(seen.Zoomed, seen.Opened);
  EXPECT_EQ(seen.Restored, seen.Zoomed);
  // The place is kept and the next preview opens there.
  EXPECT_EQ(Settings().ImageDlg_Left, seen.ClosedAt.x());
  EXPECT_EQ(Settings().ImageDlg_Top, seen.ClosedAt.y());
  EXPECT_EQ(Settings().ImageDlg_Width, seen.ClosedAt.width());
  EXPECT_EQ(Settings().ImageDlg_Height, seen.ClosedAt.height());
  EXPECT_FALSE(Settings().ImageDlg_Maximized);
  // This dialog is never shown; its position and size come from the settings as it is constructed.
  TImagePreviewDialog again(Settings(), &Form());
  EXPECT_EQ(QRect(again.pos(), again.size()), seen.ClosedAt);
}

}  // namespace
