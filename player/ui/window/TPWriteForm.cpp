/*
 * Lets the user pick a file and start or stop recording the playing stream into it. The window
 * keeps no recorder pointer: it asks FFindRecorder on each click and each refresh, since the
 * recorder can change or vanish with the graph. ShowState turns the answer into button states and
 * a status line, and a timer repeats it while the window is visible.
 */
#include "player/ui/window/TPWriteForm.h"
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include "capture/TPWriteFilter.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/OpenDialog.h"

// Set by the constructor and cleared by the destructor, so it is null whenever no window exists.
TTPWriteForm* TPWriteForm = nullptr;

namespace {
// The name carries the time to the second, so recordings begun at different times get different
// files. The home folder is used when the system reports no movies folder.
QString DefaultRecordingFile() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  return QDir(folder).filePath(QDateTime::currentDateTime().toString(QStringLiteral("'Record_'yyyyMMdd_hhmmss'.ts'")));
}
}  // namespace

TTPWriteForm::TTPWriteForm(QWidget* owner, std::function<TTPWriteFilter*()> findRecorder)
    : QWidget(owner, Qt::Tool), FFindRecorder(std::move(findRecorder)) {
  TPWriteForm = this;
  setObjectName(QStringLiteral("TPWriteForm"));
  setWindowTitle(QStringLiteral("PS/TS 녹화"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  FileEdit = new QLineEdit(DefaultRecordingFile(), this);
  FileEdit->setObjectName(QStringLiteral("TntEdit1"));
  FileEdit->setMinimumWidth(320);
  BrowseButton = new QPushButton(QStringLiteral("..."), this);
  BrowseButton->setObjectName(QStringLiteral("TntButton3"));
  row->addWidget(FileEdit, 1);
  row->addWidget(BrowseButton);
  layout->addLayout(row);
  StateLabel = new QLabel(this);
  StateLabel->setObjectName(QStringLiteral("TntLabel1"));
  layout->addWidget(StateLabel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  StartButton = new QPushButton(QStringLiteral("녹화(&R)"), this);
  StartButton->setObjectName(QStringLiteral("TntButton1"));
  StopButton = new QPushButton(QStringLiteral("중지(&S)"), this);
  StopButton->setObjectName(QStringLiteral("TntButton2"));
  buttons->addWidget(StartButton);
  buttons->addWidget(StopButton);
  layout->addLayout(buttons);
  // Created stopped; showEvent starts it and hideEvent stops it, so a hidden window does not poll.
  FTimer = new QTimer(this);
  FTimer->setInterval(500);
  connect(FTimer, &QTimer::timeout, this, [this] { ShowState(); });
  connect(StartButton, &QPushButton::clicked, this, [this] { StartRecording(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { StopRecording(); });
  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    TSaveDialog dialog;
    dialog.Filter = QStringLiteral("MPEG TS (*.ts)|*.ts|MPEG PS (*.mpg)|*.mpg|*.*|*.*");
    // The dialog opens with the current name, and cancelling leaves the edit unchanged.
    dialog.FileName = FileEdit->text();
    if (dialog.Execute(this)) FileEdit->setText(dialog.FileName);
  });
  ShowState();
}

TTPWriteForm::~TTPWriteForm() {
  // Cleared only if it still points here, so the pointer to a newer window survives.
  if (TPWriteForm == this) TPWriteForm = nullptr;
}

void TTPWriteForm::StartRecording() {
  TTPWriteFilter* recorder = FFindRecorder ? FFindRecorder() : nullptr;
  const QString file = FileEdit->text().trimmed();
  // Without a recorder or a file name nothing starts; the refresh brings the buttons in line with
  // the current graph.
  if (!recorder || file.isEmpty()) {
    ShowState();
    return;
  }
  if (FAILED(recorder->StartRecording(file))) {
    StateLabel->setText(FormatMessageText(TPWriteFailStr, file));
    return;
  }
  ShowState();
}

void TTPWriteForm::StopRecording() {
  if (TTPWriteFilter* recorder = FFindRecorder ? FFindRecorder() : nullptr) recorder->StopRecording();
  ShowState();
  // The next recording goes to a new file.
  FileEdit->setText(DefaultRecordingFile());
}

void TTPWriteForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Shows the state at once instead of waiting 500 ms for the first tick.
  ShowState();
  FTimer->start();
}

void TTPWriteForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FTimer->stop();
}

void TTPWriteForm::ShowState() {
  TTPWriteFilter* recorder = FFindRecorder ? FFindRecorder() : nullptr;
  const bool recording = recorder && recorder->Recording();
  // Start needs an idle recorder and Stop a running one, so the two are never enabled together.
  // The file name is locked while recording.
  StartButton->setEnabled(recorder && !recording);
  StopButton->setEnabled(recording);
  FileEdit->setEnabled(!recording);
  BrowseButton->setEnabled(!recording);
  // Text 0 means no recorder, 1 idle and 2 recording. The last takes the size in units of 1 << 20
  // bytes, so 5242880 bytes give 5.0.
  if (!recorder) StateLabel->setText(TPWriteStateStr[0]);
  else if (!recording) StateLabel->setText(TPWriteStateStr[1]);
  else StateLabel->setText(FormatMessageText(TPWriteStateStr[2], double(recorder->RecordedBytes()) / (1 << 20)));
}
