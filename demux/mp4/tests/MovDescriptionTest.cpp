// Sample descriptions and table expansion on hand-built track records, for the codes and
// layouts the ffmpeg tool does not write.
#include "MovTestSupport.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/mp4/MovInternal.h"
#include "platform/vcl/MemoryStream.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace {

// The stream holds no bytes: the tests below pass complete track records in directly, so the
// demuxer only serves as owner of the headers made on it.
TDemuxerPtr emptyDemuxer() { return TDemuxerPtr(NewDemuxer(new TBytesStream(QByteArray()), 0, -1, -1, -1)); }

// Stores big-endian, as MP4 fields are, and zero-fills the vector up to the written field when it
// is too short.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}
// Written as two big-endian halves: 44100 << 16 is 0xAC440000 and becomes AC 44 00 00.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xFFFF);
}
// Overwrites in place or extends the vector. Writing at offset 28 of a 28-byte description
// therefore appends.
void putBytes(std::vector<std::uint8_t>& b, std::size_t at, const std::vector<std::uint8_t>& v) {
  if (b.size() < at + v.size()) b.resize(at + v.size());
  std::copy(v.begin(), v.end(), b.begin() + std::ptrdiff_t(at));
}

// A version 0 sound description body (behind size and format).
std::vector<std::uint8_t> soundDescription(std::uint32_t channels, std::uint32_t bits, std::uint32_t rate) {
  // Offsets count from behind the 8-byte size and format, so each is 8 less than in the whole
  // atom. The version at offset 8 stays 0.
  std::vector<std::uint8_t> b(28, 0);
  put16(b, 6, 1);
  put16(b, 16, channels);
  put16(b, 18, bits);
  // The rate is 16.16 fixed point, so only rates below 65536 fit; 44100 and 48000 do.
  put32(b, 24, rate << 16);
  return b;
}

// An esds atom with an AAC-style decoder configuration.
std::vector<std::uint8_t> esds(std::uint8_t objectType, const std::vector<std::uint8_t>& config) {
  // The lengths nest. Tag 4 covers 13 bytes of its own plus tag 5 (2 + n), so 15 + n; tag 3 covers
  // its 3 bytes, all of tag 4 (17 + n) and the 3 bytes of tag 6, so 23 + n. Each length is a
  // single byte whose high bit would mean continuation, which limits the configuration to 104
  // bytes.
  std::vector<std::uint8_t> body = {0, 0, 0, 0, 3, std::uint8_t(23 + config.size()), 0, 1, 0,
                                    4, std::uint8_t(15 + config.size()), objectType, 0x15, 0, 0, 0,
                                    0, 0, 0xFA, 0, 0, 0, 0xFA, 0};
  body.push_back(5);
  body.push_back(std::uint8_t(config.size()));
  body.insert(body.end(), config.begin(), config.end());
  body.insert(body.end(), {6, 1, 2});
  std::vector<std::uint8_t> atom(8);
  // The atom size counts its own 8-byte header: a 2-byte configuration gives a 31-byte body and
  // the value 39.
  put32(atom, 0, std::uint32_t(body.size() + 8));
  std::memcpy(atom.data() + 4, "esds", 4);
  atom.insert(atom.end(), body.begin(), body.end());
  return atom;
}

// Each row gives a code and a bit depth and expects the header's format and the wave fields. Codes
// that end as plain PCM get wave tag 1 and 16 bits whatever depth was stored, while header format
// can keep the original code, as for "twos". The "samr" row expects one channel although the
// description says two.
TEST(MovSoundDescription, FormatCodes) {
  struct Case {
    std::uint32_t fourcc;
    std::uint32_t bits;
    std::uint32_t format;
    WORD tag;
    WORD bitsOut;
    WORD channels;
  };
  // Codes hold their first character in the low byte, so this one reads 'm', 's', 0, 0x11. The
  // last byte is the wave tag expected back.
  const std::uint32_t ms11 = std::uint32_t('m') | std::uint32_t('s') << 8 | std::uint32_t(0x11) << 24;
  const Case cases[] = {
      {ms11, 4, 0x11, 0x11, 4, 2},
      {MovFourCC("twos"), 16, MovFourCC("twos"), 1, 16, 2},
      {MovFourCC("in24"), 24, MovFourCC("in24"), 1, 16, 2},
      {MovFourCC("fl64"), 64, MovFourCC("fl64"), 1, 16, 2},
      {MovFourCC("sowt"), 16, 1, 1, 16, 2},
      {MovFourCC("ac-3"), 16, 8192, 8192, 16, 2},
      {MovFourCC(".mp3"), 16, 85, 85, 16, 2},
      {MovFourCC("samr"), 16, 254, 254, 16, 1},
      {MovFourCC("alac"), 16, 4705, 4705, 16, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TDemuxerPtr d = emptyDemuxer();
    Tmov_track t;
    t.track_type = MovTrackAudio;
    t.fourcc = c.fourcc;
    t.stsd_data = soundDescription(2, c.bits, 44100);
    Tdemux_audio_header* sh = NewAudioHeader(d.get(), 0);
    read_sound_description(d.get(), sh, &t, 600);
    EXPECT_EQ(sh->format, c.format);
    // Fatal on failure, since the next lines dereference wf.
    ASSERT_TRUE(sh->wf);
    EXPECT_EQ(sh->wf->wFormatTag, c.tag);
    EXPECT_EQ(sh->wf->wBitsPerSample, c.bitsOut);
    EXPECT_EQ(sh->wf->nChannels, c.channels);
    // With two channels of 16 bits a block is 4 bytes and a second is 176400. The track is then
    // counted in samples of size 1, also when 24 or 64 bits were stored.
    if (c.tag == 1) {
      EXPECT_EQ(sh->wf->nBlockAlign, 2 * c.channels);
      EXPECT_EQ(sh->wf->nAvgBytesPerSec, 2u * c.channels * 44100);
      EXPECT_EQ(t.sample_size, 1);
    }
  }
}

// The two bytes pack 5 bits of object type, 4 of rate index and 4 of channels. 0x11 0x90 is 00010
// 0011 0010: type 2, index 3 (48000 Hz), 2 channels.
TEST(MovSoundDescription, AacChannelsComeFromTheConfiguration) {
  struct Case {
    std::vector<std::uint8_t> config;
    WORD channels;
    std::vector<std::uint8_t> extra;
  };
  std::uint8_t generated[2];
  MakeAACConfig(generated, 0, 48000, 1);
  const Case cases[] = {
      // The configuration says 2 channels, the description 1.
      {{0x11, 0x90}, 2, {0x11, 0x90}},
      // No configuration: one is made (object type 1, the description's rate and channels).
      {{}, 1, {generated[0], generated[1]}},
  };
  // 0x09 0x88 is 00001 0011 0001: type 1, index 3, 1 channel. Pinning the bytes here keeps the
  // second case from comparing the generator only with itself.
  EXPECT_EQ(generated[0], 0x09);
  EXPECT_EQ(generated[1], 0x88);
  for (const Case& c : cases) {
    TDemuxerPtr d = emptyDemuxer();
    Tmov_track t;
    t.track_type = MovTrackAudio;
    t.fourcc = MovFourCC("mp4a");
    t.stsd_data = soundDescription(1, 16, 48000);
    // The esds atom goes directly behind the 28 bytes of the sound description. The case without a
    // configuration has no esds at all, not an empty one.
    if (!c.config.empty()) putBytes(t.stsd_data, 28, esds(0x40, c.config));
    Tdemux_audio_header* sh = NewAudioHeader(d.get(), 0);
    read_sound_description(d.get(), sh, &t, 600);
    EXPECT_EQ(sh->format, 255u);
    ASSERT_TRUE(sh->wf);
    EXPECT_EQ(sh->wf->nChannels, c.channels);
    EXPECT_EQ(sh->wf->nSamplesPerSec, 48000u);
    // Checked fatally first, because the comparison below reads that many bytes behind the
    // structure.
    ASSERT_EQ(sh->wf->cbSize, c.extra.size());
    EXPECT_EQ(std::memcmp(reinterpret_cast<const std::uint8_t*>(sh->wf) + sizeof(WAVEFORMATEX), c.extra.data(),
                          c.extra.size()),
              0);
  }
}

TEST(MovEsDescriptor, ShortOrWithoutConfigurationFails) {
  const std::vector<std::uint8_t> good = esds(0x40, {0x12, 0x10});
  Tes_descriptor es;
  // The 8 bytes skipped are the atom's size and type; the parser starts at the version and flags.
  ASSERT_EQ(read_es_descriptor(good.data() + 8, std::int64_t(good.size()) - 8, es), 0);
  EXPECT_EQ(es.object_type, 0x40);
  EXPECT_EQ(es.stream_type, 0x15);
  EXPECT_EQ(es.decoder_config, (std::vector<std::uint8_t>{0x12, 0x10}));
  EXPECT_EQ(es.avg_bitrate, 0xFA00u);
  std::vector<std::uint8_t> shortDescriptor = good;
  // Body byte 5 is the length of tag 3. It drops from the true 25 to 19, too few for the
  // descriptors nested in it.
  shortDescriptor[8 + 5] = 19;
  EXPECT_NE(read_es_descriptor(shortDescriptor.data() + 8, std::int64_t(shortDescriptor.size()) - 8, es), 0);
  std::vector<std::uint8_t> noConfig = good;
  // Body byte 9 is the tag 4 that opens the decoder configuration. With 7 in its place the parser
  // meets no such descriptor.
  noConfig[8 + 9] = 7;
  EXPECT_NE(read_es_descriptor(noConfig.data() + 8, std::int64_t(noConfig.size()) - 8, es), 0);
  // Every cut from 0 to 30 of the 31 bytes is passed once. The results are not compared; each call
  // only has to return.
  for (std::int64_t len = 0; len < std::int64_t(good.size()) - 8; ++len) read_es_descriptor(good.data() + 8, len, es);
}

// An 8-bit image description with a colour table of 256 entries.
std::vector<std::uint8_t> palettedImage(std::uint32_t id, std::uint32_t flags) {
  // As in the sound description, offsets start behind size and format: width at 24, height at 26,
  // depth at 74, colour table id at 76. The table header starts at 78 and its entries at 86.
  std::vector<std::uint8_t> b(86, 0);
  put16(b, 24, 16);
  put16(b, 26, 8);
  put16(b, 74, 8);
  put16(b, 76, id);
  put32(b, 78, 0);
  put16(b, 82, flags);
  // The table stores its last index, so 255 stands for 256 entries.
  put16(b, 84, 255);
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Each entry is four 16-bit values: index, red, green, blue. Colours keep their 8-bit value in
    // the high byte, so i = 245 stores index 10, red 245, green 122 and blue 10.
    const std::size_t at = 86 + 8 * i;
    put16(b, at, 255 - i);  // stored index: reversed
    put16(b, at + 2, i << 8);
    put16(b, at + 4, (i / 2) << 8);
    put16(b, at + 6, (255 - i) << 8);
  }
  return b;
}

TEST(MovImageDescription, Palettes) {
  struct Case {
    std::uint32_t id, flags;
    // Colour at table entry 10, as stored (blue, green, red).
    std::uint8_t b, g, r;
  };
  // In the cube row entry 10 gives 10 mod 6 = 4 and 255 - 204 = 0x33 for blue, and 10 / 6 = 1 and
  // 255 - 51 = 0xCC for green. The embedded table is present in that row too but must not be used.
  const Case cases[] = {
      {0, 0, 10, 122, 245},       // embedded, stored index 255 - i: entry 10 holds i = 245
      {0, 0x8000, 245, 5, 10},    // running index: entry 10 holds i = 10
      {8, 0, 0x33, 0xCC, 0xFF},   // default colour cube: B 255 - 51 * (10 mod 6), G 255 - 51 * (10 / 6)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags + c.id);
    TDemuxerPtr d = emptyDemuxer();
    Tmov_track t;
    t.track_type = MovTrackVideo;
    t.fourcc = MovFourCC("rle ");
    t.timescale = 600;
    // Ten samples of 24 ticks at 600 ticks a second make the 25 frames per second checked below.
    t.time_to_sample = {{10, 24}};
    t.stsd_data = palettedImage(c.id, c.flags);
    Tdemux_video_header* sh = NewVideoHeader(d.get(), 0);
    read_image_description(d.get(), sh, &t, 600);
    ASSERT_TRUE(sh->bih);
    EXPECT_EQ(sh->bih->biSize, 40u + 1024u);
    EXPECT_EQ(sh->bih->biBitCount, 8);
    EXPECT_EQ(sh->bih->biWidth, 16);
    EXPECT_DOUBLE_EQ(sh->fps, 25.0);
    // The palette follows the 40-byte header with 4 bytes per entry, so entry 10 starts at palette
    // byte 40.
    const auto* pal = reinterpret_cast<const std::uint8_t*>(sh->bih) + 40;
    EXPECT_EQ(pal[40], c.b);
    EXPECT_EQ(pal[41], c.g);
    EXPECT_EQ(pal[42], c.r);
  }
}

TEST(MovTrackIndex, TableExpansion) {
  TDemuxerPtr d = emptyDemuxer();
  {
    // One composition offset entry is ignored.
    Tmov_track t;
    t.track_type = MovTrackVideo;
    t.samples.assign(3, Tmov_sample{0, 100, 0});
    t.chunks = {{0, 0, 0, 1000}};
    t.chunk_map = {{0, 3, 1}};
    t.time_to_sample = {{1, 10}, {2, 20}};
    t.comp_offsets = {{3, 50}};
    build_mov_track_index(d.get(), &t, 600);
    ASSERT_EQ(t.samples.size(), 3u);
    // The durations are 10, 20, 20, so the samples start at 0, 10 and 30. Had the single offset
    // run applied, the first would be at 50. The third sample lies two sizes into the chunk: 1000
    // + 2 * 100.
    EXPECT_EQ(t.samples[0].time, 0);
    EXPECT_EQ(t.samples[1].time, 10);
    EXPECT_EQ(t.samples[2].time, 30);
    EXPECT_EQ(t.samples[2].pos, 1200);
  }
  {
    // Two composition runs apply; samples past the runs keep their times.
    Tmov_track t;
    t.track_type = MovTrackVideo;
    t.samples.assign(4, Tmov_sample{0, 10, 0});
    t.chunks = {{0, 0, 0, 0}};
    t.chunk_map = {{0, 4, 1}};
    t.time_to_sample = {{4, 100}};
    t.comp_offsets = {{1, 200}, {2, -50}};
    build_mov_track_index(d.get(), &t, 600);
    // Decoding times are 0, 100, 200, 300. The first run adds 200 to one sample, the second takes
    // 50 from the next two, and the fourth has no run.
    EXPECT_EQ(t.samples[0].time, 200);
    EXPECT_EQ(t.samples[1].time, 50);
    EXPECT_EQ(t.samples[2].time, 150);
    EXPECT_EQ(t.samples[3].time, 300);
  }
  {
    // One big chunk of fixed-size audio samples becomes one chunk per sample.
    Tmov_track t;
    t.track_type = MovTrackAudio;
    t.sample_size = 4;
    t.chunks = {{0, 0, 0, 5000}};
    t.chunk_map = {{0, 6, 1}};
    t.time_to_sample = {{6, 1}};
    build_mov_track_index(d.get(), &t, 600);
    ASSERT_EQ(t.chunks.size(), 6u);
    // Sample 5 lies 5 * 4 bytes behind the chunk's start at 5000. Once split, the size of 4
    // survives only in the chunk positions, as sample_size becomes 1.
    EXPECT_EQ(t.chunks[5].pos, 5020);
    EXPECT_EQ(t.chunks[5].sample, 5);
    EXPECT_EQ(t.sample_size, 1);
    EXPECT_EQ(t.sample_duration, 1);
  }
}

TEST(MovTrackIndex, FewSyncSamplesSeekBySampleTimes) {
  // The samples are filled in directly with their times, so no index is built first.
  Tmov_track t;
  t.track_type = MovTrackVideo;
  t.timescale = 100;
  for (int i = 0; i < 10; ++i) t.samples.push_back({i * 10, 1, 0});
  t.sync_samples = {0, 5};
  // Below four sync samples the sample at or before the time is found, and the picture starts
  // at the sync sample at or before that one: a delta frame cannot be decoded on its own.
  EXPECT_NEAR(*seek_mov_track(&t, SeekAbsolute, 0.37), 0.0, 1e-12);
  // 0.37 s is tick 37, inside sample 3, whose sync sample is 0. Likewise 0.62 s falls in sample 6
  // and goes back to sync sample 5.
  EXPECT_EQ(t.pos, 0);
  EXPECT_NEAR(*seek_mov_track(&t, SeekAbsolute, 0.62), 0.5, 1e-12);
  EXPECT_EQ(t.pos, 5);
  // Past the last sample's end nothing is left.
  seek_mov_track(&t, SeekAbsolute, 1.5);
  EXPECT_EQ(t.pos, 10);
  // With four sync samples the nearest one wins: tick 44 is 14 from 30 and 16 from 60, while tick
  // 45 is 15 from both.
  t.sync_samples = {0, 3, 6, 9};
  EXPECT_NEAR(*seek_mov_track(&t, SeekAbsolute, 0.44), 0.3, 1e-12);
  EXPECT_NEAR(*seek_mov_track(&t, SeekAbsolute, 0.45), 0.6, 1e-12);  // equal distance: the later one
  EXPECT_EQ(t.pos, 6);
}

}  // namespace
