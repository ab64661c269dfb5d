// The Tracks element: one track record per TrackEntry.
#include "demux/mkv/MkvInternal.h"
#include <QString>
#include <algorithm>
#include <memory>

namespace {

// Called for every codec id, so video and audio tracks come out as stText too: the type means
// something only on a subtitle track. An unlisted subtitle id is likewise treated as plain text.
TSubTitleType subtitleTypeOf(const std::string& id) {
  struct Entry {
    const char* id;
    TSubTitleType type;
  };
  static const Entry kTypes[] = {{"S_VOBSUB", stVOBSUB},   {"S_TEXT/SSA", stSSA},   {"S_SSA", stSSA},
                                 {"S_TEXT/ASS", stASS},    {"S_ASS", stASS},        {"S_TEXT/SSF", stSSF},
                                 {"S_SSF", stSSF},         {"S_TEXT/USF", stUSF},   {"S_TEXT/ASCII", stText},
                                 {"S_TEXT/UTF8", stText},  {"S_HDMV/PGS", stHDMVSUB}};
  for (const Entry& e : kTypes)
    if (id == e.id) return e.type;
  return stText;
}

// A false from the callback makes readTrackEntry give up the whole entry, not just this element.
bool readVideo(TStream* s, std::int64_t end, Tmkv_track* t) {
  return EbmlForEachChild(s, end, [&](const TEbmlElement& c) {
    std::uint64_t v = 0;
    auto uint = [&](std::int64_t& field) {
      if (!EbmlUint(s, c.size, v)) return false;
      // The cap of 2^30 lets make_mkv_video_header narrow these fields to 32 bits without changing
      // them.
      field = std::int64_t(std::min<std::uint64_t>(v, 1u << 30));
      return true;
    };
    switch (c.id) {
      case 0xB0: return uint(t->v_width);
      case 0xBA: return uint(t->v_height);
      case 0x54B0: return uint(t->v_dwidth);
      case 0x54BA: return uint(t->v_dheight);
      case 0x54B3: return uint(t->asp);
      case 0x53B8:
        if (EbmlUint(s, c.size, v)) t->v_streomode = std::int64_t(std::min<std::uint64_t>(v, 255));
        return true;  // an invalid stereo mode is ignored
      case 0x2383E3: {
        double f = 0;
        if (!EbmlFloat(s, c.size, f)) return false;
        t->v_frate = f;
        // The entry's default duration writes the same two fields, so whichever element comes
        // later in the file wins.
        if (f > 0) t->default_duration = 1.0 / f;
        return true;
      }
      default: return true;
    }
  });
}

bool readAudio(TStream* s, std::int64_t end, Tmkv_track* t) {
  return EbmlForEachChild(s, end, [&](const TEbmlElement& c) {
    std::uint64_t v = 0;
    switch (c.id) {
      case 0x9F:
        if (!EbmlUint(s, c.size, v)) return false;
        t->a_channels = std::int64_t(std::min<std::uint64_t>(v, 255));
        return true;
      case 0xB5: return EbmlFloat(s, c.size, t->a_sfreq);
      case 0x6264:
        if (!EbmlUint(s, c.size, v)) return false;
        t->a_bps = std::int64_t(std::min<std::uint64_t>(v, 64));
        return true;
      default: return true;
    }
  });
}

// One TrackEntry; nil when a value in it is invalid.
Tmkv_track* readTrackEntry(TStream* s, std::int64_t end) {
  // Owned here until release() at the end, so an entry given up halfway is freed.
  auto t = std::make_unique<Tmkv_track>();
  const bool ok = EbmlForEachChild(s, end, [&](const TEbmlElement& c) {
    std::uint64_t v = 0;
    switch (c.id) {
      case 0xD7:
        if (!EbmlUint(s, c.size, v)) return false;
        // The cap keeps an enormous number positive in 64 bits; it then fails the range checks on
        // stream ids instead of turning negative.
        t->tnum = std::int64_t(std::min<std::uint64_t>(v, 1ull << 62));
        return true;
      case 0x83:
        if (!EbmlUint(s, c.size, v)) return false;
        t->_type = std::int32_t(std::min<std::uint64_t>(v, 255));
        return true;
      case 0x86:
        if (!EbmlString(s, c.size, t->codec_id)) return false;
        t->ms_compat = t->codec_id == "V_MS/VFW/FOURCC" || t->codec_id == "A_MS/ACM";
        t->subtitle_type = subtitleTypeOf(t->codec_id);
        return true;
      case 0x88:
        if (!EbmlUint(s, c.size, v)) return false;
        t->default_track = v != 0;
        return true;
      case 0xE0: return readVideo(s, c.end(), t.get());
      case 0xE1: return readAudio(s, c.end(), t.get());
      // An unreadable name is ignored, since it only adds to the language text.
      case 0x536E: EbmlString(s, c.size, t->Name); return true;
      case 0x63A2: return EbmlBytes(s, c.size, t->private_data);
      case 0x6D80: return parse_mkv_content_encodings(s, c.end(), t.get());
      case 0x22B59C: return EbmlString(s, c.size, t->language);
      case 0x23E383:
        if (!EbmlUint(s, c.size, v)) return false;
        // Nanoseconds per frame: 40000000 gives 25 frames per second and 0.04 s. Zero is skipped,
        // as it would divide by zero.
        if (v != 0) {
          t->v_frate = 1e9 / double(v);
          t->default_duration = double(v) / 1e9;
        }
        return true;
      default: return true;
    }
  });
  return ok ? t.release() : nullptr;
}

}  // namespace

// New records are gathered first and replace the old ones only if there is at least one. An
// invalid entry stops the reading, but the tracks before it are still installed: if the second of
// three is bad, root gets the first and the result is false. Ownership of the records passes to
// root->tracks.
bool parse_mkv_tracks(Tdemuxer* demuxer, std::int64_t end) {
  TStream* s = demuxer->stream;
  std::vector<Tmkv_track*> tracks;
  bool failed = false;
  EbmlForEachChild(s, end, [&](const TEbmlElement& c) {
    if (c.id != 0xAE) return true;
    Tmkv_track* t = readTrackEntry(s, c.end());
    if (!t) {
      failed = true;
      return false;
    }
    tracks.push_back(t);
    return true;
  });
  Tmkv_priv* root = MkvRoot(MkvPriv(demuxer));
  if (!tracks.empty()) {
    FreeMkvTracks(root->tracks);
    root->tracks = std::move(tracks);
  }
  return !failed;
}

// Yields "eng[Commentary]", or the language alone when the track has no name. The array is taken
// by reference so that its size is checked at compile time: 60 UTF-16 units and the closing zero
// fill it exactly.
void SetMkvLanguage(char16_t (&lang)[61], const Tmkv_track* t) {
  QString text = QString::fromStdString(t->language);
  if (!t->Name.empty()) text += QLatin1Char('[') + QString::fromUtf8(t->Name.data(), qsizetype(t->Name.size())) + QLatin1Char(']');
  text.truncate(60);
  std::copy_n(text.utf16(), text.size(), lang);
  lang[text.size()] = 0;
}
