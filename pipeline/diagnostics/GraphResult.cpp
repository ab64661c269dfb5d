/*
 * Builds the texts of the graph result window as lists of lines. A graph with dead ends gets the
 * media types of its first one, and otherwise an existing file gets a hex dump of its start. Both
 * end with the same system and playback part. The type dumps also fill a TDumpState, from which
 * CodecSearchAddress later picks the subtype and the kind of codec, so a dump has to come first
 * for the address to be specific.
 */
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

// The file and system report, then the playback information.
void appendSystemAndPlayback(QStringList& lines, const QString& fileName, const QStringList& playbackInfo) {
  BuildSystemReport(lines, fileName);
  lines << QString() << QString() << kDashes << QStringLiteral("PLAYBACK INFO") << kDashes << playbackInfo;
}

}  // namespace

bool BinaryInfo(QStringList& lines, const QString& fileName) {
  lines << kDashes << QStringLiteral("BINARY INFO") << kDashes << QStringLiteral("FileName : ") + QFileInfo(fileName).fileName()
        << QStringLiteral("Data :");
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    lines << QStringLiteral("File does not exist!");
    return false;
  }
  // Zeroed because a file shorter than the buffer fills just its front; the dump still has 64 rows
  // and shows the rest as 00.
  unsigned char buffer[1024] = {};
  f.read(reinterpret_cast<char*>(buffer), sizeof(buffer));
  // 16 bytes a line: hex, six blanks, and the bytes as characters (below 20 or from 128: blank).
  for (std::size_t at = 0; at < sizeof(buffer); at += 16) {
    QString text;
    for (std::size_t i = at; i < at + 16; ++i) text += buffer[i] < 20 || buffer[i] >= 128 ? QChar(u' ') : QChar(char16_t(buffer[i]));
    // The hex text ends in a blank, which is cut so that the character column starts after exactly
    // 54 characters: 1 + 47 + 6.
    lines << u' ' + BytesToHexText(buffer + at, 16).chopped(1) + QString(6, u' ') + text;
  }
  return true;
}

QStringList DeadEndReport(const TDeadEnd& deadEnd, const QString& fileName, const QStringList& playbackInfo,
                          TDumpState& state) {
  QStringList lines;
  for (std::size_t i = 0; i < deadEnd.mts.size(); ++i) {
    // A null entry is skipped but keeps its number, so the headings may jump from 0 to 2.
    if (!deadEnd.mts[i]) continue;
    lines << QStringLiteral("Media Type %1:").arg(i) << QString(26, u'-');
    DescribeMediaType(lines, *deadEnd.mts[i], state.Ftype, state.FVideoFCC, state.FAudioFCC, state.FSubType);
  }
  appendSystemAndPlayback(lines, fileName, playbackInfo);
  return lines;
}

QStringList BinaryReport(const QString& fileName, const QStringList& playbackInfo) {
  QStringList lines;
  if (BinaryInfo(lines, fileName)) appendSystemAndPlayback(lines, fileName, playbackInfo);
  return lines;
}

QStringList GraphResultReport(TCustomGraphBuilder* builder, const QString& fileName, const QStringList& playbackInfo,
                              TDumpState& state) {
  if (builder && builder->GetDeadEndCount() > 0) return DeadEndReport(*builder->GetDeadEnd(0), fileName, playbackInfo, state);
  // A directory or a missing file gives an empty list.
  return QFileInfo(fileName).isFile() ? BinaryReport(fileName, playbackInfo) : QStringList();
}

QString CodecSearchAddress(const TDumpState& state, const QString& fileName) {
  GUID sub = state.FSubType;
  // Smaller values are format tags, not letters: 0x75 would pass for 'u' and become 0x55, a
  // different tag.
  if (IsFourCCGuid(sub) && sub.Data1 >= 0xFFFF) {
    DWORD upper = 0;
    // Works byte by byte from the lowest: "divx" is 0x78766964 and becomes 0x58564944.
    for (int i = 0; i < 4; ++i) {
      DWORD c = (sub.Data1 >> (8 * i)) & 0xFF;
      if (c >= 'a' && c <= 'z') c -= 32;
      upper |= c << (8 * i);
    }
    sub.Data1 = upper;
  }
  QFile f(fileName);
  // The file's first four bytes win over the dumped subtype.
  if (!fileName.isEmpty() && f.open(QIODevice::ReadOnly) && f.read(4) == "VGM2") sub = "{8F85C35B-FFCC-4B5A-A0C8-A84D7D379D54}"_guid;
  const QString key = state.Ftype == 1 ? QStringLiteral("img_codec") : state.Ftype == 2 ? QStringLiteral("voi_codec")
                                                                                       : QStringLiteral("gen_codec");
  return FormatMessageText(OnlineCodecSearchUrl, key, GuidToString(sub));
}
