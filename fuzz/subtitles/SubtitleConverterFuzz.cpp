// One text converter over arbitrary lines, as the loader hands them over; the converter is the
// member named by ZUV_FUZZ_CONVERTER.
#include <cstddef>
#include <cstdint>
#include "subtitles/SmiAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  const QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
  QStringList out;
  try {
    (model.*(&TSmiAnalysis::ZUV_FUZZ_CONVERTER))(lines, out, QString());
  } catch (const std::exception&) {
    // a time past 32 bits: the loader takes that as no result
  }
  return 0;
}
