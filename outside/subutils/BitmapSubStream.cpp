#include "outside/subutils/BitmapSubStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t kOpenEnded = 10000;  // ms an entry without an end is shown
constexpr int kMaxSide = 8192;

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(be16(p)) << 16 | be16(p + 2); }

}  // namespace

TBitmapSubStream::TBitmapSubStream(int codecId, const QByteArray& header, const QString& language)
    : TLibSubStream(language), FCodecId(codecId) {
  const AVCodec* codec = avcodec_find_decoder(AVCodecID(codecId));
  if (!codec) return;
  FContext = avcodec_alloc_context3(codec);
  if (!FContext) return;
  if (!header.isEmpty()) {
    FContext->extradata = static_cast<std::uint8_t*>(av_mallocz(std::size_t(header.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (FContext->extradata) {
      std::memcpy(FContext->extradata, header.constData(), std::size_t(header.size()));
      FContext->extradata_size = int(header.size());
    }
  }
  FContext->pkt_timebase = AVRational{1, 1000};
  if (avcodec_open2(FContext, codec, nullptr) < 0) avcodec_free_context(&FContext);
  if (FContext && FContext->width > 0 && FContext->height > 0) FFrame = SIZE{FContext->width, FContext->height};
}

TBitmapSubStream::~TBitmapSubStream() {
  if (FContext) avcodec_free_context(&FContext);
}

bool TBitmapSubStream::inspect(const QByteArray& packet, bool& shows, bool& epochStart) {
  shows = true;
  epochStart = true;
  const auto* p = reinterpret_cast<const std::uint8_t*>(packet.constData());
  const qsizetype n = packet.size();
  // Segments: type, 16-bit size, payload. The composition segment tells whether the set shows
  // objects and whether it refreshes everything.
  for (qsizetype at = 0; at + 3 <= n;) {
    const int type = p[at], size = be16(p + at + 1);
    if (at + 3 + size > n) return false;
    if (type == 0x16 && size >= 11) {
      const std::uint8_t* pcs = p + at + 3;
      epochStart = (pcs[7] & 0xC0) != 0;
      shows = pcs[10] > 0;
      return true;
    }
    at += 3 + size;
  }
  return false;
}

void TBitmapSubStream::addDisplaySet(const QByteArray& packet, std::int64_t startMs, std::int64_t stopMs) {
  bool shows = true, epoch = true;
  if (FCodecId == AV_CODEC_ID_HDMV_PGS_SUBTITLE && !inspect(packet, shows, epoch)) return;
  // Sets mostly come in order; one that does not goes where its start puts it.
  const auto at = std::upper_bound(FEntries.begin(), FEntries.end(), startMs,
                                   [](std::int64_t t, const TEntry& e) { return t < e.start; });
  // A set read twice (the stream read again over the same place) is kept once.
  for (auto k = at; k != FEntries.begin() && std::prev(k)->start == startMs; --k)
    if (std::prev(k)->packet == packet) return;
  // Each set ends the one shown before it; a set that shows nothing only ends it.
  if (at != FEntries.begin() && std::prev(at)->stop > startMs) std::prev(at)->stop = std::max(std::prev(at)->start, startMs);
  const auto end = std::upper_bound(FEnds.begin(), FEnds.end(), startMs);
  if (!shows) {
    if (end == FEnds.begin() || *std::prev(end) != startMs) FEnds.insert(end, startMs);
    return;
  }
  TEntry e;
  e.start = startMs;
  e.stop = stopMs > startMs ? stopMs : startMs + kOpenEnded;
  // ... and is itself ended by the next set after it, when that came first.
  if (at != FEntries.end()) e.stop = std::min(e.stop, at->start);
  if (end != FEnds.end()) e.stop = std::min(e.stop, *end);
  e.packet = packet;
  e.epochStart = epoch;
  FEntries.insert(at, std::move(e));
}

void TBitmapSubStream::addSegments(const std::uint8_t* p, qsizetype n, std::int64_t startMs, std::int64_t stopMs,
                                   std::vector<TDisplaySet>& done) {
  for (qsizetype at = 0; at + 3 <= n;) {
    const int type = p[at], size = be16(p + at + 1);
    if (at + 3 + size > n) break;
    const char* segment = reinterpret_cast<const char*>(p + at);
    at += 3 + size;
    if (type == 0x16) {
      // A composition opens a set; one still open without its end is dropped, as a decoder would.
      FPendingSet = QByteArray(segment, 3 + size);
      FPendingStart = startMs;
      FPendingStop = stopMs;
    } else if (!FPendingSet.isEmpty()) {
      FPendingSet.append(segment, 3 + size);
    }
    if (type == 0x80 && !FPendingSet.isEmpty()) {
      done.push_back({FPendingSet, FPendingStart, FPendingStop});
      FPendingSet.clear();
    }
  }
}

bool TBitmapSubStream::LoadSup(const QByteArray& file) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(file.constData());
  const qsizetype n = file.size();
  std::lock_guard<std::mutex> l(FLock);
  std::vector<TDisplaySet> sets;
  for (qsizetype at = 0; at + 13 <= n;) {
    if (p[at] != 'P' || p[at + 1] != 'G') break;
    const std::int64_t pts = be32(p + at + 2);
    const int size = be16(p + at + 11);
    if (at + 13 + size > n) break;
    addSegments(p + at + 10, 3 + size, pts / 90, -1, sets);
    at += 13 + size;
  }
  // A file's sets go in once in the order of their times, however the file has them.
  std::stable_sort(sets.begin(), sets.end(), [](const TDisplaySet& a, const TDisplaySet& b) { return a.start < b.start; });
  for (const TDisplaySet& set : sets) addDisplaySet(set.bytes, set.start, set.stop);
  return !FEntries.empty();
}

void TBitmapSubStream::Times(int i, std::int64_t& start, std::int64_t& stop) const {
  std::lock_guard<std::mutex> l(FLock);
  start = stop = 0;
  if (i < 0 || i >= int(FEntries.size())) return;
  start = FEntries[std::size_t(i)].start;
  stop = FEntries[std::size_t(i)].stop;
}

void TBitmapSubStream::Add(const void* data, int length, std::int64_t start, std::int64_t stop) {
  if (!data || length <= 0) return;
  std::lock_guard<std::mutex> l(FLock);
  const std::int64_t s = start / 10000, e = stop / 10000;
  // Blu-ray samples hold a display set whole, a segment of it or any part between (as muxers
  // write them); DVD sub-pictures are whole in each sample.
  if (FCodecId == AV_CODEC_ID_HDMV_PGS_SUBTITLE) {
    std::vector<TDisplaySet> done;
    addSegments(static_cast<const std::uint8_t*>(data), length, s, e, done);
    for (const TDisplaySet& set : done) addDisplaySet(set.bytes, set.start, set.stop);
  } else {
    addDisplaySet(QByteArray(static_cast<const char*>(data), length), s, e);
  }
  FDecoded = -1;
}

bool TBitmapSubStream::decode(int index) {
  if (index == FDecoded) return true;
  FPictures.clear();
  FDecoded = -1;
  if (!FContext || index < 0 || index >= int(FEntries.size())) return false;
  // Display sets may build on the ones before them since the last refresh point.
  int first = index;
  while (first > 0 && !FEntries[std::size_t(first)].epochStart) --first;
  avcodec_flush_buffers(FContext);
  AVPacket* pkt = av_packet_alloc();
  if (!pkt) return false;
  bool ok = false;
  for (int k = first; k <= index; ++k) {
    const QByteArray& bytes = FEntries[std::size_t(k)].packet;
    if (av_new_packet(pkt, int(bytes.size())) < 0) break;
    std::memcpy(pkt->data, bytes.constData(), std::size_t(bytes.size()));
    pkt->pts = FEntries[std::size_t(k)].start;
    AVSubtitle sub{};
    int got = 0;
    const int r = avcodec_decode_subtitle2(FContext, &sub, &got, pkt);
    av_packet_unref(pkt);
    if (r < 0 || !got) continue;
    if (k == index) {
      for (unsigned i = 0; i < sub.num_rects; ++i) {
        const AVSubtitleRect* rect = sub.rects[i];
        if (rect->type != SUBTITLE_BITMAP || rect->w <= 0 || rect->h <= 0 || rect->w > kMaxSide || rect->h > kMaxSide ||
            !rect->data[0] || !rect->data[1])
          continue;
        TPicture pic;
        pic.rect = RECT{rect->x, rect->y, rect->x + rect->w, rect->y + rect->h};
        pic.pixels.resize(std::size_t(rect->w) * std::size_t(rect->h));
        const auto* palette = reinterpret_cast<const std::uint32_t*>(rect->data[1]);
        const int colours = std::clamp(rect->nb_colors, 1, 256);
        for (int y = 0; y < rect->h; ++y)
          for (int x = 0; x < rect->w; ++x) {
            const int c = rect->data[0][std::ptrdiff_t(y) * rect->linesize[0] + x];
            // The palette is 0xAARRGGBB, as the layer's pixels are.
            pic.pixels[std::size_t(y) * std::size_t(rect->w) + std::size_t(x)] = c < colours ? palette[c] : 0;
          }
        FPictures.push_back(std::move(pic));
      }
      ok = true;
    }
    avsubtitle_free(&sub);
  }
  av_packet_free(&pkt);
  if (FContext->width > 0 && FContext->height > 0) FFrame = SIZE{FContext->width, FContext->height};
  if (ok) FDecoded = index;
  return ok;
}

BOOL TBitmapSubStream::GetPictureSize(SIZE* size) {
  std::lock_guard<std::mutex> l(FLock);
  if (FFrame.cx <= 0 && !FEntries.empty()) decode(0);
  // Drawn for the caller's area, the frame laid onto the video in it; the frame is told for
  // those who show the subtitle at its own size.
  if (size && FFrame.cx > 0 && FFrame.cy > 0) *size = FFrame;
  return TRUE;
}

HRESULT TBitmapSubStream::Render(std::uint32_t* bits, int width, int height, int pitch, const RECT& videoRect,
                                 const RECT&, std::int64_t time, double) {
  if (!bits || width <= 0 || height <= 0) return E_INVALIDARG;
  std::lock_guard<std::mutex> l(FLock);
  const std::int64_t ms = time / 10000;
  int due = -1;
  for (int i = 0; i < int(FEntries.size()) && FEntries[std::size_t(i)].start <= ms; ++i)
    if (ms < FEntries[std::size_t(i)].stop) due = i;
  if (due < 0 || !decode(due)) return S_FALSE;
  // The subtitle's frame is the picture: it is scaled onto the video's rectangle (the whole
  // target when none is given), black bars left out.
  const bool video = videoRect.right > videoRect.left && videoRect.bottom > videoRect.top;
  const RECT v = video ? videoRect : RECT{0, 0, width, height};
  const std::int64_t vw = v.right - v.left, vh = v.bottom - v.top;
  const std::int64_t fw = FFrame.cx > 0 ? FFrame.cx : vw, fh = FFrame.cy > 0 ? FFrame.cy : vh;
  for (const TPicture& pic : FPictures) {
    const RECT r{LONG(v.left + pic.rect.left * vw / fw), LONG(v.top + pic.rect.top * vh / fh),
                 LONG(v.left + pic.rect.right * vw / fw), LONG(v.top + pic.rect.bottom * vh / fh)};
    StretchSubImage(pic.pixels.data(), pic.rect.right - pic.rect.left, pic.rect.bottom - pic.rect.top, bits, width,
                    height, pitch, r, FScratch);
  }
  return S_OK;
}
