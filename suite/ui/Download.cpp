#include "suite/ui/Download.h"

#include <stdlib.h>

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

#include "suite/Services.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDownloadFolderPrefix = "molvo-download-";

}  // namespace

TDownloadDlg::TDownloadDlg(QWidget* owner, platform::THostServices* host) : QDialog(owner), host_(host) {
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

TDownloadDlg::~TDownloadDlg() {
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
  if (!finished_) DropPartialFile();
}

QString TDownloadDlg::OperationText() const { return operationLine_->text(); }
QString TDownloadDlg::ProgressText() const { return progressLine_->text(); }

void TDownloadDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  fileLine_->setText(QString::fromStdString(url_));
  progressLine_->clear();
  operationLine_->setText(QStringLiteral("Finding Resource"));
  cancelled_ = false;
  QTimer::singleShot(0, this, [this] { Start(); });
}

void TDownloadDlg::Start() {
  const QUrl url(QString::fromStdString(url_), QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https")) {
    Fail("Cannot download " + url_ + ": unsupported address");
    return;
  }
  file_.setFileName(QString::fromStdString(fileName_));
  if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    Fail("Cannot create " + fileName_ + ": " + file_.errorString().toStdString());
    return;
  }
  wroteFile_ = true;
  operationLine_->setText(QStringLiteral("Connecting"));
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  reply_ = manager_->get(request);
  connect(reply_, &QNetworkReply::metaDataChanged, this,
          [this] { operationLine_->setText(QStringLiteral("Begin Download Data")); });
  connect(reply_, &QNetworkReply::readyRead, this, [this] {
    const QByteArray data = reply_->readAll();
    if (file_.write(data) != data.size()) {
      Fail("Cannot write " + fileName_ + ": " + file_.errorString().toStdString());
      return;
    }
    written_ += data.size();
    operationLine_->setText(QStringLiteral("Downloading Data"));
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    Progress(written_, length.isValid() ? length.toLongLong() : -1);
  });
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) { Progress(done, total); });
  connect(reply_, &QNetworkReply::finished, this, [this] { Finish(); });
}

void TDownloadDlg::Progress(qint64 done, qint64 expected) {
  if (cancelled_) return;
  const qint64 shown = expected < 0 ? 0 : expected;
  if (progressBar_->maximum() != static_cast<int>(shown)) progressBar_->setMaximum(static_cast<int>(shown));
  progressBar_->setValue(static_cast<int>(std::min(done, shown)));
  progressLine_->setText(QStringLiteral("Downloaded: %1 of %2 bytes").arg(done).arg(shown));
}

void TDownloadDlg::Finish() {
  if (!reply_ || finished_ || cancelled_) return;
  const QByteArray rest = reply_->readAll();
  if (!rest.isEmpty()) {
    if (file_.write(rest) != rest.size()) {
      Fail("Cannot write " + fileName_ + ": " + file_.errorString().toStdString());
      return;
    }
    written_ += rest.size();
  }
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  std::string problem;
  if (status != 0 && (status < 200 || status > 299)) {
    problem = "the server answered " + std::to_string(status);
  } else if (reply_->error() != QNetworkReply::NoError) {
    problem = reply_->errorString().toStdString();
  } else if (status == 0) {
    problem = "no answer from the server";
  } else if (length.isValid() && length.toLongLong() != written_) {
    problem = "the transfer ended after " + std::to_string(written_) + " of " +
              std::to_string(length.toLongLong()) + " bytes";
  }
  if (!problem.empty()) {
    Fail("Error downloading " + url_ + ":\r\n" + problem);
    return;
  }
  if (!file_.flush()) {
    Fail("Cannot write " + fileName_ + ": " + file_.errorString().toStdString());
    return;
  }
  file_.close();
  finished_ = true;
  succeeded_ = true;
  operationLine_->setText(QStringLiteral("End Download Data"));
  accept();
}

void TDownloadDlg::Fail(const std::string& message) {
  if (finished_) return;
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

void TDownloadDlg::Cancel() {
  cancelled_ = true;
  Fail("cancelled");
}

void TDownloadDlg::reject() {
  // Escape and the window's close button cancel like the button does.
  if (!finished_) {
    Cancel();
    return;
  }
  QDialog::reject();
}

void TDownloadDlg::DropPartialFile() {
  // Only what this dialog wrote itself is removed.
  if (!wroteFile_) return;
  file_.close();
  QFile::remove(QString::fromStdString(fileName_));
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
  const size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  if (name.size() > 120) {
    name.resize(120);
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  return name.empty() ? "download" : name;
}

bool OpenOrDownloadFile(const std::string& name, std::string& fileName, QWidget* owner, bool& downloaded,
                        bool& isTemporary, platform::THostServices* host) {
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
  std::string folder = temp + kDownloadFolderPrefix + "XXXXXX";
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
    TDownloadDlg dialog(owner, host);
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

void RemoveTemporaryDownload(const std::string& fileName) {
  std::error_code ec;
  const fs::path file(fileName);
  fs::remove(file, ec);
  const fs::path folder = file.parent_path();
  if (folder.filename().string().rfind(kDownloadFolderPrefix, 0) == 0) fs::remove(folder, ec);
}

}  // namespace suite
