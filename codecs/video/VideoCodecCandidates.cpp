/*
 * Builds the table that ties codec ids to decoder classes and the DLL each is to load. A row holds
 * a number, a test on the codec id and the switches, an optional second test, a factory, a library
 * name and a flag. The tests only read their arguments, so the table can be built anew on each
 * call.
 */
#include "codecs/video/VideoCodecCandidates.h"

#include "codecs/dxva2/LibAVCodecDXVA.h"
#include "codecs/video/FLV4VideoCodec.h"
#include "codecs/video/LibIntelCodec.h"
#include "codecs/video/LibMP2Codec.h"
#include "codecs/video/RealVideoCodec.h"
#include "codecs/video/TheoraVideoCodec.h"
#include "codecs/video/WMV9VideoCodec.h"
#include "codecs/video/XvidVideoCodec.h"

namespace {

// Admits these ids to the rows numbered 4 and, negated, keeps them out of the WMV9 row numbered 0.
bool isWMV(std::uint32_t c) { return c == 72 || c == 18 || c == 19 || c == 73; }
bool switchOn(const bool* s, int i) { return s[i]; }
// Returns a new object through a raw pointer, so whoever calls the factory has to take ownership.
template <class T>
TBaseVideoCodec* make() { return new T; }

}  // namespace

std::vector<TVideoCodecCandidate> DefaultVideoCodecCandidates() {
  const QString intel = QStringLiteral("LibIntelCodec.dll");
  // Rows may overlap, and their order is kept in the result. Id 2 passes the first test of both
  // rows numbered 3, where the Intel one also asks for switch 68, and of both rows numbered 0. The
  // RealVideo row needs no library name, as that class derives its own from the media subtype.
  return {
      {1, [](std::uint32_t c, const bool* s) { return c == 28 && switchOn(s, 67); }, nullptr, make<TLibIntelCodec>, intel, false},
      {2, [](std::uint32_t c, const bool*) { return c == 13; }, nullptr, make<TXvidVideoCodec>, QStringLiteral("xviddll.dll"), false},
      {3, [](std::uint32_t c, const bool*) { return c == 1 || c == 2; },
       [](std::uint32_t, const bool* s) { return switchOn(s, 68); }, make<TLibIntelCodec>, intel, false},
      {3, [](std::uint32_t c, const bool*) { return c == 1 || c == 2; }, nullptr, make<TLibMP2Codec>,
       QStringLiteral("libmpeg2.dll"),
       false},
      {4, [](std::uint32_t c, const bool*) { return isWMV(c); },
       [](std::uint32_t, const bool* s) { return switchOn(s, 69); }, make<TLibIntelCodec>, intel, false},
      {4, [](std::uint32_t c, const bool*) { return isWMV(c); }, nullptr, make<TWMV9VideoCodec>, QStringLiteral("wmsdmod.dll"), true},
      {5, [](std::uint32_t c, const bool*) { return c == 6 || c == 7 || c == 70 || c == 71; }, nullptr,
       make<TRealVideoCodec>, QString(), false},
      {6, [](std::uint32_t c, const bool*) { return c == 31; }, nullptr, make<TTheoraVideoCodec>, QStringLiteral("theora.dll"), false},
      {7, [](std::uint32_t c, const bool*) { return c == 94 || c == 93; }, nullptr, make<TFLV4VideoCodec>,
       QStringLiteral("PProcDLL.dll"),
       false},
      {0, [](std::uint32_t c, const bool*) { return !isWMV(c); }, nullptr, make<TWMV9VideoCodec>, QStringLiteral("wmsdmod.dll"),
       true},
      {0, [](std::uint32_t, const bool*) { return true; }, nullptr,
       [] { return static_cast<TBaseVideoCodec*>(new TLibAVCodecDXVA); }, QStringLiteral("libcodec.dll"), false},
  };
}
