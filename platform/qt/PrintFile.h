#pragma once
// Printing to a file without ever losing the file printed over.  A printer
// that the print dialog pointed at a file does not write that file: it
// writes into memory (an anonymous memory file standing in for the file
// name), and the pages are saved through ReplaceFileAtomically once the
// painter ended well and the PDF is whole.  So a full disk, a file-size
// limit or a read-only file leaves the old file byte for byte and the caller
// hears why, while the printer keeps everything else it was set to (colour
// mode, resolution, page range, selection).

#include <QByteArray>
#include <QString>
#include <string>

class QPagedPaintDevice;
class QPrinter;

namespace platform {

// Whether the printer writes a file (a PDF) rather than a printer's job.
bool PrintsToFile(const QPrinter& printer);

// Saves pages made elsewhere as the file FileName names; false with the
// reason in Failure.  Bytes that are no whole PDF are refused.
bool SavePrintedFile(const QString& fileName, const QByteArray& bytes, std::string& failure);

// One printout: paint on Device() (the printer) between QPainter::begin and
// end, or let a view print on it, then call Finish with whether that went
// well.  The printer's file name is its own again once the object is gone.
class TPrintout {
 public:
  explicit TPrintout(QPrinter& printer);
  ~TPrintout();
  TPrintout(const TPrintout&) = delete;
  TPrintout& operator=(const TPrintout&) = delete;

  bool ToFile() const { return memory_ >= 0; }
  QPagedPaintDevice& Device();
  // For a file: saves it when the painting ended well.  False with Failure()
  // telling why ("Cannot write the file "...": File too large; the previous
  // file is kept as it was.").
  bool Finish(bool painterEnded);
  const std::string& Failure() const { return failure_; }

 private:
  void GiveBackName();

  QPrinter& printer_;
  QString fileName_;  // the file printed to
  int memory_ = -1;   // where the printer writes meanwhile
  std::string failure_;
};

}  // namespace platform
