#pragma once
// A canvas with the pixel rules of the schematic: positions are stated as the
// drawing code means them and this adapter maps them onto QPainter.
//  - A pen of width 0 or 1 draws one-pixel lines that cover their start and
//    stop one pixel short of their end point, whichever way they run; wider
//    pens have round caps and joins.
//  - Rectangles, ellipses and fills take (Left, Top, Right, Bottom) with the
//    right and bottom edges outside the figure.
//  - The pen mode is copy or XOR (per-channel XOR with the destination).
//  - Text is written with its top-left corner at the point; a solid brush
//    paints the text's background.
// Antialiasing is off everywhere so that XOR drawing undoes itself and
// pictures are the same on every run.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "circuit/database/BasicObject.h"
#include "circuit/drawing/DrawingGeometry.h"

namespace zelk {

enum class TPenStyle : uint8_t {
  Solid = 0,
  Dot = 2,
};

enum class TPenMode : uint8_t {
  Copy = 0,
  Xor = 1,
};

enum class TTextAlign : uint8_t {
  Left = 0,
  Center = 1,
  Right = 2,
};

QColor ToQColor(TColor color);

// The Qt pixel size of a font whose cell height (ascent plus descent) is
// Height pixels.
int FontPixelSize(const QString& family, int height);

// Registers the Liberation fonts as substitutes for the Windows fonts the
// drawings name; safe to call more than once.
void InstallFontSubstitutions();

class TDrawCanvas {
 public:
  TDrawCanvas();
  explicit TDrawCanvas(QPainter& painter) : TDrawCanvas() { Begin(painter); }
  TDrawCanvas(const TDrawCanvas&) = delete;
  TDrawCanvas& operator=(const TDrawCanvas&) = delete;

  // Starts drawing on a painter (fonts stay cached between painters).
  void Begin(QPainter& painter);
  bool Active() const { return painter_ != nullptr; }
  QPainter& Painter() { return *painter_; }

  // Pen and brush.
  void SetPenColor(TColor color);
  TColor PenColor() const { return penColor_; }
  void SetPenWidth(int width);
  int PenWidth() const { return penWidth_; }
  void SetPenStyle(TPenStyle style);
  void SetPenMode(TPenMode mode);
  TPenMode PenMode() const { return penMode_; }
  void SetBrushColor(TColor color);
  TColor BrushColor() const { return brushColor_; }
  void SetBrushSolid(bool solid);
  bool BrushSolid() const { return brushSolid_; }

  // Figures.
  void MoveTo(int x, int y) {
    posX_ = x;
    posY_ = y;
  }
  void LineTo(int x, int y);
  void Line(int x1, int y1, int x2, int y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
  }
  void Polyline(std::span<const TPixelPoint> points);
  void Polyline(std::initializer_list<TPixelPoint> points) { Polyline(std::span(points.begin(), points.size())); }
  // Filled with the brush when it is solid, outlined with the pen.
  void Polygon(std::span<const TPixelPoint> points);
  void Polygon(std::initializer_list<TPixelPoint> points) { Polygon(std::span(points.begin(), points.size())); }
  void FillRect(int left, int top, int right, int bottom);
  void Ellipse(int left, int top, int right, int bottom);
  void RoundRect(int left, int top, int right, int bottom, int width, int height);
  // Of the ellipse in Box, counter-clockwise from the ray through From to
  // the ray through To.
  void Arc(const TPixelRect& box, TPixelPoint from, TPixelPoint to);

  // A transparent picture whose pixels are either fully opaque or fully
  // transparent, with its opaque runs listed for fast copies.
  struct TRunPicture {
    QImage Image;
    struct TRun {
      int32_t Y, X, Count;
    };
    std::vector<TRun> Runs;
    bool Binary = true;  // no partly transparent pixel
  };
  static void PrepareRuns(TRunPicture& picture);
  // Copies the picture's opaque pixels with its corner at (x, y).
  void DrawPicture(int x, int y, const TRunPicture& picture);

  // Text.  Height is the cell height in pixels.
  void SetFont(std::string_view name, int height, bool bold = false, bool italic = false);
  void SetFontColor(TColor color) { fontColor_ = color; }
  TColor FontColor() const { return fontColor_; }
  int FontHeight() const { return fontHeight_; }
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  void TextOut(int x, int y, const QString& text);
  // The pixels TextOut (x, y, text) may cover: the text's cell and its ink.
  QRect TextExtent(int x, int y, const QString& text);
  // Word-wrapped inside the rectangle.
  void TextRect(int left, int top, int right, int bottom, const QString& text, TTextAlign align);

 private:
  struct TTextPicture {
    TRunPicture Picture;
    QPoint Offset;  // of the picture's corner from the text's top-left
  };
  struct QStringHash {
    size_t operator()(const QString& s) const { return qHash(s); }
  };
  struct TFontEntry {
    std::string Name;
    int Height;
    bool Bold;
    bool Italic;
    QFont Font;
    std::unique_ptr<QFontMetrics> Metrics;
    QHash<QString, int> Widths;
    std::unordered_map<TColor, std::unordered_map<QString, TTextPicture, QStringHash>> Pictures;
    int PictureCount = 0;
  };

  // The image the painter draws on directly, when runs can be copied into
  // it: identity or translating transform, copy mode, no clip or a
  // rectangular one.  Clip receives the writable device rectangle, Dx/Dy the
  // translation.
  QImage* DirectTarget(QRect& clip, int& dx, int& dy);
  // Fills or XORs a device-aligned span (a one-pixel line or a fill) in the
  // pen's way: copy or XOR of Color.
  void Span(int left, int top, int width, int height, const QColor& color);
  QImage* direct_ = nullptr;  // where spans go directly, or none
  QRect directClip_;
  int directDx_ = 0, directDy_ = 0;
  void ApplyPen();
  void ApplyBrush();
  void ApplyFont();

  QPainter* painter_ = nullptr;
  TColor penColor_ = 0;
  QColor penQColor_{0, 0, 0};
  int penWidth_ = 0;
  TPenStyle penStyle_ = TPenStyle::Solid;
  TPenMode penMode_ = TPenMode::Copy;
  bool penDirty_ = true;
  TColor brushColor_ = 0xFFFFFF;
  bool brushSolid_ = true;
  bool brushDirty_ = true;
  bool painterPenIsText_ = false;
  int posX_ = 0;
  int posY_ = 0;
  TColor fontColor_ = 0;
  int fontHeight_ = 0;
  std::vector<std::unique_ptr<TFontEntry>> fonts_;
  TFontEntry* font_ = nullptr;
  TFontEntry* painterFont_ = nullptr;
};

}  // namespace zelk
