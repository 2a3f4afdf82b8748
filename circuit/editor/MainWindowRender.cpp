// The renderer behind every picture of the circuit: the screen, printouts,
// pictures written to files and the bitmap of the clipboard.

#include <QFileInfo>
#include <QInputDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <unistd.h>

#include "platform/TracedError.h"
#include "platform/SafeFile.h"
#include "platform/qt/PrintFile.h"
#include "circuit/database/AuxData.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/vhdl/ui/ExportDialog.h"
#include "circuit/vhdl/ui/FPGAExpertCommand.h"
#include "circuit/vhdl/ui/ExportCheck.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "fsm/StateMachineInterpreter.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/PaperSetupDialog.h"
#include "circuit/editor/PictureExport.h"

namespace zelk::ui {

namespace {

// The pin names of a state-machine block, from its interpreter.
class TInterpreterPinNames : public TFSMPinNames {
 public:
  explicit TInterpreterPinNames(const gant::TStateMachineInterpreter& machine) : machine_(machine) {}
  int InputCount() const override { return machine_.InputCount; }
  int OutputCount() const override { return machine_.OutputCount; }
  std::string InputName(int j) const override { return Name(machine_.InputNames, j); }
  std::string OutputName(int j) const override { return Name(machine_.OutputNames, j); }

 private:
  template <class Names>
  static std::string Name(const Names& names, int j) {
    return j >= 1 && static_cast<size_t>(j) <= names.size() ? names[static_cast<size_t>(j - 1)] : std::string();
  }
  const gant::TStateMachineInterpreter& machine_;
};

// Puts the monochrome colours in place for a while; the working colours
// come back whatever happens.
class TMonochromeScope {
 public:
  TMonochromeScope(TColours& colours, bool mono) : colours_(colours), saved_(colours), active_(mono) {
    if (active_) colours_ = MonochromeColours();
  }
  ~TMonochromeScope() {
    if (active_) colours_ = saved_;
  }
  TMonochromeScope(const TMonochromeScope&) = delete;
  TMonochromeScope& operator=(const TMonochromeScope&) = delete;

 private:
  TColours& colours_;
  TColours saved_;
  bool active_;
};

bool Meets(const TPixelRect& r, const QRect& area) {
  return r.Right >= area.left() && r.Left <= area.right() && r.Bottom >= area.top() && r.Top <= area.bottom();
}

std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Whether a picture of that size can be painted and held: within what the
// painter addresses, and within half of the memory the machine has free
// (an allocation beyond it would only succeed on paper and fail when the
// pixels are touched).
bool ImageFitsMemory(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
  const int64_t bytes = width * height * 4;
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0 && bytes > static_cast<int64_t>(pages) * pageSize / 2) return false;
  return bytes < (int64_t{1} << 31);
}

}  // namespace

void TMainWindow::RenderCircuit(QPainter& canvas, const TPaintView& view, const TRenderOptions& options,
                                const QRect* cull) {
  TDrawingEngine& engine = Engine();
  TCircuitDatabase& db = Database();
  engine.SetupPaint(canvas, view, colourSet_,
                    {.SelectionColoring = options.MarkSelected, .EraseSelected = options.Drag},
                    {.LiveValues = !EditingAllowed(),
                     .MarkOpenEnds = true,
                     .GridVisible = options.ShowGrid,
                     .FlatStyle = !options.Style3D});
  auto wanted = [&](const TDigitComp& o) {
    if (options.Mode == TRenderScope::Selection && !o.Selected) return false;
    return !cull || Meets(engine.ObjectPaintBounds(o), *cull);
  };
  for (TDigitComp* o : db.CategoryObjects(TIterCategory::BusSegments))
    if (wanted(*o)) engine.DrawBusSegment(*o);
  for (TDigitComp* o : db.CategoryObjects(TIterCategory::WireSegments))
    if (wanted(*o))
      engine.DrawWireSegment(o->P1, o->P2, o->Links.size() > 1 ? o->Links[1] : 0, o->Links.size() > 2 ? o->Links[2] : 0,
                             o->Selected);
  for (TDigitComp* o : db.CategoryObjects(TIterCategory::Components)) {
    if (!wanted(*o)) continue;
    if (o->Kind == kindFSM) {
      const TFSMBlockData* block = FSMBlockDataOf(*o);
      if (block && block->Interpreter) {
        TInterpreterPinNames names(*block->Interpreter);
        engine.DrawComponent(*o, &names);
        continue;
      }
    }
    engine.DrawComponent(*o);
  }
  for (TDigitComp* o : db.CategoryObjects(TIterCategory::WireNodes))
    if (wanted(*o)) engine.DrawComponent(*o);
  for (TDigitComp* o : db.CategoryObjects(TIterCategory::BusNodes))
    if (wanted(*o) && IsBusJunctionVisible(o)) engine.DrawComponent(*o);
  engine.ResetPen();
}

// --- Printing --------------------------------------------------------------------------------

bool TMainWindow::PrintNow() {
  TCircuitDatabase& db = Database();
  if (db.IsEmpty()) {
    ShowStatusMessage("Circuit database is void!");
    return false;
  }
  try {
    QPrinter printer(QPrinter::HighResolution);
    const int paper = db.GetPaperFormat();
    printer.setPageOrientation(paper == 0 || paper == 2 || paper == 4 ? QPageLayout::Portrait : QPageLayout::Landscape);
    printer.setPageSize(paper <= 1   ? QPageSize(QPageSize::A5)
                        : paper <= 3 ? QPageSize(QPageSize::A4)
                                     : QPageSize(QPageSize::A3));
    const bool selectionOffered = db.SelectionCount() > 0;
    bool printSelection = selectionOffered;
    bool confirmed = false;
    NotifyDialogPending();
    if (options_.PrintDialog) {
      confirmed = options_.PrintDialog(printer, selectionOffered, printSelection);
    } else {
      QPrintDialog dialog(&printer, this);
      dialog.setOption(QAbstractPrintDialog::PrintSelection, selectionOffered);
      if (selectionOffered) dialog.setPrintRange(QAbstractPrintDialog::Selection);
      confirmed = dialog.exec() == QDialog::Accepted;
      printSelection = selectionOffered && dialog.printRange() == QAbstractPrintDialog::Selection;
    }
    if (!confirmed) return false;
    ShowStatusMessage("Setting the drawing for printing...");
    return PrintOn(printer, printSelection ? TRenderScope::Selection : TRenderScope::All);
  } catch (const std::exception& e) {
    ReportFailure("EseguiStampa", e);
    return false;
  }
}

bool TMainWindow::PrintOn(QPrinter& printer, TRenderScope scope) {
  TCircuitDatabase& db = Database();
  TGridRect extent;
  if (!db.GetBoundingRect(scope == TRenderScope::Selection ? TObjectScope::Selection : TObjectScope::All, extent)) {
    ShowStatusMessage("Circuit database is void!");
    return false;
  }
  try {
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    const TPrintPlacement place =
        PlacePrintout(dpi, paint.left() - full.left(), paint.top() - full.top(), paint.width(), paint.height(), extent);
    // A printer of few colours prints in black and white.
    TMonochromeScope mono(colourSet_, printer.colorMode() == QPrinter::GrayScale);
    const std::string title = db.FullFileName().empty() ? std::string("Unnamed") : StemOf(db.FullFileName());
    printer.setDocName(QString::fromStdString(title));
    // A file printed to replaces the old one only once the pages are in
    // it whole.
    platform::TPrintout printout(printer);
    QPainter painter;
    if (!painter.begin(&printout.Device())) throw std::runtime_error("The printer cannot be opened.");
    RepaintCanvas();
    try {
      RenderCircuit(painter, {place.Scale, place.Origin}, {.Style3D = settings_.OldLibStyle, .Mode = scope});
    } catch (...) {
      painter.end();
      throw;
    }
    if (!printout.Finish(painter.end())) throw std::runtime_error(printout.Failure());
    ShowStatusMessage("Printing completed");
    return true;
  } catch (const std::exception& e) {
    ReportFailure("EseguiStampa", e);
    return false;
  }
}

// --- Pictures --------------------------------------------------------------------------------

void TMainWindow::GetImageBounds(TGridRect& bounds, int32_t scale, TPixelRect& pixelRect) const {
  bounds = {};
  // The margin goes round the names beside the symbols too.
  Engine().DrawnBoundingRect(Database(), TObjectScope::All, scale, bounds);
  pixelRect = {bounds.Left * scale - 3 * scale, bounds.Top * scale - 3 * scale, bounds.Right * scale + 3 * scale,
               bounds.Bottom * scale + 3 * scale};
}

void TMainWindow::RenderImage(QImage& image, bool mono, const TPixelRect& pixelRect, int32_t scale) {
  TMonochromeScope scope(colourSet_, mono);
  image.fill(ToQtColour(colourSet_[ColourSlot(TCircuitColourIndex::PageBackground)]));
  QPainter painter(&image);
  RenderCircuit(painter, {scale, {pixelRect.Left, pixelRect.Top}}, {.Style3D = settings_.OldLibStyle});
}

QImage TMainWindow::RenderToBitmap(TRenderScope scope, TGridRect& rect) {
  TCircuitDatabase& db = Database();
  if (!Engine().DrawnBoundingRect(db, scope == TRenderScope::Selection ? TObjectScope::Selection : TObjectScope::All,
                                  Pitch(), rect))
    return {};
  const TGridRect area = drawableArea_;
  rect.Left = std::max(rect.Left, area.Left) - 3;
  rect.Top = std::max(rect.Top, area.Top) - 3;
  rect.Right = std::min(rect.Right, area.Right) + 3;
  rect.Bottom = std::min(rect.Bottom, area.Bottom) + 3;
  const int32_t z = Pitch();
  const TPixelRect px{rect.Left * z, rect.Top * z, rect.Right * z, rect.Bottom * z};
  if (px.Right <= px.Left || px.Bottom <= px.Top) return {};
  QImage image(px.Right - px.Left, px.Bottom - px.Top, QImage::Format_RGB32);
  if (image.isNull()) return {};
  image.fill(ToQtColour(colourSet_[ColourSlot(TCircuitColourIndex::PageBackground)]));
  QPainter painter(&image);
  RenderCircuit(painter, {z, {px.Left, px.Top}}, {.Style3D = settings_.OldLibStyle, .Mode = scope});
  return image;
}

void TMainWindow::GetDrawingBounds(int32_t scale, TGridRect& unitRect, TPixelRect& rect, int32_t margin) const {
  unitRect = {};
  Database().GetBoundingRect(TObjectScope::All, unitRect);
  rect = {std::max(0, (unitRect.Left - margin) * scale), std::max(0, (unitRect.Top - margin) * scale),
          (unitRect.Right + margin) * scale, (unitRect.Bottom + margin) * scale};
}

void TMainWindow::PaintCircuitOn(QPainter& canvas, int32_t scale, const TPixelRect& rect) {
  RenderCircuit(canvas, {scale, {rect.Left, rect.Top}}, {.Style3D = settings_.OldLibStyle});
}

bool TMainWindow::SaveCircuitImage(const std::string& fileName, int32_t scale, bool mono) {
  if (Database().IsEmpty()) {
    ShowStatusMessage("Circuit database is void!");
    return false;
  }
  TGridRect bounds;
  TPixelRect px;
  GetImageBounds(bounds, scale, px);
  const int64_t width = static_cast<int64_t>(px.Right) - px.Left;
  const int64_t height = static_cast<int64_t>(px.Bottom) - px.Top;
  // A picture the machine cannot hold is refused before any file is made.
  QImage image;
  if (ImageFitsMemory(width, height))
    image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) {
    Box("The image is too large (" + std::to_string(width) + " x " + std::to_string(height) +
            " pixels): there is not enough memory to make it.\rChoose a smaller zoom.",
        "Save Image", platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  RenderImage(image, mono, px, scale);
  const QString name = QString::fromStdString(fileName);
  const QByteArray format = QFileInfo(name).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0
                                ? QByteArray("BMP")
                                : QByteArray("PNG");
  // Encoded in memory, then written through the one save routine: a failure
  // keeps an old file of that name as it was.
  const QByteArray bytes = EncodeImage(image, format.constData());
  platform::TSaveFailure failure;
  if (bytes.isEmpty()) {
    failure.Step = "write";
    failure.Error = EIO;
  } else if (platform::ReplaceFileAtomically(
                 fileName, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &failure)) {
    return true;
  }
  Box("The image file \"" + fileName + "\" could not be written: " + platform::SaveFailureReason(failure) + ".",
      "Save Image", platform::MB_OK | platform::MB_ICONERROR);
  return false;
}

void TMainWindow::SaveImage(TImageSave how) {
  TCircuitDatabase& db = Database();
  if (db.IsEmpty()) {
    ShowStatusMessage("Circuit database is void!");
    return;
  }
  const std::string stem = db.FullFileName().empty() ? std::string("Unnamed") : StemOf(db.FullFileName());
  TSaveImageDialog dialog(settings_, this);
  dialog.PictureTitle = "Fig_" + stem;
  dialog.OnExtent = [this](TGridRect& drawing, int32_t zoom, TPixelRect& picture) {
    GetImageBounds(drawing, zoom, picture);
  };
  dialog.OnRender = [this](QImage& image, bool mono, const TPixelRect& picture, int32_t zoom) {
    RenderImage(image, mono, picture, zoom);
  };
  dialog.OnFileName = [this](std::string& name, const std::string& folder) {
    return RunFileDialog(name, folder, "Portable Network Graphics File (*.png);;Bitmap (*.bmp)", TFileDialogKind::Save);
  };
  dialog.OnBox = [this](const std::string& text, unsigned flags) { return Box(text, "Save Circuit Image", flags); };
  NotifyDialogPending();
  if (how == TImageSave::PreviewAtOnce) {
    dialog.ShowPrintPreview();
    return;
  }
  dialog.LoadSettings();
  if (dialog.exec() == QDialog::Accepted) ShowStatusMessage("Image save completed");
}

// --- Paper and VHDL entries ------------------------------------------------------------------

void TMainWindow::PaperSetup() {
  try {
    if (circuitDocument_->IsRunning()) ShowRunView(simulation_->Stop());
    SetRunning(false);
    ResetEditorState();
    TCircuitDatabase& db = Database();
    int index = db.GetPaperFormat();
    const int before = index;
    bool confirmed = false;
    NotifyDialogPending();
    if (options_.PaperDialog) {
      confirmed = options_.PaperDialog(index);
    } else {
      TPaperSetupDialog dialog(this);
      TGridRect bounds{};
      if (!db.IsEmpty()) db.GetBoundingRect(TObjectScope::All, bounds);
      dialog.SetDrawing(bounds, kPageMargin, kPageMargin);
      dialog.SetPaper(index);
      dialog.OnRefused = [this](const std::string& text) {
        Box(text, "Paper Setup", platform::MB_OK | platform::MB_ICONWARNING);
      };
      confirmed = dialog.exec() == QDialog::Accepted;
      index = dialog.GetPaper();
    }
    if (!confirmed || index < 0 || index >= static_cast<int>(PaperTable.size()) || index == before) return;
    db.ChangePaperFormat(index);
    SetupScrollArea(Pitch());
    RepaintCanvas();
    if (editor_) editor_->UpdateUndoAction();
  } catch (const std::exception& e) {
    ReportFailure("PaperSetup", e);
  }
}

bool TMainWindow::CheckVHDLExport() {
  TCircuitDatabase& db = Database();
  if (db.IsEmpty()) {
    ShowStatusMessage("Circuit database is void!");
    return false;
  }
  std::string unsupported;
  if (UnsupportedVHDLComponents(db, unsupported)) {
    Box(unsupported, "Digital Circuit Simulator", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  return ShowDocumentOutcome(documents_->AskSaveModified());
}

void TMainWindow::ExportToVHDL() {
  try {
#ifdef ZELK_HAVE_VHDL
    if (CheckVHDLExport()) RunVHDLExportDialog(this, Database(), Host(), settings_);
#else
    if (CheckVHDLExport()) ShowStatusMessage("The VHDL export dialog is not available in this version");
#endif
  } catch (const std::exception& e) {
    ReportFailure("ExportToVHDL", e);
  }
}

void TMainWindow::TestOnFPGA() {
  try {
#ifdef ZELK_HAVE_VHDL
    if (CheckVHDLExport())
      RunTestOnFPGADialog(
          this, Database(), Host(), settings_,
          [this](QPainter& canvas, int32_t scale, const TPixelRect& rect) { PaintCircuitOn(canvas, scale, rect); },
          [this] {
            TGridRect unit;
            TPixelRect rect;
            GetDrawingBounds(1, unit, rect, 0);
            return unit;
          });
#else
    if (CheckVHDLExport()) ShowStatusMessage("The FPGA test dialog is not available in this version");
#endif
  } catch (const std::exception& e) {
    ReportFailure("TestOnFPGA", e);
  }
}

}  // namespace zelk::ui
