#pragma once
// Lesson pages are never loaded from "file:".  Every local page a browser is
// asked to show gets an address of the scheme "lesson": the host names its
// lesson folder (see LessonFolders.h) by a random token of this process, the
// path is the file's place below that folder.  The handler serves a file
// only when its real path lies inside the folder, and only to the browser
// itself or to pages of the same lesson (a page alone in a general folder
// gets only itself and its saved parts).
//
// Flags: the host syntax makes each lesson folder an origin of its own, so
// two lessons cannot read each other; CORS lets a lesson fetch and import
// its own files (other origins get no CORS answer).  The scheme is neither
// local (the engine's file rules would also refuse the lesson its own
// pictures) nor secure (a lesson needs no camera, microphone or workers).

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace browsers {

inline constexpr const char* kLessonScheme = "lesson";

// Registers the scheme with the web engine: before the application object
// exists (both programs' main and the tests call it).
void RegisterLessonScheme();

// What the web engine must know before it starts: the lesson scheme, and
// the engine's own WebRTC traffic kept off (no UDP of its own, only through
// a proxy), whatever a page's script still reaches.
void PrepareWebEngine();

bool IsLessonAddress(const QUrl& url);

// The address a local page (a "file:" address with its query and fragment)
// is shown at; its lesson folder is registered on the way.  Other addresses
// come back unchanged.
QUrl ShownAddress(const QUrl& url);

// The local "file:" address of a lesson address (what the user, the
// commands and the recent lists see); other addresses unchanged.
QUrl LocalAddress(const QUrl& url);

// The lesson folder of a lesson address; empty for other addresses.
QString LessonFolder(const QUrl& url);

// True for the address of a page that reads only itself and its saved parts.
bool IsLonePage(const QUrl& url);

// Serves lesson addresses (installed on the browsers' profile).
class TLessonSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace browsers
