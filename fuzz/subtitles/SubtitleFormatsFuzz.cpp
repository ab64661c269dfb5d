// The loader over arbitrary text: every converter in turn, then the SAMI reader.
#include <cstddef>
#include <cstdint>
#include "subtitles/SmiAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  model.LoadSmiFileMem(text.isEmpty() ? QStringLiteral(" ") : text, QStringLiteral("f.smi"), true, QString(), true, 0, false);
  QStringList lines = text.split(u'\n');
  QStringList out;
  model.ConvertTagBlocks(lines, out, QString());
  model.LoadAssStyle(lines, out, QString(), 1);
  model.LoadAssStyle(lines, out, QString(), 2);
  return 0;
}
