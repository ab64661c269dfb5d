// A transport stream carrying AAC the MPEG-4 systems way (an initial object descriptor in the
// program map, an SL-packetised stream found through its FMC descriptor), made byte by byte:
// the stream is announced with its decoder configuration and its access units come out whole,
// without their SL headers, at the composition times they carry.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "demux/common/EsFormats.h"
#include "demux/mpegts/MpegTsDemuxer.h"
#include "platform/vcl/MemoryStream.h"

namespace {
using TBytes = std::vector<std::uint8_t>;

struct TTsWriter {
  TBytes out;
  std::uint8_t cc[8192] = {};
  // One packet: a payload unit start, the payload padded by an adaptation field.
  void packet(std::int32_t pid, const TBytes& payload) {
    TBytes p(188, 0xFF);
    p[0] = 0x47;
    p[1] = std::uint8_t(0x40 | (pid >> 8));
    p[2] = std::uint8_t(pid);
    const std::size_t stuffing = 184 - payload.size();
    if (stuffing > 0) {
      p[3] = std::uint8_t(0x30 | (cc[pid]++ & 15));
      p[4] = std::uint8_t(stuffing - 1);
      if (stuffing > 1) p[5] = 0;
    } else {
      p[3] = std::uint8_t(0x10 | (cc[pid]++ & 15));
    }
    std::memcpy(p.data() + 4 + stuffing, payload.data(), payload.size());
    out.insert(out.end(), p.begin(), p.end());
  }
  // A section behind its pointer field, with a zero CRC.
  void section(std::int32_t pid, std::uint8_t table, std::uint16_t id, const TBytes& body) {
    TBytes s{0, table, 0, 0, std::uint8_t(id >> 8), std::uint8_t(id), 0xC1, 0, 0};
    s.insert(s.end(), body.begin(), body.end());
    s.insert(s.end(), 4, 0);
    const std::size_t length = s.size() - 4;  // from after the length field
    s[2] = std::uint8_t(0xB0 | (length >> 8));
    s[3] = std::uint8_t(length);
    packet(pid, s);
  }
};

TBytes slAacStream() {
  TTsWriter w;
  w.section(0, 0, 1, {0x00, 0x01, 0xE1, 0x00});  // program 1 at PID 0x100
  // IOD: id 1, five profile bytes, an ES descriptor for ES id 1: AAC, its config 12 10, SL
  // packets with AU start and end flags and 33-bit composition times at 90 kHz.
  const TBytes es = {0x03, 40, 0x00, 0x01, 0x00,
                     0x04, 17, 0x40, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 2, 0x12, 0x10,
                     0x06, 16, 0x00, 0xC4, 0x00, 0x01, 0x5F, 0x90, 0, 0, 0, 0, 33, 0, 0, 0, 0, 0};
  TBytes iod = {0x02, std::uint8_t(7 + es.size()), 0x00, 0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  iod.insert(iod.end(), es.begin(), es.end());
  TBytes programInfo = {0x1D, std::uint8_t(2 + iod.size()), 0x10, 0x01};
  programInfo.insert(programInfo.end(), iod.begin(), iod.end());
  TBytes pmt = {0xE1, 0x01, std::uint8_t(0xF0 | (programInfo.size() >> 8)), std::uint8_t(programInfo.size())};
  pmt.insert(pmt.end(), programInfo.begin(), programInfo.end());
  const TBytes stream = {0x12, 0xE1, 0x01, 0xF0, 5, 0x1E, 3, 0x00, 0x01, 0x00};
  pmt.insert(pmt.end(), stream.begin(), stream.end());
  w.section(0x100, 2, 1, pmt);
  for (int frame = 0; frame < 40; ++frame) {
    // SL header: AU start, AU end, no DTS, a CTS of (frame + 1) seconds; then 100 bytes.
    const std::uint64_t cts = std::uint64_t(frame + 1) * 90000;
    TBytes sl(5, 0);
    const std::uint64_t bits = (std::uint64_t(1) << 39) | (std::uint64_t(1) << 38) | (std::uint64_t(1) << 36) | (cts << 3);
    for (int i = 0; i < 5; ++i) sl[std::size_t(i)] = std::uint8_t(bits >> (32 - 8 * i));
    TBytes payload(100, std::uint8_t(frame));
    TBytes pes = {0, 0, 1, 0xFA, 0, std::uint8_t(3 + sl.size() + payload.size()), 0x80, 0x00, 0x00};
    pes.insert(pes.end(), sl.begin(), sl.end());
    pes.insert(pes.end(), payload.begin(), payload.end());
    w.packet(0x101, pes);
  }
  return w.out;
}
}  // namespace

TEST(TsMpeg4Systems, SlPacketisedAacIsAnnouncedAndCutAsItsAccessUnits) {
  const TBytes file = slAacStream();
  std::unique_ptr<Tdemuxer, void (*)(Tdemuxer*)> d(
      NewDemuxer(new TPointerStream(file.data(), std::int64_t(file.size())), 0, -1, -1, -1), FreeDemuxer);
  ASSERT_TRUE(OpenMpegTsDemuxer(d.get()));
  ASSERT_EQ(d->read_header(d.get()), 1);
  ASSERT_EQ(d->audio->id, 0x101);
  const Tdemux_audio_header* sh = d->a_streams[0x101];
  ASSERT_TRUE(sh && sh->wf);
  EXPECT_EQ(sh->format, EsAacAudio);
  EXPECT_EQ(sh->wf->wFormatTag, 0xFF);
  EXPECT_EQ(sh->wf->nSamplesPerSec, 44100u);
  EXPECT_EQ(sh->wf->nChannels, 2);
  ASSERT_EQ(sh->wf->cbSize, 2);
  const auto* config = reinterpret_cast<const std::uint8_t*>(sh->wf) + sizeof(WAVEFORMATEX);
  EXPECT_EQ(config[0], 0x12);
  EXPECT_EQ(config[1], 0x10);
  int frame = 0;
  while (FillStreamBuffer(d->audio)) {
    const Tdemux_packet* p = d->audio->current;
    ASSERT_EQ(p->len, 100) << frame;
    EXPECT_EQ(p->buffer[0], frame);
    EXPECT_NEAR(p->pts != 0 ? p->pts : 0, frame, 1e-6) << "times from the first access unit's";
    ++frame;
  }
  EXPECT_EQ(frame, 40);
}
