// The loader over arbitrary text: every converter in turn, then the SAMI reader.
#include <cstddef>
#include <cstdint>
#include "subtitles/SmiAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  model.LoadSmiFileMem(text.isEmpty() ? QStringLiteral(" ") : text, QStringLiteral("f.smi"), true, QString(), true, 0, false);
  // The converters alone, as the embedded-sample path calls them: a time past 32 bits raises,
  // and the caller takes that as no result.
  const TTextLines lines(text.split(u'\n'));
  TTextLines out;
  for (int layout : {1, 2}) {
    try {
      model.LoadAssStyle(lines, out, QString(), layout);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
