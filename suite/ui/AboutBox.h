#pragma once
// The about box (also the start-up splash), the credits window and the
// read-only document viewer every program of the suite shows.  Fades run on
// an injectable millisecond clock.

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace suite {

using TMillisecondClock = std::function<int64_t()>;
// The steady clock in milliseconds.
int64_t SteadyMilliseconds();

// What one program's about box shows.
struct TAboutInfo {
  QString ShortTitle = QStringLiteral("Molvo");
  QString Title = QStringLiteral("Molvo Lesson Browser");
  QString Suite = QStringLiteral("Molvo Digital Electronics Suite");
  QString Version = QStringLiteral("1.71.030");
  QString Date = QStringLiteral("Oct. 12, 2012");
  QString VersionHint = QStringLiteral("Molvo Version: %1 (%2)");
  QString Credits;
};

class TAboutBox : public QDialog {
 public:
  enum TMode { Modal, Splash };
  TAboutBox(const TAboutInfo& info, TMode mode, TMillisecondClock clock = SteadyMilliseconds,
            QWidget* parent = nullptr);

  void StartFadeIn();
  void StartFadeOut();
  // The two timers' work, callable directly by tests.
  void FadeTimerTimer();
  void CloseTimerTimer();
  void CreditsClick();

  QTimer& CloseTimer() { return closeTimer_; }
  QTimer& FadeTimer() { return fadeTimer_; }
  QPushButton* CloseButton() const { return closeButton_; }
  QPushButton* CreditsButton() const { return creditsButton_; }
  QString VersionText() const;
  QString VersionHintText() const;
  bool FadingIn() const { return fadingIn_; }
  // Shows the credits window; replaced by tests.
  std::function<void(QWidget* owner)> ShowCreditsWindow;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Finish();

  TAboutInfo info_;
  TMode mode_;
  TMillisecondClock clock_;
  QTimer closeTimer_;
  QTimer fadeTimer_;
  QPushButton* closeButton_ = nullptr;
  QPushButton* creditsButton_ = nullptr;
  bool layered_ = true;
  bool fadingIn_ = false;
  int64_t fadeStart_ = 0;
  double startOpacity_ = 1.0;
};

// The modal about box: shown, then freed by this call alone.
void ShowAboutBox(const TAboutInfo& info, QWidget* parent = nullptr, TMillisecondClock clock = SteadyMilliseconds);
// The splash: shown without waiting; it closes and frees itself after 2 s.
QPointer<TAboutBox> ShowSplashScreen(const TAboutInfo& info, TMillisecondClock clock = SteadyMilliseconds);

class TCreditsDialog : public QDialog {
 public:
  TCreditsDialog(const QString& suiteName, const QString& text, TMillisecondClock clock = SteadyMilliseconds,
                 QWidget* parent = nullptr);
  void TimerTick();
  void TextClick();
  void OkClick();
  QTimer& Timer() { return timer_; }
  QScrollArea* ScrollBox() const { return scroll_; }
  int ScrollStep() const { return step_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMillisecondClock clock_;
  QTimer timer_;
  QScrollArea* scroll_ = nullptr;
  bool translucent_ = true;
  bool fadingOut_ = false;
  int64_t start_ = 0;
  double startOpacity_ = 0;
  int step_ = 1;
};

void ShowCredits(QWidget* owner, const QString& suiteName, const QString& text);
QString DefaultCreditsText();

// Read-only viewer of a document the program carries (HTML in the Qt
// resources, ":/documents/<name>.htm").
class TDocumentViewerDialog : public QDialog {
 public:
  explicit TDocumentViewerDialog(QWidget* parent = nullptr);
  void SetDocument(const QString& resourceName, const QString& caption);
  // Reads the document into the viewer; throws std::runtime_error when the
  // resource is missing.
  void Load();
  bool Loaded() const { return loaded_; }
  QTextBrowser* Viewer() const { return viewer_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceButton();
  QTextBrowser* viewer_ = nullptr;
  QWidget* panel_ = nullptr;
  QPushButton* ok_ = nullptr;
  QString resource_;
  bool loaded_ = false;
};

// Shows a document modally; a missing one is reported through ReportError
// and nothing is shown.
bool ShowDocument(QWidget* parent, const QString& resourceName, const QString& caption,
                  const std::function<void(const QString&)>& reportError);

// Makes the documents compiled into suite_ui readable (done by
// LoadDocumentResource too).
void InitDocumentResources();

// Loads the document; throws std::runtime_error when the resource is missing.
QString LoadDocumentResource(const QString& resourceName);

}  // namespace suite
