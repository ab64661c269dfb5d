// The post-processor entry points of libmplay over libpostproc. The library's mode record is
// its own, so our mode record's filter bits become a mode text, cached with the context until
// the record changes.
#include <array>
#include <cstring>
#include <string>
extern "C" {
#include <libpostproc/postprocess.h>
}
#include "codecs/postprocess/PostProcessor.h"
#include "outside/pproc/PProcModules.h"
#include "outside/pproc/PlaneCopy.h"

namespace {

struct TMplayPP {
  pp_context* context = nullptr;
  // Null until the first picture, and also when the record asks for no filter or the library
  // refuses the text.
  pp_mode* mode = nullptr;
  TPPMode made{};  // the record the mode was made from
};

struct TFilterBit {
  std::int32_t bit;
  const char* name;
};
// Our bits are the post-processor's own filter bits.
constexpr std::array<TFilterBit, 13> kFilters{{{0x02, "hb"},
                                              {0x01, "vb"},
                                              {0x4000000, "ha"},
                                              {0x2000000, "va"},
                                              {0x04, "dr"},
                                              {0x08, "al"},
                                              {0x10000, "li"},
                                              {0x20000, "lb"},
                                              {0x40000, "ci"},
                                              {0x80000, "md"},
                                              {0x400000, "fd"},
                                              {0x100000, "tn"},
                                              {0x200, "v1"}}};

// The post-processor's mode text for a mode record ("hb:c:128:7/vb:c/dr:c" and so on).
std::string modeText(const TPPMode& m) {
  // The parts are joined with '/', in the order of kFilters and not of the bits' values.
  std::string text;
  bool thresholds = false;
  for (const TFilterBit& f : kFilters) {
    const bool luma = m.lumMode & f.bit, chroma = m.chromMode & f.bit;
    if (!luma && !chroma) continue;
    if (!text.empty()) text += '/';
    text += f.name;
    // ":c" filters chroma as well as luma and ":y" luma only. Chroma alone has no option of its
    // own, so it is written as ":c" with luma switched off by ":n", as in "dr:c:n".
    text += chroma ? ":c" : ":y";
    if (!luma) text += ":n";
    // The automatic level filter stretches luma to the full range only with ":f", so it is added
    // when the record allows 0 to 255.
    if (f.bit == 0x08 && m.minAllowedY == 0 && m.maxAllowedY >= 255) text += ":f";
    if (f.bit == 0x100000)
      text += ':' + std::to_string(m.maxTmpNoise[0]) + ':' + std::to_string(m.maxTmpNoise[1]) + ':' +
              std::to_string(m.maxTmpNoise[2]);
    // The deblockers share one pair of thresholds: given once, with the first.
    if ((f.bit & 0x6000003) && !thresholds) {
      text += ':' + std::to_string(m.baseDcDiff) + ':' + std::to_string(m.flatnessThreshold);
      thresholds = true;
    }
  }
  // A forced quantiser is a part of its own and can stand alone: 4 gives "fq:4", or "/fq:4" after
  // other filters. It also makes the text non-empty, so the library runs even without a filter
  // bit.
  if (m.forcedQuant > 0) text += (text.empty() ? "fq:" : "/fq:") + std::to_string(m.forcedQuant);
  return text;
}

void* getContext(std::int32_t width, std::int32_t height, std::int32_t cpuCaps) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* c = new TMplayPP;
  // Only the top four bits of the caller's flags get through, so stray lower ones can't alter the
  // chroma format given here.
  c->context = static_cast<pp_context*>(pp_get_context(width, height, PP_FORMAT_420 | (cpuCaps & 0xF0000000) | PP_CPU_CAPS_AUTO));
  if (!c->context) {
    delete c;
    return nullptr;
  }
  return c;
}

void freeContext(void* context) {
  auto* c = static_cast<TMplayPP*>(context);
  if (!c) return;
  // The library doesn't tie a mode to its context, so each is freed by its own call.
  if (c->mode) pp_free_mode(c->mode);
  if (c->context) pp_free_context(c->context);
  delete c;
}

void postprocess(const std::uint8_t* src[3], const std::int32_t srcStride[3], std::uint8_t* dst[3],
                 const std::int32_t dstStride[3], std::int32_t width, std::int32_t height, const std::int8_t* qp,
                 std::int32_t qpStride, TPPMode* mode, void* context, std::int32_t pictType) {
  auto* c = static_cast<TMplayPP*>(context);
  if (!c || !mode || width <= 0 || height <= 0) return;
  // Building a mode means parsing text, so it is done only when a byte of the record differs from
  // the copy in made. While mode is null this runs for each picture, which costs little for an
  // empty text.
  if (!c->mode || std::memcmp(&c->made, mode, sizeof(TPPMode)) != 0) {
    if (c->mode) pp_free_mode(c->mode);
    const std::string text = modeText(*mode);
    c->mode = text.empty() ? nullptr : pp_get_mode_by_name_and_quality(text.c_str(), PP_QUALITY_MAX);
    // Copied by value, since the caller may alter its record in place between pictures.
    c->made = *mode;
  }
  const int srcStrides[3] = {srcStride[0], srcStride[1], srcStride[2]};
  const int dstStrides[3] = {dstStride[0], dstStride[1], dstStride[2]};
  if (!c->mode) {
    CopyPlanes420(src, srcStride, dst, dstStride, width, height);  // nothing to filter
    return;
  }
  // A null table goes with a stride of 0.
  pp_postprocess(src, srcStrides, dst, dstStrides, width, height, qp, qp ? qpStride : 0, c->mode, c->context,
                 pictType);
}

}  // namespace

void AddMplayPostProcExports(VirtualModuleExports& exports) {
  exports["pp_postprocess"] = ExportAddress(postprocess);
  exports["pp_get_context"] = ExportAddress(getContext);
  exports["pp_free_context"] = ExportAddress(freeContext);
}
