#pragma once
// Fetching a file named by URL into a private temporary folder, with a small
// modal progress dialog.

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <string>

#include "platform/HostServices.h"
#include "suite/Channel.h"

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

namespace suite {

class TDownloadDialog : public QDialog {
 public:
  // Errors are shown through Host's exception dialog, or a message box
  // without one.
  explicit TDownloadDialog(QWidget* owner, platform::THostServices* host = nullptr);
  ~TDownloadDialog() override;

  void SetURL(const std::string& url) { url_ = url; }
  // The target must not exist yet: the dialog never replaces a file.
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }

  // After the dialog closed: true for a complete body with a 2xx status.
  bool Succeeded() const { return succeeded_; }
  const std::string& ErrorText() const { return error_; }

  // What the lines show, for tests.
  QString OperationText() const;
  QString ProgressText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void Start();
  void Finish();
  void Fail(const std::string& message);
  void Cancel();
  void Progress(qint64 done, qint64 expected);
  void DropPartialFile();
  // Writes Data whole; fails the download with the system's reason.
  bool WriteAll(const QByteArray& data);

  platform::THostServices* host_;
  std::string url_;
  std::string fileName_;
  QLabel* fileLine_;
  QLabel* operationLine_;
  QLabel* progressLine_;
  QProgressBar* progressBar_;
  QPushButton* cancelButton_;
  QNetworkAccessManager* manager_;
  QPointer<QNetworkReply> reply_;
  int fd_ = -1;
  qint64 written_ = 0;
  bool started_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  bool succeeded_ = false;
  bool wroteFile_ = false;
  std::string error_;
};

// The file name a download of Url is stored under: the last part of its
// path, decoded, reduced to safe characters ("download" when nothing is left).
std::string DownloadBaseName(const std::string& url);

// Makes a local file out of Name: a local name is resolved (true); a URL is
// downloaded into a fresh private folder under the temporary folder
// (IsTemporary true; Downloaded and the result true only when it completed).
bool OpenOrDownloadFile(const std::string& name, std::string& fileName, QWidget* owner, bool& downloaded,
                        bool& isTemporary, platform::THostServices* host = nullptr);

// How a program's OpenDownLoadFile opens a name or an address; the same
// three choices, in the same order, in every program.
struct TOpenRequest {
  bool Downloaded = false;   // the file has no name of its own (a download, a lesson's copy)
  bool AskName = false;      // the open dialog comes first, starting at the name
  bool NotifyTitle = false;  // the browser hears of the new title
};

// How the local file an open request found is loaded: one without a name of
// its own is saved under a name the user gives.
struct TLoadRequest {
  bool Downloaded = false;
  TTitleNotice Notice = TTitleNotice::Quiet;
};

// The load that follows Request, once the fetch has told whether the file
// has a name of its own.
inline TLoadRequest LoadRequestOf(const TOpenRequest& request, bool downloaded) {
  return {.Downloaded = downloaded, .Notice = request.NotifyTitle ? TTitleNotice::TellBrowser : TTitleNotice::Quiet};
}

// Deletes a downloaded copy and its private folder.
void RemoveTemporaryDownload(const std::string& fileName);

}  // namespace suite
