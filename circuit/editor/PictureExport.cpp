// The circuit picture export.

#include "circuit/editor/PictureExport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "circuit/values/TraceSites.h"
#include "platform/HostServices.h"
#include "platform/SafeFile.h"
#include "circuit/editor/PropertiesDialog.h"
#include "circuit/settings/Settings.h"
#include "platform/TracedError.h"

namespace zelk::ui {

// Turns the circuit drawing into a raster picture, shows it in a scrolling preview and writes it
// as PNG or BMP with the print resolution patched into the encoded bytes. UpdateSizes turns the
// save dialog's choices into pitch, resolution and pixel size; Render builds the image from those
// stored values, and both the preview and the save go through it. Measuring, drawing, message
// boxes and the file question are callbacks set by the dialog's owner. LoadSettings has to run
// first, because UpdateSizes does nothing until ready_ is set. Both dialogs share one settings
// object: the preview keeps its window placement there, the save dialog its choices.
const std::array<int32_t, 40> kImageZoomTable = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 16, 18, 20,
                                                 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48,
                                                 50, 52, 54, 56, 58, 60, 62, 64, 68, 72, 76, 80};
// The settings store positions in this table and in the zoom table, not the values, so inserting
// or reordering entries changes what a stored setting selects.
const std::array<int32_t, 8> kImageResolutionTable = {96, 150, 300, 600, 900, 1200, 1800, 2400};

namespace {

// Bitwise CRC-32, low bit first, without a lookup table. The result is returned before the final
// inversion, so the caller has to XOR it with 0xFFFFFFFF to get the value a PNG chunk stores.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// Reads through unsigned bytes, since a plain char of 0x80 or more could sign-extend and spoil the
// higher bytes. The caller has to guarantee four readable bytes.
uint32_t Be32(const char* p) {
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
}

void PutBe32(QByteArray& out, uint32_t v) {
  out.append(static_cast<char>(v >> 24));
  out.append(static_cast<char>(v >> 16));
  out.append(static_cast<char>(v >> 8));
  out.append(static_cast<char>(v));
}

// Builds a whole 21-byte chunk: length, type, data and CRC. Both axes get the same density, so
// pixels are declared square.
QByteArray PhysChunk(int32_t ppm) {
  QByteArray body("pHYs");
  PutBe32(body, static_cast<uint32_t>(ppm));
  PutBe32(body, static_cast<uint32_t>(ppm));
  body.append('\x01');  // unit: metre
  QByteArray chunk;
  // The length counts only the data, 4 + 4 + 1 bytes, and leaves out the type. The CRC below
  // covers type and data but not the length, which is why body starts with the type.
  PutBe32(chunk, 9);
  chunk.append(body);
  PutBe32(chunk,
          Crc32(reinterpret_cast<const uint8_t*>(body.constData()), static_cast<size_t>(body.size())) ^ 0xFFFFFFFFu);
  return chunk;
}

QLabel* Field() {
  auto* l = new QLabel;
  l->setFrameShape(QFrame::StyledPanel);
  l->setMinimumWidth(70);
  return l;
}

// The user's documents folder, or the home folder when there is none.
std::string DefaultImageFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents.toStdString();
  return QDir::homePath().toStdString();
}

}  // namespace

// An inch is 0.0254 m, so the exact value is dpi * 10000 / 254; adding 127, half the divisor,
// rounds to nearest in integers. For 600 dpi, 6000127 / 254 gives 23622.
int32_t PixelsPerMetre(int32_t dpi) { return (dpi * 10000 + 127) / 254; }

// The limit in bytes is 2^30 at four bytes a pixel: 16384 x 16384 just passes, while 20000 x 20000
// is refused although each side is allowed. The side checks come first, so the 64-bit product
// cannot overflow.
bool PictureFits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 32767 && height <= 32767 && width * height * 4 <= (int64_t{1} << 30);
}

// Works on a copy and assigns it to png only at the end, so on false the caller's bytes are
// unchanged. An existing pHYs chunk is dropped wherever it stands, which keeps the result to at
// most one.
bool SetPngPixelsPerMetre(QByteArray& png, int32_t ppm) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (png.size() < 8 || std::memcmp(png.constData(), kSignature, 8) != 0) return false;
  // Walk the chunks: drop an existing pHYs, note the first IDAT.
  QByteArray out = png.left(8);
  qsizetype pos = 8;
  bool inserted = false;
  // Twelve bytes is the smallest chunk: length, type and CRC with no data. Fewer trailing bytes
  // than that end the walk and are not copied.
  while (pos + 12 <= png.size()) {
    const uint32_t length = Be32(png.constData() + pos);
    // The loop condition keeps the right side from going negative, so the cast is sound. A length
    // running past the end of the data is rejected before it is used to copy or advance.
    if (length > static_cast<uint32_t>(png.size() - pos - 12)) return false;
    const QByteArray type = png.mid(pos + 4, 4);
    const qsizetype total = 12 + static_cast<qsizetype>(length);
    // Only the first IDAT triggers the insertion, as a picture's data may be split over several.
    // With ppm 0 nothing is inserted, but the flag is still set, because it also proves that image
    // data was found.
    if (type == "IDAT" && !inserted) {
      if (ppm != 0) out.append(PhysChunk(ppm));
      inserted = true;
    }
    if (type != "pHYs") out.append(png.mid(pos, total));
    pos += total;
  }
  if (!inserted) return false;
  png = out;
  return true;
}

QByteArray EncodeImage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) return {};
  return bytes;
}

// The text entries go into a copy, so the caller's image does not gain them. They have to be set
// before encoding; the density is patched into the finished bytes afterwards. The title's bytes
// are read as Latin-1.
QByteArray EncodePng(const QImage& image, int32_t ppm, const std::string& title) {
  QImage copy = image;
  copy.setText(QStringLiteral("Software"), QStringLiteral("Molvo, Ver. 1.71.030 (Oct. 12, 2012)"));
  copy.setText(QStringLiteral("Title"), QString::fromLatin1(title.c_str()));
  QByteArray bytes = EncodeImage(copy, "PNG");
  if (bytes.isEmpty() || !SetPngPixelsPerMetre(bytes, ppm)) return {};
  return bytes;
}

QByteArray EncodeBmp(const QImage& image, int32_t ppm) {
  QByteArray bytes = EncodeImage(image.convertToFormat(QImage::Format_RGB888), "BMP");
  // The second density field ends at byte 42 + 4 = 46, so anything shorter cannot be patched.
  if (bytes.size() < 46) return {};
  // Writes the density for x and then y, low byte first: 3780 is 0x0EC4 and is stored as C4 0E 00
  // 00.
  for (int offset : {38, 42})
    for (int b = 0; b < 4; ++b) bytes[offset + b] = static_cast<char>((static_cast<uint32_t>(ppm) >> (8 * b)) & 0xFF);
  return bytes;
}

// --- Preview --------------------------------------------------------------------------------

TImagePreviewDialog::TImagePreviewDialog(TSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Image Preview"));
  setObjectName(QStringLiteral("ImagePreviewDlg"));
  setMinimumSize(200, 200);
  auto* column = new QVBoxLayout(this);
  scroll_ = new QScrollArea;
  picture_ = new QLabel;
  // A QLabel has no clicked signal, so the dialog watches the label's mouse releases in
  // eventFilter.
  picture_->installEventFilter(this);
  scroll_->setWidget(picture_);
  scroll_->setAlignment(Qt::AlignCenter);
  column->addWidget(scroll_, 1);
  auto* row = new QHBoxLayout;
  SizeButton = new QPushButton(QStringLiteral("Shrink"));
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CloseButton"));
  row->addWidget(SizeButton);
  row->addStretch(1);
  row->addWidget(close);
  column->addLayout(row);
  connect(SizeButton, &QPushButton::clicked, this, [this] { Toggle(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // The limits match the minimum size set above. Smaller stored values, such as zeros, count as no
  // stored placement, and the window is centred on the parent instead.
  if (settings_.ImageDlg_Width >= 200 && settings_.ImageDlg_Height >= 200) {
    resize(settings_.ImageDlg_Width, settings_.ImageDlg_Height);
    move(settings_.ImageDlg_Left, settings_.ImageDlg_Top);
    KeepOnScreen(this);
  } else {
    resize(640, 480);
    if (parent) {
      const QRect owner = parent->window()->frameGeometry();
      move(owner.center() - QPoint(width() / 2, height() / 2));
      KeepOnScreen(this);
    }
  }
}

void TImagePreviewDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The maximized state is applied after the normal size and position from the constructor, so
  // restoring the window returns it to those.
  if (settings_.ImageDlg_Maximized && !isMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
  // The scroll ranges exist once the layout has run.
  QTimer::singleShot(0, this, [this] { ShowPicture(); });
}

void TImagePreviewDialog::hideEvent(QHideEvent* event) {
  // The frame's corner and the client's size, as move() and resize() take them.
  const bool maximized = isMaximized();
  const QRect normal = normalGeometry();
  // normalGeometry gives the client area, while move() takes the frame's corner, so the current
  // frame offset is subtracted. With a client corner at (108, 131) and a frame 8 wide and 31 high,
  // (100, 100) is stored.
  const QPoint corner = maximized ? normal.topLeft() - (geometry().topLeft() - pos()) : pos();
  const QSize size = maximized ? normal.size() : this->size();
  settings_.ImageDlg_Maximized = maximized;
  settings_.ImageDlg_Left = corner.x();
  settings_.ImageDlg_Top = corner.y();
  settings_.ImageDlg_Width = size.width();
  settings_.ImageDlg_Height = size.height();
  QDialog::hideEvent(event);
}

// Each new picture starts at full size with the old scroll position forgotten, so ApplyScroll
// opens it at its middle.
void TImagePreviewDialog::SetImage(const QImage& image) {
  image_ = image;
  fullSize_ = true;
  remembered_ = false;
  ShowPicture();
}

QPoint TImagePreviewDialog::ScrollPosition() const {
  return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

void TImagePreviewDialog::Toggle() {
  // The position has to be read before ShowPicture shrinks the label, since the scroll ranges
  // collapse then. Going back to full size leaves position_ alone, so the view returns to where it
  // was.
  if (fullSize_) {
    position_ = ScrollPosition();
    remembered_ = true;
  }
  fullSize_ = !fullSize_;
  ShowPicture();
}

void TImagePreviewDialog::ZoomAt(QPoint at) {
  if (fullSize_) return;
  const QSize client = scroll_->viewport()->size();
  // An empty viewport would divide by zero below; the picture then still goes to full size, with
  // the position left as it was.
  if (client.width() > 0 && client.height() > 0) {
    // The whole-number ratio of picture to view, taken from the tighter side and at least 1, which
    // also keeps the divisor 2k - 1 above zero.
    const int k = std::max({1, image_.width() / client.width(), image_.height() / client.height()});
    // Scales the point up by k, takes off half the view and stretches the result by 2k / (2k - 1).
    // For a 1000 pixel wide picture in a 500 wide view k is 2, and a release at x = 300 gives 4 *
    // (600 - 250) / 3 = 466. The scroll bar clamps values outside its range.
    position_ = {2 * k * (at.x() * k - client.width() / 2) / (2 * k - 1),
                 2 * k * (at.y() * k - client.height() / 2) / (2 * k - 1)};
    remembered_ = true;
  }
  // fullSize_ is still false here, so Toggle does not overwrite the position just computed.
  Toggle();
}

bool TImagePreviewDialog::eventFilter(QObject* watched, QEvent* event) {
  // Acts on the release of any mouse button. The label is sized to its pixmap, so the event
  // position is already a point on the shown picture, as ZoomAt expects.
  if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* e = static_cast<QMouseEvent*>(event);
    if (fullSize_) {
      Toggle();
    } else {
      ZoomAt(e->position().toPoint());
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TImagePreviewDialog::ApplyScroll() {
  QScrollBar* h = scroll_->horizontalScrollBar();
  QScrollBar* v = scroll_->verticalScrollBar();
  if (remembered_) {
    h->setValue(position_.x());
    v->setValue(position_.y());
  } else {
    // The view opens at the picture's middle.
    h->setValue((h->maximum() + h->minimum()) / 2);
    v->setValue((v->maximum() + v->minimum()) / 2);
  }
}

void TImagePreviewDialog::ShowPicture() {
  if (fullSize_) {
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    picture_->setPixmap(QPixmap::fromImage(image_));
    picture_->resize(image_.size());
    picture_->setCursor(Qt::PointingHandCursor);
    SizeButton->setText(QStringLiteral("Shrink"));
    // Before the window is shown there are no usable scroll ranges; the deferred call from
    // showEvent comes through here again and sets the position then.
    if (isVisible()) {
      // The scroll bars take the new range from the resize before the positions are set.
      QCoreApplication::sendPostedEvents(picture_, QEvent::Resize);
      ApplyScroll();
    }
  } else {
    // Shrunk, nothing scrolls: the picture takes the whole box.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This is the viewport's size as if no scroll bars were shown, so bars that have not yet
    // disappeared do not make the picture smaller. A picture smaller than the box is enlarged to
    // fill it.
    const QSize room = scroll_->maximumViewportSize();
    const QImage scaled = image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture_->setPixmap(QPixmap::fromImage(scaled));
    picture_->resize(scaled.size());
    picture_->setCursor(Qt::CrossCursor);
    SizeButton->setText(QStringLiteral("Full size"));
  }
}

// --- Save dialog ----------------------------------------------------------------------------

TSaveImageDialog::TSaveImageDialog(TSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Save Circuit Image"));
  auto* column = new QVBoxLayout(this);
  Pages = new QTabWidget;
  column->addWidget(Pages);

  auto* web = new QWidget;
  auto* webForm = new QFormLayout(web);
  WebZoomList = new QComboBox;
  // The web page offers only the start of the shared zoom table, x 2 to x 9, so its list index can
  // be used in that table directly.
  for (int i = 0; i < kWebZoomCount; ++i)
    WebZoomList->addItem(QString::asprintf("x %d", kImageZoomTable[static_cast<size_t>(i)]));
  WebMono = new QCheckBox(QStringLiteral("Monochrome"));
  WebWidth = Field();
  WebHeight = Field();
  WebResolution = Field();
  webForm->addRow(QStringLiteral("Zoom:"), WebZoomList);
  webForm->addRow(QStringLiteral("Width (pixel):"), WebWidth);
  webForm->addRow(QStringLiteral("Height (pixel):"), WebHeight);
  webForm->addRow(QStringLiteral("Resolution:"), WebResolution);
  webForm->addRow(WebMono);
  Pages->addTab(web, QStringLiteral("Web Quality"));

  auto* print = new QWidget;
  auto* printForm = new QFormLayout(print);
  PrintZoomList = new QComboBox;
  for (int32_t z : kImageZoomTable) PrintZoomList->addItem(QString::asprintf("x %d", z));
  ResolutionList = new QComboBox;
  // The figure per centimetre is cut, not rounded: 96 dpi is 3780 per metre and shows as 37.
  for (int32_t d : kImageResolutionTable)
    ResolutionList->addItem(QString::asprintf(" %d pixel/inch (%d pixel/cm)", d, PixelsPerMetre(d) / 100));
  PrintMono = new QCheckBox(QStringLiteral("Monochrome"));
  PrintWidth = Field();
  PrintHeight = Field();
  InchWidth = Field();
  InchHeight = Field();
  CmWidth = Field();
  CmHeight = Field();
  printForm->addRow(QStringLiteral("Zoom:"), PrintZoomList);
  printForm->addRow(QStringLiteral("Print Resolution:"), ResolutionList);
  auto pair = [printForm](const char* caption, QLabel* a, QLabel* b) {
    auto* row = new QHBoxLayout;
    row->addWidget(a);
    row->addWidget(new QLabel(QStringLiteral("x")));
    row->addWidget(b);
    printForm->addRow(QString::fromLatin1(caption), row);
  };
  pair("Size (pixel):", PrintWidth, PrintHeight);
  pair("Size (inch):", InchWidth, InchHeight);
  pair("Size (cm):", CmWidth, CmHeight);
  printForm->addRow(PrintMono);
  Pages->addTab(print, QStringLiteral("Print Quality"));

  auto* buttons = new QHBoxLayout;
  PreviewButton = new QPushButton(QStringLiteral("Preview"));
  SaveButton = new QPushButton(QStringLiteral("Save File"));
  SaveButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  help->setEnabled(false);
  buttons->addWidget(PreviewButton);
  buttons->addStretch(1);
  buttons->addWidget(SaveButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(help);
  column->addLayout(buttons);

  connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewImage(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveFile(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto update = [this] { UpdateSizes(); };
  // A page change also needs new sizes, because each page has its own zoom and monochrome choice
  // and only the visible page's count.
  connect(Pages, &QTabWidget::currentChanged, this, update);
  for (QComboBox* c : {WebZoomList, PrintZoomList, ResolutionList})
    connect(c, &QComboBox::currentIndexChanged, this, update);
  for (QCheckBox* c : {WebMono, PrintMono}) connect(c, &QCheckBox::toggled, this, update);
}

bool TSaveImageDialog::PrintQuality() const { return Pages->currentIndex() == 1; }

void TSaveImageDialog::LoadSettings() {
  // Setting the controls fires their change signals. While ready_ is false UpdateSizes ignores
  // them, so the sizes are worked out once, from the complete set of choices, at the end.
  ready_ = false;
  // A stored index outside its list falls back to the first entry.
  auto index = [](int32_t v, int count) { return v >= 0 && v < count ? static_cast<int>(v) : 0; };
  Pages->setCurrentIndex(settings_.ImageDlg_Quality ? 1 : 0);
  WebZoomList->setCurrentIndex(index(settings_.ImageDlg_ZoomWeb, kWebZoomCount));
  PrintZoomList->setCurrentIndex(index(settings_.ImageDlg_Zoom, static_cast<int>(kImageZoomTable.size())));
  ResolutionList->setCurrentIndex(index(settings_.ImageDlg_Resolution, static_cast<int>(kImageResolutionTable.size())));
  // The settings hold the boxes crosswise: MonoWeb the print page's.
  PrintMono->setChecked(settings_.ImageDlg_MonoWeb);
  WebMono->setChecked(settings_.ImageDlg_Mono);
  ready_ = true;
  UpdateSizes();
}

// Has to mirror LoadSettings, including the crossed monochrome fields; swapping them on one side
// only would exchange the two boxes at the next load. It runs only after a file was written, so
// cancelling leaves the stored choices alone.
void TSaveImageDialog::SaveSettings() {
  settings_.ImageDlg_Quality = PrintQuality();
  settings_.ImageDlg_ZoomWeb = WebZoomList->currentIndex();
  settings_.ImageDlg_Zoom = PrintZoomList->currentIndex();
  settings_.ImageDlg_Resolution = ResolutionList->currentIndex();
  settings_.ImageDlg_MonoWeb = PrintMono->isChecked();
  settings_.ImageDlg_Mono = WebMono->isChecked();
}

void TSaveImageDialog::UpdateSizes() {
  if (!ready_) return;
  if (PrintQuality()) {
    mono_ = PrintMono->isChecked();
    // A combo box reports -1 when nothing is selected; max turns that into the first entry instead
    // of an index outside the table.
    zoom_ = kImageZoomTable[static_cast<size_t>(std::max(0, PrintZoomList->currentIndex()))];
    dpi_ = kImageResolutionTable[static_cast<size_t>(std::max(0, ResolutionList->currentIndex()))];
  } else {
    mono_ = WebMono->isChecked();
    zoom_ = kImageZoomTable[static_cast<size_t>(std::max(0, WebZoomList->currentIndex()))];
    dpi_ = 96;
  }
  ppm_ = PixelsPerMetre(dpi_);
  TGridRect drawing{};
  // Cleared first so that without an OnExtent callback the size is 0 x 0, which Render refuses,
  // rather than the size of an earlier choice.
  picture_ = {};
  if (OnExtent) OnExtent(drawing, zoom_, picture_);
  width_ = picture_.Right - picture_.Left;
  height_ = picture_.Bottom - picture_.Top;
  const QLocale locale;
  PrintWidth->setText(QString::asprintf(" %d ", width_));
  PrintHeight->setText(QString::asprintf(" %d ", height_));
  InchWidth->setText(QStringLiteral(" ") + locale.toString(double(width_) / dpi_, 'f', 1) + QStringLiteral(" "));
  InchHeight->setText(QStringLiteral(" ") + locale.toString(double(height_) / dpi_, 'f', 1) + QStringLiteral(" "));
  // Pixels divided by pixels per metre give metres, and the factor 100 makes them centimetres. A
  // width of 800 at 96 dpi shows as 8.3 inch and 21.2 cm.
  CmWidth->setText(QStringLiteral(" ") + locale.toString(width_ * 100.0 / ppm_, 'f', 1) + QStringLiteral(" "));
  CmHeight->setText(QStringLiteral(" ") + locale.toString(height_ * 100.0 / ppm_, 'f', 1) + QStringLiteral(" "));
  WebWidth->setText(QString::asprintf(" %d ", width_));
  WebHeight->setText(QString::asprintf(" %d ", height_));
  WebResolution->setText(QString::asprintf(" %d pixel/inch (%d pixel/cm)", 96, 37));
}

QImage TSaveImageDialog::Render(std::string& error) {
  // Checked before the image is created, so an excessive size gives its own message and no attempt
  // at a huge allocation. Each null return sets error; the callers show that text.
  if (!PictureFits(width_, height_)) {
    error = "The image is too large (" + std::to_string(width_) + " x " + std::to_string(height_) +
            " pixels).\rChoose a smaller zoom.";
    return {};
  }
  QImage image(width_, height_, QImage::Format_RGB32);
  if (image.isNull()) {
    error = "There is not enough memory to make the image.";
    return {};
  }
  // A new QImage holds uninitialized pixels, so whatever OnRender leaves undrawn would otherwise
  // be garbage.
  image.fill(Qt::white);
  if (OnRender) OnRender(image, mono_, picture_, zoom_);
  return image;
}

bool TSaveImageDialog::SaveImageWithName(const std::string& name) {
  const std::string ext = std::filesystem::path(name).extension().string();
  std::string lower = ext;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // non-ASCII byte in a plain char can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != ".png" && lower != ".bmp") {
    if (OnBox) OnBox("Image file type (" + ext + ") not supported!", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  std::string error;
  const QImage image = Render(error);
  QByteArray bytes;
  if (!image.isNull()) bytes = lower == ".png" ? EncodePng(image, ppm_, PictureTitle) : EncodeBmp(image, ppm_);
  // Catches both a failed render, which has filled error, and a failed encoding, which has not and
  // gets the general text.
  if (bytes.isEmpty()) {
    if (OnBox)
      OnBox(platform::WithTrace(TraceText(TTraceSite::SaveImageDlgSaveImageWithName),
                                error.empty() ? std::string("The image could not be made.") : error),
            platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  // A failure keeps an old file of that name as it was.
  platform::TSaveFailure failure;
  if (!platform::ReplaceFileAtomically(name, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                       &failure)) {
    if (OnBox)
      OnBox(platform::WithTrace(
                TraceText(TTraceSite::SaveImageDlgSaveImageWithName),
                "The image file \"" + name + "\" could not be written: " + platform::SaveFailureReason(failure) + "."),
            platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  // Only now that a file exists do the settings change.
  settings_.LastImagePathUsed = std::filesystem::path(name).parent_path().string();
  SaveSettings();
  return true;
}

void TSaveImageDialog::SaveFile() {
  // With no folder remembered (or one since removed) the dialog starts in
  // the user's documents, never in the working folder or the root.
  std::string folder = settings_.LastImagePathUsed;
  std::error_code ec;
  // The error_code form reports an unreadable path as no directory instead of throwing, so such a
  // folder also leads to the default one.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = DefaultImageFolder();
  std::string name = (std::filesystem::path(folder) / (PictureTitle + ".png")).string();
  // The callback takes the suggested name and replaces it with the chosen one. A missing callback
  // is treated like a cancelled question.
  if (!OnFileName || !OnFileName(name, folder)) return;
  // Only a name without any extension gets one: "plan" becomes "plan.png", while "plan.v2" keeps
  // ".v2" and is refused by SaveImageWithName.
  if (std::filesystem::path(name).extension().empty()) name += ".png";
  // After a refusal or a failed write the dialog stays open, so another name or zoom can be tried.
  if (SaveImageWithName(name)) accept();
}

void TSaveImageDialog::PreviewImage() {
  std::string error;
  const QImage image = Render(error);
  if (image.isNull()) {
    if (OnBox)
      OnBox(platform::WithTrace(TraceText(TTraceSite::SaveImageDlgPreviewImage), error),
            platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  // The preview receives the settings too, so its window placement is stored when it closes, even
  // if no file is ever saved.
  TImagePreviewDialog preview(settings_, this);
  preview.SetImage(image);
  preview.exec();
}

void TSaveImageDialog::ShowPrintPreview() {
  // Loads the stored choices and sets ready_, without which the sizes would stay zero and Render
  // would refuse. The print page is then forced for this preview only, as nothing here calls
  // SaveSettings.
  LoadSettings();
  Pages->setCurrentIndex(1);
  UpdateSizes();
  PreviewImage();
}

}  // namespace zelk::ui
