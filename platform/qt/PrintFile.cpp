#include "platform/qt/PrintFile.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrinter>

#include "platform/SafeFile.h"

namespace platform {

bool PrintsToFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

bool SavePrintedFile(const QString& fileName, const QByteArray& bytes, std::string& failure) {
  const std::string name = fileName.toStdString();
  if (bytes.isEmpty()) {
    failure = "The pages for the file \"" + name + "\" could not be made; the previous file is kept as it was.";
    return false;
  }
  TSaveFailure why;
  if (ReplaceFileAtomically(name, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &why)) {
    failure.clear();
    return true;
  }
  failure = "Cannot write the file \"" + name + "\": " + SaveFailureReason(why) + "; the previous file is kept as it was.";
  return false;
}

TPrintout::TPrintout(QPrinter& printer) : printer_(printer) {
  // The preview paints on the printer with an engine of its own: that stays.
  const QPaintEngine* engine = printer.paintEngine();
  if (!PrintsToFile(printer) || (engine && engine->type() != QPaintEngine::Pdf)) return;
  buffer_ = std::make_unique<QBuffer>(&bytes_);
  buffer_->open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(buffer_.get());
  writer_->setPdfVersion(printer.pdfVersion());
  writer_->setResolution(printer.resolution());
  writer_->setPageLayout(printer.pageLayout());
  writer_->setPageRanges(printer.pageRanges());
  writer_->setTitle(printer.docName());
  writer_->setCreator(printer.creator());
}

TPrintout::~TPrintout() = default;

QPagedPaintDevice& TPrintout::Device() {
  if (writer_) return *writer_;
  return printer_;
}

bool TPrintout::Finish(bool painterEnded) {
  if (!writer_) {
    failure_ = painterEnded ? std::string() : std::string("The printout could not be completed.");
    return painterEnded;
  }
  buffer_->close();
  if (!painterEnded) {
    failure_ = "The pages for the file \"" + printer_.outputFileName().toStdString() +
               "\" could not be made; the previous file is kept as it was.";
    return false;
  }
  return SavePrintedFile(printer_.outputFileName(), bytes_, failure_);
}

}  // namespace platform
