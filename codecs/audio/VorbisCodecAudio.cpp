/*
 * Decodes Vorbis to PCM, or encodes 16-bit PCM to Vorbis, through libogg and libvorbis entry
 * points bound at run time. For decoding, init finds or rebuilds the three header packets,
 * HeaderPacket counts them in and opens synthesis at the third, and decodesub then sends input
 * through PumpPages (Ogg pages) or straight to Synthesize (bare packets). Samples leave through
 * Put, which keeps in FPending what the caller had no room for. For encoding, InitEnc must succeed
 * before encode. Both directions share the same libvorbis state, and the open flags record which
 * parts must be cleared.
 */
#include "codecs/audio/VorbisCodecAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {
// Output channel k takes Vorbis channel map[k] (WAVE order); seven and eight channels as the
// Vorbis I channel mapping defines them.
constexpr int kVorbisToWave[9][8] = {{},
                                     {0},
                                     {0, 1},
                                     {0, 2, 1},
                                     {0, 1, 2, 3},
                                     {0, 2, 1, 3, 4},
                                     {0, 2, 1, 5, 3, 4},
                                     {0, 2, 1, 6, 5, 3, 4},
                                     {0, 2, 1, 7, 5, 6, 3, 4}};

// Average bytes per second of the ACM formats for qualities 0.0 .. 1.0, by rate and channels.
struct TAcmRow {
  int rate, channels;
  // avg[i] belongs to quality i / 10. Values rise strictly within a row, so a byte rate names at
  // most one quality.
  int avg[11];
};
constexpr TAcmRow kAcmRows[] = {
    {48000, 2, {8000, 10000, 12000, 14000, 16000, 20000, 24000, 30000, 32000, 43750, 56250}},
    {48000, 1, {6000, 8000, 9000, 10000, 11000, 12000, 14000, 16000, 18000, 24000, 32000}},
    {44100, 2, {8000, 10000, 12000, 14000, 16000, 20000, 24000, 30000, 32000, 43750, 56250}},
    {44100, 1, {6000, 8000, 9000, 10000, 11000, 12000, 14000, 16000, 18000, 24000, 32000}},
    {22050, 2, {7000, 9000, 10000, 11000, 12000, 14000, 18000, 22000, 24000, 32000, 40000}},
    {22050, 1, {4500, 5250, 6000, 6500, 7000, 8000, 10000, 11000, 12000, 16000, 21000}},
    {11025, 2, {4500, 5500, 6250, 6500, 7000, 8000, 10000, 12000, 14000, 18000, 21000}},
    {11025, 1, {2750, 3250, 3500, 3750, 4000, 4250, 5000, 6000, 7000, 9000, 11000}},
};

// First match at or after from, or null. The bound i + w <= n keeps every comparison inside the n
// bytes, so a block shorter than the text simply yields null.
const std::uint8_t* findBytes(const std::uint8_t* p, size_t n, const char* what, size_t from = 0) {
  const size_t w = std::strlen(what);
  for (size_t i = from; i + w <= n; ++i)
    if (std::memcmp(p + i, what, w) == 0) return p + i;
  return nullptr;
}

// A header packet is one type byte followed by "vorbis", hence the compare at p + 1 and the
// minimum of seven bytes. Which type it is does not matter here.
bool isHeaderPacket(const std::uint8_t* p, size_t n) { return n >= 7 && std::memcmp(p + 1, "vorbis", 6) == 0; }

// A page's header and body at dst; the bytes written.
int copyPage(const ogg_page& og, std::uint8_t* dst) {
  std::memcpy(dst, og.header, size_t(og.header_len));
  std::memcpy(dst + og.header_len, og.body, size_t(og.body_len));
  return int(og.header_len + og.body_len);
}

void appendPage(std::vector<std::uint8_t>& out, const ogg_page& og) {
  const size_t at = out.size();
  // Growing may move the storage, so the target address is taken from out only after the resize.
  out.resize(at + size_t(og.header_len + og.body_len));
  copyPage(og, out.data() + at);
}
}  // namespace

// Everything is cleared through pointers into the library, so FreeLibrary comes last. If binding
// failed, no open flag was set and no entry point is called, but the module is still released.
TVorbisCodecAudio::~TVorbisCodecAudio() {
  if (!FHan) return;
  try {
    ClearDecoder();
  } catch (...) {
  }
  if (FStreamOpen) e.ogg_stream_clear(&Fos);
  if (FSyncOpen) e.ogg_sync_clear(&Foy);
  FreeLibrary(FHan);
}

// Releases decoder or encoder state alike, since InitEnc sets the same flags. The block goes
// before the dsp state and that before the info it was built on. Resetting the flags makes a
// second call do nothing.
void TVorbisCodecAudio::ClearDecoder() {
  if (FSynthOpen) {
    e.vorbis_block_clear(&Fvb);
    e.vorbis_dsp_clear(&Fvd);
  }
  if (FInfoOpen) {
    e.vorbis_comment_clear(&Fvc);
    e.vorbis_info_clear(&Fvi);
  }
  FSynthOpen = FInfoOpen = false;
}

bool TVorbisCodecAudio::BindAll() {
  bool all = true;
// The macro uses one name both as the field of e and as the export to look up, so the two cannot
// drift apart. With &= a failed lookup does not stop the later ones from being tried.
#define ZUV_BIND(name) all &= BindProc(FHan, e.name, #name)
  ZUV_BIND(ogg_sync_buffer), ZUV_BIND(ogg_sync_wrote), ZUV_BIND(ogg_sync_init), ZUV_BIND(ogg_sync_clear);
  ZUV_BIND(ogg_sync_pageout), ZUV_BIND(ogg_stream_init), ZUV_BIND(ogg_page_serialno), ZUV_BIND(ogg_stream_pagein);
  ZUV_BIND(ogg_stream_packetout), ZUV_BIND(ogg_stream_clear), ZUV_BIND(ogg_stream_packetin);
  ZUV_BIND(ogg_stream_flush), ZUV_BIND(ogg_stream_pageout), ZUV_BIND(vorbis_info_init);
  ZUV_BIND(vorbis_comment_init), ZUV_BIND(vorbis_synthesis_headerin), ZUV_BIND(vorbis_synthesis_init);
  ZUV_BIND(vorbis_block_init), ZUV_BIND(vorbis_synthesis), ZUV_BIND(vorbis_synthesis_blockin);
  ZUV_BIND(vorbis_synthesis_pcmout), ZUV_BIND(vorbis_synthesis_read), ZUV_BIND(vorbis_block_clear);
  ZUV_BIND(vorbis_dsp_clear), ZUV_BIND(vorbis_comment_clear), ZUV_BIND(vorbis_comment_add_tag);
  ZUV_BIND(vorbis_info_clear), ZUV_BIND(vorbis_encode_init_vbr), ZUV_BIND(vorbis_encode_init);
  ZUV_BIND(vorbis_encode_setup_managed), ZUV_BIND(vorbis_encode_ctl), ZUV_BIND(vorbis_encode_setup_init);
  ZUV_BIND(vorbis_analysis_init), ZUV_BIND(vorbis_analysis_headerout), ZUV_BIND(vorbis_analysis_buffer);
  ZUV_BIND(vorbis_analysis_wrote), ZUV_BIND(vorbis_analysis_blockout), ZUV_BIND(vorbis_analysis);
  ZUV_BIND(vorbis_bitrate_addblock), ZUV_BIND(vorbis_bitrate_flushpacket);
#undef ZUV_BIND
  return all;
}

bool TVorbisCodecAudio::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  FBitrate = 0;
  FInitHeader = FIsOggS = false;
  FHeaderCnt = 0;
  // Bit 0x800000 is ignored: 0x815005 and 0x15005 are both accepted, and FCodecID gets the plain
  // form.
  if ((codecId & ~0x800000u) != 0x15005) return false;
  FDLLName = dllName;
  FHan = LoadAppLibrary(dllName);
  if (!FHan || !BindAll()) return false;  // every entry point or none: a partial libvorbis is not used
  FCodecID = 0x15005;
  e.ogg_sync_init(&Foy);
  FSyncOpen = true;
  // Without a media type the result is false, yet the library is bound and the sync layer open by
  // now, which is all InitEnc needs from this call.
  if (!mt || !mt->pbFormat) return false;
  const std::uint8_t* block = mt->pbFormat;
  const size_t size = mt->cbFormat;
  const std::uint8_t* oggs = findBytes(block, size, "OggS");
  WAVEFORMATEX wf{};
  if (mt->formattype == FORMAT_WaveFormatEx && size >= 18) std::memcpy(&wf, block, sizeof wf);
  const int tag = mt->formattype == FORMAT_WaveFormatEx ? wf.wFormatTag : 0;
  // The tags come in pairs that differ by 0x20. Mode 1 can start without stored headers being read
  // here, mode 2 must end with synthesis open, and mode 3 fails when the format holds no header
  // bytes.
  const int mode = (tag == 0x674F || tag == 0x676F)   ? 1
                   : (tag == 0x6750 || tag == 0x6770) ? 2
                   : (tag == 0x6751 || tag == 0x6771) ? 3
                                                      : 0;
  if (mode) {
    FFormatTag = tag;
    FChannel = wf.nChannels;
    FSampleRate = int(wf.nSamplesPerSec);
    // The header pages lie behind the format and two version words, or wherever "OggS" starts.
    const std::uint8_t* data = oggs ? oggs : block + std::min<size_t>(size, 26);
    // For a 30-byte block without "OggS", data starts at 26 and length is 4; at 26 bytes or fewer
    // length is 0 and the headers have to be regenerated.
    size_t length = oggs ? size_t(block + size - oggs) : (size > 26 ? size - 26 : 0);
    std::vector<std::uint8_t> regenerated;
    bool fresh = false;
    if (length == 0) {
      if (mode == 3) return false;
      if (!RegenerateHeaders(int(wf.nSamplesPerSec), wf.nChannels, int(wf.nAvgBytesPerSec), regenerated)) return false;
      data = regenerated.data(), length = regenerated.size(), fresh = true;
    }
    // In mode 1 header bytes found in the format are left alone, as the pages of the stream bring
    // their own; only regenerated ones are read.
    if ((mode >= 2 || fresh) && !ReadHeaderPages(data, length)) return false;
    return mode == 1 || mode == 3 || FInitHeader;
  }
  // The outcome is not checked on this path: headers missing from the format may still arrive
  // in-band, where decodesub picks them up.
  if (findBytes(block, size, "vorbis")) {
    FeedHeaderBlob(block, size);
  } else if (oggs) {
    ReadOggHeaders(oggs, size_t(block + size - oggs));
  }
  return true;
}

// One run of the encoder at the quality whose average byte rate the ACM format names.
bool TVorbisCodecAudio::RegenerateHeaders(int rate, int channels, int avgBytes, std::vector<std::uint8_t>& pages) {
  // Works on local encoder state, so the decoder members stay untouched until ReadHeaderPages
  // parses the pages made here. The setup header carries the codebooks the audio packets rely on,
  // so the quality has to be the one the stream was encoded with; an unlisted rate, channel count
  // or byte rate fails instead of taking the nearest.
  const TAcmRow* row = nullptr;
  for (const TAcmRow& r : kAcmRows)
    if (r.rate == rate && r.channels == channels) row = &r;
  if (!row) return false;
  const int* hit = std::find(std::begin(row->avg), std::end(row->avg), avgBytes);
  if (hit == std::end(row->avg)) return false;
  // The position in the row gives the quality: 48000 Hz stereo at 16000 bytes per second is index
  // 4, so 0.4.
  const float quality = float(hit - row->avg) / 10.0f;
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state os;
  e.vorbis_info_init(&vi);
  if (e.vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    e.vorbis_info_clear(&vi);
    return false;
  }
  e.vorbis_comment_init(&vc);
  e.vorbis_comment_add_tag(&vc, "ENCODER", "Rerudoza");
  e.vorbis_analysis_init(&vd, &vi);
  e.vorbis_block_init(&vd, &vb);
  e.ogg_stream_init(&os, 0);
  ogg_packet h[3];
  e.vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
  for (ogg_packet& p : h) e.ogg_stream_packetin(&os, &p);
  // Flushing forces pages out even though the headers may not fill one; ogg_stream_pageout could
  // hold them back.
  ogg_page og;
  while (e.ogg_stream_flush(&os, &og) != 0) appendPage(pages, og);
  e.ogg_stream_clear(&os);
  e.vorbis_block_clear(&vb);
  e.vorbis_dsp_clear(&vd);
  e.vorbis_comment_clear(&vc);
  e.vorbis_info_clear(&vi);
  return !pages.empty();
}

// Starts header collection over for one logical stream. The serial has to match the pages to come,
// because ogg_stream_pagein refuses a page with another one; bare packets have no serial and pass
// 0.
void TVorbisCodecAudio::ResetHeaders(int serial) {
  ClearDecoder();
  if (FStreamOpen) e.ogg_stream_clear(&Fos);
  e.ogg_stream_init(&Fos, serial);
  FStreamOpen = true;
  e.vorbis_info_init(&Fvi);
  e.vorbis_comment_init(&Fvc);
  FInfoOpen = true;
  FHeaderCnt = 0;
  FInitHeader = false;
}

// One header packet; the third opens synthesis.
bool TVorbisCodecAudio::HeaderPacket(ogg_packet& op) {
  if (FInitHeader) return true;
  if (!FInfoOpen) ResetHeaders(0);
  // libvorbis accepts the identification header only with the start-of-stream mark, which bare
  // packets lack, so it is set from the count.
  op.b_o_s = FHeaderCnt == 0;
  if (e.vorbis_synthesis_headerin(&Fvi, &Fvc, &op) < 0) return false;
  // A stream may leave the nominal rate unset, and FBitrate then keeps its value.
  if (Fvi.bitrate_nominal > 0) FBitrate = int(Fvi.bitrate_nominal);
  // The count moves only after the library took the packet, so a rejected header can be followed
  // by a good one of the same kind.
  if (++FHeaderCnt < 3) return true;
  if (e.vorbis_synthesis_init(&Fvd, &Fvi) != 0) return false;
  e.vorbis_block_init(&Fvd, &Fvb);
  FSynthOpen = FInitHeader = true;
  FChannel = Fvi.channels;
  FSampleRate = int(Fvi.rate);
  // Counting starts at 0 here, which makes the end trimming in Synthesize work again after a seek
  // had turned it off.
  FSamplesOut = 0;
  return true;
}

// The ACM formats' header pages: first page, identification, then comment and setup.
bool TVorbisCodecAudio::ReadHeaderPages(const std::uint8_t* data, size_t length) {
  char* buf = e.ogg_sync_buffer(&Foy, long(length));
  std::memcpy(buf, data, length);
  e.ogg_sync_wrote(&Foy, long(length));
  if (e.ogg_sync_pageout(&Foy, &Fog) != 1) return false;
  ResetHeaders(e.ogg_page_serialno(&Fog));
  e.ogg_stream_pagein(&Fos, &Fog);
  // Packets are drained before another page is fetched. When the first page holds only the
  // identification header, the count goes to 1, packetout gives 0, and the next page brings the
  // other two. Running out of pages before the third header is a failure.
  while (FHeaderCnt < 3) {
    const int r = e.ogg_stream_packetout(&Fos, &Fop);
    if (r == 1) {
      if (!HeaderPacket(Fop)) return false;
      continue;
    }
    if (r < 0) continue;
    if (e.ogg_sync_pageout(&Foy, &Fog) != 1) return false;
    e.ogg_stream_pagein(&Fos, &Fog);
  }
  return FInitHeader;
}

void TVorbisCodecAudio::ReadOggHeaders(const std::uint8_t* data, size_t length) {
  // Restarting the sync layer drops bytes left from earlier input, which would otherwise stand in
  // front of these pages.
  e.ogg_sync_clear(&Foy);
  e.ogg_sync_init(&Foy);
  FHeaderCnt = 0;
  FInitHeader = false;
  char* buf = e.ogg_sync_buffer(&Foy, long(length));
  std::memcpy(buf, data, length);
  e.ogg_sync_wrote(&Foy, long(length));
  TSink none{nullptr, 0};
  PumpPages(nullptr, 0, none, false);  // headers only: synthesis waits for the next call's pages
}

// Header packets laid end to end (Xiph lacing or plain concatenation): each "vorbis" with a
// type byte before it starts one; the library reads only its own length.
void TVorbisCodecAudio::FeedHeaderBlob(const std::uint8_t* data, size_t length) {
  // The search starts at offset 1 so that v[-1], the type byte, lies inside the data.
  for (const std::uint8_t* v = findBytes(data, length, "vorbis", 1); v && !FInitHeader;
       v = findBytes(data, length, "vorbis", size_t(v - data) + 1)) {
    // Until the identification header (type 1) has been seen, other matches are passed over; a
    // preceding byte of 10 or more means the word is just text.
    if (v[-1] >= 10 || (v[-1] != 1 && FHeaderCnt == 0)) continue;
    ogg_packet op{};
    op.packet = const_cast<unsigned char*>(v - 1);
    // The packet's true end is unknown, so it is given everything up to the end of the data.
    op.bytes = long(data + length - (v - 1));
    op.packetno = FHeaderCnt;
    if (FHeaderCnt == 0) ResetHeaders(0);
    HeaderPacket(op);
  }
}

// Fills the caller's area first and queues the rest: 4096 bytes with room for 1000 copy 1000 and
// hold 3096. Once room is 0 all later bytes queue behind these, so the order of the samples is
// kept.
void TVorbisCodecAudio::Put(const std::uint8_t* p, size_t n, TSink& sink) {
  const size_t now = std::min<size_t>(n, sink.room);
  if (now) std::memcpy(sink.dst + sink.written, p, now);
  sink.written += std::int32_t(now);
  sink.room -= std::uint32_t(now);
  if (now < n) FPending.insert(FPending.end(), p + now, p + n);
}

bool TVorbisCodecAudio::Synthesize(ogg_packet& op, TSink& sink, bool is32) {
  // True means the packet was handed to the library, not that sound came out: the first packet
  // after the headers only primes the overlap and yields no samples.
  if (!FSynthOpen || op.bytes <= 0) return false;
  if (e.vorbis_synthesis(&Fvb, &op) == 0) e.vorbis_synthesis_blockin(&Fvd, &Fvb);
  const int ch = Fvi.channels;
  std::vector<std::uint8_t> out;
  float** pcm = nullptr;
  for (int n; (n = e.vorbis_synthesis_pcmout(&Fvd, &pcm)) > 0;) {
    // The last packet's granule position says how much of its block is the stream's.
    std::int64_t take = n;
    // With granule position 1000, 900 samples already out and n = 128, take is 100 and the other
    // 28 are padding. A negative FSamplesOut or granule position turns the trimming off.
    if (op.e_o_s && op.granulepos >= 0 && FSamplesOut >= 0)
      take = std::clamp<std::int64_t>(op.granulepos - FSamplesOut, 0, n);
    const size_t base = out.size();
    if (is32) {
      out.resize(base + size_t(take) * size_t(ch) * 4);
      for (std::int64_t i = 0; i < take; ++i)
        for (int c = 0; c < ch; ++c)
          std::memcpy(out.data() + base + (size_t(i) * size_t(ch) + size_t(c)) * 4, &pcm[c][i], 4);
    } else {
      out.resize(base + size_t(take) * size_t(ch) * 2);
      auto* o = reinterpret_cast<std::int16_t*>(out.data() + base);
      const int* map = ch <= 8 ? kVorbisToWave[ch] : nullptr;
      for (int k = 0; k < ch; ++k) {
        // With six channels, output 3 reads pcm[5]. Above eight channels there is no map and the
        // order stays as decoded.
        const float* s = pcm[map ? map[k] : k];
        for (std::int64_t i = 0; i < take; ++i) {
          const float v = s[i] * 32767.0f;
          // NaN goes to zero; the clamp keeps the conversion defined.
          o[size_t(i) * size_t(ch) + size_t(k)] = v == v ? std::int16_t(std::lrint(std::clamp(v, -32768.0f, 32767.0f))) : 0;
        }
      }
    }
    if (FSamplesOut >= 0) FSamplesOut += take;
    // All n samples are consumed even when take is smaller; otherwise pcmout would offer the
    // trimmed ones again and the loop would not end.
    e.vorbis_synthesis_read(&Fvd, n);
  }
  Put(out.data(), out.size(), sink);
  FFrameByte = std::max<std::int32_t>(FFrameByte, std::int32_t(out.size()));
  return true;
}

// Pages from the sync layer; the input goes in (once) when they run out.
bool TVorbisCodecAudio::PumpPages(const std::uint8_t* src, size_t length, TSink& sink, bool is32) {
  // A null src counts as already written, so only pages the sync layer holds are handled.
  bool any = false, written = src == nullptr;
  for (;;) {
    const int r = e.ogg_sync_pageout(&Foy, &Fog);
    if (r < 0) continue;  // a hole: the next page follows
    if (r == 0) {
      if (written) break;
      char* buf = e.ogg_sync_buffer(&Foy, long(length));
      std::memcpy(buf, src, length);
      e.ogg_sync_wrote(&Foy, long(length));
      written = true;
      continue;
    }
    // Bit 2 of the header's flag byte marks a logical stream's first page. It restarts header
    // collection only while synthesis is not open; later header packets are skipped below and the
    // running decoder is kept.
    const bool bos = Fog.header[5] & 2;
    if (!FStreamOpen || (bos && !FInitHeader)) ResetHeaders(e.ogg_page_serialno(&Fog));
    // Adopting the page's serial keeps pagein from refusing pages whose serial changes in
    // mid-stream.
    Fos.serialno = e.ogg_page_serialno(&Fog);
    e.ogg_stream_pagein(&Fos, &Fog);
    for (int p; (p = e.ogg_stream_packetout(&Fos, &Fop)) != 0;) {
      if (p < 0) continue;
      if (!FInitHeader) {
        if (isHeaderPacket(Fop.packet, size_t(Fop.bytes))) HeaderPacket(Fop);
      } else if (!isHeaderPacket(Fop.packet, size_t(Fop.bytes))) {
        any |= Synthesize(Fop, sink, is32);
      }
    }
  }
  return any;
}

bool TVorbisCodecAudio::decodesub(const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                                  std::uint32_t dstLength, std::int32_t& actualDstLength, bool is32) {
  actualDstLength = 0;
  FFrameByte = 1024;
  if (!FHan || !FSyncOpen) return false;
  TSink sink{dst, dstLength};
  // Held bytes are older than anything decoded now, so they go out first. They are swapped out
  // beforehand because Put may append to FPending while reading them.
  if (!FPending.empty()) {
    std::vector<std::uint8_t> held;
    held.swap(FPending);
    Put(held.data(), held.size(), sink);
  }
  bool result = false;
  try {
    // Once a page start is seen the mode sticks, since later input may begin in the middle of a
    // page.
    if (srcLength >= 4 && std::memcmp(src, "OggS", 4) == 0) FIsOggS = true;
    if (!FIsOggS && isHeaderPacket(src, srcLength)) {
      if (!FInitHeader) {
        if (const std::uint8_t* o = findBytes(src, srcLength, "OggS"))
          ReadOggHeaders(o, size_t(src + srcLength - o));
        else
          FeedHeaderBlob(src, srcLength);
      }
    } else if (FIsOggS) {
      result = PumpPages(src, srcLength, sink, is32);
    } else if (FInitHeader) {
      ogg_packet op{};
      op.packet = const_cast<unsigned char*>(src);
      op.bytes = long(srcLength);
      // A bare packet has no position, and -1 marks it as unknown.
      op.granulepos = -1;
      result = Synthesize(op, sink, is32);
      FChannel = Fvi.channels;
      FSampleRate = int(Fvi.rate);
    }
  } catch (...) {
  }
  actualDstLength = sink.written;
  return result || sink.written > 0;
}

// Hands out held bytes only and decodes nothing. What still does not fit returns to FPending, so
// the caller can repeat until the length comes back as 0.
bool TVorbisCodecAudio::drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  TSink sink{dst, dstLength};
  std::vector<std::uint8_t> held;
  held.swap(FPending);
  Put(held.data(), held.size(), sink);
  actualDstLength = sink.written;
  return true;
}

// Held samples belong to the old position and are dropped. The negative count disables end
// trimming until headers open synthesis anew.
bool TVorbisCodecAudio::OnSeek() {
  FPending.clear();
  FSamplesOut = -1;  // the position in the stream is no longer known
  return true;
}

bool TVorbisCodecAudio::InitEnc(int sample, int ch, int bitrate, float quality, std::uint8_t* header,
                                int& header_len, bool cbs, bool use_raw) {
  header_len = 0;
  FUseRaw = use_raw;
  if (!FHan || !e.vorbis_info_init || ch <= 0 || sample <= 0) return false;
  FOggCh = ch;
  FEncRate = sample;
  e.vorbis_info_init(&Fvi);
  int r;
  // Bitrate 0 selects pure quality mode. Otherwise bitrate is in thousands, 128 giving 128000,
  // with no upper or lower limit set (-1). The last branch uses the rate to choose the setup, then
  // switches rate management off with the null argument; setup_init has to come after that change.
  if (bitrate == 0) {
    r = e.vorbis_encode_init_vbr(&Fvi, ch, sample, quality);
  } else if (cbs) {
    r = e.vorbis_encode_init(&Fvi, ch, sample, -1, long(bitrate) * 1000, -1);
  } else {
    r = e.vorbis_encode_setup_managed(&Fvi, ch, sample, -1, long(bitrate) * 1000, -1);
    if (r == 0) r = e.vorbis_encode_ctl(&Fvi, OV_ECTL_RATEMANAGE2_SET, nullptr);
    if (r == 0) r = e.vorbis_encode_setup_init(&Fvi);
  }
  if (r != 0) {
    e.vorbis_info_clear(&Fvi);
    return false;
  }
  e.vorbis_comment_init(&Fvc);
  FInfoOpen = true;
  e.vorbis_analysis_init(&Fvd, &Fvi);
  e.vorbis_block_init(&Fvd, &Fvb);
  // FSynthOpen is set for the encoder too, so that ClearDecoder frees its block and dsp state.
  FSynthOpen = FEncOpen = true;
  if (FStreamOpen) e.ogg_stream_clear(&Fos);
  e.ogg_stream_init(&Fos, 0);
  FStreamOpen = true;
  FLastGranule = 0;
  if (header) {
    e.vorbis_comment_add_tag(&Fvc, "ENCODER", "Rerudoza");
    ogg_packet h[3];
    e.vorbis_analysis_headerout(&Fvd, &Fvc, &h[0], &h[1], &h[2]);
    // The headers are written as Ogg pages even in raw mode. Flushing them all leaves nothing in
    // the stream, so audio begins on a page of its own.
    for (ogg_packet& p : h) e.ogg_stream_packetin(&Fos, &p);
    std::vector<std::uint8_t> pages;
    ogg_page og;
    while (e.ogg_stream_flush(&Fos, &og) != 0) appendPage(pages, og);
    std::memcpy(header, pages.data(), pages.size());
    header_len = int(pages.size());
  }
  return true;
}

int TVorbisCodecAudio::encode(const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst, bool& ispack) {
  ispack = false;
  if (!FEncOpen) return 0;
  // n counts samples per channel: 4096 bytes of stereo are 1024. Input shorter than one such frame
  // gives 0 and ends the stream just as empty input does.
  const int n = int(srcLength / std::uint32_t(FOggCh * 2));
  const auto* s = reinterpret_cast<const std::int16_t*>(src);
  if (n > 0) {
    float** buf = e.vorbis_analysis_buffer(&Fvd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < FOggCh; ++c) buf[c][i] = float(s[size_t(i) * size_t(FOggCh) + size_t(c)]) / 32768.0f;
  }
  // No input ends the stream: the encoder flushes its last blocks.
  e.vorbis_analysis_wrote(&Fvd, n);
  int written = 0;
  ogg_packet op;
  ogg_page og;
  auto putPage = [&] { written += copyPage(og, dst + written); };
  while (e.vorbis_analysis_blockout(&Fvd, &Fvb) == 1) {
    // No packet is asked for here, because with the bitrate calls that follow it is flushpacket
    // that delivers it.
    e.vorbis_analysis(&Fvb, nullptr);
    e.vorbis_bitrate_addblock(&Fvb);
    while (e.vorbis_bitrate_flushpacket(&Fvd, &op) == 1) {
      if (FUseRaw) {
        ispack = true;
        // The packet's length in time from the granule positions (samples per channel).
        const std::int64_t duration = (op.granulepos - FLastGranule) * 10000000 / FEncRate;
        FLastGranule = op.granulepos;
        const std::int32_t len = std::int32_t(op.bytes);
        // A raw record is 8 bytes of duration, 4 of length, then the packet, so 100 bytes of data
        // take 112. One call may write several records in a row.
        std::memcpy(dst + written, &duration, 8);
        std::memcpy(dst + written + 8, &len, 4);
        std::memcpy(dst + written + 12, op.packet, size_t(op.bytes));
        written += 12 + len;
      } else {
        e.ogg_stream_packetin(&Fos, &op);
        while (e.ogg_stream_pageout(&Fos, &og) != 0) putPage();
      }
    }
  }
  // pageout releases a page only when enough has gathered, so a call may return 0; at the end the
  // unfinished page is forced out.
  if (!FUseRaw && n == 0)
    while (e.ogg_stream_flush(&Fos, &og) != 0) putPage();
  return written;
}
