#pragma once
// Printing to a file without ever losing the file printed over.  A printer
// that the print dialog pointed at a file is not painted on directly: the
// pages are made in memory and saved through ReplaceFileAtomically once the
// painter ended well, so a full disk, a file-size limit or a read-only file
// leaves the old file byte for byte and the caller hears why.

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

class QBuffer;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace platform {

// Whether the printer writes a file (a PDF) rather than a printer's job.
bool PrintsToFile(const QPrinter& printer);

// Saves pages made elsewhere (a web page's PDF) as the file FileName names;
// false with the reason in Failure.
bool SavePrintedFile(const QString& fileName, const QByteArray& bytes, std::string& failure);

// One printout: paint on Device() between QPainter::begin and end, then call
// Finish with what end answered.
class TPrintout {
 public:
  explicit TPrintout(QPrinter& printer);
  ~TPrintout();
  TPrintout(const TPrintout&) = delete;
  TPrintout& operator=(const TPrintout&) = delete;

  bool ToFile() const { return writer_ != nullptr; }
  // The printer itself, or the file's pages in memory (same page layout,
  // resolution and title).
  QPagedPaintDevice& Device();
  // For a file: saves it when the painter ended well.  False with Failure()
  // telling why ("Cannot write the file "...": No space left on device; the
  // previous file is kept as it was.").
  bool Finish(bool painterEnded);
  const std::string& Failure() const { return failure_; }

 private:
  QPrinter& printer_;
  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  std::string failure_;
};

}  // namespace platform
