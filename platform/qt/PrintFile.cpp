#include "platform/qt/PrintFile.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QPaintEngine>
#include <QPrinter>
#include <cerrno>
#include <cstring>

#include "platform/SafeFile.h"

namespace platform {

namespace {

std::string Unmade(const QString& fileName) {
  return "The pages for the file \"" + fileName.toStdString() +
         "\" could not be made; the previous file is kept as it was.";
}

std::string CannotWrite(const QString& fileName, const std::string& reason) {
  return "Cannot write the file \"" + fileName.toStdString() + "\": " + reason +
         "; the previous file is kept as it was.";
}

// A printout cut where the file-size limit lies could not have been saved
// either: that is why, rather than pages that could not be made.
bool CutBySizeLimit(qsizetype size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         static_cast<rlim_t>(size) >= limit.rlim_cur;
}

// A PDF ends with its end-of-file marker (and at most a line end or two).
bool WholePdf(const QByteArray& bytes) { return bytes.startsWith("%PDF") && bytes.right(16).contains("%%EOF"); }

}  // namespace

bool PrintsToFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

bool SavePrintedFile(const QString& fileName, const QByteArray& bytes, std::string& failure) {
  if (!WholePdf(bytes)) {
    failure = Unmade(fileName);
    return false;
  }
  const std::string name = fileName.toStdString();
  TSaveFailure why;
  if (ReplaceFileAtomically(name, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &why)) {
    failure.clear();
    return true;
  }
  failure = CannotWrite(fileName, SaveFailureReason(why));
  return false;
}

TPrintout::TPrintout(QPrinter& printer) : printer_(printer) {
  // The preview paints on the printer with an engine of its own: that stays.
  const QPaintEngine* engine = printer.paintEngine();
  if (!PrintsToFile(printer) || (engine && engine->type() != QPaintEngine::Pdf)) return;
  // The printer paints into a scratch memory file, never the user's: the
  // user's file is written by Finish through the save routine. The printer
  // opens names only, so it gets the memory file's name in /proc; without a
  // memory file it gets a name that cannot open, and Finish tells.
  fileName_ = printer.outputFileName();
  memory_ = ::memfd_create("printout", MFD_CLOEXEC);
  printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(memory_));
}

TPrintout::~TPrintout() {
  GiveBackName();
  if (memory_ >= 0) ::close(memory_);
}

void TPrintout::GiveBackName() {
  if (!fileName_.isEmpty()) printer_.setOutputFileName(fileName_);
}

QPagedPaintDevice& TPrintout::Device() { return printer_; }

bool TPrintout::Finish(bool painterEnded) {
  if (fileName_.isEmpty()) {
    failure_ = painterEnded ? std::string() : std::string("The printout could not be completed.");
    return painterEnded;
  }
  GiveBackName();
  QByteArray bytes;
  if (memory_ >= 0) {
    char buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(memory_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buffer, n);
      at += n;
    }
  }
  if (!WholePdf(bytes) && CutBySizeLimit(bytes.size())) {
    failure_ = CannotWrite(fileName_, std::strerror(EFBIG));
    return false;
  }
  if (!painterEnded) {
    failure_ = Unmade(fileName_);
    return false;
  }
  return SavePrintedFile(fileName_, bytes, failure_);
}

}  // namespace platform
