/*
 * Runs the installed libmpeg2 behind the exports of libmpeg2.dll and adds a start time to its
 * picture records. RegisterMpeg2Module loads the library and fills the table of functions that the
 * shims call. A TMpeg2Decoder pairs a libmpeg2 decoder with copies of its records; shimInit,
 * shimParse and shimReset bring the copies up to date through refresh(), and shimInfo hands them
 * out. A start time has to be set after shimParse has reported its picture and before parsing
 * moves on to another.
 */
#include "outside/videolibs/Mpeg2Shim.h"

#include <cstddef>
#include <cstring>
#include <map>
#include "outside/videolibs/Mpeg2Records.h"
#include "platform/win32/Library.h"
#include "platform/win32/NativeLibrary.h"

extern "C" {
#include <inttypes.h>
#include <mpeg2dec/mpeg2.h>
}

// These records are copied whole, so a difference in size must stop the build.
static_assert(sizeof(TMpeg2Sequence) == sizeof(mpeg2_sequence_t));
static_assert(sizeof(TMpeg2Gop) == sizeof(mpeg2_gop_t));
static_assert(sizeof(TMpeg2FBuf) == sizeof(mpeg2_fbuf_t));
// picture() writes a whole mpeg2_picture_t from offset 8 on; this keeps the copy behind rtStart
// and inside the record.
static_assert(offsetof(TMpeg2Picture, temporal_reference) == 8 &&
              sizeof(TMpeg2Picture) >= 8 + sizeof(mpeg2_picture_t));

namespace {

// The types come from the declarations in mpeg2.h and the addresses from the library loaded at run
// time.
struct TRealMpeg2 {
  decltype(&::mpeg2_accel) accel;
  decltype(&::mpeg2_init) init;
  decltype(&::mpeg2_info) info;
  decltype(&::mpeg2_buffer) buffer;
  decltype(&::mpeg2_parse) parse;
  decltype(&::mpeg2_close) close;
  decltype(&::mpeg2_reset) reset;
};
TRealMpeg2 real{};

}  // namespace

// The real decoder and our copies of its records. libmpeg2 keeps a small fixed pool of picture
// and frame-buffer records, so a copy per record address stays small and stable.
struct TMpeg2Decoder {
  mpeg2dec_t* dec = nullptr;
  // Belongs to dec. libmpeg2 updates this one structure as it parses, so the pointer is fetched
  // once.
  const mpeg2_info_t* realInfo = nullptr;
  TMpeg2Info info{};
  TMpeg2Sequence sequence{};
  TMpeg2Gop gop{};
  // Keyed by the address of libmpeg2's record. Map nodes do not move when others are added, so
  // pointers already given out through info stay valid.
  std::map<const mpeg2_picture_t*, TMpeg2Picture> pictures;
  std::map<const mpeg2_fbuf_t*, TMpeg2FBuf> fbufs;

  // A record seen for the first time starts without a time. Later copies overwrite only what lies
  // behind rtStart, so a time already set survives refresh().
  const TMpeg2Picture* picture(const mpeg2_picture_t* p) {
    if (!p) return nullptr;
    auto [it, added] = pictures.try_emplace(p);
    TMpeg2Picture& r = it->second;
    if (added) r.rtStart = kMpeg2NoTime;
    std::memcpy(&r.temporal_reference, p, sizeof *p);
    return &r;
  }
  const TMpeg2FBuf* fbuf(const mpeg2_fbuf_t* f) {
    if (!f) return nullptr;
    TMpeg2FBuf& r = fbufs[f];
    std::memcpy(&r, f, sizeof *f);
    return &r;
  }
  void refresh() {
    const mpeg2_info_t* i = realInfo;
    info.sequence = i->sequence ? (std::memcpy(&sequence, i->sequence, sizeof sequence), &sequence) : nullptr;
    info.gop = i->gop ? (std::memcpy(&gop, i->gop, sizeof gop), &gop) : nullptr;
    info.current_picture = picture(i->current_picture);
    info.current_picture_2nd = picture(i->current_picture_2nd);
    info.current_fbuf = fbuf(i->current_fbuf);
    info.display_picture = picture(i->display_picture);
    info.display_picture_2nd = picture(i->display_picture_2nd);
    info.display_fbuf = fbuf(i->display_fbuf);
    info.discard_fbuf = fbuf(i->discard_fbuf);
    // Not copied: the pointer still leads to memory that libmpeg2 manages.
    info.user_data = i->user_data;
    info.user_data_len = i->user_data_len;
  }
};

namespace {

// Reaches the same library function as shimAccel, but drops the result.
extern "C" void shimSetAccel(std::uint32_t accel) { real.accel(accel); }
extern "C" std::uint32_t shimAccel(std::uint32_t accel) { return real.accel(accel); }

extern "C" TMpeg2Decoder* shimInit() {
  mpeg2dec_t* dec = real.init();
  if (!dec) return nullptr;
  auto* d = new TMpeg2Decoder;
  d->dec = dec;
  d->realInfo = real.info(dec);
  d->refresh();
  return d;
}

extern "C" const TMpeg2Info* shimInfo(TMpeg2Decoder* d) { return d ? &d->info : nullptr; }

// libmpeg2 keeps the two pointers, not the bytes, so the data must stay in place until shimParse
// has used it up.
extern "C" void shimBuffer(TMpeg2Decoder* d, std::uint8_t* start, std::uint8_t* end) {
  if (d) real.buffer(d->dec, start, end);
}

extern "C" int shimParse(TMpeg2Decoder* d) {
  if (!d) return kMpeg2StateInvalid;
  // Record addresses come round again, so a copy may still carry an earlier picture's time;
  // clearing it only on creation would not be enough.
  const int state = real.parse(d->dec);
  // A newly parsed picture has no start time until one is given.
  if (state == kMpeg2StatePicture && d->realInfo->current_picture)
    d->pictures[d->realInfo->current_picture].rtStart = kMpeg2NoTime;
  d->refresh();
  return state;
}

// The time of the picture just parsed.
extern "C" void shimSetRtStart(TMpeg2Decoder* d, std::int64_t start) {
  if (!d || !d->realInfo->current_picture) return;
  auto it = d->pictures.find(d->realInfo->current_picture);
  // Written into the copy itself, so it shows through info at once, without a refresh().
  if (it != d->pictures.end()) it->second.rtStart = start;
}

extern "C" void shimReset(TMpeg2Decoder* d, int fullReset) {
  if (!d) return;
  real.reset(d->dec, fullReset);
  // A reset can change what libmpeg2's info points to, so the copies must follow.
  d->refresh();
}

extern "C" void shimClose(TMpeg2Decoder* d) {
  if (!d) return;
  real.close(d->dec);
  delete d;
}

}  // namespace

// The first call's outcome is kept, so a failure is not tried again.
bool RegisterMpeg2Module() {
  static const bool registered = [] {
    void* lib = dlopen("libmpeg2.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    auto bind = [lib](auto& slot, const char* name) { return ResolveNativeSymbol(lib, name, slot); };
    // All seven functions must be found before the module is listed; otherwise a shim could call
    // through an empty slot.
    if (!bind(real.accel, "mpeg2_accel") || !bind(real.init, "mpeg2_init") || !bind(real.info, "mpeg2_info") ||
        !bind(real.buffer, "mpeg2_buffer") || !bind(real.parse, "mpeg2_parse") || !bind(real.close, "mpeg2_close") ||
        !bind(real.reset, "mpeg2_reset"))
      return false;
    RegisterVirtualModule(QStringLiteral("libmpeg2.dll"),
                          {{"mpeg2_set_accel", ExportAddress(&shimSetAccel)},
                           {"mpeg2_init", ExportAddress(&shimInit)},
                           {"mpeg2_info", ExportAddress(&shimInfo)},
                           {"mpeg2_buffer", ExportAddress(&shimBuffer)},
                           {"mpeg2_parse", ExportAddress(&shimParse)},
                           {"mpeg2_close", ExportAddress(&shimClose)},
                           {"mpeg2_set_rtStart", ExportAddress(&shimSetRtStart)},
                           {"mpeg2_accel", ExportAddress(&shimAccel)},
                           {"mpeg2_reset", ExportAddress(&shimReset)}});
    return true;
  }();
  return registered;
}
