// The RealVideo decoder libraries ("drv2.dll", "drvc.dll", "drvi.dll" and the "drv?3260.dll"
// names) over the general codec library's video decoder. The sub-format version tells the codec
// generation (1.x RV10, 2.x RV20, 3.x RV30, 4.x RV40); the extra picture sizes of message 0x24
// rejoin the flags and version as the decoder's extra data.
#include <cstring>
#include <memory>
#include <vector>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/VideoDecoder.h"
#include "outside/real/RealModules.h"
#include "outside/real/RealVideoRecords.h"
#include "platform/win32/Library.h"

namespace {

constexpr std::uint32_t kOk = 0, kFail = 0x80004005;

struct TRVDecoder {
  std::uint32_t width = 0, height = 0, flags = 0, version = 0;
  std::vector<std::uint8_t> extraSizes;  // picture sizes after the stream's, in units of 4 pixels
  std::unique_ptr<TLibVideoDecoder> decoder;
  std::vector<std::uint8_t> packet;
};

// The codec library's id and FourCC of a codec generation; id 0 for none.
struct TRVCodec {
  std::uint32_t id;
  const char* fourcc;
};
TRVCodec codecOfVersion(std::uint32_t version) {
  switch (version >> 28) {
    case 1: return {6, "RV10"};
    case 2: return {7, "RV20"};
    case 3: return {70, "RV30"};
    case 4: return {71, "RV40"};
    default: return {0, ""};
  }
}

void putBE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8), p[3] = std::uint8_t(v);
}

// Opened at the first frame, once the picture sizes are known.
bool open(TRVDecoder* d) {
  if (d->decoder) return true;
  const TRVCodec codec = codecOfVersion(d->version);
  std::vector<std::uint8_t> extra(8 + d->extraSizes.size());
  putBE32(extra.data(), d->flags);
  putBE32(extra.data() + 4, d->version);
  if (!d->extraSizes.empty()) std::memcpy(extra.data() + 8, d->extraSizes.data(), d->extraSizes.size());
  const std::uint32_t fourcc = MAKEFOURCC(codec.fourcc[0], codec.fourcc[1], codec.fourcc[2], codec.fourcc[3]);
  d->decoder.reset(TLibVideoDecoder::Open(codec.id, std::int32_t(d->width), std::int32_t(d->height), fourcc,
                                          extra.data(), std::int32_t(extra.size()), nullptr));
  if (d->decoder) d->decoder->SetThreadCount(1);  // a picture out for each frame in
  return d->decoder != nullptr;
}

std::uint32_t RVInit(const TRVInitRecord* init, void** handle) {
  if (!init || !handle || init->width == 0 || init->height == 0 || codecOfVersion(init->subFormatVersion).id == 0)
    return kFail;
  auto* d = new TRVDecoder;
  d->width = init->width, d->height = init->height;
  d->flags = init->subFormatFlags, d->version = init->subFormatVersion;
  *handle = d;
  return kOk;
}

std::uint32_t RVCustomMessage(const TRVCustomMessage* message, void* handle) {
  auto* d = static_cast<TRVDecoder*>(handle);
  if (!d || !message) return kFail;
  if (message->id != kRVMessagePictureSizes) return kOk;
  if (!message->sizes || message->count == 0 || message->count > 8) return kFail;
  d->extraSizes.clear();
  for (std::uint32_t i = 2; i < 2 * message->count; ++i) d->extraSizes.push_back(std::uint8_t(message->sizes[i] / 4));
  d->decoder.reset();
  return kOk;
}

std::uint32_t RVHiveMessage(const TRVHiveMessage* message, void* handle) {
  auto* d = static_cast<TRVDecoder*>(handle);
  if (!d || !message) return kFail;
  if (message->id == kRVMessageReset && d->decoder) d->decoder->Flush();
  return kOk;
}

// The frame goes to the decoder as the RealMedia packet it came from: the segment count less one,
// the segment records, the data. A picture larger than the stream's does not fit the caller's
// buffer and is not given.
std::uint32_t RVTransform(const std::uint8_t* data, std::uint8_t* out, const TRVTransformIn* in,
                          TRVTransformOut* result, void* handle) {
  auto* d = static_cast<TRVDecoder*>(handle);
  if (!d || !in || !result || !out || (!data && in->length) || !in->segments || in->segmentCount > 255) return kFail;
  std::memset(result, 0, sizeof(*result));
  if (!open(d)) return kFail;
  const std::size_t table = 8 * (std::size_t(in->segmentCount) + 1);
  d->packet.resize(1 + table + in->length);
  d->packet[0] = std::uint8_t(in->segmentCount);
  std::memcpy(d->packet.data() + 1, in->segments, table);
  if (in->length) std::memcpy(d->packet.data() + 1 + table, data, in->length);
  TCodecDecodeParam p{};
  p.nSize = sizeof p;
  p.pSource = d->packet.data();
  p.cSource = std::uint32_t(d->packet.size());
  p.rtStart = std::int64_t(in->timeMs) * 10000;
  p.rtStop = kNoTime;
  if (d->decoder->Process(&p) != 0 || !p.got_picture || p.pix_fmt != kPixFmtYUV420P || !p.data[0]) return kOk;
  const auto w = std::uint32_t(p.nWidth), h = std::uint32_t(p.nHeight);
  if (!w || !h || RVPictureBytes(w, h) > RVPictureBytes(d->width, d->height)) return kOk;
  std::uint8_t* at = out;
  for (int plane = 0; plane < 3; ++plane) {
    const std::uint32_t pw = plane ? w / 2 : w, ph = plane ? h / 2 : h;
    for (std::uint32_t y = 0; y < ph; ++y, at += pw)
      std::memcpy(at, p.data[plane] + std::ptrdiff_t(y) * p.linesize[plane], pw);
  }
  result->flags = kRVPictureReady;
  result->width = w, result->height = h;
  result->timeMs = p.rtStart == kNoTime ? in->timeMs : std::uint32_t(p.rtStart / 10000);
  return kOk;
}

std::uint32_t RVFree(void* handle) {
  delete static_cast<TRVDecoder*>(handle);
  return kOk;
}

VirtualModuleExports exportsNamed(const char* prefix) {
  const std::string p(prefix);
  VirtualModuleExports e;
  e[p + "Init"] = ExportAddress(&RVInit);
  e[p + "CustomMessage"] = ExportAddress(&RVCustomMessage);
  e[p + "HiveMessage"] = ExportAddress(&RVHiveMessage);
  e[p + "Transform"] = ExportAddress(&RVTransform);
  e[p + "Free"] = ExportAddress(&RVFree);
  return e;
}

}  // namespace

void RegisterRealVideoModules() {
  static const bool done = [] {
    // RV10 and RV20 libraries export the RV20 names, the RV30/RV40 ones the RV40 names.
    for (const char* name : {"drv2.dll", "drv13260.dll", "drv23260.dll"})
      RegisterVirtualModule(QString::fromLatin1(name), exportsNamed("RV20toYUV420"));
    for (const char* name : {"drvc.dll", "drvi.dll", "drv33260.dll", "drv43260.dll"})
      RegisterVirtualModule(QString::fromLatin1(name), exportsNamed("RV40toYUV420"));
    return true;
  }();
  (void)done;
}
