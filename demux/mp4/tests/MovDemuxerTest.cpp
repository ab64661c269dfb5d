// Packets, times, seeking and damaged files, against ffprobe's view of files the ffmpeg tool made.
//
// Time rule used throughout: a packet's time in 100 ns is Round(pts seconds × 10^7). Video and
// audio times carry the edit list's shift exactly as ffprobe's pts do (the encoder's priming
// samples before 0).
#include "MovTestSupport.h"
#include "demux/mp4/MovInternal.h"
#include "foundation/streams/Int64List.h"
#include "tests/support/TestChildProcess.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>

namespace {

std::int64_t to100ns(double seconds) { return std::llround(seconds * 1e7); }

#define REQUIRE_FIXTURES() \
  if (FixtureDir().isEmpty()) GTEST_SKIP() << "ffmpeg not installed"

void expectStreamMatches(Tdemux_stream* ds, const TProbeStream& probe, bool video, const char* file) {
  SCOPED_TRACE(std::string(file) + (video ? " video" : " audio"));
  const std::vector<TDemuxedPacket> got = DrainStream(ds);
  ASSERT_EQ(got.size(), probe.packets.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("packet " + std::to_string(i));
    EXPECT_EQ(got[i].len, probe.packets[i].size);
    EXPECT_EQ(got[i].flags != 0, probe.packets[i].key);
    EXPECT_NEAR(double(to100ns(got[i].pts)), double(probe.packets[i].pts100ns), 1.0);
  }
}

TEST(MovDemuxer, PacketsMatchFfprobeStreamByStream) {
  REQUIRE_FIXTURES();
  for (const char* name : {"h264_aac.mp4", "h264_aac.mov", "mpeg4_mp3.mp4", "mpeg4_mp3.mov", "edit.mp4", "edit_bframe.mp4",
                           "faststart.mp4", "subs.mp4"}) {
    SCOPED_TRACE(name);
    const auto probe = ProbePackets(Fixture(name));
    TDemuxerPtr d = OpenMovFile(Fixture(name));
    ASSERT_TRUE(d);
    ASSERT_GE(d->video->id, 0);
    ASSERT_GE(d->audio->id, 0);
    EXPECT_EQ(probe.at(d->video->id).codecType, QStringLiteral("video"));
    EXPECT_EQ(probe.at(d->audio->id).codecType, QStringLiteral("audio"));
    expectStreamMatches(d->video, probe.at(d->video->id), true, name);
    expectStreamMatches(d->audio, probe.at(d->audio->id), false, name);
  }
}

TEST(MovDemuxer, StreamHeadersForTheDecoders) {
  REQUIRE_FIXTURES();
  struct Case {
    const char* file;
    std::uint32_t videoFormat;
    std::uint32_t audioFormat;
    WORD waveTag;
    WORD channels;  // MP4 descriptions of MP3 say 2 whatever the stream holds
  };
  const Case cases[] = {
      {"h264_aac.mp4", MovFourCC("AVC1"), 255, 255, 1},
      {"h264_aac.mov", MovFourCC("AVC1"), 255, 255, 1},
      {"mpeg4_mp3.mp4", MovFourCC("MP4V"), 80, 85, 2},
      {"mpeg4_mp3.mov", MovFourCC("MP4V"), 85, 85, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TDemuxerPtr d = OpenMovFile(Fixture(c.file));
    ASSERT_TRUE(d);
    auto* v = static_cast<Tdemux_video_header*>(d->video->sh);
    auto* a = static_cast<Tdemux_audio_header*>(d->audio->sh);
    ASSERT_TRUE(v && a && v->bih && a->wf);
    EXPECT_EQ(v->format, c.videoFormat);
    EXPECT_EQ(v->bih->biCompression, c.videoFormat);
    EXPECT_EQ(v->bih->biWidth, 96);
    EXPECT_EQ(v->bih->biHeight, 64);
    EXPECT_DOUBLE_EQ(v->fps, 25.0);
    EXPECT_EQ(a->format, c.audioFormat);
    EXPECT_EQ(a->wf->wFormatTag, c.waveTag);
    EXPECT_EQ(a->wf->nSamplesPerSec, 44100u);
    EXPECT_EQ(a->wf->nChannels, c.channels);
    EXPECT_EQ(a->wf_len, std::int32_t(sizeof(WAVEFORMATEX)) + a->wf->cbSize);
    if (c.videoFormat == MovFourCC("AVC1")) {
      // avcC behind the 40-byte header: version 1, then profile and level.
      ASSERT_GT(v->bih->biSize, 47u);
      const auto* avcc = reinterpret_cast<const std::uint8_t*>(v->bih) + 40;
      EXPECT_EQ(avcc[0], 1);
    }
    if (c.waveTag == 255) {
      // The AAC configuration of a mono 44.1 kHz LC stream, as the description (v0 esds, or
      // the QuickTime v1 wave/frma/esds layout) carries it.
      ASSERT_GE(a->wf->cbSize, 2);
      const auto* asc = reinterpret_cast<const std::uint8_t*>(a->wf) + sizeof(WAVEFORMATEX);
      EXPECT_EQ(asc[0], 0x12);
      EXPECT_EQ(asc[1], 0x08);
      ASSERT_EQ(a->codec_header_len, a->wf->cbSize);
      EXPECT_EQ(std::memcmp(a->codec_header, asc, a->wf->cbSize), 0);
    }
    if (c.waveTag == 85) {
      EXPECT_EQ(a->wf->nAvgBytesPerSec, 64000u / 8);
      EXPECT_EQ(a->wf->wBitsPerSample, 0);
    }
    double length = 0;
    EXPECT_EQ(mov_demux_control(d.get(), DemuxCtrlTimeLength, &length), DemuxCtrlExact);
    EXPECT_NEAR(length, 2.0, 0.1);
    EXPECT_EQ(mov_demux_control(d.get(), 3, &length), DemuxCtrlNotImplemented);
  }
}

// ffmpeg's own decode of a file's audio to 16-bit little-endian samples.
QByteArray decodedPcm(const char* name) {
  const QString raw = FixtureDir() + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".raw");
  const int rc = RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                              QStringLiteral("-i"), Fixture(name), QStringLiteral("-f"),
                                                              QStringLiteral("s16le"), QStringLiteral("-c:a"),
                                                              QStringLiteral("pcm_s16le"), raw}, nullptr, 60000);
  return rc == 0 ? ReadWholeFile(raw) : QByteArray();
}

TEST(MovDemuxer, StoredPcmComesOutAs16BitLittleEndian) {
  REQUIRE_FIXTURES();
  struct Case {
    const char* file;
    std::uint32_t format;
    std::int32_t tolerance;  // ffmpeg rounds float samples where the demuxer truncates
  };
  const Case cases[] = {
      {"mpeg4_twos.mov", MovFourCC("twos"), 0}, {"pcm_s16le.mov", 1, 0},
      {"pcm_s24be.mov", MovFourCC("in24"), 0},  {"pcm_s24le.mov", MovFourCC("in24"), 0},
      {"pcm_s32be.mov", MovFourCC("in32"), 0},  {"pcm_f32be.mov", MovFourCC("fl32"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TDemuxerPtr d = OpenMovFile(Fixture(c.file));
    ASSERT_TRUE(d);
    auto* a = static_cast<Tdemux_audio_header*>(d->audio->sh);
    ASSERT_TRUE(a && a->wf);
    EXPECT_EQ(a->format, c.format);
    EXPECT_EQ(a->wf->wFormatTag, 1);
    EXPECT_EQ(a->wf->wBitsPerSample, 16);
    EXPECT_EQ(a->wf->nBlockAlign, 2 * a->wf->nChannels);
    QByteArray pcm;
    for (const auto& p : DrainStream(d->audio)) pcm += p.data;
    const QByteArray oracle = decodedPcm(c.file);
    ASSERT_EQ(pcm.size(), oracle.size());
    std::int32_t worst = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
      const auto ours = std::int16_t(std::uint8_t(pcm[i]) | std::uint8_t(pcm[i + 1]) << 8);
      const auto theirs = std::int16_t(std::uint8_t(oracle[i]) | std::uint8_t(oracle[i + 1]) << 8);
      worst = std::max(worst, std::abs(std::int32_t(ours) - theirs));
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

// The key frame nearest to t (the later one at equal distance), from ffprobe's list; at 0 or
// before, the first key frame.
std::int64_t nearestKey(const TProbeStream& video, std::int64_t t) {
  std::optional<std::int64_t> best;
  for (const auto& p : video.packets) {
    if (!p.key) continue;
    if (t <= 0) return p.pts100ns;
    if (!best || std::llabs(p.pts100ns - t) <= std::llabs(*best - t)) best = p.pts100ns;
  }
  return best.value_or(-1);
}

TEST(MovDemuxer, SeekingLandsOnTheNearestKeyFrameAndPastTheEndOnNothing) {
  REQUIRE_FIXTURES();
  for (const char* name : {"h264_aac.mp4", "edit.mp4", "edit_bframe.mp4"}) {
    SCOPED_TRACE(name);
    const auto probe = ProbePackets(Fixture(name));
    TDemuxerPtr d = OpenMovFile(Fixture(name));
    ASSERT_TRUE(d);
    const TProbeStream& video = probe.at(d->video->id);
    for (double target : {0.0, 0.9, 1.0, 1.1, 0.3, 1.9}) {
      SCOPED_TRACE(target);
      const std::int64_t key = nearestKey(video, to100ns(target));
      const double reached = SeekDemuxer(d.get(), SeekAbsolute, 0, target);
      // Past the last picture's end (edit.mp4 lasts 1.5 s) nothing is left to play.
      std::int64_t end = 0;
      for (const auto& p : video.packets) end = std::max(end, p.pts100ns);
      if (to100ns(target) > end + 400000) {
        EXPECT_TRUE(DrainStream(d->video, 1).empty());
        continue;
      }
      // A key frame before the first edit reaches a negative time; the answer stays at 0 or above.
      EXPECT_NEAR(double(to100ns(reached)), double(std::max<std::int64_t>(std::min(to100ns(target), key), 0)), 1.0);
      const auto v = DrainStream(d->video, 1);
      ASSERT_EQ(v.size(), 1u);
      EXPECT_EQ(v[0].flags, 1);
      EXPECT_NEAR(double(to100ns(v[0].pts)), double(key), 1.0);
      // Audio starts at the sample that holds the video key frame's time; from the start, at its
      // first sample (which an edit may put before the first picture).
      const auto a = DrainStream(d->audio, 1);
      ASSERT_EQ(a.size(), 1u);
      if (target > 0) {
        EXPECT_LE(a[0].pts, std::max(v[0].pts, 0.0) + 1e-9);
        EXPECT_GT(a[0].pts, v[0].pts - 1024.0 / 44100 - 1e-9);
      }
    }
  }
}

// A seek to the start (or before it) starts every track at its first sample, whatever key
// frame lies nearest to 0: the packets are then exactly those read straight after the open.
TEST(MovDemuxer, SeekToTheStartReplaysEveryTrackFromItsFirstSample) {
  REQUIRE_FIXTURES();
  for (const char* name : {"h264_aac.mp4", "h264_aac.mov", "h264_aac_noedit.mp4", "mpeg4_mp3.mp4", "edit.mp4",
                           "edit_bframe.mp4", "faststart.mp4", "mpeg4_twos.mov"}) {
    for (double target : {0.0, -1.0}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(target));
      TDemuxerPtr d = OpenMovFile(Fixture(name));
      ASSERT_TRUE(d);
      const auto video = DrainStream(d->video);
      const auto audio = DrainStream(d->audio);
      ASSERT_FALSE(video.empty());
      ASSERT_FALSE(audio.empty());
      EXPECT_EQ(video.front().flags, 1);
      SeekDemuxer(d.get(), SeekAbsolute, 0, 1.5);
      EXPECT_DOUBLE_EQ(SeekDemuxer(d.get(), SeekAbsolute, 0, target), 0.0);
      for (auto [ds, first] : {std::pair{d->video, &video}, std::pair{d->audio, &audio}}) {
        const auto again = DrainStream(ds);
        ASSERT_EQ(again.size(), first->size());
        for (std::size_t i = 0; i < again.size(); ++i) {
          EXPECT_EQ(again[i].pts, (*first)[i].pts) << "packet " << i;
          EXPECT_EQ(again[i].data, (*first)[i].data) << "packet " << i;
        }
      }
    }
  }
}

TEST(MovDemuxer, RelativeAndFractionSeeks) {
  REQUIRE_FIXTURES();
  const auto probe = ProbePackets(Fixture("h264_aac.mp4"));
  TDemuxerPtr d = OpenMovFile(Fixture("h264_aac.mp4"));
  ASSERT_TRUE(d);
  const TProbeStream& video = probe.at(d->video->id);
  EXPECT_NEAR(SeekDemuxer(d.get(), SeekAbsolute, 0, 0.8), 0.8, 1e-9);
  // Relative: 0.4 s on from the current sample's stored time, which is 0.08 s (the
  // composition delay the edit list hides) later than the key frame's presentation time.
  const std::int64_t key = nearestKey(video, to100ns(0.8 + 0.08 + 0.4));
  EXPECT_NEAR(double(to100ns(SeekDemuxer(d.get(), 0, 0, 0.4))), double(key), 1.0);
  EXPECT_NEAR(double(to100ns(DrainStream(d->video, 1).at(0).pts)), double(key), 1.0);
  // Half of the track length.
  EXPECT_NEAR(SeekDemuxer(d.get(), SeekAbsolute | SeekFraction, 0, 0.5), 1.0, 1e-9);
  EXPECT_NEAR(double(to100ns(DrainStream(d->video, 1).at(0).pts)), double(nearestKey(video, to100ns(1.0))), 1.0);
}

TEST(MovDemuxer, KeyFrameListHasEverySyncSample) {
  REQUIRE_FIXTURES();
  const auto probe = ProbePackets(Fixture("edit.mp4"));
  TDemuxerPtr d = OpenMovFile(Fixture("edit.mp4"));
  ASSERT_TRUE(d);
  std::vector<std::int64_t> keys;
  for (const auto& p : probe.at(d->video->id).packets)
    if (p.key) keys.push_back(p.pts100ns + 5);
  ASSERT_GT(keys.size(), 3u);
  TInt64List list;
  mov_demux_keyframe(d.get(), &list, 5);
  ASSERT_EQ(list.Count(), std::int32_t(keys.size()));
  for (std::int32_t i = 0; i < list.Count(); ++i) EXPECT_NEAR(double(list[i]), double(keys[std::size_t(i)]), 1.0);
}

TEST(MovDemuxer, SampleCountWrittenLittleEndianIsTakenBack) {
  REQUIRE_FIXTURES();
  QByteArray bytes = ReadWholeFile(Fixture("faststart.mp4"));
  // The video track's only time-to-sample entry: 50 frames, its count stored byte-swapped.
  const qsizetype at = FindAtom(bytes, "stts");
  ASSERT_GE(at, 0);
  ASSERT_EQ(bytes.mid(at + 16, 4), QByteArray("\x00\x00\x00\x32", 4));
  bytes.replace(at + 16, 4, QByteArray("\x32\x00\x00\x00", 4));
  const auto probe = ProbePackets(Fixture("faststart.mp4"));
  TDemuxerPtr d = OpenMovBytes(bytes);
  ASSERT_TRUE(d);
  const auto got = DrainStream(d->video);
  ASSERT_EQ(got.size(), 50u);
  EXPECT_NEAR(double(to100ns(got.back().pts)), double(probe.at(d->video->id).packets.back().pts100ns), 1.0);
}

TEST(MovDemuxer, ThumbnailCloneHasItsOwnVideoCursor) {
  REQUIRE_FIXTURES();
  TDemuxerPtr d = OpenMovFile(Fixture("h264_aac.mp4"));
  ASSERT_TRUE(d);
  // The thumbnail reader's copy shares everything until the clone callback runs.
  auto copy = std::make_unique<Tdemuxer>(*d);
  copy->demux_clone(copy.get());
  Tmov_priv* mine = MovPriv(copy.get());
  Tmov_priv* theirs = MovPriv(d.get());
  ASSERT_NE(mine, theirs);
  const std::int32_t v = d->video->id;
  EXPECT_NE(mine->tracks[std::size_t(v)], theirs->tracks[std::size_t(v)]);
  EXPECT_EQ(mine->tracks[std::size_t(d->audio->id)], theirs->tracks[std::size_t(d->audio->id)]);
  const std::int64_t before = theirs->tracks[std::size_t(v)]->pos;
  seek_mov_track(mine->tracks[std::size_t(v)], SeekAbsolute, 1.5);
  EXPECT_NE(mine->tracks[std::size_t(v)]->pos, before);
  EXPECT_EQ(theirs->tracks[std::size_t(v)]->pos, before);
  copy->demux_close(copy.get());
  EXPECT_EQ(copy->priv, nullptr);
  // The copy's borrowed records stay with the original.
  for (auto*& sh : copy->a_streams) sh = nullptr;
  for (auto*& sh : copy->v_streams) sh = nullptr;
  for (auto*& sh : copy->s_streams) sh = nullptr;
}

// Movie fragments are not read. A movie that lies wholly in them is refused at the open (so
// another parser may take the file); one whose header still lists samples plays those.
// Samples that lie wholly in movie fragments, or partly in the movie atom and then in
// fragments, are all read.
TEST(MovDemuxer, FragmentedFiles) {
  REQUIRE_FIXTURES();
  for (const char* name : {"frag.mp4", "frag_first_in_moov.mp4"}) {
    SCOPED_TRACE(name);
    const auto probe = ProbePackets(Fixture(name));
    TDemuxerPtr d = OpenMovFile(Fixture(name));
    ASSERT_TRUE(d);
    for (Tdemux_stream* ds : {d->video, d->audio}) {
      const auto got = DrainStream(ds);
      const TProbeStream& p = probe.at(ds->id);
      ASSERT_EQ(got.size(), p.packets.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].len, p.packets[i].size) << "packet " << i;
        EXPECT_EQ(got[i].flags != 0, p.packets[i].key) << "packet " << i;
      }
    }
  }
}

TEST(MovDemuxer, DamagedFilesAreRefusedOrEndCleanly) {
  REQUIRE_FIXTURES();
  const QByteArray whole = ReadWholeFile(Fixture("faststart.mp4"));
  const QByteArray tail = ReadWholeFile(Fixture("h264_aac.mp4"));
  ASSERT_FALSE(whole.isEmpty());
  auto patched = [&](const char* atom, std::int32_t offset, std::uint32_t value, qsizetype count = 1) {
    QByteArray b = whole;
    const qsizetype at = FindAtom(b, atom);
    EXPECT_GE(at, 0);
    for (qsizetype k = 0; k < count; ++k)
      for (int i = 0; i < 4; ++i) b[at + offset + 4 * k + i] = char(value >> (24 - 8 * i));
    return b;
  };
  std::mt19937 rng(7);
  QByteArray noise(50000, '\0');
  for (auto& c : noise) c = char(rng());
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"cut in the media data", whole.left(whole.size() * 2 / 3)},
      {"cut in the movie header", whole.left(FindAtom(whole, "stco") + 10)},
      {"movie header at the end, cut off", tail.left(tail.size() / 2)},
      {"stco count far beyond the atom", patched("stco", 12, 0x7FFFFFFF)},
      {"stco offsets past the end", patched("stco", 16, 0xFFFFFF00, 3)},
      {"stsz count far beyond the atom", patched("stsz", 16, 0x40000000)},
      {"stsz sizes of 4 GB", patched("stsz", 20, 0xFFFFFFF0, 8)},
      {"stsz fixed size for every sample", patched("stsz", 12, 0x7FFFFFFF)},
      {"stts count of nonsense", patched("stts", 12, 0xFFFFFFFF)},
      {"stts durations of zero", patched("stts", 20, 0)},
      {"stsc samples per chunk huge", patched("stsc", 20, 0xFFFFFFFF)},
      {"mdhd time scale zero", patched("mdhd", 20, 0)},
      {"stss pointing nowhere", patched("stss", 16, 0xFFFFFFFF)},
      {"random bytes", noise},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDemuxerPtr d = OpenMovBytes(c.bytes);
    if (!d) continue;
    DrainStream(d->video);
    DrainStream(d->audio);
    SeekDemuxer(d.get(), SeekAbsolute, 0, 1.0);
    DrainStream(d->video);
    SeekDemuxer(d.get(), SeekAbsolute | SeekFraction, 0, 0.5);
    DrainStream(d->audio);
  }
  bool opened = true;
  EXPECT_FALSE(OpenMovBytes(noise, &opened));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(OpenMovBytes(tail.left(tail.size() / 2), &opened));
  EXPECT_FALSE(opened);
}

}  // namespace
