// Zooming by a click and panning by a drag.

#include "circuit/editor/EditorModeView.h"

#include <cstdlib>

#include "circuit/editor/PageGeometry.h"

namespace zelk::ui {

void TViewMode::PressLeft(TPixelPoint p, Qt::KeyboardModifiers) {
  switch (editor_.Mode()) {
    case TEditorMode::ZoomIn:
    case TEditorMode::ZoomOut:
      Zoom(p);
      break;
    case TEditorMode::PanArmed:
      // Stored relative to the paint box, not the drawing, so that Move can compare it with the
      // pointer after scrolling.
      anchor_ = editor_.PaintBoxPixel(p);
      editor_.SetEditorMode(TEditorMode::Panning);
      break;
    default:
      break;
  }
}

void TViewMode::Zoom(TPixelPoint p) {
  editor_.SetFeedbackKind(TFeedbackKind::None);
  const bool in = editor_.Mode() == TEditorMode::ZoomIn;
  const int32_t level = editor_.Pitch();
  // At either limit the click leaves zoom and scrolling alone.
  if ((in && level >= kMaxZoom) || (!in && level <= kMinZoom)) return;
  // P is in pixels of the old pitch, so the grid point must be taken before SetZoom.
  const TGridPoint q = PixelToSnapPoint(p, level);
  const TPixelPoint scroll = editor_.ScrollPosition();
  const TPixelPoint b = editor_.PaintBoxPixel(p);
  // Where the pointer is inside the scroll box: the clicked point stays there.
  const TPixelPoint s{b.X - scroll.X + kPaintBoxInset, b.Y - scroll.Y + kPaintBoxInset};
  editor_.SetZoom(in ? level + 1 : level - 1);
  const TPixelRect g = editor_.GridRectToPaintBox({q.X, q.Y, q.X, q.Y});
  // If the point moves from paint-box 200 to 220 and the scroll was 50, the new scroll is 70: it
  // stays 150 from the edge, and the inset cancels out.
  editor_.ScrollTo({g.Left + kPaintBoxInset - s.X, g.Top + kPaintBoxInset - s.Y});
  editor_.RepaintAll();
}

void TViewMode::Move(TPixelPoint p, Qt::KeyboardModifiers) {
  const int32_t pitch = editor_.Pitch();
  const TGridPoint grid = PixelToGridPoint(p, pitch);
  switch (editor_.Mode()) {
    case TEditorMode::ZoomIn:
    case TEditorMode::ZoomOut:
      // The status text is renewed only when the pointer reaches another grid point.
      if (grid == editor_.Current()) break;
      editor_.TrackPointer(grid);
      editor_.ShowStatus(editor_.Mode() == TEditorMode::ZoomIn ? "Point and click to Zoom IN the drawing"
                                                               : "Point and click to Zoom OUT the drawing");
      break;
    case TEditorMode::PanArmed:
      if (grid != editor_.Current()) editor_.TrackPointer(grid);
      break;
    case TEditorMode::Panning: {
      editor_.PlacePointer(grid);
      // Scrolled by the drag, the paper point pressed comes back under the
      // pointer: the anchor holds for the whole drag.
      const TPixelPoint b = editor_.PaintBoxPixel(p);
      const TPixelPoint delta{b.X - anchor_.X, b.Y - anchor_.Y};
      // Smaller drags wait until one axis has moved a full pitch; then the whole distance is
      // scrolled on both axes.
      if (std::abs(delta.X) >= pitch || std::abs(delta.Y) >= pitch) {
        const TPixelPoint scroll = editor_.ScrollPosition();
        // Subtracted, so the paper follows the hand: dragging right by 12 takes a scroll of 100 to
        // 88.
        editor_.ScrollTo({scroll.X - delta.X, scroll.Y - delta.Y});
        editor_.TrackPointer(grid);
      }
      break;
    }
    default:
      break;
  }
}

void TViewMode::ReleaseLeft(TPixelPoint, Qt::KeyboardModifiers) {
  // The pan tool stays selected, ready for another drag.
  if (editor_.Mode() == TEditorMode::Panning) editor_.SetEditorMode(TEditorMode::PanArmed);
}

bool TViewMode::ReleaseRight() {
  editor_.SetEditorMode(TEditorMode::Select);
  // True tells the editor that the release was taken, so it does not run its full reset.
  return true;
}

}  // namespace zelk::ui
