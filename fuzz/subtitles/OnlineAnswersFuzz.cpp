// Any bytes as a board result page (rows and first-file links), as the translation service's
// JSON answers, and as a downloaded subtitle archive.
#include <QTemporaryDir>
#include <atomic>
#include "subtitles/online/SubtitleArchive.h"
#include "subtitles/online/SubtitleBoard.h"
#include "subtitles/online/ZSubtitle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(std::min<std::size_t>(size, MaxBoardPageBytes)));
  const QString page = QString::fromUtf8(bytes);
  std::atomic<bool> stop{false};
  ParseBoardRows(page, QStringLiteral("https://board.example"), QStringLiteral("https://mirror.example"), &stop);
  for (const QString& link : FirstFileLinks(page)) LinkExtension(link);
  QString value;
  for (const char* name : {"ticket", "status", "error"}) JsonAnswerString(bytes, name, value);
  static QTemporaryDir dir;
  TSubtitleArchive archive;
  if (archive.Open(bytes, false, dir.path()))
    for (int i = 0; i < archive.Members().size() && i < 4; ++i) SafeMemberName(archive.Members()[i]);
  return 0;
}
