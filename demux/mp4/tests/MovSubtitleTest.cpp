// Timed-text tracks reach the main window as posted records, and compressed movie headers.
#include "MovTestSupport.h"
#include "demux/common/CaptionPosts.h"
#include "demux/mp4/MovInternal.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/messages/WindowMessages.h"
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

namespace {

// One record serves all three message kinds. An init post puts its language in text and leaves the
// times 0; a picture post puts its bytes in text.
struct TPosted {
  UINT msg;
  TCaptionSource stream;
  std::int32_t type;
  QString text;
  std::int64_t start, stop;
};
// The window procedure is a plain function, so it reaches the running test's local vector through
// this pointer. It must be set before messages are dispatched and reset before the vector goes
// away.
std::vector<TPosted>* gPosted = nullptr;
// Collects across tests, since any init post adds to it. A test that counts entries has to clear
// it first.
std::vector<QByteArray> gPostedInit;

LRESULT collect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Taken before the message kind is known, also for messages passed on to DefWindowProc. Fields
  // are copied out below, so no pointer to the payload outlives this call.
  TMessagePayload payload = TakeMessagePayload();
  if (msg == WM_POSTCAPTIONINIT) {
    auto* r = static_cast<TCaptionInitPost*>(payload.get());
    // The record's address also travels in the message itself: in wParam for an init post, in
    // lParam for a text post. Both must name the same object as the payload.
    EXPECT_EQ(reinterpret_cast<WPARAM>(r), wParam);
    gPosted->push_back({msg, r->stream, r->type, r->lang, 0, 0});
    gPostedInit.push_back(r->init);
  } else if (msg == WM_POSTVOBSUBCAPTION) {
    auto* r = static_cast<TVobSubCaptionPost*>(payload.get());
    // Latin-1 maps each byte to one character, so the picture's bytes can be compared as text
    // without loss.
    gPosted->push_back({msg, r->stream, 0, QString::fromLatin1(r->data), r->start, r->stop});
  } else if (msg == WM_POSTTEXTCAPTION) {
    auto* r = static_cast<TTextCaptionPost*>(payload.get());
    EXPECT_EQ(LPARAM(reinterpret_cast<WPARAM>(r)), lParam);
    gPosted->push_back({msg, r->stream, r->type, r->text, r->start, r->stop});
  } else {
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return 0;
}

TEST(MovSubtitles, TimedTextIsPostedToTheMainWindow) {
  if (FixtureDir().isEmpty()) GTEST_SKIP() << "ffmpeg not installed";
  std::vector<TPosted> posted;
  gPosted = &posted;
  HWND window = CreateMessageWindow(collect);
  ASSERT_TRUE(window);
  const auto probe = ProbePackets(Fixture("subs.mp4"));
  {
    // The window is handed over with the open, so it is already known while the header is read.
    TDemuxerPtr d = OpenMovFile(Fixture("subs.mp4"), nullptr, window);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->sub->id, 2);
    ASSERT_TRUE(d->s_streams[2]);
    EXPECT_EQ(d->s_streams[2]->type, 10);
    EXPECT_EQ(QString::fromUtf16(d->s_streams[2]->lang), QStringLiteral("und(SubtitleHandler)"));
    // Only the video stream is read; the captions have to arrive without anyone draining the
    // subtitle stream. The demuxer is freed at the end of this block, before the messages are
    // dispatched, so the posted records may not depend on it.
    DrainStream(d->video);
  }
  // Posts wait in the queue until dispatched, so the loop must empty it before the window is
  // destroyed and the results are looked at.
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  DestroyWindow(window);
  gPosted = nullptr;

  // The current stream (0) hears everything first, then the track's own number (1). The
  // file holds the three cues ffprobe lists and a closing empty sample at 1.5 s.
  const auto& cues = probe.at(2).packets;
  ASSERT_EQ(cues.size(), 3u);
  // Times are in milliseconds, while the probe's are in 100 ns units, hence the division by 10000.
  struct Cue {
    QString text;
    std::int64_t start, stop;
  };
  // A sample at time 0 starts at 1 ms; each ends 100 ms before the next; the last has no end.
  const Cue expected[] = {{QStringLiteral("First line"), 1, cues[1].pts100ns / 10000 - 100},
                          {QString(), cues[1].pts100ns / 10000, cues[2].pts100ns / 10000 - 100},
                          {QStringLiteral("Zweite Zeile ü"), cues[2].pts100ns / 10000, 1500 - 100},
                          {QString(), 1500, 0}};
  // Two init posts, then four cues sent to two streams each: 10 in all.
  ASSERT_EQ(posted.size(), 2 + 2 * std::size(expected));
  for (std::int32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(posted[std::size_t(k)].msg, WM_POSTCAPTIONINIT);
    EXPECT_EQ(posted[std::size_t(k)].stream, k);
    EXPECT_EQ(posted[std::size_t(k)].type, stText);
    EXPECT_EQ(posted[std::size_t(k)].text, QStringLiteral("und(SubtitleHandler)"));
  }
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    for (std::int32_t k = 0; k < 2; ++k) {
      // The two copies of a cue are adjacent, so cue 1 for stream 1 is at 2 + 2 + 1 = 5.
      const TPosted& p = posted[2 + 2 * i + std::size_t(k)];
      SCOPED_TRACE(i);
      EXPECT_EQ(p.msg, WM_POSTTEXTCAPTION);
      EXPECT_EQ(p.stream, k);
      EXPECT_EQ(p.text, expected[i].text);
      EXPECT_EQ(p.start, expected[i].start);
      EXPECT_EQ(p.stop, expected[i].stop);
    }
  }
}

TEST(MovSubtitles, VobSubPicturesWithTheirIndexText) {
  // Two pictures in a byte stream, a 720x480 track header and a palette of 16 YUV entries.
  TDemuxerPtr d(NewDemuxer(new TBytesStream(QByteArray("PICTONEpicture2")), 0, -1, -1, -1));
  auto* priv = new Tmov_priv();
  d->priv = priv;
  // Only the close callback is set. The private record and the track are made with new here and
  // not deleted by the test, so their release is left to mov_demux_close.
  SetDemuxCallbacks(d.get(), TDemuxCallbacks{nullptr, nullptr, nullptr, nullptr, mov_demux_close, nullptr, nullptr, nullptr});
  auto* t = new Tmov_track();
  priv->tracks[0] = t;
  priv->track_count = 1;
  t->track_type = MovTrackGeneric;
  t->fourcc = MovFourCC("mp4s");
  t->timescale = 1000;
  // In this version 0 track header the width is at 76 and the height at 80. Only the integer
  // halves are filled: 720 is 02 D0 and 480 is 01 E0.
  t->tkhd_data.assign(84, 0);
  t->tkhd_data[76] = 720 >> 8;  // 16.16 fixed point
  t->tkhd_data[77] = 720 & 0xFF;
  t->tkhd_data[80] = 480 >> 8;
  t->tkhd_data[81] = 480 & 0xFF;
  // 16 palette entries of 4 bytes: an unused byte, then Y and the two colour differences.
  t->decoder_header.assign(64, 0);
  for (int i = 0; i < 16; ++i) {
    t->decoder_header[std::size_t(4 * i + 1)] = 235;  // white: Y 235, U = V = 128
    t->decoder_header[std::size_t(4 * i + 2)] = 128;
    t->decoder_header[std::size_t(4 * i + 3)] = 128;
  }
  // Only the luma changes; the neutral 128s stay, so the entry converts to 000000 and the other
  // fifteen to ffffff.
  t->decoder_header[1] = 16;  // entry 0 black
  // Time, size and position of each picture: "PICTONE" is bytes 0 to 6 and "picture2" the 8 bytes
  // from 7.
  t->samples = {{0, 7, 0}, {2500, 8, 7}};
  // The track says "ger", yet the init post is expected to carry "eng": delivery takes the
  // language from the subtitle header, not from the track.
  t->lang[0] = u'g', t->lang[1] = u'e', t->lang[2] = u'r';
  Tdemux_sub_header* sh = NewSubHeader(d.get(), 0, 10);
  ASSERT_TRUE(sh);
  d->sub->id = 0;
  // Counted in 100 ns units; every posted time is shifted by these 2000 ms.
  d->sum_time = 20000000;  // this file starts 2 s into a list
  std::vector<TPosted> posted;
  gPosted = &posted;
  gPostedInit.clear();
  HWND window = CreateMessageWindow(collect);
  d->mainwnd = window;
  MovDeliverSubtitles(d.get(), 0.0);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  DestroyWindow(window);
  gPosted = nullptr;

  // Two init posts and two pictures, each sent to stream 0 and then stream 1. The second picture
  // is therefore at 4 and 5.
  ASSERT_EQ(posted.size(), 6u);
  ASSERT_EQ(gPostedInit.size(), 2u);
  EXPECT_EQ(posted[0].msg, WM_POSTCAPTIONINIT);
  EXPECT_EQ(posted[0].type, stVOBSUB);
  EXPECT_EQ(posted[0].text, QStringLiteral("eng"));  // the header was made without a language
  const QByteArray index = QByteArray("# VobSub index file, v7 (do not modify this line!)\n\r") +
                           "size: 720x480\n\rpalette: 000000" + QByteArray(",ffffff").repeated(15) + "\n\r";
  EXPECT_EQ(gPostedInit[0].toStdString(), index.toStdString());
  EXPECT_EQ(gPostedInit[1], index);
  EXPECT_EQ(posted[2].msg, WM_POSTVOBSUBCAPTION);
  EXPECT_EQ(posted[2].stream, 0);
  EXPECT_EQ(posted[3].stream, 1);
  EXPECT_EQ(posted[3].text, QStringLiteral("PICTONE"));
  // The shifted time of the first picture is exactly 2000; the 1 ms start of the timed-text test
  // does not appear here.
  EXPECT_EQ(posted[3].start, 2000);
  // 100 ms before the next picture, then shifted: 4400. The last picture has no successor and
  // stops at 0.
  EXPECT_EQ(posted[3].stop, 2500 - 100 + 2000);
  EXPECT_EQ(posted[5].text, QStringLiteral("picture2"));
  EXPECT_EQ(posted[5].start, 4500);
  EXPECT_EQ(posted[5].stop, 0);
}

// A big-endian 32-bit atom header in front of a body.
QByteArray atom(const char* type, const QByteArray& body) {
  // The size field counts its own 8 header bytes, so an empty body gives 8. Exactly four
  // characters are taken from type.
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(quint32(body.size() + 8), out.data());
  return out + QByteArray(type, 4) + body;
}

QByteArray be32(quint32 v) {
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(v, out.data());
  return out;
}

TEST(MovDemuxer, CompressedMovieHeaderIsInflated) {
  if (FixtureDir().isEmpty()) GTEST_SKIP() << "ffmpeg not installed";
  const QByteArray file = ReadWholeFile(Fixture("faststart.mp4"));
  const qsizetype moovAt = FindAtom(file, "moov");
  ASSERT_GT(moovAt, 0);
  const quint32 moovSize = qFromBigEndian<quint32>(file.constData() + moovAt);
  const QByteArray moov = file.mid(moovAt, moovSize);
  // compressBound gives the worst case. packedLen goes in as the room available and comes back as
  // the length used, to which the array is cut below.
  QByteArray packed(int(compressBound(uLong(moov.size()))), '\0');
  uLongf packedLen = uLongf(packed.size());
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedLen,
                     reinterpret_cast<const Bytef*>(moov.constData()), uLong(moov.size())),
            Z_OK);
  packed.truncate(qsizetype(packedLen));
  // The same movie, its header compressed, padded with a free atom to its old size so the
  // chunk offsets still hold.
  auto rebuilt = [&](quint32 declared) {
    // The cmvd body starts with the unpacked size, then the zlib data. That size is a parameter so
    // the second half of the test can understate it.
    QByteArray cmov = atom("moov", atom("cmov", atom("dcom", "zlib") + atom("cmvd", be32(declared) + packed)));
    // The free atom needs 8 bytes for its own header; without that room the padding length below
    // would be negative.
    EXPECT_LE(cmov.size() + 8, moov.size());
    // For a 1000-byte moov and a 400-byte packed one, 592 zeros and the 8-byte header restore the
    // 1000.
    cmov += atom("free", QByteArray(moov.size() - cmov.size() - 8, '\0'));
    QByteArray out = file;
    out.replace(moovAt, moov.size(), cmov);
    return out;
  };

  const auto probe = ProbePackets(Fixture("faststart.mp4"));
  TDemuxerPtr d = OpenMovBytes(rebuilt(quint32(moov.size())));
  ASSERT_TRUE(d);
  EXPECT_EQ(DrainStream(d->video).size(), probe.at(d->video->id).packets.size());
  EXPECT_EQ(DrainStream(d->audio).size(), probe.at(d->audio->id).packets.size());

  // A declared size too small for the data fails the open with zlib's reason.
  bool opened = false;
  // Built by hand instead of through OpenMovBytes, which returns nullptr on failure and frees the
  // demuxer, and the error text with it.
  TDemuxerPtr small(NewDemuxer(new TBytesStream(rebuilt(quint32(moov.size() / 2))), 0, -1, -1, -1));
  ASSERT_TRUE(OpenMovDemuxer(small.get()));
  // Opening still succeeds, because the header is only inflated in this second step.
  EXPECT_EQ(mov_read_header(small.get()), 0);
  EXPECT_EQ(MovPriv(small.get())->error, QStringLiteral("ZLib error: target buffer may be too small"));
  (void)opened;
}

}  // namespace
