// Subtitle frames to the main window: the stream's announcement before its first frame, then
// every frame, to the current stream (0) when the track is current and to its own number.
#include "demux/common/ClampedCast.h"
#include "demux/mkv/MkvInternal.h"
#include <QString>

namespace {
bool isCurrent(const Tdemuxer* demuxer, const Tmkv_track* t) { return demuxer->sub && demuxer->sub->id == t->tnum; }

QString languageText(const Tmkv_track* t) {
  char16_t lang[61];
  SetMkvLanguage(lang, t);
  return QString::fromUtf16(lang);
}

std::int64_t stopOf(std::int64_t start, double duration, std::int64_t none, std::int64_t offset) {
  return duration <= 0.01 ? none : ClampedCast<std::int64_t>(double(start) + duration * 1000.0 + double(offset));
}
}  // namespace

void post_mkv_caption_init(std::int32_t n, Tmkv_track* t, Tdemuxer* demuxer) {
  QByteArray init;
  const std::vector<std::uint8_t>& p = t->private_data;
  if (!p.empty()) {
    init = QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(p.size()));
    init.truncate(qsizetype(qstrnlen(init.constData(), std::size_t(init.size()))));
    if (p.size() >= 4 && !init.startsWith("\xEF\xBB\xBF")) init.prepend("\xEF\xBB\xBF");
  }
  const QString lang = languageText(t);
  PostCaptionTwice<TCaptionInitPost>(demuxer->mainwnd, WM_POSTCAPTIONINIT, isCurrent(demuxer, t), n,
                                     [&](TCaptionInitPost& r) {
                                       r.type = t->subtitle_type;
                                       r.lang = lang;
                                       r.init = init;
                                     });
}

void post_mkv_caption_sample(std::int32_t n, Tmkv_track* t, Tdemuxer* demuxer, const std::uint8_t* frame,
                             std::int64_t len, std::int64_t S, double D) {
  const std::int64_t offset = demuxer->sum_time / 10000;
  const bool current = isCurrent(demuxer, t);
  const std::int64_t start = S + offset;
  // Picture packets travel whole: decoded as text they would lose their bytes.
  if (t->subtitle_type == stVOBSUB || t->subtitle_type == stHDMVSUB) {
    const QByteArray data(reinterpret_cast<const char*>(frame), qsizetype(len));
    PostCaptionTwice<TVobSubCaptionPost>(demuxer->mainwnd, WM_POSTVOBSUBCAPTION, current, n, [&](TVobSubCaptionPost& r) {
      r.data = data;
      r.start = start;
      r.stop = stopOf(S, D, -1000, offset);
    });
    return;
  }
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(frame), qsizetype(len));
  PostCaptionTwice<TTextCaptionPost>(demuxer->mainwnd, WM_POSTTEXTCAPTION, current, n, [&](TTextCaptionPost& r) {
    r.text = text;
    r.start = start;
    r.stop = stopOf(S, D, -100, offset);
    r.type = t->subtitle_type;
  });
}

void post_mkv_subtitles_in_force(Tdemuxer* demuxer, std::int64_t from, std::int64_t readFrom) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  Tmkv_priv* root = MkvRoot(priv);
  if (!priv || !root) return;
  // A picture shows until the next one replaces it: the last one that started is the one in
  // force. Its block is found through the track's cues.
  auto cueMs = [&](const Tmkv_index& e) {
    return ClampedCast<std::int64_t>(double(e.iiTimecode) * double(priv->tc_scale) / 1e6) - priv->first_tc;
  };
  for (std::int64_t tnum = 0; tnum < Tmkv_priv::IndexedTracks && tnum < Tdemuxer::MaxStreamIds; ++tnum) {
    const Tmkv_track* t = demuxer->s_streams[tnum] ? FindMkvTrack(priv, tnum) : nullptr;
    if (!t || (t->subtitle_type != stVOBSUB && t->subtitle_type != stHDMVSUB)) continue;
    const Tmkv_index* last = nullptr;
    for (const Tmkv_index& e : root->indexes[std::size_t(tnum)])
      if (cueMs(e) <= from && (!last || e.iiTimecode >= last->iiTimecode)) last = &e;
    if (!last || (last->iiFilepos >= readFrom && cueMs(*last) >= priv->skip_to_timecode)) continue;
    read_mkv_block_at(demuxer, last->iiFilepos, tnum, from);
  }
}
