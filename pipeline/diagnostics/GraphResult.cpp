#include "pipeline/diagnostics/GraphResult.h"
#include <QFile>
#include <QFileInfo>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "pipeline/diagnostics/MediaTypeDump.h"
#include "platform/dshow/MediaGuids.h"

namespace {
const QString kDashes = QString(20, u'-');
}

void DeadEndMediaTypes(QStringList& lines, const TDeadEnd& deadEnd, TDumpState& state) {
  for (std::size_t i = 0; i < deadEnd.mts.size(); ++i) {
    if (!deadEnd.mts[i]) continue;
    lines << QStringLiteral("Media Type %1:").arg(i) << QString(26, u'-');
    DescribeMediaType(lines, *deadEnd.mts[i], state.Ftype, state.FVideoFCC, state.FAudioFCC, state.FSubType);
  }
}

bool BinaryInfo(QStringList& lines, const QString& fileName) {
  lines << kDashes << QStringLiteral("BINARY INFO") << kDashes << QStringLiteral("FileName : ") + QFileInfo(fileName).fileName()
        << QStringLiteral("Data :");
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    lines << QStringLiteral("File does not exist!");
    return false;
  }
  unsigned char buffer[1024] = {};
  f.read(reinterpret_cast<char*>(buffer), sizeof(buffer));
  static const char digits[] = "0123456789ABCDEF";
  QString hex, text;
  for (unsigned char b : buffer) {
    hex += u' ';
    hex += QChar(digits[b >> 4]);
    hex += QChar(digits[b & 15]);
    text += b < 20 || b >= 128 ? QChar(u' ') : QChar(char16_t(b));
    if (text.size() > 15) {
      lines << hex + QString(6, u' ') + text;
      hex.clear();
      text.clear();
    }
  }
  return true;
}

void PlaybackInfo(QStringList& lines, const QStringList& info) {
  lines << QString() << QString() << kDashes << QStringLiteral("PLAYBACK INFO") << kDashes << info;
}

QStringList GraphResultReport(TCustomGraphBuilder* builder, const QString& fileName, const QStringList& playbackInfo,
                              TDumpState& state) {
  QStringList lines;
  if (builder && builder->GetDeadEndCount() > 0) {
    DeadEndMediaTypes(lines, *builder->GetDeadEnd(0), state);
  } else {
    if (!QFileInfo(fileName).isFile() || !BinaryInfo(lines, fileName)) return lines;
  }
  BuildSystemReport(lines, fileName);
  PlaybackInfo(lines, playbackInfo);
  return lines;
}

QString CodecSearchAddress(const TDumpState& state, const QString& fileName) {
  GUID sub = state.FSubType;
  if (IsFourCCGuid(sub) && sub.Data1 >= 0xFFFF) {
    DWORD upper = 0;
    for (int i = 0; i < 4; ++i) {
      DWORD c = (sub.Data1 >> (8 * i)) & 0xFF;
      if (c >= 'a' && c <= 'z') c -= 32;
      upper |= c << (8 * i);
    }
    sub.Data1 = upper;
  }
  QFile f(fileName);
  if (!fileName.isEmpty() && f.open(QIODevice::ReadOnly) && f.read(4) == "VGM2") sub = "{8F85C35B-FFCC-4B5A-A0C8-A84D7D379D54}"_guid;
  const QString key = state.Ftype == 1 ? QStringLiteral("img_codec") : state.Ftype == 2 ? QStringLiteral("voi_codec")
                                                                                       : QStringLiteral("gen_codec");
  return FormatMessageText(OnlineCodecSearchUrl, key, GuidToString(sub));
}
