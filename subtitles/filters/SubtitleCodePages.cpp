#include "subtitles/filters/SubtitleCodePages.h"

#include <QFile>
#include "platform/win32/CodePage.h"

int CharsetToCodePage(int charset) { return int(CodePageOfCharset(charset)); }

int DetectSubtitleCodePage(int charset, const QString& FileName) {
  const int page = CharsetToCodePage(charset);
  QFile f(FileName);
  if (FileName.isEmpty() || !f.open(QIODevice::ReadOnly)) return page;
  // Bounded: a subtitle file is read line by line up to its end, never all at once.
  while (!f.atEnd()) {
    const QByteArray line = f.readLine(1 << 20);
    if (line.toUpper().contains("KRCC")) return 949;
  }
  return page;
}
