#pragma once
// "Save Circuit Image": TSaveImageDialog chooses web or print quality, zoom,
// print resolution and monochrome, shows the resulting size, previews and
// writes the picture as PNG or BMP with its physical resolution in the file
// (PNG: a pHYs chunk before the first IDAT; BMP: the two pixels-per-metre
// fields at file offsets 38 and 42).  TImagePreviewDialog shows the picture.

#include <QDialog>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "circuit/database/BasicObject.h"
#include "circuit/drawing/DrawingGeometry.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace zelk::ui {

struct TSettings;

// Grid pitches offered (x 2 .. x 80) and print resolutions (dpi).
extern const std::array<int32_t, 40> kImageZoomTable;
extern const std::array<int32_t, 8> kImageResolutionTable;
inline constexpr int kWebZoomCount = 8;
// Rounded to the nearest integer: 96 -> 3780, 300 -> 11811.
int32_t PixelsPerMetre(int32_t dpi);
// Sets (or with 0 removes) the pHYs chunk of a PNG file image, inserting
// it before the first IDAT; false when the bytes are not a PNG.
bool SetPngPixelsPerMetre(QByteArray& png, int32_t pixelsPerMetre);
// The file bytes of a picture, empty when it cannot be encoded.
// The image as a file of Format ("PNG", "BMP") holds it; empty on failure.
QByteArray EncodeImage(const QImage& image, const char* format);
QByteArray EncodePng(const QImage& image, int32_t pixelsPerMetre, const std::string& title);
QByteArray EncodeBmp(const QImage& image, int32_t pixelsPerMetre);
// Pictures larger than this (pixels a side, or bytes in all) are refused.
bool PictureFits(int64_t width, int64_t height);

class TImagePreviewDialog : public QDialog {
 public:
  // Opens where it was last closed (the settings), else centred on Parent.
  explicit TImagePreviewDialog(TSettings& settings, QWidget* parent = nullptr);
  void SetImage(const QImage& image);
  bool FullSize() const { return fullSize_; }
  // Full size <-> shrunk into the window (the button, or a release on the picture).
  void Toggle();
  // A release at a point of the shrunk picture: that point comes into view at full size.
  void ZoomAt(QPoint onPicture);
  QPoint ScrollPosition() const;
  QPushButton* SizeButton = nullptr;
  QLabel* Picture() const { return picture_; }
  QScrollArea* ScrollBox() const { return scroll_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowPicture();
  void ApplyScroll();
  TSettings& settings_;
  QScrollArea* scroll_ = nullptr;
  QLabel* picture_ = nullptr;
  QImage image_;
  bool fullSize_ = true;
  // Scroll positions at full size; none until the picture was shrunk or zoomed.
  bool remembered_ = false;
  QPoint position_;
};

class TSaveImageDialog : public QDialog {
 public:
  // Settings: the program's, where the choices and the last folder are kept.
  explicit TSaveImageDialog(TSettings& settings, QWidget* parent = nullptr);

  // The drawing's bounds (grid units) and the picture rectangle (pixels,
  // margins included) at a pitch.
  std::function<void(TGridRect& drawing, int32_t zoom, TPixelRect& picture)> OnExtent;
  // Draws the circuit into Image (sized to Picture).
  std::function<void(QImage& image, bool mono, const TPixelRect& picture, int32_t zoom)> OnRender;
  // The save-file question (the main window's file dialog); false: cancelled.
  std::function<bool(std::string& name, const std::string& folder)> OnFileName;
  // Message boxes: text, flags (platform::MB_*); answers the button.
  std::function<int(const std::string& text, unsigned flags)> OnBox;
  std::string PictureTitle = "Unnamed";

  // Reads the settings; call before exec().
  void LoadSettings();
  void UpdateSizes();
  // Writes the picture under Name; true when a file was written (the
  // settings then take the dialog's choices).
  bool SaveImageWithName(const std::string& name);
  // The save button: asks for a name and writes; the dialog ends with 1 only
  // when a file was written.
  void SaveFile();
  // Renders and shows the preview (modal).
  void PreviewImage();
  // The preview at print quality without showing the dialog.
  void ShowPrintPreview();
  // The picture the current choices give (null when it cannot be made).
  QImage Render(std::string& error);

  int32_t Zoom() const { return zoom_; }
  int32_t Dpi() const { return dpi_; }
  int32_t PixelsPerMetreChosen() const { return ppm_; }
  int PictureWidth() const { return width_; }
  int PictureHeight() const { return height_; }
  bool PrintQuality() const;

  QTabWidget* Pages = nullptr;
  QComboBox* WebZoomList = nullptr;
  QComboBox* PrintZoomList = nullptr;
  QComboBox* ResolutionList = nullptr;
  QCheckBox* WebMono = nullptr;
  QCheckBox* PrintMono = nullptr;
  QLabel* WebWidth = nullptr;
  QLabel* WebHeight = nullptr;
  QLabel* WebResolution = nullptr;
  QLabel* PrintWidth = nullptr;
  QLabel* PrintHeight = nullptr;
  QLabel* InchWidth = nullptr;
  QLabel* InchHeight = nullptr;
  QLabel* CmWidth = nullptr;
  QLabel* CmHeight = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* PreviewButton = nullptr;
  QPushButton* CancelButton = nullptr;

 private:
  void SaveSettings();
  TSettings& settings_;
  bool ready_ = false;
  bool mono_ = false;
  int32_t zoom_ = 2;
  int32_t dpi_ = 96;
  int32_t ppm_ = 3780;
  int width_ = 0;
  int height_ = 0;
  TPixelRect picture_{};
};

}  // namespace zelk::ui
