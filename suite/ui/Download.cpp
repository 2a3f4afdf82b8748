/*
 * Turns a name into a local file, fetching it over HTTP or HTTPS when it is a URL.
 * OpenOrDownloadFile clears folders left by dead processes, makes a new one and runs the modal
 * dialog on a file inside it. The dialog starts on its first show event; from then on the reply's
 * signals drive it, writing data as it arrives until Finish accepts or Fail rejects. finished_
 * lets one outcome through, and wroteFile_ tells whether there is a file to delete. The URL and
 * file name must be set before the dialog is shown.
 */
#include "suite/ui/Download.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <utility>

#include "suite/Services.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// Creating, sweeping and removing folders all match on this prefix, so the three must keep sharing
// it.
constexpr const char* kDownloadFolderPrefix = "molvo-download-";

// A download's folder carries its process id ("molvo-download-<pid>-XXXXXX"),
// so that one left by a process killed half way is known as abandoned.
// Those of this user whose process is gone are removed.
void SweepAbandonedDownloads(const std::string& temp) {
  std::error_code ec;
  // The error_code forms do not throw: an unreadable folder or a failed step just ends the sweep.
  for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kDownloadFolderPrefix, 0) != 0) continue;
    const std::string rest = name.substr(std::char_traits<char>::length(kDownloadFolderPrefix));
    const size_t dash = rest.find('-');
    // At most nine digits may stand before the first dash, so the number fits both stol and a
    // 32-bit pid_t. "molvo-download-4321-AbC123" leaves "4321-AbC123", with the dash at 4 and the
    // process id 4321.
    if (dash == 0 || dash == std::string::npos || dash > 9 || rest.find_first_not_of("0123456789") != dash) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    struct stat st;
    // lstat does not follow a symbolic link, so a link bearing such a name fails the directory
    // test and is left alone.
    if (pid <= 0 || lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    // Signal 0 only asks whether the process exists. A refusal such as EPERM means that it does,
    // so ESRCH alone counts as gone.
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code removed;
    fs::remove_all(it->path(), removed);
  }
}

}  // namespace

TDownloadDialog::TDownloadDialog(QWidget* owner, platform::THostServices* host) : QDialog(owner), host_(host) {
  setWindowTitle(QStringLiteral("File Download"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto addLine = [&](const QString& caption) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    auto* value = new QLabel(this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1);
    layout->addLayout(row);
    return value;
  };
  fileLine_ = addLine(QStringLiteral("File:"));
  operationLine_ = addLine(QStringLiteral("Operation:"));
  progressLine_ = new QLabel(this);
  layout->addWidget(progressLine_);
  progressBar_ = new QProgressBar(this);
  progressBar_->setTextVisible(false);
  layout->addWidget(progressBar_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QCoreApplication::applicationName(), this), 1);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  bottom->addWidget(cancelButton_);
  layout->addLayout(bottom);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
  manager_ = new QNetworkAccessManager(this);
  setMinimumWidth(420);
}

TDownloadDialog::~TDownloadDialog() {
  // Disconnecting comes first because abort() emits finished at once, which would run Finish on a
  // dialog being destroyed.
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
  if (!finished_) DropPartialFile();
}

QString TDownloadDialog::OperationText() const { return operationLine_->text(); }
QString TDownloadDialog::ProgressText() const { return progressLine_->text(); }

void TDownloadDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after being hidden; the download must not start twice.
  if (started_) return;
  started_ = true;
  fileLine_->setText(QString::fromStdString(url_));
  progressLine_->clear();
  operationLine_->setText(QStringLiteral("Finding Resource"));
  cancelled_ = false;
  // Start waits for the event loop, so a failure there closes the dialog after it has been shown,
  // not from inside its show event.
  QTimer::singleShot(0, this, [this] { Start(); });
}

void TDownloadDialog::Start() {
  const QUrl url(QString::fromStdString(url_), QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https")) {
    Fail("Cannot download " + url_ + ": unsupported address");
    return;
  }
  // O_EXCL makes an existing file an error instead of overwriting it, and the umask still narrows
  // the 0666 mode.
  fd_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    Fail("Cannot create " + fileName_ + ": " + strerror(errno));
    return;
  }
  // Set only after the open succeeded: otherwise DropPartialFile would delete a file that was
  // there before.
  wroteFile_ = true;
  operationLine_->setText(QStringLiteral("Connecting"));
  QNetworkRequest request(url);
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  reply_ = manager_->get(request);
  connect(reply_, &QNetworkReply::metaDataChanged, this,
          [this] { operationLine_->setText(QStringLiteral("Begin Download Data")); });
  connect(reply_, &QNetworkReply::readyRead, this, [this] {
    const QByteArray data = reply_->readAll();
    // On failure WriteAll has already called Fail, which closed the file and aborted the reply, so
    // nothing more may be done here. written_ thus counts bytes that were really written.
    if (!WriteAll(data)) return;
    written_ += data.size();
    operationLine_->setText(QStringLiteral("Downloading Data"));
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    Progress(written_, length.isValid() ? length.toLongLong() : -1);
  });
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) { Progress(done, total); });
  connect(reply_, &QNetworkReply::finished, this, [this] { Finish(); });
}

bool TDownloadDialog::WriteAll(const QByteArray& data) {
  // Every byte or the system's reason: a short write is no error of its own.
  for (qint64 done = 0; done < data.size();) {
    // If 10000 of 16384 bytes are taken, the next round offers the remaining 6384 from offset
    // 10000. An interrupted call is repeated, and a result of 0, which sets no errno, is reported
    // as EIO.
    const ssize_t wrote = ::write(fd_, data.constData() + done, static_cast<size_t>(data.size() - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      Fail("Cannot write " + fileName_ + ": " + strerror(wrote < 0 ? errno : EIO));
      return false;
    }
    done += wrote;
  }
  return true;
}

void TDownloadDialog::Progress(qint64 done, qint64 expected) {
  if (cancelled_) return;
  // An unknown length arrives as -1 and becomes 0; a range of 0 to 0 makes Qt draw a busy bar.
  // With 5000 of 20000 bytes the bar stands at 5000 of 20000.
  const qint64 shown = expected < 0 ? 0 : expected;
  if (progressBar_->maximum() != static_cast<int>(shown)) progressBar_->setMaximum(static_cast<int>(shown));
  progressBar_->setValue(static_cast<int>(std::min(done, shown)));
  progressLine_->setText(QStringLiteral("Downloaded: %1 of %2 bytes").arg(done).arg(shown));
}

void TDownloadDialog::Finish() {
  if (!reply_ || finished_ || cancelled_) return;
  // Takes what is still buffered in the reply, so that the length check below counts it too.
  const QByteArray rest = reply_->readAll();
  if (!rest.isEmpty()) {
    if (!WriteAll(rest)) return;
    written_ += rest.size();
  }
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  std::string problem;
  // The status is tested before the reply's error, since Qt also reports an error for answers such
  // as 404 and the number says more. A missing status attribute reads as 0. With a declared length
  // of 1000 and 600 bytes written, the last test reports "600 of 1000 bytes".
  if (status != 0 && (status < 200 || status > 299)) {
    problem = "the server answered " + std::to_string(status);
  } else if (reply_->error() != QNetworkReply::NoError) {
    problem = reply_->errorString().toStdString();
  } else if (status == 0) {
    problem = "no answer from the server";
  } else if (length.isValid() && length.toLongLong() != written_) {
    problem = "the transfer ended after " + std::to_string(written_) + " of " + std::to_string(length.toLongLong()) +
              " bytes";
  }
  if (!problem.empty()) {
    Fail("Error downloading " + url_ + ":\r\n" + problem);
    return;
  }
  // A full disk may show only when the data reaches it.
  if (fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0) {
    Fail("Cannot write " + fileName_ + ": " + strerror(errno));
    return;
  }
  finished_ = true;
  succeeded_ = true;
  operationLine_->setText(QStringLiteral("End Download Data"));
  accept();
}

void TDownloadDialog::Fail(const std::string& message) {
  if (finished_) return;
  // Set before the abort and before the message is shown, whose event loop could bring another
  // failure or a cancel back here.
  finished_ = true;
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
  DropPartialFile();
  if (!cancelled_) {
    error_ = message;
    if (host_) {
      host_->ShowException(message);
    } else {
      QMessageBox::critical(this, QCoreApplication::applicationName(), QString::fromStdString(message));
    }
  }
  QDialog::reject();
}

void TDownloadDialog::Cancel() {
  // Must precede Fail, which then shows no message and leaves error_ empty. Once the download has
  // finished, Fail returns at once.
  cancelled_ = true;
  Fail("cancelled");
}

void TDownloadDialog::reject() {
  // Escape and the window's close button cancel like the button does.
  if (!finished_) {
    Cancel();
    return;
  }
  QDialog::reject();
}

void TDownloadDialog::DropPartialFile() {
  // Only what this dialog wrote itself is removed.
  if (!wroteFile_) return;
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  ::unlink(fileName_.c_str());
  // Makes a second call do nothing.
  wroteFile_ = false;
}

std::string DownloadBaseName(const std::string& url) {
  std::string path = url;
  path = path.substr(0, path.find_first_of("?#"));
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) path = path.substr(slash + 1);
  std::string name = QUrl::fromPercentEncoding(QByteArray::fromStdString(path)).toStdString();
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool safe = u >= 0x80 || std::isalnum(u) || c == '.' || c == '-' || c == '_' || c == '+' || c == ' ' ||
                      c == '(' || c == ')';
    if (!safe) c = '_';
  }
  // Without leading dots the result cannot be "..", nor a hidden file.
  const size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  if (name.size() > 120) {
    // The cut can fall inside a UTF-8 character. If only E2 82 of a three-byte character fit, the
    // continuation byte goes first and then the lead byte, leaving 118 bytes.
    name.resize(120);
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  return name.empty() ? "download" : name;
}

bool OpenOrDownloadFile(const std::string& name, std::string& fileName, QWidget* owner, bool& downloaded,
                        bool& isTemporary, platform::THostServices* host) {
  // downloaded is written only on success, so the caller must set it to false beforehand.
  isTemporary = false;
  fileName = name;
  if (!IsURL(fileName)) {
    ResolveFileName(name, "", fileName);
    return true;
  }
  std::string url;
  ResolveFileName(name, "", url);
  std::string temp;
  GetTempFolder(temp);
  SweepAbandonedDownloads(temp);
  // The prefix is appended directly, so temp has to end with a separator. mkdtemp replaces the X's
  // in place and creates the folder for this user alone.
  std::string folder = temp + kDownloadFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(folder.data())) {
    const std::string message = "Cannot create a folder in " + temp;
    if (host) {
      host->ShowException(message);
    } else {
      QMessageBox::critical(owner, QCoreApplication::applicationName(), QString::fromStdString(message));
    }
    return false;
  }
  fileName = folder + "/" + DownloadBaseName(url);
  isTemporary = true;
  bool ok = false;
  {
    // The inner block destroys the dialog, and with it any partial file, before the folder is
    // removed below.
    TDownloadDialog dialog(owner, host);
    dialog.SetURL(url);
    dialog.SetFileName(fileName);
    ok = dialog.exec() == QDialog::Accepted && dialog.Succeeded();
  }
  if (ok) {
    downloaded = true;
    return true;
  }
  std::error_code ec;
  fs::remove(folder, ec);  // empty by now: the dialog removed what it wrote
  return false;
}

// Deletes the file whatever folder it lies in, so pass only a path reported as temporary. The
// folder goes only if its name has the prefix and it is empty; errors are ignored.
void RemoveTemporaryDownload(const std::string& fileName) {
  std::error_code ec;
  const fs::path file(fileName);
  fs::remove(file, ec);
  const fs::path folder = file.parent_path();
  if (folder.filename().string().rfind(kDownloadFolderPrefix, 0) == 0) fs::remove(folder, ec);
}

}  // namespace suite
