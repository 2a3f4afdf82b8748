#include "browsers/ui/LessonScheme.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "browsers/LessonFolders.h"

namespace browsers {

namespace {

// The lesson folders this process has shown, by token and by folder.  A
// token is random, so no page can guess the address of another lesson.  A
// lesson that may read only its page (Only, its path below the folder) and
// the folder of its saved parts (Parts, "/<name>_files", or empty) has a
// token of its own.
struct TLessonEntry {
  QString Folder;
  QString Only;
  QString Parts;
};

class TLessonFolders {
 public:
  QString TokenFor(const QString& folder, const QString& only, const QString& parts) {
    std::lock_guard<std::mutex> lock(mutex_);
    const QString key = only.isEmpty() ? folder : folder + QChar(0) + only;
    if (auto it = tokens_.find(key); it != tokens_.end()) return it->second;
    QString token;
    do {
      token = QStringLiteral("l%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    } while (entries_.count(token) != 0);
    tokens_[key] = token;
    entries_[token] = TLessonEntry{folder, only, parts};
    return token;
  }
  std::optional<TLessonEntry> EntryOf(const QString& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = entries_.find(token);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex mutex_;
  std::map<QString, QString> tokens_;
  std::map<QString, TLessonEntry> entries_;
};

TLessonFolders& Folders() {
  static TLessonFolders folders;
  return folders;
}

// A host no folder ever gets: the page's folder does not exist.
const char* const kNoFolderHost = "gone";

QByteArray MimeTypeOf(const QString& path) {
  // Lesson pages of the ".mhp" kind are HTML too.
  if (path.endsWith(QStringLiteral(".mhp"), Qt::CaseInsensitive)) return "text/html";
  static const QMimeDatabase database;
  return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

// Folders that are no lesson's own: a page lying there reads only itself.
std::vector<std::string> GeneralFolders() {
  QStringList folders = {QDir::homePath(),           QDir::tempPath(),           QStringLiteral("/tmp"),
                         QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm"), QStringLiteral("/")};
  for (const auto location :
       {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
        QStandardPaths::MusicLocation, QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
        QStandardPaths::PublicShareLocation, QStandardPaths::TemplatesLocation}) {
    folders += QStandardPaths::writableLocation(location);
  }
  std::vector<std::string> general;
  for (const QString& folder : folders) {
    if (!folder.isEmpty()) general.push_back(QFile::encodeName(QDir::cleanPath(folder)).toStdString());
  }
  return general;
}

void CopyQueryAndFragment(const QUrl& from, QUrl& to) {
  if (from.hasQuery()) to.setQuery(from.query(QUrl::FullyEncoded));
  if (from.hasFragment()) to.setFragment(from.fragment(QUrl::FullyEncoded));
}

}  // namespace

void RegisterLessonScheme() {
  static std::once_flag once;
  std::call_once(once, [] {
    QWebEngineUrlScheme scheme(kLessonScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
  });
}

void PrepareWebEngine() {
  RegisterLessonScheme();
  static std::once_flag once;
  std::call_once(once, [] {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty()) flags += ' ';
    // The engine takes its WebRTC policy from this switch over any setting.
    flags += "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  });
}

bool IsLessonAddress(const QUrl& url) {
  return url.scheme().compare(QLatin1String(kLessonScheme), Qt::CaseInsensitive) == 0;
}

QUrl ShownAddress(const QUrl& url) {
  if (!url.isLocalFile()) return url;
  const QString path = QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
  const std::string local = QFile::encodeName(path).toStdString();
  const std::optional<TLessonRoot> root = LessonRootOf(local, GeneralFolders());
  QUrl shown;
  shown.setScheme(QString::fromLatin1(kLessonScheme));
  if (!root) {
    shown.setHost(QString::fromLatin1(kNoFolderHost));
    shown.setPath(path, QUrl::DecodedMode);
  } else {
    // The page's place below its lesson folder, from the page's real folder.
    const QString real = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString folder = QFile::decodeName(QByteArray::fromStdString(root->Folder));
    QString below = real.mid(folder == QStringLiteral("/") ? 0 : folder.size());
    if (!below.endsWith(QLatin1Char('/'))) below += QLatin1Char('/');
    below += QFileInfo(path).fileName();
    const QString parts =
        root->Parts.empty() ? QString() : QLatin1Char('/') + QFile::decodeName(QByteArray::fromStdString(root->Parts));
    shown.setHost(Folders().TokenFor(folder, root->Alone ? below : QString(), parts));
    shown.setPath(below, QUrl::DecodedMode);
  }
  CopyQueryAndFragment(url, shown);
  return shown;
}

QString LessonFolder(const QUrl& url) {
  if (!IsLessonAddress(url)) return {};
  const auto entry = Folders().EntryOf(url.host());
  return entry ? entry->Folder : QString();
}

bool IsLonePage(const QUrl& url) {
  if (!IsLessonAddress(url)) return false;
  const auto entry = Folders().EntryOf(url.host());
  return entry && !entry->Only.isEmpty();
}

QUrl LocalAddress(const QUrl& url) {
  const QString folder = LessonFolder(url);
  if (folder.isEmpty()) return url;
  const QString path = url.path(QUrl::FullyDecoded);
  QUrl local = QUrl::fromLocalFile(folder == QStringLiteral("/") ? path : folder + path);
  CopyQueryAndFragment(url, local);
  return local;
}

void TLessonSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  const QByteArray method = job->requestMethod();
  if (method != "GET" && method != "HEAD") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const auto entry = IsLessonAddress(url) ? Folders().EntryOf(url.host()) : std::nullopt;
  const QString path = url.path(QUrl::FullyDecoded);
  // A page alone reads itself and the parts saved with it, nothing beside it.
  QString folder = entry ? entry->Folder : QString();
  QString below = path;
  if (entry && !entry->Only.isEmpty() && path != entry->Only) {
    if (!entry->Parts.isEmpty() && path.startsWith(entry->Parts + QLatin1Char('/'))) {
      folder = (folder == QStringLiteral("/") ? QString() : folder) + entry->Parts;
      below = path.mid(entry->Parts.size());
    } else {
      folder.clear();
    }
  }
  if (folder.isEmpty()) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Read by the browser itself (a page it was asked to show, the history)
  // or by pages of the same lesson, never by another lesson or a web site.
  const QUrl initiator = job->initiator();
  if (initiator.isValid() && !initiator.isEmpty() &&
      !(IsLessonAddress(initiator) && initiator.host().compare(url.host(), Qt::CaseInsensitive) == 0)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const int fd = OpenLessonFile(QFile::encodeName(folder).toStdString(), QFile::encodeName(below).toStdString());
  if (fd < 0) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* file = new QFile(job);
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply(MimeTypeOf(url.path()), file);
}

}  // namespace browsers
