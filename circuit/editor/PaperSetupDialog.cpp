// The paper dialogs and the state-machine open dialog with its preview.

#include "circuit/editor/PaperSetupDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "circuit/editor/PageGeometry.h"
#include "fsm/StateMachineInterpreter.h"

namespace zelk::ui {

namespace {

// Stored codes of the six formats, by index.
constexpr int32_t kPaperCodes[6] = {14, 4, 0, 1, 12, 2};

// Builds the button row shared by both paper dialogs. The buttons get their parent once the caller
// adds the row to the dialog's layout. QDialog's accept and reject both end in the virtual done(),
// which is how TPaperSetupDialog can still refuse an OK.
QHBoxLayout* OkCancel(QDialog* d, bool help) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("CancelButton"));
  row->addWidget(ok);
  row->addWidget(cancel);
  if (help) {
    auto* h = new QPushButton(QStringLiteral("Help"));
    h->setEnabled(false);
    row->addWidget(h);
  }
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return row;
}

}  // namespace

TPaperPanel::TPaperPanel(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  SizeList = new QComboBox;
  SizeList->setObjectName(QStringLiteral("SizeList"));
  SizeList->addItems({QStringLiteral("A5 - (14.8 x 21 cm)"), QStringLiteral("A4 - (21 x 29,7 cm)"),
                      QStringLiteral("A3 - (29,7 x 42 cm)")});
  Vertical = new QRadioButton(QStringLiteral(" Vertical"));
  Horizontal = new QRadioButton(QStringLiteral(" Horizontal"));
  Sheet = new QLabel;
  Sheet->setFixedSize(60, 60);
  grid->addWidget(SizeList, 0, 0, 1, 2);
  grid->addWidget(Vertical, 1, 0);
  grid->addWidget(Horizontal, 2, 0);
  grid->addWidget(Sheet, 1, 1, 2, 1);
  // Watching Vertical alone is enough: the layout gives both radio buttons this panel as parent,
  // which makes them exclusive, so choosing either one toggles Vertical. Sheet must already exist,
  // because the handler draws into it.
  connect(Vertical, &QRadioButton::toggled, this, [this] { UpdateSheet(); });
  Vertical->setChecked(true);
  UpdateSheet();
}

void TPaperPanel::UpdateSheet() {
  // An upright or a lying sheet.
  QPixmap pm(60, 60);
  // A new QPixmap holds undefined pixels, so it is cleared before the sheet is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setBrush(Qt::white);
  p.setPen(Qt::black);
  if (Horizontal->isChecked()) {
    p.drawRect(8, 16, 44, 30);
  } else {
    p.drawRect(15, 6, 30, 44);
  }
  Sheet->setPixmap(pm);
}

// Splits the paper index into size and direction: 3 gives size 1 (A4) and lying. An index outside
// 0 to 5 leaves the list without a selection, which GetPaper reads back as 2.
void TPaperPanel::SetPaper(int index) {
  if (index >= 0 && index <= 5) {
    SizeList->setCurrentIndex(index / 2);
    (index % 2 ? Horizontal : Vertical)->setChecked(true);
  } else {
    SizeList->setCurrentIndex(-1);
    Vertical->setChecked(true);
  }
}

// The inverse of SetPaper: A3 is entry 2, so lying A3 gives 2 x 2 + 1 = 5. The result stays within
// 0 to 5, so it can index the paper tables directly.
int TPaperPanel::GetPaper() const {
  const int size = SizeList->currentIndex();
  if (size < 0) return 2;
  return 2 * size + (Horizontal->isChecked() ? 1 : 0);
}

// --- Paper setup --------------------------------------------------------------------------------

TPaperSetupDialog::TPaperSetupDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Paper Setup"));
  auto* column = new QVBoxLayout(this);
  Panel = new TPaperPanel;
  column->addWidget(Panel);
  column->addLayout(OkCancel(this, false));
}

// Bounds and margins are in grid units. They are only stored here; DrawingFits compares them with
// the chosen paper when OK is pressed.
void TPaperSetupDialog::SetDrawing(const TGridRect& bounds, int32_t horizontalMargin, int32_t verticalMargin) {
  bounds_ = bounds;
  marginX_ = horizontalMargin;
  marginY_ = verticalMargin;
}

bool TPaperSetupDialog::DrawingFits() const {
  // A rectangle of four zeros stands for a drawing without objects, which fits any paper whatever
  // the margins.
  const bool empty = bounds_.Left == 0 && bounds_.Top == 0 && bounds_.Right == 0 && bounds_.Bottom == 0;
  if (empty) return true;
  const TPaperRow& row = PaperRow(GetPaper());
  // The margin is taken off both sides: upright A5 with margins of 12 leaves 297 - 24 = 273 by 420
  // - 24 = 396 units. A drawing that just touches these limits still fits.
  const int32_t w = row.Width / 50 - 2 * marginX_;
  const int32_t h = row.Height / 50 - 2 * marginY_;
  return bounds_.Left >= 0 && bounds_.Right <= w && bounds_.Top >= 0 && bounds_.Bottom <= h;
}

// OK and Cancel both arrive here, but only an accepted result is checked, so the user can always
// leave by Cancel. Returning without calling the base keeps the dialog open, even when no
// OnRefused handler is set.
void TPaperSetupDialog::done(int result) {
  if (result == QDialog::Accepted && !DrawingFits()) {
    if (OnRefused) OnRefused("Paper size too little to contain all the drawing!\rPlease choose another size.");
    return;  // stays open
  }
  QDialog::done(result);
}

// --- Configuration ------------------------------------------------------------------------------

TConfigSetupDialog::TConfigSetupDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Configuration"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(QStringLiteral("File/New default paper format:")));
  Panel = new TPaperPanel;
  column->addWidget(Panel);
  column->addLayout(OkCancel(this, true));
}

void TConfigSetupDialog::LoadSetting(int32_t code) {
  // Selected first so that a code missing from the table leaves upright A4. A known code then
  // replaces it: 12 stands at index 4, upright A3.
  Panel->SetPaper(2);
  for (int i = 0; i < 6; ++i)
    if (kPaperCodes[i] == code) Panel->SetPaper(i);
}

int32_t TConfigSetupDialog::ChosenCode() const { return kPaperCodes[Panel->GetPaper()]; }

// --- State-machine preview ----------------------------------------------------------------------

TPreviewFrame::TPreviewFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PreviewFrame"));
  setMinimumSize(180, 180);
}

TPreviewFrame::~TPreviewFrame() = default;

void TPreviewFrame::SetFilename(const std::string& name) {
  // The file list and the name field can both report the same file, so an unchanged name is not
  // loaded again. As a result, a file rewritten under the same name is not reread until another
  // name has been shown.
  if (QString::fromStdString(name).compare(QString::fromStdString(shown_), Qt::CaseInsensitive) == 0) return;
  shown_ = name;
  // The old machine goes before the new file is tried, so a missing or unreadable file brings back
  // the plain "Preview" text instead of the previous block.
  interpreter_.reset();
  componentName_.clear();
  // With an error code, is_regular_file reports failure as false instead of throwing.
  std::error_code ec;
  if (!name.empty() && std::filesystem::is_regular_file(name, ec)) {
    // Loaded into a local object and handed over only on success, so paintEvent never sees a
    // partly loaded machine.
    auto machine = std::make_unique<gant::TStateMachineInterpreter>();
    if (machine->LoadFromFile(name) == gant::TLoadResult::Ok) {
      componentName_ = std::filesystem::path(name).stem().string();
      interpreter_ = std::move(machine);
    }
  }
  update();
}

void TPreviewFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!interpreter_) {
    lastPaint_ = "Preview";
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Preview"));
    return;
  }
  // The block: a box with its name, inputs on the left (after CK and
  // !Reset), outputs on the right, 4 pixels a grid unit.
  const int ins = std::clamp(interpreter_->InputCount, 0, 8);
  const int outs = std::clamp(interpreter_->OutputCount, 0, 8);
  // Inputs share the left side with CK and !Reset, hence the two extra rows: 3 inputs and 6
  // outputs need max(5, 6) = 6 rows, a box (6 x 4 + 4) x 4 = 112 pixels high.
  const int rows = std::max(ins + 2, outs);
  const int pitch = 4;
  const QRect box(8 * pitch, 6 * pitch, 22 * pitch, (rows * 4 + 4) * pitch);
  p.setPen(Qt::black);
  p.setBrush(QColor(255, 255, 224));
  p.drawRect(box);
  p.drawText(QRect(box.left(), box.top() - 5 * pitch, box.width(), 5 * pitch), Qt::AlignCenter,
             QString::fromStdString(componentName_));
  // Set after the name is drawn, so only the pin texts are small. The right-hand texts are
  // measured with this font too.
  QFont f = p.font();
  f.setPointSize(7);
  p.setFont(f);
  auto pin = [&](int row, const std::string& text, bool left) {
    const int y = box.top() + (row * 4 + 4) * pitch;
    if (left) {
      p.drawLine(box.left() - 4 * pitch, y, box.left(), y);
      p.drawText(box.left() + 3, y + 4, QString::fromStdString(text));
    } else {
      p.drawLine(box.right(), y, box.right() + 4 * pitch, y);
      const QString t = QString::fromStdString(text);
      p.drawText(box.right() - 3 - p.fontMetrics().horizontalAdvance(t), y + 4, t);
    }
  };
  pin(0, "CK", true);
  pin(1, "!Reset", true);
  std::string painted = componentName_;
  for (int i = 0; i < ins; ++i) {
    // Rows 0 and 1 on the left are taken by CK and !Reset; outputs on the right start at row 0.
    pin(i + 2, interpreter_->InputNames[static_cast<size_t>(i)], true);
    painted += " " + interpreter_->InputNames[static_cast<size_t>(i)];
  }
  for (int i = 0; i < outs; ++i) {
    pin(i, interpreter_->OutputNames[static_cast<size_t>(i)], false);
    painted += " " + interpreter_->OutputNames[static_cast<size_t>(i)];
  }
  lastPaint_ = painted;
}

TOpenPreviewDialog::TOpenPreviewDialog(QWidget* parent) {
  dialog_ = new QFileDialog(parent);
  // Qt's own dialog is required: the grid layout and the name field used below do not exist in a
  // native one.
  dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog_->setNameFilter(QStringLiteral("Finite State Machine (*.fsm)"));
  dialog_->setDefaultSuffix(QStringLiteral("fsm"));
  dialog_->setFileMode(QFileDialog::ExistingFile);
  dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  auto* container = new QWidget;
  container->setObjectName(QStringLiteral("PreviewContainer"));
  auto* box = new QVBoxLayout(container);
  box->setContentsMargins(4, 4, 4, 4);
  frame_ = new TPreviewFrame;
  box->addWidget(frame_);
  // columnCount() is the first free column, so the preview stands to the right of the dialog's own
  // widgets and spans all their rows.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog_->layout()))
    grid->addWidget(container, 0, grid->columnCount(), grid->rowCount(), 1);
  QObject::connect(dialog_, &QFileDialog::currentChanged, frame_,
                   [this](const QString& path) { frame_->SetFilename(path.toStdString()); });
  // The list's current entry does not move while a name is typed: the
  // name field, and the folder it is read in, lead the preview too.
  if (auto* field = dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QObject::connect(field, &QLineEdit::textChanged, frame_, [this](const QString& text) { ShowTyped(text); });
    QObject::connect(dialog_, &QFileDialog::directoryEntered, frame_,
                     [this, field](const QString&) { ShowTyped(field->text()); });
  }
}

void TOpenPreviewDialog::ShowTyped(const QString& text) {
  const QString name = text.trimmed();
  // An emptied field keeps the last preview.
  if (name.isEmpty()) return;
  const QDir folder = dialog_->directory();
  // A relative name is resolved against the folder on display, while an absolute one is taken as
  // it is.
  QString path = QDir::cleanPath(folder.absoluteFilePath(name));
  // A name without its extension opens with the default one.
  if (!QFileInfo(path).isFile() && QFileInfo(name).suffix().isEmpty()) {
    // Typing "door" previews door.fsm if that file exists and no file is called plain "door". If
    // neither exists, the path stays as typed and the frame shows no block.
    const QString withSuffix = path + QLatin1Char('.') + dialog_->defaultSuffix();
    if (QFileInfo(withSuffix).isFile()) path = withSuffix;
  }
  frame_->SetFilename(QDir::toNativeSeparators(path).toStdString());
}

TOpenPreviewDialog::~TOpenPreviewDialog() { delete dialog_; }

// Runs the dialog modally. fileName is written only when true is returned, so the caller's value
// survives a cancel; an empty folder leaves the dialog's current directory alone.
bool TOpenPreviewDialog::Execute(std::string& fileName, const std::string& folder) {
  if (!folder.empty()) dialog_->setDirectory(QString::fromStdString(folder));
  if (dialog_->exec() != QDialog::Accepted || dialog_->selectedFiles().isEmpty()) return false;
  fileName = dialog_->selectedFiles().front().toStdString();
  return true;
}

}  // namespace zelk::ui
