#include "foundation/options/OptionHelpers.h"
#include "foundation/settings/SettingsStore.h"
#include <algorithm>
#include <QRegularExpression>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/SysUtils.h"

namespace {

TInternalMessageProc messageProc = nullptr;

}  // namespace

QStringList SplitOptionWords(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[ ,;]"));
  return text.split(separators, Qt::SkipEmptyParts);
}

void SetInternalMessageProc(TInternalMessageProc proc) { messageProc = proc; }

QString InternalMessageText(const QString& key) { return messageProc ? messageProc(key) : MessageTextOf(key); }

int CaptionStyleRow(int slot) {
  return (slot == 1 && CaptionSecDefault) || (slot == 2 && CaptionThrDefault) ? 0 : std::clamp(slot, 0, 2);
}

int CaptionOpacity() { return CaptionTrans ? std::clamp(CaptionBlendVal, 0, 255) : 255; }

std::int32_t GetCaptionPos(int line) {
  if (line < 0 || line > 3) return 0;
  if (line == 1 && CaptionSecDefault) return 0;
  if (line == 2 && CaptionThrDefault) return 1;
  return CaptionPos[line];
}

void BuildSubtitleExtList() {
  SubtitleExtList.clear();
  for (const QString& part : SplitOptionWords(SubtitleExtFilterMsg)) SubtitleExtList.push_back(u'.' + part.toLower());
}

QString GetExtraFileFilter(bool subtitles) {
  const QString key = subtitles ? QStringLiteral("SubtitleExtFilterMsg") : QStringLiteral("AudioExtFilterMsg");
  QStringList masks;
  for (const QString& part : SplitOptionWords(subtitles ? SubtitleExtFilterMsg : AudioExtFilterMsg))
    masks << QStringLiteral("*.") + part;
  return InternalMessageText(key) + u'|' + masks.join(u';') + u'|' + InternalMessageText(QStringLiteral("AllOpenFile")) +
         QStringLiteral("|*.*");
}

void ApplyEqualizerBands() {
  for (int i = 0; i < 10; ++i) {
    EqualizerBandsDB[i] = EqualizerBands[i] / 10.0f;
    EqualizerBands12[i] = EqualizerBands[i] * 12.0f / 20.0f;
  }
  EQParamsChanged = true;
  EQCoefsChanged = true;
}

void LoadEqualizerBands() {
  for (int i = 0; i < 10; ++i)
    EqualizerBands[i] = float(ReadOptionInteger(QString::fromUtf16(EqualizerBandNames[i]), 0));
  ApplyEqualizerBands();
}

QString RatioPairText(double x, double y) { return QString::number(x, 'g', 5) + QStringLiteral(" : ") + QString::number(y, 'g', 5); }

std::int32_t GetDScalerCpuFlags(std::uint8_t programCpuFlags) {
  static constexpr std::int32_t bits[6] = {0x20, 0x200, 0x2000, 0x4000, 0x80, 0x100};
  std::int32_t result = 0;
  for (int i = 0; i < 6; ++i)
    if (programCpuFlags & (1 << i)) result |= bits[i];
  return result;
}

QString SecondsToMinSecText(std::int32_t seconds, bool Padded) {
  const QString minWord = InternalMessageText(QStringLiteral("MinFmtString"));
  const QString secWord = InternalMessageText(QStringLiteral("SecFmtString"));
  const std::int32_t minutes = seconds / 60;
  const std::int32_t rest = seconds % 60;
  QString text;
  if (Padded) {
    text = QStringLiteral("%1").arg(minutes, 2, 10, QChar(u'0')) + minWord + u' ' +
           QStringLiteral("%1").arg(rest, 2, 10, QChar(u'0')) + secWord + u' ';
  } else {
    if (minutes != 0) text += QString::number(minutes) + minWord + u' ';
    if (rest != 0) text += QString::number(rest) + secWord + u' ';
  }
  return Trim(text);
}

std::int32_t GetDefaultVideoRenderDevice() { return 5; }

bool IsProgramFilesX86() {
  const QString programFiles = qEnvironmentVariable("ProgramFiles").left(256);
  return programFiles.contains(QStringLiteral("Program Files (x86)"));
}
