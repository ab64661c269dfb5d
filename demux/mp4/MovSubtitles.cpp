// Subtitle tracks: their headers, and the delivery of their samples to the main window while
// the audio and video packets are cut.
#include "demux/common/StreamReaders.h"
#include "demux/common/CaptionPosts.h"
#include "demux/mp4/MovInternal.h"
#include "platform/vcl/Stream.h"
#include "platform/win32/messages/WindowMessages.h"
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Registers a header for tracks that carry captions, then posts their samples to the main window
// as messages, a little ahead of playback. Header creation comes first, because it also stores the
// decoder configuration from which the VobSub palette text is later built. Delivery keeps its
// progress in the track's sample position and in the header's init flag, so repeated calls carry
// on where the last one ended.
constexpr std::int32_t kSubtitleHeaderType = 10;
constexpr std::int64_t kMaxSubtitleSample = 1 << 20;
// Zero bytes left after the sample data, so that text decoding finds a terminator even when a
// sample has none.
constexpr std::int32_t kSparePadding = 10;

// "lang(handler name)", at most 60 characters.
void setLanguage(Tdemux_sub_header* sh, const Tmov_track* t) {
  QString text = QString::fromUtf16(t->lang);
  if (!t->name.isEmpty()) text += QLatin1Char('(') + t->name + QLatin1Char(')');
  // The cut may take the closing bracket with it; the target array needs room for 61 units,
  // terminator included.
  text.truncate(60);
  std::copy_n(text.utf16(), text.size(), sh->lang);
  sh->lang[text.size()] = 0;
}

QString languageOf(const Tdemux_sub_header* sh) {
  const QString lang = QString::fromUtf16(sh->lang);
  return lang.isEmpty() ? QStringLiteral("eng") : lang;
}

// The VobSub index text for the track's 16-entry YUV palette.
QByteArray vobSubIndex(const Tmov_track* t) {
  std::int32_t width = 720, height = 576;
  // Both 16.16 fixed-point values must lie inside the data, hence at least 84 bytes; 0x02D00000 /
  // 65536 gives 720. Shorter data keeps 720x576.
  if (t->tkhd_data.size() > 79 + 4) {
    width = std::int32_t(ReadDwordBE(t->tkhd_data.data(), 76) / 65536);
    height = std::int32_t(ReadDwordBE(t->tkhd_data.data(), 80) / 65536);
  }
  QStringList colours;
  if (t->decoder_header.size() >= 64) {
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t* e = t->decoder_header.data() + 4 * i;
      // Stretches video-range luma to full range in integer arithmetic: 16 gives 0, and 235 gives
      // 55845 / 219 = 255.
      const double y = double(((e[1] * 255 - 4080) / 219) % 256);
      const double u = e[2] - 128.0, v = e[3] - 128.0;
      auto clip = [](double c) { return std::int32_t(std::clamp(c, 0.0, 255.0)); };
      colours << QString::asprintf("%.02x%.02x%.02x", clip(y + v * 1.4022), clip(y - u * 0.3456 - v * 0.7145),
                                   clip(y + u * 1.771));
    }
  }
  QString text = QStringLiteral("# VobSub index file, v7 (do not modify this line!)\n\r") +
                 QString::asprintf("size: %dx%d", width, height) + QStringLiteral("\n\r") +
                 QStringLiteral("palette: ") + colours.join(QLatin1Char(',')).toLower() + QStringLiteral("\n\r");
  return text.toLocal8Bit();
}

std::int64_t ms(std::int64_t time, std::int32_t timescale) {
  return std::int64_t(double(time) / timescale * 1000.0);
}

}  // namespace

void MovMakeSubtitleHeader(Tdemuxer* demuxer, Tmov_track* t) {
  bool make = false;
  if (t->fourcc == MovFourCC("mp4s") && t->stsd_data.size() >= 86) {
    Tes_descriptor es;
    if (read_es_descriptor(t->stsd_data.data() + 16, std::int64_t(t->stsd_data.size()) - 16, es) == 0 &&
        es.object_type == 0xE0) {
      t->decoder_header = es.decoder_config;
      make = true;
    }
  } else if (t->fourcc == MovFourCC("tx3g") || t->fourcc == MovFourCC("text")) {
    make = true;
  }
  if (!make) return;
  Tdemux_sub_header* sh = NewSubHeader(demuxer, t->id, kSubtitleHeaderType);
  if (!sh) return;
  setLanguage(sh, t);
  // The first subtitle track becomes the current one only while none is chosen. Delivery uses this
  // id as an index into the track list.
  if (demuxer->sub && demuxer->sub->id < 0) demuxer->sub->id = t->id;
}

void MovDeliverSubtitles(Tdemuxer* demuxer, double P) {
  Tmov_priv* priv = MovPriv(demuxer);
  if (!priv || !demuxer->sub || demuxer->sub->id < 0 || demuxer->sub->id >= priv->track_count) return;
  const Tmov_track* currentTrack = priv->tracks[std::size_t(demuxer->sub->id)];
  TStream* s = demuxer->stream;
  const HWND window = demuxer->mainwnd;
  // From 100 ns units to the milliseconds used by captions: 25,000,000 becomes 2500.
  const std::int64_t offset = demuxer->sum_time / 10000;
  const std::int64_t savedPos = StreamTell(s);
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < priv->track_count; ++i) {
    Tdemux_sub_header* sh = demuxer->s_streams[i];
    if (!sh) continue;
    // Counted before the track check, so a header without a track still takes up its number.
    ++n;
    Tmov_track* t = priv->tracks[std::size_t(i)];
    if (!t) continue;
    const bool current = t == currentTrack;
    const bool vobsub = t->fourcc == MovFourCC("mp4s");
    const auto count = std::int64_t(t->samples.size());
    // Posts what starts up to ten seconds after P: at P = 5, samples up to 15 s. Samples of every
    // subtitle track go out, not just the current one's.
    while (t->pos >= 0 && t->pos < count &&
           double(t->samples[std::size_t(t->pos)].time) / t->timescale <= P + 10) {
      const Tmov_sample& sample = t->samples[std::size_t(t->pos)];
      const std::int64_t size = std::min<std::int64_t>(sample.size, kMaxSubtitleSample);
      QByteArray data(qsizetype(size + kSparePadding), '\0');
      // A short read shrinks the buffer to the bytes received plus the padding; a negative result
      // counts as none.
      if (StreamSeek(s, sample.pos)) data.truncate(qsizetype(std::max(StreamRead(s, data.data(), std::int32_t(size)), 0)) + kSparePadding);
      const qsizetype got = data.size() - kSparePadding;
      std::int64_t start = ms(sample.time, t->timescale);
      // A caption ends 100 ms before the next one starts: next at 4000, stop at 3900. The last
      // sample has no successor and gets 0.
      const std::int64_t stop =
          t->pos + 1 >= count ? 0 : ms(t->samples[std::size_t(t->pos + 1)].time, t->timescale) - 100;
      // The offset is left off a stop of 0, so that value reaches the window unchanged.
      const std::int64_t shiftedStop = stop > 0 ? stop + offset : stop;
      if (vobsub) {
        // The init message goes out once per header, ahead of its first caption.
        if (sh->inited == 0) {
          sh->inited = 1;
          const QByteArray index = vobSubIndex(t);
          const QString lang = languageOf(sh);
          PostCaptionTwice<TCaptionInitPost>(window, WM_POSTCAPTIONINIT, current, n, [&](TCaptionInitPost& r) {
            r.type = stVOBSUB;
            r.lang = lang;
            r.init = index;
          });
        }
        PostCaptionTwice<TVobSubCaptionPost>(window, WM_POSTVOBSUBCAPTION, current, n, [&](TVobSubCaptionPost& r) {
          r.data = data.left(got);
          r.start = start + offset;
          r.stop = shiftedStop;
        });
      } else {
        if (sh->inited == 0) {
          sh->inited = 1;
          const QString lang = languageOf(sh);
          PostCaptionTwice<TCaptionInitPost>(window, WM_POSTCAPTIONINIT, current, n, [&](TCaptionInitPost& r) {
            r.type = stText;
            r.lang = lang;
          });
        }
        // Skips the two-byte length before the text, or less if the sample is shorter; decoding
        // then runs to the first zero byte.
        const QString text = QString::fromUtf8(data.constData() + std::min<qsizetype>(2, got));
        if (start == 0) start = 1;
        PostCaptionTwice<TTextCaptionPost>(window, WM_POSTTEXTCAPTION, current, n, [&](TTextCaptionPost& r) {
          r.text = text;
          r.start = start + offset;
          r.stop = shiftedStop;
          r.type = stText;
        });
      }
      // Advances even when nothing could be read, so a bad sample cannot hold up the loop.
      ++t->pos;
    }
  }
  // The caption reads moved the shared stream; packet reading resumes from the saved position.
  StreamSeek(s, savedPos);
}
