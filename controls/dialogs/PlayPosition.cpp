#include "controls/dialogs/PlayPosition.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <cmath>
#include "controls/StickyWindow.h"
#include "controls/dialogs/WideDialog.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Time.h"

QPointer<TPlayPositionForm> PlayPositionForm;

namespace {

// Delphi's StrToIntDef(..., 0) of a part.
std::int64_t number(const QString& s) {
  bool ok = false;
  const std::int64_t v = s.trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

// The next separator: the first of them in the text, else the fallback.
int separatorAt(const QString& text, QChar first, QChar fallback) {
  const int at = text.indexOf(first);
  return at >= 0 ? at : text.indexOf(fallback);
}

// A typed position is where playback goes, never the key frame before it.
void seekMs(std::int64_t ms) {
  if (ToolDialogHost) ToolDialogHost->SeekExact(ms * 10000);
}

QString hms(std::int64_t hns) { return SecondsToTimeText(hns / 10000000); }

// The frame time the counters use: the transform's, else the renderer's or its input's.
std::int64_t frameTimeOf(const TPlaybackClock& c) {
  if (c.transform) return c.transformFrameTime;
  if (c.rendererSecondsPerFrame > 0) return std::int64_t(std::llround(c.rendererSecondsPerFrame * 1e7));
  return c.rendererInputFrameTime;
}

void times(const TPlaybackClock& c, std::int64_t& total, std::int64_t& current) {
  total = current = 0;
  if (!c.media) return;
  if (c.dvd) {
    total = std::int64_t(c.dvdTotalSeconds) * 10000000;
    current = (std::int64_t(c.dvdCurrentSeconds) * 1000 + c.dvdMilliseconds) * 10000;
    return;
  }
  if (c.seeking) {
    total = c.total;
    current = c.current;
  }
  if (total == 0 && current == 0)
    current = c.oldTick != 0 ? (c.passedMs + std::int64_t(std::uint32_t(GetTickCount() - c.oldTick))) * 10000 : c.passedMs * 10000;
}

}  // namespace

std::int64_t PositionEntryMs(const QString& entry) {
  QString text = entry;
  if (!text.contains(u':') && !text.contains(u'.') && !text.contains(u' ')) return number(text);
  std::int64_t acc = 0;
  for (int at; (at = separatorAt(text, u':', u' ')) >= 0;) {
    acc = acc * 60 + number(text.left(at));
    text.remove(0, at + 1);
  }
  if (const int at = separatorAt(text, u'.', u' '); at >= 0) {
    acc = acc * 60 + number(text.left(at));
    text.remove(0, at + 1);
  } else if (!text.isEmpty()) {
    acc = acc * 60 + number(text);
    text.clear();
  }
  return acc * 1000 + (text.isEmpty() ? 0 : number(text));
}

void FrameEntry(const QString& entry, std::int64_t& frames, double& fps) {
  QString text = entry;
  fps = 0;
  if (const int comma = text.indexOf(u','); comma >= 0) {
    bool ok = false;
    fps = text.mid(comma + 1).trimmed().toDouble(&ok);
    if (!ok) fps = 0;
    text.truncate(comma);
  }
  frames = number(text);
}

double ClockFrameRate(const TPlaybackClock& c) {
  if (c.transform && c.transformFrameTime > 0) return 1e7 / double(c.transformFrameTime);
  if (c.rendererSecondsPerFrame > 0) return 1.0 / c.rendererSecondsPerFrame;
  if (c.rendererInputFrameTime > 0) return 1e7 / double(c.rendererInputFrameTime);
  return 0;
}

QString PositionTimeText(const TPlaybackClock& c) {
  std::int64_t total = 0, current = 0;
  times(c, total, current);
  if (current > 0 && total > 0) {
    const std::int64_t totalSeconds = total / 10000000;
    return QStringLiteral("%1.%2/%3").arg(hms(current)).arg(current / 10000 % 1000, 3, 10, QChar(u'0')).arg(hms(total)) +
           QString::asprintf("(%.2f%%)", totalSeconds > 0 ? double(current / 10000000) * 100.0 / double(totalSeconds) : 0.0);
  }
  if (current > 0) return hms(current);
  return QString();
}

QString PositionFrameText(const TPlaybackClock& c) {
  std::int64_t total = 0, current = 0;
  times(c, total, current);
  const std::int64_t frameTime = frameTimeOf(c);
  const std::int64_t played = c.transform ? c.transformPlayedFrames : frameTime > 0 ? current / frameTime : 1;
  QString fpsText, numberText;
  if (frameTime > 0) {
    fpsText = FormatMessageText(QStringLiteral("(%.3n)"), 1e7 / double(frameTime));
    numberText = QStringLiteral("(%1)").arg(current / frameTime);
  }
  if (total > 0 && frameTime > 0)
    return FormatThousands(played) + numberText + u'/' + FormatThousands(total / frameTime) + fpsText;
  return FormatThousands(played) + fpsText;
}

TPlayPositionForm::TPlayPositionForm(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("PlayPositionForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("재생할 위치 직접 입력"));
  setFixedSize(363, 176);
  auto* timeCaption = new QLabel(QStringLiteral("지정한 시간으로 이동(hh:mm:ss.ms or ms):"), this);
  timeCaption->setObjectName(QStringLiteral("TimeCaption"));
  timeCaption->setGeometry(8, 8, 347, 16);
  TimeEdit = new QLineEdit(this);
  TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
  TimeEdit->setGeometry(8, 26, 267, 22);
  TimeButton = new QPushButton(QStringLiteral("이동"), this);
  TimeButton->setObjectName(QStringLiteral("TimeButton"));
  TimeButton->setGeometry(280, 25, 75, 24);
  auto* frameCaption = new QLabel(QStringLiteral("지정한 프레임으로 이동(프레임수, fps):"), this);
  frameCaption->setObjectName(QStringLiteral("FrameCaption"));
  frameCaption->setGeometry(8, 56, 347, 16);
  FrameEdit = new QLineEdit(this);
  FrameEdit->setObjectName(QStringLiteral("FrameEdit"));
  FrameEdit->setGeometry(8, 74, 267, 22);
  FrameButton = new QPushButton(QStringLiteral("이동"), this);
  FrameButton->setObjectName(QStringLiteral("FrameButton"));
  FrameButton->setGeometry(280, 73, 75, 24);
  TimeLabel = new QLabel(this);
  TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
  TimeLabel->setGeometry(8, 102, 347, 16);
  FrameLabel = new QLabel(this);
  FrameLabel->setObjectName(QStringLiteral("FrameLabel"));
  FrameLabel->setGeometry(8, 120, 347, 16);
  PlayButton = new QPushButton(QStringLiteral("재생/일시정지"), this);
  PlayButton->setObjectName(QStringLiteral("PlayButton"));
  PlayButton->setGeometry(8, 144, 110, 24);
  StepButton = new QPushButton(QStringLiteral("프레임 재생"), this);
  StepButton->setObjectName(QStringLiteral("StepButton"));
  StepButton->setGeometry(122, 144, 110, 24);
  CloseButton = new QPushButton(QStringLiteral("닫기"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setGeometry(280, 144, 75, 24);
  // Enter in an entry is its own button; no button takes Enter by default.
  for (QPushButton* b : {TimeButton, FrameButton, PlayButton, StepButton, CloseButton}) b->setAutoDefault(false);
  connect(TimeButton, &QPushButton::clicked, this, &TPlayPositionForm::GoToTime);
  connect(TimeEdit, &QLineEdit::returnPressed, this, &TPlayPositionForm::GoToTime);
  connect(FrameButton, &QPushButton::clicked, this, &TPlayPositionForm::GoToFrame);
  connect(FrameEdit, &QLineEdit::returnPressed, this, &TPlayPositionForm::GoToFrame);
  connect(PlayButton, &QPushButton::clicked, this, [] {
    if (ToolDialogHost) ToolDialogHost->PlayPause();
  });
  connect(StepButton, &QPushButton::clicked, this, [] {
    if (ToolDialogHost) ToolDialogHost->StepFrame();
  });
  connect(CloseButton, &QPushButton::clicked, this, [this] {
    Timer1.stop();
    close();
  });
  Timer1.setInterval(50);
  connect(&Timer1, &QTimer::timeout, this, &TPlayPositionForm::RefreshLabels);
  Timer1.start();
  StickyWindow1 = new TStickyWindow(this);
  ApplyToolLanguage(this);
}

void TPlayPositionForm::showEvent(QShowEvent* event) {
  if (parentWidget() && !event->spontaneous()) move(parentWidget()->frameGeometry().center() - rect().center());
  QDialog::showEvent(event);
  TimeEdit->setFocus();
  RefreshLabels();
}

void TPlayPositionForm::GoToTime() { seekMs(PositionEntryMs(TimeEdit->text())); }

void TPlayPositionForm::GoToFrame() {
  std::int64_t frames = 0;
  double fps = 0;
  FrameEntry(FrameEdit->text(), frames, fps);
  if (fps <= 0 && ToolDialogHost) fps = ClockFrameRate(ToolDialogHost->PlaybackClock());
  if (fps <= 0) {
    WideShowMessage(QStringLiteral("프레임 레이트를 구할 수 없습니다."));
    return;
  }
  seekMs(std::llround(double(frames) * 1000.0 / fps));
}

void TPlayPositionForm::RefreshLabels() {
  if (!ToolDialogHost) return;
  const TPlaybackClock c = ToolDialogHost->PlaybackClock();
  const QString time = PositionTimeText(c), frame = PositionFrameText(c);
  if (TimeLabel->text() != time) TimeLabel->setText(time);
  if (FrameLabel->text() != frame) FrameLabel->setText(frame);
}
