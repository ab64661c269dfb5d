// The sound capture window as the main window drives it: opened from the capture menu, fed by
// the audio chain, stopped with its medium and restarted for the next when it asks to be.
#include <QDir>
#include <QFileInfo>
#include "audio/capture/AudioCodecForm.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"
#include "foundation/utils/CaughtErrors.h"

namespace {
// A title as one file-name component: no folder separators, control characters or leading dash.
QString fileNamePart(QString title) {
  // Each bad character becomes a space, so "AC/DC" gives "AC DC". A title with nothing left, such
  // as "...", ends as "Capture".
  for (QChar& c : title)
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u'\x7f') c = u' ';
  title = title.trimmed();
  while (title.startsWith(u'-') || title.startsWith(u'.')) title.remove(0, 1);
  return title.trimmed().isEmpty() ? QStringLiteral("Capture") : title.trimmed();
}
}  // namespace

bool TMainForm::CaptureOpen(bool* afterEffects) { return AudioCaptureWanted(afterEffects); }

void TMainForm::CompressAudio(const void* buffer, int len, int bps, int nch, int srate, bool isFloat) {
  AudioCaptureBlock(buffer, len, bps, nch, srate, isFloat);
}

// Builds folder/title_hhmmss.ext from the current title and position. The home folder stands in
// for an unset capture folder, and the file's base name for an empty title.
QString TMainForm::CaptureFileName(const QString& ext, int) {
  QString folder = CaptureFolder;
  if (folder.isEmpty()) folder = QDir::homePath();
  QDir().mkpath(folder);
  const QString title = fileNamePart(FSession.FCurrentMediaTitle.isEmpty() ? QFileInfo(FSession.FCurrentMediaFile).completeBaseName() : FSession.FCurrentMediaTitle);
  // Media time counts 100-nanosecond units, so dividing by ten million gives whole seconds; a
  // medium without seeking counts as 0.
  const std::int64_t at = (FSession.FMediaSeeking ? FSession.GetMediaCurrentTime() : 0) / 10000000;
  // Example: 3725 seconds give 01, 02 and 05, so the stamp is "010205".
  const QString stamp = QStringLiteral("%1%2%3").arg(at / 3600, 2, 10, QLatin1Char('0')).arg(at / 60 % 60, 2, 10, QLatin1Char('0')).arg(at % 60, 2, 10, QLatin1Char('0'));
  const QString base = QDir(folder).filePath(title + u'_' + stamp);
  QString name = base + u'.' + ext;
  // When Song_010205.wav exists, Song_010205(1).wav is tried next, then (2) and so on.
  for (int n = 1; QFileInfo::exists(name) && n < 10000; ++n) name = base + QStringLiteral("(%1).").arg(n) + ext;
  return name;
}

QString TMainForm::WinampIniFile() { return GetProgramFolder() + QStringLiteral("winamp.ini"); }

void TMainForm::ShowAudioCapture(bool record) {
  if (!AudioCodecForm) AudioCodecForm = new TAudioCodecForm(this, this);
  AudioCodecForm->show();
  AudioCodecForm->raise();
  // Button3Click both starts and stops, so without the Recording test a second request to record
  // would end the running capture.
  if (record && !AudioCodecForm->Recording()) AudioCodecForm->Button3Click();
}

void TMainForm::CaptureProcessClick(TMenuItem* Sender) {
  if (!Sender) return;
  switch (Sender->Tag) {
    case 200:
      ShowAudioCapture(false);
      break;
    case 201:
      ShowAudioCapture(true);
      break;
    case 2: case 3: case 4: case 22: case 33: case 44:
      if (!CaptureFrame(Sender->Tag)) LocalTextEffect(QStringLiteral("No picture to capture"));
      break;
    case 9:
      ChooseCaptureFolder();
      break;
    case 10:
      OpenCaptureFolder();
      break;
    default:
      break;  // the stream captures are their own windows'
  }
}

void TMainForm::StopAudioCapture() {
  try {
    // The same toggle as in ShowAudioCapture, here reached only while recording, so it can only
    // stop. A recording without an output stream is left running.
    if (AudioCodecForm && AudioCodecForm->Recording() && AudioCodecForm->HasOutputStream()) AudioCodecForm->Button3Click();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

void TMainForm::AudioCaptureHandOver() {
  try {
    // A running capture is not handed over, so the old one has to be stopped first.
    if (!AudioCodecForm || AudioCodecForm->Recording() || !AudioCodecForm->CaptureAtStart()) return;
    QString title = PlayListForm ? PlayListForm->GetCurrentTitle(FSession.FCurrentMediaFile) : QString();
    if (title.isEmpty()) title = QFileInfo(FSession.FCurrentMediaFile).completeBaseName();
    FSession.FCurrentMediaTitle = title;
    const QFileInfo old(AudioCodecForm->FileName());
    // Folder and extension stay and only the name changes: /rec/a.mp3 with the title B becomes
    // /rec/B.mp3. Cleaning the title keeps a slash in it from naming another folder.
    AudioCodecForm->SetFileName(QDir(old.path()).filePath(fileNamePart(title) + u'.' + old.suffix()));
    AudioCodecForm->Button3Click();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
