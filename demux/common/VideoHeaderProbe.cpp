/*
 * Finds the sequence header of a video stream, copies size and, where known, rate into the
 * Tdemux_video_header, and builds the BITMAPINFOHEADER for the decoder. The MPEG-1/2, VC-1 and
 * MPEG-4 probes and ReadFirstH264Sps gather units in the demuxer's videobuffer, which they reset
 * first; units there begin with a four-byte start code. FindAvcParameterSets and ProbeHevcVideo
 * look into the packets directly through forEachUnit, which hands out units without start codes.
 * AVC takes two calls: FindAvcParameterSets collects the sets, then SetAvcConfigBih turns them
 * into codec data.
 */
#include "demux/common/VideoHeaderProbe.h"
#include <cstdlib>
#include <cstring>
#include "codecs/bitstream/Mpeg4VolHeader.h"
#include "demux/common/EsFormats.h"
#include "demux/common/VideoSequenceHeaders.h"
#include "demux/common/VideoStartCodes.h"

namespace {
// Counts volume headers tried, not units read.
constexpr std::int32_t kMpeg4MaxLayers = 6;
// A parameter set larger than this is damage, not a header.
constexpr std::size_t kMaxParameterSet = 4096;

// The mask drops the two reference bits, so 0x127, 0x147 and 0x167 match; plain 0x107, with both
// bits zero, is refused.
bool isH264Sps(std::int32_t code) { return (code & ~0x60) == 0x107 && code != 0x107; }

// Passes over units up to the one with the start code; false at the end.
bool syncTo(Tdemux_stream* ds, std::int32_t wanted) {
  // The unit at the current position is tested before any is skipped, so a wanted unit right there
  // is kept.
  std::int32_t code = SyncVideoPacket(ds);
  while (code && code != wanted) code = SkipVideoPacket(ds);
  return code == wanted;
}

void setRate(Tdemux_video_header* sh, double fps10000) {
  // Rates come in ten-thousandths of a frame: 250000 gives 25 fps and a frametime of 0.04 s. A
  // rate of 0 gives frametime 0 instead of a division by zero.
  sh->fps = fps10000 * 0.0001;
  sh->frametime = fps10000 > 0 ? 10000.0 / fps10000 : 0;
}

}  // namespace

// Replaces sh->bih, which sh owns and which must come from the malloc family because it is
// released with free. alloc may exceed the structure to leave room for codec data behind it; those
// bytes start as zero.
BITMAPINFOHEADER* SetVideoBih(Tdemux_video_header* sh, std::int32_t biSize, std::int32_t alloc, std::int32_t width,
                              std::int32_t height, std::uint32_t compression) {
  if (alloc < std::int32_t(sizeof(BITMAPINFOHEADER))) alloc = sizeof(BITMAPINFOHEADER);
  auto* bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, std::size_t(alloc)));
  if (!bih) return nullptr;
  // The old header is released after the new allocation has succeeded, so a failure leaves sh as
  // it was.
  std::free(sh->bih);
  sh->bih = bih;
  bih->biSize = DWORD(biSize);
  bih->biWidth = width;
  bih->biHeight = height;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biCompression = compression;
  // Widened to 64 bits so that the product can't overflow a 32-bit int on the way.
  bih->biSizeImage = DWORD(std::int64_t(width) * height * 3);
  return bih;
}

bool ProbeMpeg12Video(Tdemux_stream* ds, Tdemux_video_header* sh) {
  Tdemuxer* d = ds->demuxer;
  ResetVideoBuffer(d);
  if (!syncTo(ds, 0x1B3)) return false;
  TVideoSequenceInfo info{};
  info.mpeg1 = TVideoSequenceInfo::NoSequenceHeader;
  const std::int32_t len = ReadVideoPacket(ds);
  if (len < 4 || ParseMpegSequenceHeader(info, d->videobuffer + 4, len - 4) != 0) return false;
  // The extension is optional, but one that directly follows must parse. Its unit is appended
  // behind the sequence header, so it starts at the old videobuf_len.
  if (SyncVideoPacket(ds) == 0x1B5) {
    const std::int32_t at = d->videobuf_len;
    const std::int32_t ext = ReadVideoPacket(ds);
    if (ext < 4 || ParseMpegExtension(info, d->videobuffer + at + 4, ext - 4) != 0) return false;
  }
  sh->seq_info = info;
  MpegAspectOfCode(info.aspect_code, sh->aspect_x, sh->aspect_y);
  sh->format = info.mpeg1 ? EsMpeg1Video : EsMpeg2Video;
  setRate(sh, info.fps);
  sh->disp_w = info.width;
  sh->disp_h = info.height;
  // The largest value an 18-bit field in units of 400 can give isn't taken as a rate, and i_bps
  // keeps its value. Other rates go from bits to bytes.
  if (info.bitrate != 0x3FFFF * 400) sh->i_bps = info.bitrate / 8;
  return SetVideoBih(sh, 40, 40, info.width, info.height, info.mpeg1 ? EsFourCC("MPG1") : EsFourCC("MPG2"));
}

bool ProbeVC1Video(Tdemux_stream* ds, Tdemux_video_header* sh) {
  Tdemuxer* d = ds->demuxer;
  ResetVideoBuffer(d);
  if (!syncTo(ds, 0x10F) || ReadVideoPacket(ds) < 4) return false;
  // Marks where the sequence header ends, since the next read appends the 0x10E unit to the same
  // buffer.
  const std::int32_t seqLen = d->videobuf_len;
  if (!syncTo(ds, 0x10E) || ReadVideoPacket(ds) < 4) return false;
  TVideoSequenceInfo info{};
  // A header that doesn't parse doesn't end the probe: the codec data is still built from the raw
  // units.
  if (ParseVC1SequenceHeader(info, d->videobuffer + 4, seqLen - 4)) {
    sh->aspect_x = sh->aspect_y = 0;
    if (info.fps > 0) {
      sh->fps = info.fps;
      sh->frametime = 1.0 / info.fps;
    }
    sh->disp_w = info.width;
    sh->disp_h = info.height;
  }
  sh->seq_info = info;
  // The decoder's codec data: a length byte and both units with their start codes.
  const std::int32_t len = d->videobuf_len;
  // 40 bytes of structure, one length byte and the units: 30 bytes of units make 71.
  BITMAPINFOHEADER* bih = SetVideoBih(sh, 41 + len, 41 + len, info.width, info.height, EsFourCC("WVC1"));
  if (!bih) return false;
  auto* extra = reinterpret_cast<std::uint8_t*>(bih) + sizeof(BITMAPINFOHEADER);
  extra[0] = std::uint8_t(len);
  std::memcpy(extra + 1, d->videobuffer, std::size_t(len));
  return true;
}

bool ProbeMpeg4Video(Tdemux_stream* ds, Tdemux_video_header* sh) {
  Tdemuxer* d = ds->demuxer;
  ResetVideoBuffer(d);
  for (std::int32_t layers = 0; layers < kMpeg4MaxLayers;) {
    const std::int32_t code = SyncVideoPacket(ds);
    if (!code) return false;
    // The buffer isn't reset between units, so this offset is where the next one will begin.
    const std::int32_t at = d->videobuf_len;
    const std::int32_t len = ReadVideoPacket(ds);
    if (len <= 0) return false;
    // Other units don't count towards the layer limit, and a volume header that fails to parse
    // lets the search go on.
    if (code < 0x120 || code > 0x12F) continue;
    ++layers;
    TMpeg4VolInfo vol{};
    if (!ParseMPEG4VOLHeader(vol, d->videobuffer + at + 4, len - 4)) continue;
    // The names cross here: the volume's display size serves as the aspect pair, while its coded
    // size becomes disp_w and disp_h.
    sh->aspect_x = vol.disp_w;
    sh->aspect_y = vol.disp_h;
    setRate(sh, vol.fps);
    sh->disp_w = vol.width;
    sh->disp_h = vol.height;
    return SetVideoBih(sh, 40, 40, vol.width, vol.height, EsFourCC("MP4V"));
  }
  return false;
}

// Returns the length of the SPS unit with its start code, or 0 when none was found. Below 6 the
// unit is too short to parse and sh is untouched, so a positive result alone doesn't mean that sh
// was filled.
std::int32_t ReadFirstH264Sps(Tdemux_stream* ds, Tdemux_video_header* sh) {
  Tdemuxer* d = ds->demuxer;
  ResetVideoBuffer(d);
  std::int32_t code = SyncVideoPacket(ds);
  while (code && !isH264Sps(code)) code = SkipVideoPacket(ds);
  if (!code) return 0;
  const std::int32_t len = ReadVideoPacket(ds);
  if (len < 6) return len;
  TVideoSequenceInfo info{};
  ParseH264Sps(info, d->videobuffer + 4, len - 4);
  sh->seq_info = info;
  // An SPS without a rate leaves the rate already in sh.
  if (info.fps > 0) setRate(sh, info.fps);
  sh->disp_w = info.width;
  sh->disp_h = info.height;
  return len;
}

namespace {
// Every start-code unit of up to maxPackets packets of the stream (the current one first), in
// order, until take(unit, size) says it has enough; false when none did.
template <typename TTake>
bool forEachUnit(Tdemux_stream* ds, std::int32_t maxPackets, TTake take) {
  for (std::int32_t n = 0; n < maxPackets; ++n) {
    // The current packet is used before a new one is fetched. Packets without data also count
    // towards maxPackets.
    if (n > 0 && !FillStreamBuffer(ds)) break;
    const Tdemux_packet* dp = ds->current;
    if (!dp || !dp->buffer) continue;
    const std::uint8_t* p = dp->buffer;
    const std::int32_t len = dp->len;
    std::int32_t end = 0;
    for (std::int32_t at = FindStartCodeIn(p, len, 0, end); at < len;) {
      const std::int32_t unit = at + 3;
      std::int32_t unitEnd = len;
      const std::int32_t next = FindStartCodeIn(p, len, unit, unitEnd);
      // The unit begins behind the three bytes 00 00 01, so its first byte is the unit header.
      // Empty units are held back, which lets the callbacks read u[0] unchecked.
      if (unit < unitEnd && take(p + unit, unitEnd - unit)) return true;
      at = next;
    }
  }
  return false;
}
}  // namespace

// Keeps the first acceptable SPS and the first PPS, in either order and from different packets if
// need be. When it returns false, ps may still hold one of them.
bool FindAvcParameterSets(Tdemux_stream* ds, std::int32_t maxPackets, std::int32_t minSize, bool crop1088,
                          TAvcParameterSets& ps) {
  bool haveSps = false, havePps = false;
  return forEachUnit(ds, maxPackets, [&](const std::uint8_t* u, std::int32_t n) {
    // 0x67 splits into type 7 and ref 0x60.
    const std::int32_t type = u[0] & 0x1F, ref = u[0] & 0x60;
    const std::size_t size = std::size_t(n);
    // The lower limit matters to SetAvcConfigBih, which copies bytes 1 to 3 of the SPS.
    if (ref && type == 7 && !haveSps && size >= 4 && size <= kMaxParameterSet) {
      TVideoSequenceInfo info{};
      ParseH264Sps(info, u + 1, n - 1);
      // 1080 isn't a multiple of 16, so such pictures are coded with 1088 lines; crop1088 restores
      // the visible height.
      if (crop1088 && info.height == 1088) info.height = 1080;
      // An SPS below minSize leaves haveSps false, so a later, larger one can still be taken.
      if (info.width >= minSize && info.height >= minSize) {
        ps.sps.assign(u, u + n);
        ps.width = info.width;
        ps.height = info.height;
        haveSps = true;
      }
    } else if (ref && type == 8 && !havePps && size <= kMaxParameterSet) {
      ps.pps.assign(u, u + n);
      havePps = true;
    }
    return haveSps && havePps;
  });
}

bool SetAvcConfigBih(Tdemux_video_header* sh, const TAvcParameterSets& ps) {
  const std::int32_t sps = std::int32_t(ps.sps.size()), pps = std::int32_t(ps.pps.size());
  if (sps < 4) return false;
  // 40 bytes of structure, 8 before the SPS and 3 before the PPS make 51; an SPS of 20 and a PPS
  // of 5 bytes give 76.
  const std::int32_t size = 51 + sps + pps;
  BITMAPINFOHEADER* bih = SetVideoBih(sh, size, size, ps.width, ps.height, EsFourCC("AVC1"));
  if (!bih) return false;
  std::uint8_t* r = reinterpret_cast<std::uint8_t*>(bih) + sizeof(BITMAPINFOHEADER);
  *r++ = 1;  // configuration version
  *r++ = ps.sps[1];  // profile
  *r++ = ps.sps[2];  // constraint flags
  *r++ = ps.sps[3];  // level
  *r++ = 3;  // four-byte unit lengths
  *r++ = 1;  // one SPS
  *r++ = std::uint8_t(sps >> 8);
  *r++ = std::uint8_t(sps);
  std::memcpy(r, ps.sps.data(), std::size_t(sps));
  r += sps;
  *r++ = 1;  // one PPS
  *r++ = std::uint8_t(pps >> 8);
  *r++ = std::uint8_t(pps);
  // A missing PPS is written with length 0.
  if (pps) std::memcpy(r, ps.pps.data(), std::size_t(pps));
  return true;
}

bool ProbeHevcVideo(Tdemux_stream* ds, Tdemux_video_header* sh, std::int32_t maxPackets) {
  TVideoSequenceInfo info{};
  const bool found = forEachUnit(ds, maxPackets, [&](const std::uint8_t* u, std::int32_t n) {
    // The type sits in bits 1 to 6 of the first byte: 0x42 gives 33, an SPS. The parser gets the
    // data behind the two-byte unit header, and a failed parse moves on to the next unit.
    return n > 2 && (u[0] >> 1 & 0x3F) == 33 && ParseHevcSps(info, u + 2, n - 2) > 0;
  });
  if (!found) return false;
  // Copies the size alone, so the other fields of seq_info and the rate in sh stay as they were.
  sh->seq_info.width = info.width;
  sh->seq_info.height = info.height;
  sh->disp_w = info.width;
  sh->disp_h = info.height;
  // The parameter sets travel in band: the decoder takes them from the stream.
  return SetVideoBih(sh, 40, 40, info.width, info.height, EsFourCC("HEVC")) != nullptr;
}
