// The media-information checks of a start: whether a file shows any stream, a file still being
// written looked at again, the name the report of a web medium is made from, the country code of
// the system's language, and the frame rate and decoder a started medium reports.
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/MediaAnalysis.h"
#include "player/session/PlaybackSession.h"
#include "sources/url/UrlFileStream.h"

// The URL reader's cache lives in the user's own folder (0700): the report of a web medium is
// made from the file of this name there.
QString TPlaybackSession::GetCurrentMediaInfoFileName(const QString& FileName) {
  try {
    const QString folder = UrlDownloadFolder();
    if (!folder.isEmpty()) return folder + QStringLiteral("/~VYXDATA.TMP");
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return FileName;
}

QString TPlaybackSession::GetZuvFirstCountryCode() {
  static const std::pair<QLocale::Language, const char*> codes[] = {
      {QLocale::Arabic, "IR"},    {QLocale::Bulgarian, "BG"}, {QLocale::Chinese, "CN"},   {QLocale::Czech, "CZ"},
      {QLocale::Spanish, "ES"},   {QLocale::Hungarian, "HU"}, {QLocale::Italian, "IT"},   {QLocale::Japanese, "JP"},
      {QLocale::Korean, "KR"},    {QLocale::Dutch, "NL"},     {QLocale::Polish, "PL"},    {QLocale::Portuguese, "PT"},
      {QLocale::Romanian, "RO"},  {QLocale::Russian, "RU"},   {QLocale::Albanian, "AL"},  {QLocale::Swedish, "SE"},
      {QLocale::Thai, "TH"},      {QLocale::Turkish, "TR"},   {QLocale::Ukrainian, "UA"}, {QLocale::Belarusian, "BY"},
      {QLocale::Vietnamese, "VN"}};
  const QLocale::Language language = QLocale::system().language();
  for (const auto& [l, code] : codes)
    if (l == language) return QString::fromLatin1(code);
  return QStringLiteral("US");
}

namespace {

// One look at a file: true when its report shows no stream (and it is none of the kinds that
// are let through). pType 1: a file still being written, of which a short one is let through.
bool showsNoStream(const QString& FileName, int pType, QStringList* reportOut) {
  if (pType == 1) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4) return false;
  }
  const QString ext = QFileInfo(FileName).suffix().toLower();
  if (ext == QStringLiteral("j2j") || ext == QStringLiteral("vyxcf")) return false;
  QStringList report;
  MediaInfoToStrings(report, FileName);
  if (reportOut) *reportOut = report;
  return !report.isEmpty() && !ReportShowsAStream(report);
}

}  // namespace

bool TPlaybackSession::IsErrorCheckFileMediaInfo(const QString& FileName, int pType, QStringList* reportOut) {
  if (FileName.contains(QStringLiteral("://"))) return false;
  return showsNoStream(FileName, pType, reportOut) && UnknownFormatVerdict(FileName, pType);
}

TOpenTask TPlaybackSession::CheckGrowingFileMediaInfo(QString FileName) {
  if (FileName.contains(QStringLiteral("://"))) co_return false;
  for (int attempt = 0; showsNoStream(FileName, 1, nullptr); ++attempt) {
    // A file still being written may show its streams later.
    if (attempt >= 16) co_return UnknownFormatVerdict(FileName, 1);
    const QString text = QStringLiteral("File Check Count : %1").arg(attempt + 1);
    if (FView) FView->ShowNotice(text);
    TOpenTask pause = OpenPause(500);
    co_await pause;
  }
  co_return false;
}

bool TPlaybackSession::UnknownFormatVerdict(const QString& FileName, int pType) {
  if (pType == 1 && SniffContainer(FileName) != 71) return false;
  if (FView) FView->ShowNotice(QStringLiteral("The unknown file format."));
  return true;
}

void TPlaybackSession::ReadFrameRateAndDecoder(const std::function<const QStringList&()>& report, bool ownContainer) {
  try {
    VariableFrameRateFlag = false;
    if (FMediaVideoTrans && !ownContainer) VariableFrameRateFlag = ReportShowsVariableFrameRate(report());
    MediaFrameRate = ownContainer ? 0 : ReportFrameRate(report());
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  if (MediaFrameRate == 0 && FVideoCodecFPS != 0) MediaFrameRate = FVideoCodecFPS;
  QString decoder, device;
  if (GetLAVVideoStatus(FMediaGraphBuilder.Get(), decoder, device)) {
    FVideoCodecNameEX = device.isEmpty() ? decoder : decoder + u'-' + device;
    FVideoCodecAccel = decoder.contains(QStringLiteral("dxva"), Qt::CaseInsensitive) ||
                               decoder.contains(QStringLiteral("cuvid"), Qt::CaseInsensitive)
                           ? QStringLiteral("HW")
                           : QStringLiteral("SW");
  } else {
    FVideoCodecNameEX.clear();
    FVideoCodecAccel = QStringLiteral("SW");
  }
}
