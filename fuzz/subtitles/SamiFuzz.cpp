// The SAMI tokenizer and reader over arbitrary text, then a lookup and stepping on the result.
#include <cstddef>
#include <cstdint>
#include "subtitles/HtmlParser.h"
#include "subtitles/SmiAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Declared before the model, which holds its address, so it is destroyed after it.
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  model.FHTMLParser->Lines = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(u'\n');
  // The bits of the first byte are the switches: 0x05 sets this flag and the 1000 below, and
  // leaves the others off.
  model.FHTMLParser->Execute(data[0] & 1);
  model.Analysis(data[0] & 2, (data[0] & 4) ? 1000 : 0, data[0] & 8, true);
  QString text;
  TCaptionStyleList styles;
  TSmiArrayOfInt normal, force;
  TSmiAnalysis* img = nullptr;
  for (std::int64_t t : {0LL, 10000000LL, 600000000LL}) model.GetCurrentInfo(t, data[0] & 16, text, styles, normal, force, img);
  // Steps from the lists the three lookups above left behind.
  model.GetNextTime(normal, false);
  model.GetPrevTime(force);
  return 0;
}
