// The splitter filter end to end: opening, pins, streaming, seeking, selection and services.
#include <gtest/gtest.h>
#include <QLocale>
#include <cmath>
#include <thread>
#include "SplitterRig.h"
#include "demux/common/EsFormats.h"
#include "demux/splitter/SplitterFormats.h"
#include "foundation/streams/Int64List.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/Stream.h"

namespace {
// Start times are in effect rounded down: the -0.4 lets a value go up only when its fraction is
// above 0.9, which absorbs a whole number that came out a hair too small in floating point. Audio
// packet 1 at 1024 / 44100 s is 232199.546 units and starts at 232199.
REFERENCE_TIME StartOf(double pts) { return REFERENCE_TIME(std::nearbyint(pts * 1e7 - 0.4)); }
// Rounded to nearest, so the same instant can be one unit later as a stop than as a start:
// 232199.546 gives 232200 here.
REFERENCE_TIME StopOf(double pts) { return REFERENCE_TIME(std::nearbyint(pts * 1e7)); }
// For a last picture, which has no successor to end it: pts 0.76 with a 0.04 frame gives 8000000 -
// 0.6, rounded to 7999999.
REFERENCE_TIME EndOf(double pts, double frame) { return REFERENCE_TIME(std::nearbyint((pts + frame) * 1e7 - 0.6)); }

// Kind 0 is video and 1 audio in AvFile; file order is kept, so index i matches sample i of that
// kind's sink.
std::vector<TFakePacket> PacketsOf(const TFakeFile& f, int kind) {
  std::vector<TFakePacket> out;
  for (const TFakePacket& p : f.packets)
    if (p.kind == kind) out.push_back(p);
  return out;
}

QString PinName(TBCBasePin* pin) { return pin ? pin->Name() : QString(); }
}  // namespace

TEST(MultiSplitter, OpensBehindTheReaderWithOnePinPerStream) {
  SplitterRig rig;
  ASSERT_EQ(rig.OpenThroughReader(AvFile()), S_OK);
  // Two outputs and the input, which takes the last index; the one after it gives null.
  ASSERT_EQ(rig.splitter->GetPinCount(), 3);
  EXPECT_EQ(PinName(rig.splitter->GetPin(0)), QStringLiteral("Video Out"));
  EXPECT_EQ(PinName(rig.splitter->GetPin(1)), QStringLiteral("Audio Out"));
  EXPECT_EQ(rig.splitter->GetPin(2), rig.splitter->FInput.get());
  EXPECT_EQ(PinName(rig.splitter->GetPin(2)), QStringLiteral("Input"));
  EXPECT_EQ(rig.splitter->GetPin(3), nullptr);
  ASSERT_TRUE(rig.ConnectSinks());
  EXPECT_EQ(rig.Sink(0)->CurrentMediaType().subtype, FourCCGuid(kFourCC_H264));
  EXPECT_EQ(rig.Sink(1)->CurrentMediaType().subtype, FourCCGuid(DWORD(0xFF)));
  EXPECT_EQ(rig.splitter->FDemuxer->selaudformat, 0xFFu);
  ALLOCATOR_PROPERTIES props{};
  ASSERT_EQ(rig.Out(1)->PeekAllocator()->GetProperties(&props), S_OK);
  EXPECT_EQ(props.cBuffers, 10);
  // One second of 16-bit stereo at 44.1 kHz: 176400 bytes.
  EXPECT_EQ(props.cbBuffer, 2 * 2 * 44100);
  ASSERT_EQ(rig.Out(0)->PeekAllocator()->GetProperties(&props), S_OK);
  EXPECT_EQ(props.cBuffers, 2);
  EXPECT_EQ(props.cbBuffer, 0x20000);
  LONGLONG duration = 0;
  EXPECT_EQ(rig.Out(0)->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 8000000);
}

TEST(MultiSplitter, AnotherFormatUnderTheClassIdIsRefused) {
  {
    SplitterRig rig;
    TFakeFile f = AvFile();
    const QString path = f.Write(rig.dir.path(), QStringLiteral("x.fak"));
    QFile file(path);
    // ReadWrite keeps the contents, so just the first four bytes are overwritten and the rest of
    // the file stays as written.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("JUNK");
    file.close();
    const std::u16string name = path.toStdU16String();
    EXPECT_EQ(rig.splitter->Load(reinterpret_cast<LPCOLESTR>(name.c_str()), nullptr), E_FAIL);
    EXPECT_EQ(rig.splitter->GetPinCount(), 1);
  }
  {
    // The fake file under a class id whose parser is some other format: never tried.
    SplitterRig rig(CLSID_SplitterMKV);
    EXPECT_EQ(rig.Load(AvFile()), E_FAIL);
    EXPECT_NE(rig.OpenThroughReader(AvFile()), S_OK);
    EXPECT_EQ(rig.splitter->GetPinCount(), 1);
  }
  {
    // Streams without a bitmap header or a format block get no pins.
    SplitterRig rig;
    TFakeFile f;
    f.duration = 1;
    f.streams.push_back({2, 0, 0, 0, 0, 0, 0, 0, 0, {}, QStringLiteral("eng")});
    EXPECT_EQ(rig.Load(f), E_FAIL);
  }
}

TEST(MultiSplitter, LoadOpensALocalFileAndReportsIt) {
  SplitterRig rig;
  ASSERT_EQ(rig.Load(AvFile()), S_OK);
  EXPECT_EQ(rig.splitter->GetPinCount(), 3);
  LPOLESTR name = nullptr;
  ASSERT_EQ(rig.splitter->GetCurFile(&name, nullptr), S_OK);
  EXPECT_TRUE(QString::fromUtf16(name).endsWith(QStringLiteral("movie.fak")));
  CoTaskMemFree(name);
  // An existing file is never taken for an address, whatever its name says.
  EXPECT_EQ(rig.Load(AvFile(), QStringLiteral("http:__x.fak")), S_OK);
}

TEST(MultiSplitter, DeliversEveryPacketWithTimesFlagsAndEndOfStream) {
  SplitterRig rig;
  const TFakeFile f = AvFile(20);
  ASSERT_TRUE(rig.PlayToEnd(f));
  // The samples have already come while paused; Run must add none, and no second end of stream.
  rig.splitter->Run(0);
  for (int kind = 0; kind < 2; ++kind) {
    const std::vector<TFakePacket> packets = PacketsOf(f, kind);
    TTestSinkPin* sink = rig.Sink(kind);
    std::lock_guard<std::mutex> g(sink->m);
    ASSERT_EQ(sink->samples.size(), packets.size());
    EXPECT_EQ(sink->endOfStream, 1);
    for (std::size_t i = 0; i < packets.size(); ++i) {
      const TReceived& r = sink->samples[i];
      SCOPED_TRACE(testing::Message() << "kind " << kind << " packet " << i);
      EXPECT_EQ(r.data, packets[i].data);
      ASSERT_EQ(r.timeResult, S_OK);
      EXPECT_EQ(r.start, StartOf(packets[i].pts));
      // A packet ends where its successor starts. The last one has none, so stop falls back to
      // start and the next line gives video its frame length and audio a single unit. Audio packet
      // 0 gets 0 to 232200, the last picture 7600000 to 7999999.
      REFERENCE_TIME stop = i + 1 < packets.size() ? StopOf(packets[i + 1].pts) : r.start;
      if (stop <= r.start) stop = kind == 0 ? EndOf(packets[i].pts, 0.04) : r.start + 1;
      EXPECT_EQ(r.stop, stop);
      // Audio with a time counts as a sync point whatever its flag; video follows the key flag.
      EXPECT_EQ(r.sync, kind == 0 ? packets[i].flags != 0 : true);
      EXPECT_EQ(r.discontinuity, i == 0);
      EXPECT_FALSE(r.preroll);
    }
  }
}

TEST(MultiSplitter, RepeatedTimeLosesItsStampAndLateNextGetsRepairedStop) {
  SplitterRig rig;
  TFakeFile f;
  f.duration = 1;
  f.streams.push_back({1, 0, 1, 1, 2, 48000, 0, 0, 0, {}, {}});
  // The times run first, repeat, step back, step forward, one case per packet.
  f.packets = {{1, 0, 0.10, 1, "a"}, {1, 0, 0.10, 1, "b"}, {1, 0, 0.05, 1, "c"}, {1, 0, 0.20, 1, "d"}};
  ASSERT_TRUE(rig.PlayToEnd(f));
  // Declared after rig, so the lock is released before the rig's destructor stops the streaming;
  // held any longer, a delivery waiting for it could block that stop.
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  const auto& s = rig.Sink(0)->samples;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].start, 1000000);
  EXPECT_EQ(s[0].stop, 1000001);  // the next packet is not later
  EXPECT_NE(s[1].timeResult, S_OK);
  EXPECT_FALSE(s[1].sync);  // audio without a time is no sync point
  // A step back keeps its stamp; it is the exact repeat of the previous time that costs a packet
  // its own.
  EXPECT_EQ(s[2].start, 500000);
  EXPECT_EQ(s[2].stop, 2000000);
}

// Frames in front of the start (a cut made by stream copy) and then one at exactly 0. Most
// parsers leave a packet untimed with pts 0, so there the frame at 0 repeats the time before it
// and goes out without one; a parser that times every packet means 0 as a time.
TEST(MultiSplitter, FrameAtTimeZeroAfterEarlierFrames) {
  constexpr GUID kEveryPacketTimed = "{5E1D0C0A-77A2-4C4B-9E0E-2B55A1F0C002}"_guid;
  RegisterFakeFormat();
  // The same fake parser under a second class id and with kind DemuxerKindMov, so both cases read
  // identical files and differ in how a pts of 0 is taken.
  RegisterSplitterFormat({kEveryPacketTimed, OpenFakeDemuxer, EntryInputPin, DemuxerKindMov, nullptr});
  struct Case {
    const char* name;
    GUID clsid;
    bool zeroTimed;
  };
  const Case cases[] = {{"pts 0 means no time", CLSID_TestFakeSplitter, false},
                        {"every packet timed", kEveryPacketTimed, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitterRig rig(c.clsid);
    TFakeFile f;
    f.duration = 0.2;
    f.streams.push_back({0, 0, kFourCC_H264, 0, 64, 48, 0.04, 0, 0, {}, {}});
    // Frame 2 is the case in question; its neighbours at -0.04 and 0.04 are timed under both class
    // ids, and starts before 0 go out negative, -800000 for the first.
    const double times[] = {-0.08, -0.04, 0.0, 0.04};
    for (int i = 0; i < 4; ++i) f.packets.push_back({0, 0, times[i], i == 0 ? 1 : 0, QByteArray(10 + i, 'v')});
    ASSERT_TRUE(rig.PlayToEnd(f));
    std::lock_guard<std::mutex> g(rig.Sink(0)->m);
    const auto& got = rig.Sink(0)->samples;
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const bool timed = i != 2 || c.zeroTimed;
      EXPECT_EQ(got[std::size_t(i)].timeResult == S_OK, timed);
      if (timed) {
        EXPECT_EQ(got[std::size_t(i)].start, StartOf(times[i]));
      }
    }
  }
}

TEST(MultiSplitter, SeekFlushesLandsAndResumes) {
  SplitterRig rig;
  const TFakeFile f = AvFile(40);
  ASSERT_TRUE(rig.PlayToEnd(f));
  // Drops what the first run delivered, so the counts below belong to the seek.
  for (int i = 0; i < 2; ++i) rig.Sink(i)->Clear();

  // 0.9 s lies between the key frames at 0.8 and 1.0 s: the parser lands on 0.8 s, and the
  // frames before 0.9 s arrive as preroll.
  LONGLONG pos = 9000000;
  ASSERT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_EQ(pos, 9000000);
  ASSERT_TRUE(rig.WaitForEnd(0));
  ASSERT_TRUE(rig.WaitForEnd(1));
  {
    TTestSinkPin* v = rig.Sink(0);
    std::lock_guard<std::mutex> g(v->m);
    EXPECT_GE(v->flushes, 1);
    EXPECT_EQ(v->segments, 1);
    EXPECT_EQ(v->segmentStart, 9000000);
    ASSERT_EQ(v->samples.size(), 20u);  // frames 20 .. 39
    // Sample times are relative to the segment start, so the landing frame is at 8000000 - 9000000
    // = -1000000. Frames 20 to 22 (0.80, 0.84 and 0.88 s) are preroll and frame 23 at 0.92 s is
    // the first shown.
    EXPECT_EQ(v->samples[0].start, StartOf(0.8) - 9000000);
    EXPECT_TRUE(v->samples[0].preroll);
    EXPECT_TRUE(v->samples[0].discontinuity);
    EXPECT_TRUE(v->samples[0].sync);
    EXPECT_FALSE(v->samples[3].preroll);
    EXPECT_EQ(v->samples[3].start, StartOf(0.92) - 9000000);
  }
  LONGLONG current = 0, stop = 0;
  rig.Out(0)->GetPositions(&current, &stop);
  EXPECT_EQ(stop, 16000000);

  // Seeking to the position last reported as current starts no new segment.
  for (int i = 0; i < 2; ++i) rig.Sink(i)->Clear();
  pos = current;
  ASSERT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_TRUE(rig.WaitForEnd(0));
  EXPECT_EQ(rig.Sink(0)->segments, 0);

  // Asking for key-frame seeking moves the start to the key frame itself.
  for (int i = 0; i < 2; ++i) rig.Sink(i)->Clear();
  pos = 5000000;
  ASSERT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                     AM_SEEKING_NoPositioning),
            S_OK);
  // SetPositions writes back where it landed: 0.5 s lies between the key frames at 0.4 and 0.6 s.
  // The segment then begins at the key frame, so that frame starts at 0 and is not preroll.
  EXPECT_EQ(pos, 4000000);
  ASSERT_TRUE(rig.WaitForEnd(0));
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  ASSERT_FALSE(rig.Sink(0)->samples.empty());
  EXPECT_EQ(rig.Sink(0)->samples[0].start, StartOf(0.4) - 4000000);
  EXPECT_FALSE(rig.Sink(0)->samples[0].preroll);
}

// A step forward to a key frame that lies before where playback was stays at its target: the
// pictures from that key frame on come as preroll.
TEST(MultiSplitter, AKeyFrameSeekForwardNeverLandsBeforeThePosition) {
  SplitterRig rig;
  const TFakeFile f = AvFile(40);
  ASSERT_TRUE(rig.PlayToEnd(f));
  for (int i = 0; i < 2; ++i) rig.Sink(i)->Clear();
  // Set by hand, in place of real playback up to that point. Landing on 0.4 s would turn the step
  // forward into a step back.
  rig.splitter->FAbsCurrentPos = 4500000;  // playing at 0.45 s; the key frames are at 0.4 and 0.6 s
  LONGLONG pos = 5000000;
  ASSERT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                     AM_SEEKING_NoPositioning),
            S_OK);
  EXPECT_EQ(pos, 5000000);
  ASSERT_TRUE(rig.WaitForEnd(0));
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  ASSERT_FALSE(rig.Sink(0)->samples.empty());
  EXPECT_EQ(rig.Sink(0)->samples[0].start, StartOf(0.4) - 5000000);
  EXPECT_TRUE(rig.Sink(0)->samples[0].preroll);
}

TEST(MultiSplitter, OnlyTheFirstPinToSeekIsObeyedAndBadFlagsAreRefused) {
  SplitterRig rig;
  ASSERT_EQ(rig.OpenThroughReader(AvFile()), S_OK);
  ASSERT_TRUE(rig.ConnectSinks());
  LONGLONG pos = 1000000;
  EXPECT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_IncrementalPositioning, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, &pos, 0x40), E_INVALIDARG);
  ASSERT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  LONGLONG other = 5000000;
  // A seek of the whole graph can reach the splitter several times, through the pins of different
  // renderers. The second pin therefore gets S_OK, not an error, while the start set by the first
  // pin stays.
  EXPECT_EQ(rig.Out(1)->SetPositions(&other, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  EXPECT_EQ(rig.splitter->FrtNewStart, 1000000);
}

TEST(MultiSplitter, StopPositionInsideTheFileEndsTheStreamOnce) {
  SplitterRig rig;
  const TFakeFile f = AvFile(20);
  ASSERT_EQ(rig.OpenThroughReader(f), S_OK);
  ASSERT_TRUE(rig.ConnectSinks());
  // Set before Pause, so the limit holds from the first sample. Frame 4 at 0.16 s is left out
  // because its successor starts at exactly 0.2 s.
  LONGLONG start = 0, stop = 2000000;
  ASSERT_EQ(rig.Out(0)->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning),
            S_OK);
  ASSERT_TRUE(rig.Pause());
  ASSERT_TRUE(rig.WaitForEnd(0));
  ASSERT_TRUE(rig.WaitForEnd(1));
  // Gives a second end of stream time to arrive, which the count of 1 below would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  // Frames whose successor starts before 0.2 s: 0 .. 3.
  EXPECT_EQ(rig.Sink(0)->samples.size(), 4u);
  EXPECT_EQ(rig.Sink(0)->endOfStream, 1);
}

TEST(MultiSplitter, SeekingInterfaceAnswers) {
  SplitterRig rig;
  ASSERT_EQ(rig.OpenThroughReader(AvFile()), S_OK);
  TMultiOutputPin* pin = rig.Out(0);
  ComPtr<IMediaSeeking> seeking;
  ASSERT_EQ(pin->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(seeking.GetAddressOf())), S_OK);
  DWORD caps = 0;
  EXPECT_EQ(seeking->GetCapabilities(&caps), S_OK);
  // The basic seeking bits without 0x08, reading the current position, in line with
  // GetCurrentPosition answering E_NOTIMPL below.
  EXPECT_EQ(caps, 0x37u);
  // S_OK comes for the full set or for nothing asked, E_FAIL when no asked bit is supported,
  // S_FALSE for the rest, even for the supported 0x01 on its own. The mask is left as asked and
  // not cut down to the supported bits.
  struct {
    DWORD asked;
    HRESULT hr;
  } checks[] = {{0x37, S_OK}, {0x08, E_FAIL}, {0x09, S_FALSE}, {0, S_OK}, {0x01, S_FALSE}};
  for (auto c : checks) {
    DWORD asked = c.asked;
    EXPECT_EQ(seeking->CheckCapabilities(&asked), c.hr) << c.asked;
    EXPECT_EQ(asked, c.asked);
  }
  EXPECT_EQ(seeking->CheckCapabilities(nullptr), E_POINTER);
  EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_BYTE), S_FALSE);
  EXPECT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
  LONGLONG v = 0;
  EXPECT_EQ(seeking->GetCurrentPosition(&v), E_NOTIMPL);
  EXPECT_EQ(seeking->SetRate(0), E_INVALIDARG);
  EXPECT_EQ(seeking->SetRate(2.0), S_OK);
  double rate = 0;
  seeking->GetRate(&rate);
  EXPECT_EQ(rate, 2.0);
  LONGLONG earliest = -1, latest = -1;
  seeking->GetAvailable(&earliest, &latest);
  EXPECT_EQ(earliest, 0);
  EXPECT_EQ(latest, 8000000);
}

TEST(MultiSplitter, WithoutALengthSeekingIsOnlyAReset) {
  SplitterRig rig;
  TFakeFile f = AvFile(5);
  // A length of 0 turns FUseSeek off. The first SetPositions, before Pause, is accepted but its
  // 0.1 s has no effect, as the first sample starting at 0 shows; while paused the same call
  // fails.
  f.duration = 0;
  ASSERT_EQ(rig.OpenThroughReader(f), S_OK);
  ASSERT_TRUE(rig.ConnectSinks());
  EXPECT_FALSE(rig.splitter->FUseSeek);
  LONGLONG pos = 1000000;
  EXPECT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  ASSERT_TRUE(rig.Pause());
  EXPECT_EQ(rig.Out(0)->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr, 0), E_FAIL);
  ASSERT_TRUE(rig.WaitForEnd(0));
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  ASSERT_EQ(rig.Sink(0)->samples.size(), 5u);
  EXPECT_EQ(rig.Sink(0)->samples[0].start, 0);
}

TEST(MultiSplitter, DamagedOrTruncatedDataEndsEveryStream) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant == 0 ? "parser error" : "truncated file");
    // Taken outside the inner scope, so the second count comes after the rig is destroyed.
    const int before = ThreadCount();
    {
      SplitterRig rig;
      TFakeFile f = AvFile(20);
      // packets[15] is audio packet 7, so eight pictures (indices 0, 2 and so on up to 14) lie
      // before the failure. The bounds below are loose enough to fit the cut file too.
      if (variant == 0)
        f.packets[15].fail = true;
      else
        f.truncate = 600;
      ASSERT_EQ(rig.OpenThroughReader(f), S_OK);
      ASSERT_TRUE(rig.ConnectSinks());
      ASSERT_TRUE(rig.Pause());
      ASSERT_TRUE(rig.WaitForEnd(0));
      ASSERT_TRUE(rig.WaitForEnd(1));
      std::lock_guard<std::mutex> g(rig.Sink(0)->m);
      EXPECT_GT(rig.Sink(0)->samples.size(), 5u);
      EXPECT_LT(rig.Sink(0)->samples.size(), 20u);
    }
    EXPECT_EQ(ThreadCount(), before);
  }
}

TEST(MultiSplitter, LargePacketGrowsTheBuffers) {
  SplitterRig rig;
  TFakeFile f = AvFile(3);
  // Index 2 is video frame 1, which comes back as sample 1. The buffers are expected to grow to at
  // least one and a half times the packet: 300000 gives 450000.
  f.packets[2].data = QByteArray(300000, 'z');  // above the 128 KiB buffers of a small picture
  ASSERT_TRUE(rig.PlayToEnd(f));
  ALLOCATOR_PROPERTIES props{};
  rig.Out(0)->PeekAllocator()->GetProperties(&props);
  EXPECT_GE(props.cbBuffer, 450000);
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  ASSERT_EQ(rig.Sink(0)->samples.size(), 3u);
  EXPECT_EQ(rig.Sink(0)->samples[1].data, f.packets[2].data);
}

// Large packets are held by bytes: while the renderer waits, a pin queues no more than its
// budget and one packet; a packet too large for any real frame is dropped and the rest plays.
TEST(MultiSplitter, QueuesAreHeldByBytesAndHugePacketsDropped) {
  constexpr int kPackets = 40, kPacket = 2 << 20;
  SplitterRig rig;
  TFakeFile f;
  f.duration = kPackets * 0.04;
  f.streams.push_back({0, 0, kFourCC_H264, 0, 64, 48, 0.04, 0, 0, {}, {}});
  for (int i = 0; i < kPackets; ++i) f.packets.push_back({0, 0, i * 0.04, 1, QByteArray(kPacket, char('a' + i % 26))});
  // One byte over half of MaxPinSampleBytes is expected to be dropped. The samples behind it then
  // move up by one, so sample 5 holds packet 6.
  f.packets[5].data = QByteArray(int(MaxPinSampleBytes / 2) + 1, 'h');
  ASSERT_EQ(rig.OpenThroughReader(f), S_OK);
  ASSERT_TRUE(rig.ConnectSinks());
  rig.Sink(0)->hold = true;
  ASSERT_TRUE(rig.Pause());
  TMultiOutputPin* out = rig.Out(0);
  // Polls for up to 5 s, since the queue fills on the splitter's threads.
  for (int i = 0; i < 500 && !out->QueueFull(false); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(out->QueueFull(false));
  EXPECT_LE(out->QueueBytes(), MaxPinQueueBytes + f.packets[5].data.size());
  {
    // hold is cleared under the sink's mutex and notified after it: without the lock the change
    // could fall between a waiter's check and its sleep, and the wake-up would be lost.
    std::lock_guard<std::mutex> g(rig.Sink(0)->m);
    rig.Sink(0)->hold = false;
  }
  rig.Sink(0)->cv.notify_all();
  ASSERT_TRUE(rig.WaitForEnd(0));
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  ASSERT_EQ(rig.Sink(0)->samples.size(), std::size_t(kPackets - 1));
  EXPECT_EQ(rig.Sink(0)->samples[5].data, f.packets[6].data);
}

TEST(MultiSplitter, NoThreadOutlivesTheFilter) {
  const int before = ThreadCount();
  {
    SplitterRig rig;
    // 200 frames, left after a few samples, so that the destructor is meant to meet threads still
    // at work. The check inside the scope shows that threads were started at all.
    ASSERT_EQ(rig.OpenThroughReader(AvFile(200)), S_OK);
    ASSERT_TRUE(rig.ConnectSinks());
    ASSERT_TRUE(rig.Pause());
    rig.Sink(0)->WaitFor([&] { return rig.Sink(0)->samples.size() > 3; });
    EXPECT_GT(ThreadCount(), before);
  }
  EXPECT_EQ(ThreadCount(), before);
}

TEST(MultiSplitter, StreamSelectionListsNamesAndSwitches) {
  // The names group digits by the default locale; the expected "44,100Hz" needs a comma.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  SplitterRig rig;
  TFakeFile f = AvFile(30);
  // Second audio stream, id 2, with one fixed payload, so a sample of the first stream left over
  // after the switch would show.
  f.streams.push_back({1, 2, 0x55, 0x55, 1, 48000, 0, 0, 0, {}, {}});
  for (int i = 0; i < 30; ++i) f.packets.push_back({1, 2, i * 0.024, 1, QByteArray("second-audio")});
  ASSERT_EQ(rig.OpenThroughReader(f), S_OK);
  ASSERT_TRUE(rig.ConnectSinks());

  DWORD count = 0;
  ASSERT_EQ(rig.splitter->Count(&count), S_OK);
  EXPECT_EQ(count, 3u);
  // Audio is listed before video. Flags of 2 (AMSTREAMSELECTINFO_EXCLUSIVE) mark the current
  // stream of its group; audio is group 1 and video group 0.
  struct Expect {
    const char* name;
    DWORD flags, group;
  } expect[] = {{"A: eng AAC(44,100Hz 2Ch)", 2, 1}, {"A: 2 2(48,000Hz 1Ch)", 0, 1}, {"V: 1", 2, 0}};
  for (int i = 0; i < 3; ++i) {
    // Preset to 99 so that an output Info leaves unwritten fails the comparison.
    DWORD flags = 99, group = 99;
    LCID lcid = 99;
    WCHAR* name = nullptr;
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(rig.splitter->Info(i, &mt, &flags, &lcid, &group, &name, nullptr, nullptr), S_OK);
    EXPECT_EQ(QString::fromUtf16(name), QString::fromLatin1(expect[i].name));
    EXPECT_EQ(flags, expect[i].flags);
    EXPECT_EQ(group, expect[i].group);
    EXPECT_EQ(lcid, 0u);
    ASSERT_NE(mt, nullptr);
    EXPECT_EQ(mt->majortype, MEDIATYPE_Video);  // always pin 0's type
    DeleteMediaType(mt);
    CoTaskMemFree(name);
  }
  EXPECT_EQ(rig.splitter->Enable(0, AMSTREAMSELECTENABLE_ENABLE), E_FAIL);  // already current
  // Without the enable flag the call succeeds but switches nothing: the audio id stays 1.
  EXPECT_EQ(rig.splitter->Enable(1, 0), S_OK);
  EXPECT_EQ(rig.splitter->FDemuxer->audio->id, 1);
  EXPECT_EQ(rig.splitter->Enable(3, AMSTREAMSELECTENABLE_ENABLE), E_INVALIDARG);

  ASSERT_TRUE(rig.Pause());
  ASSERT_TRUE(rig.WaitForEnd(1));
  // Leaves in the sink just what arrives after the switch, which happens while paused and without
  // reconnecting: the pin takes id 2 and the first new sample carries the new media type.
  rig.Sink(1)->Clear();
  ASSERT_EQ(rig.splitter->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_OK);
  EXPECT_EQ(rig.splitter->FDemuxer->audio->id, 2);
  EXPECT_EQ(rig.Out(1)->FIndex, 2);
  EXPECT_EQ(rig.Sink(1)->CurrentMediaType().subtype, FourCCGuid(DWORD(0x55)));
  ASSERT_TRUE(rig.WaitForEnd(1));
  std::lock_guard<std::mutex> g(rig.Sink(1)->m);
  ASSERT_FALSE(rig.Sink(1)->samples.empty());
  EXPECT_TRUE(rig.Sink(1)->samples[0].typeAttached);
  for (const TReceived& r : rig.Sink(1)->samples) EXPECT_EQ(r.data, QByteArray("second-audio"));
}

TEST(MultiSplitter, OneStreamOfEachKindOffersNoChoice) {
  SplitterRig rig;
  ASSERT_EQ(rig.OpenThroughReader(AvFile()), S_OK);
  DWORD count = 0;
  EXPECT_EQ(rig.splitter->Count(&count), E_FAIL);
  // The number is filled in although the call fails, so callers have to go by the result.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(rig.splitter->Enable(1, AMSTREAMSELECTENABLE_ENABLE), E_FAIL);
}

TEST(MultiSplitter, ChaptersKeyFramesAndQueries) {
  SplitterRig rig;
  TFakeFile f = AvFile(20);
  f.chapters = {{0, QStringLiteral("Intro")}, {4000000, QStringLiteral("Middle")}};
  ASSERT_EQ(rig.OpenThroughReader(f), S_OK);
  ComPtr<IDSMChapterBag> bag;
  ASSERT_EQ(rig.splitterRef->QueryInterface(IDSMChapterBag::iid, reinterpret_cast<void**>(bag.GetAddressOf())), S_OK);
  EXPECT_EQ(bag->ChapGetCount(), 2u);
  REFERENCE_TIME rt = -1;
  BSTR name = nullptr;
  ASSERT_EQ(bag->ChapGet(1, &rt, &name), S_OK);
  EXPECT_EQ(rt, 4000000);
  EXPECT_EQ(QString::fromUtf16(name), QStringLiteral("Middle"));
  // The title is the chapter record's own text, not a copy.
  BSTR again = nullptr;
  ASSERT_EQ(bag->ChapGet(1, &rt, &again), S_OK);
  // Compares pointers, not text: the bag keeps the string, so a caller must not free it.
  EXPECT_EQ(again, name);
  EXPECT_EQ(bag->ChapGet(2, &rt, nullptr), E_FAIL);
  EXPECT_EQ(bag->ChapAppend(0, nullptr), E_NOTIMPL);
  EXPECT_EQ(bag->ChapSort(), S_OK);

  ComPtr<ISeamlessControl> seamless;
  ASSERT_EQ(rig.splitterRef->QueryInterface(ISeamlessControl::iid, reinterpret_cast<void**>(seamless.GetAddressOf())),
            S_OK);
  TInt64List keys;
  seamless->GetKeyFrame(&keys);
  // Key frames fall on frames 0, 5, 10 and 15, and frame 5 is at 0.2 s.
  ASSERT_EQ(keys.Count(), 4);
  EXPECT_EQ(keys[1], 2000000);
  EXPECT_EQ(seamless->GetIndexDuration(5), 8000000);

  ComPtr<IZuvGetDemxer> direct;
  ASSERT_EQ(rig.splitterRef->QueryInterface(IZuvGetDemxer::iid, reinterpret_cast<void**>(direct.GetAddressOf())), S_OK);
  EXPECT_EQ(direct->GetDemuxer(), rig.splitter->FDemuxer);
  // With several base classes an interface pointer can differ from the object's own address, so
  // the splitter is cast to the interface before comparing.
  EXPECT_EQ(direct->GetSplitter(), static_cast<IThumbnailPacketSource*>(rig.splitter));

  ComPtr<IAMOpenProgress> progress;
  ASSERT_EQ(rig.splitterRef->QueryInterface(IAMOpenProgress::iid, reinterpret_cast<void**>(progress.GetAddressOf())),
            S_OK);
  LONGLONG total = 0, current = 0;
  EXPECT_EQ(progress->QueryProgress(&total, &current), E_NOTIMPL);
  ComPtr<IAMNetworkStatus> net;
  ASSERT_EQ(rig.splitterRef->QueryInterface(IAMNetworkStatus::iid, reinterpret_cast<void**>(net.GetAddressOf())), S_OK);
  VARIANT_BOOL broadcast = VARIANT_TRUE;
  EXPECT_EQ(net->get_IsBroadcast(&broadcast), S_OK);
  EXPECT_EQ(broadcast, VARIANT_FALSE);
  LONG buffering = -1;
  EXPECT_EQ(net->get_BufferingProgress(&buffering), E_UNEXPECTED);

  // The same properties late-bound, through the type information.
  UINT count = 0;
  EXPECT_EQ(net->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  // The lower-case spelling must resolve too, as name lookup ignores case. Volume is the name that
  // does not exist.
  std::u16string names[] = {u"isbroadcast", u"BufferingProgress", u"Volume"};
  LPOLESTR raw[] = {reinterpret_cast<LPOLESTR>(names[0].data()), reinterpret_cast<LPOLESTR>(names[1].data()),
                    reinterpret_cast<LPOLESTR>(names[2].data())};
  DISPID ids[3] = {};
  EXPECT_EQ(net->GetIDsOfNames(GUID_NULL, raw, 2, 0, ids), S_OK);
  EXPECT_EQ(net->GetIDsOfNames(IAMNetworkStatus::iid, raw, 2, 0, ids), DISP_E_UNKNOWNINTERFACE);
  // One unknown name fails the whole call and gets id -1 (DISPID_UNKNOWN); ids 0 and 1 are used
  // below, so they must still hold their values.
  EXPECT_EQ(net->GetIDsOfNames(GUID_NULL, raw, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[2], -1);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  EXPECT_EQ(net->Invoke(ids[0], GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  // The getter's error passes through Invoke, but result still gets the property's type.
  EXPECT_EQ(net->Invoke(ids[1], GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), E_UNEXPECTED);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(net->Invoke(ids[1], IAMNetworkStatus::iid, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(net->Invoke(99, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(MultiSplitter, InputPinAcceptsOnlyReaders) {
  SplitterRig rig;
  auto* sink = new TTestSink();
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(sink));
  EXPECT_TRUE(FAILED(rig.splitter->FInput->CheckConnect(sink->Pin())));
  IAsyncReader* reader = nullptr;
  EXPECT_EQ(rig.splitter->FInput->GetAsyncReader(&reader), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(rig.splitter->FInput->BeginFlush(), E_UNEXPECTED);

  SplitterRig mp3(CLSID_SplitterMPEGAudio);
  TBCMediaType stream(MEDIATYPE_Stream);
  // A bare stream type is not enough for this class id; the subtype has to name MPEG audio.
  EXPECT_EQ(mp3.splitter->FInput->CheckMediaType(&stream), E_FAIL);
  stream.SetSubtype(&MEDIASUBTYPE_MPEG1Audio);
  EXPECT_EQ(mp3.splitter->FInput->CheckMediaType(&stream), S_OK);
}

TEST(MultiSplitter, FileListPlaysFilesOnOneTimeLine) {
  SplitterRig rig;
  TMyWideStrings files;
  files.Add(AvFile(10).Write(rig.dir.path(), QStringLiteral("a.fak")));
  files.Add(AvFile(10).Write(rig.dir.path(), QStringLiteral("b.fak")));
  // A file that cannot be opened is passed over: two of three are counted, and no length is added
  // for it.
  files.Add(rig.dir.path() + QStringLiteral("/missing.fak"));
  bool other = true;
  EXPECT_EQ(rig.splitter->OpenFileList(files, false, other), 2);
  EXPECT_FALSE(other);
  EXPECT_EQ(rig.splitter->GetIndexDuration(1), 4000000);
  EXPECT_EQ(rig.splitter->FDurationPos, 8000000);
  ASSERT_TRUE(rig.ConnectSinks());
  ASSERT_TRUE(rig.Pause());
  ASSERT_TRUE(rig.WaitForEnd(0));
  EXPECT_EQ(rig.splitter->GetCurrentIndex(), 1);
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  ASSERT_EQ(rig.Sink(0)->samples.size(), 20u);
  // Times of the second file are shifted by the first file's length, 0.4 s. Its last frame at 0.36
  // s starts at 7600000, and a single end of stream closes the list.
  EXPECT_EQ(rig.Sink(0)->samples[10].start, StartOf(0.0) + 4000000);
  EXPECT_EQ(rig.Sink(0)->samples[19].start, StartOf(0.36) + 4000000);
  EXPECT_EQ(rig.Sink(0)->endOfStream, 1);
}

// A first file whose sound comes after more picture than a parser queue holds: the sound pin
// is held back for a while, and still plays all of that file's sound before the next file's.
TEST(MultiSplitter, FileListWaitsForAStreamHeldBackByTheOther) {
  SplitterRig rig;
  // AvFile(0) supplies the two streams without packets; its length comes out as 0 and is replaced.
  TFakeFile first = AvFile(0);
  first.duration = 0.4;
  // Ten pictures of 1 MiB stand before the first sound packet, so the parser has to get past them
  // to reach it.
  for (int i = 0; i < 10; ++i) first.packets.push_back({0, 0, i * 0.04, i == 0, QByteArray(1 << 20, char('a' + i))});
  for (int i = 0; i < 5; ++i) first.packets.push_back({1, 1, i * 0.02, 1, QByteArray(64, char('A' + i))});
  TMyWideStrings files;
  files.Add(first.Write(rig.dir.path(), QStringLiteral("a.fak")));
  files.Add(AvFile(10).Write(rig.dir.path(), QStringLiteral("b.fak")));
  bool other = true;
  ASSERT_EQ(rig.splitter->OpenFileList(files, false, other), 2);
  ASSERT_TRUE(rig.ConnectSinks());
  ASSERT_TRUE(rig.Pause());
  ASSERT_TRUE(rig.WaitForEnd(0));
  ASSERT_TRUE(rig.WaitForEnd(1));
  std::lock_guard<std::mutex> g(rig.Sink(1)->m);
  const std::vector<TReceived>& sound = rig.Sink(1)->samples;
  ASSERT_EQ(sound.size(), 15u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sound[std::size_t(i)].data, QByteArray(64, char('A' + i))) << i;
    EXPECT_EQ(sound[std::size_t(i)].start, StartOf(i * 0.02)) << i;
  }
  // Sample 5 is the next file's first sound, shifted by the 0.4 s given as the first file's
  // duration and not by the roughly 0.1 s its own sound covers.
  EXPECT_EQ(sound[5].data, PacketsOf(AvFile(10), 1)[0].data);
  EXPECT_EQ(sound[5].start, StartOf(0.0) + 4000000);
}

// VC-1 pictures (each a frame start unit here; the first assembled picture takes time 0): a
// transport stream's decode-order times come out through two places in order; in a program
// stream a picture without a time of its own (here: its packet repeats the time before) follows
// the last one by the average frame duration.
TEST(MultiSplitter, Vc1TimesFromProgramAndTransportStreams) {
  const auto vc1File = [](const std::vector<double>& times) {
    TFakeFile f;
    f.duration = 1;
    f.streams.push_back({0, 0, EsVC1Video, 0, 64, 48, 0.04, 0, 0, {}, {}});
    // The length 4 is given because the start code begins with zero bytes, which would end a plain
    // C string at once.
    for (std::size_t i = 0; i < times.size(); ++i)
      f.packets.push_back({0, 0, times[i], 1, QByteArray("\0\0\1\x0D", 4) + QByteArray(20, char('a' + i))});
    return f;
  };
  const auto starts = [](SplitterRig& rig) {
    std::vector<REFERENCE_TIME> out;
    std::lock_guard<std::mutex> g(rig.Sink(0)->m);
    for (const TReceived& r : rig.Sink(0)->samples) out.push_back(r.timeResult == S_OK ? r.start : -1);
    return out;
  };
  const REFERENCE_TIME f = 400000;
  {
    SplitterRig rig(CLSID_TestFakeTsSplitter);
    // 0.16 arrives second but is expected fifth, after 0.08 and 0.12; 0.28, likewise early, does
    // not come out among the seven pictures.
    ASSERT_TRUE(rig.PlayToEnd(vc1File({0.04, 0.16, 0.08, 0.12, 0.28, 0.20, 0.24})));
    EXPECT_EQ(starts(rig), (std::vector<REFERENCE_TIME>{0, 0, 2 * f, 3 * f, 4 * f, 5 * f, 6 * f}));
  }
  {
    // The average: 0 to 0.04 over one picture, then 0.16 to 0.28 over three.
    SplitterRig rig(CLSID_TestFakePsSplitter);
    // Pictures 5 and 6 repeat 0.16 and become 4f + f and 4f + 2f; picture 7 has its own 0.28,
    // which is 7f.
    ASSERT_TRUE(rig.PlayToEnd(vc1File({0.04, 0.04, 0.04, 0.16, 0.16, 0.16, 0.28})));
    EXPECT_EQ(starts(rig), (std::vector<REFERENCE_TIME>{0, f, 2 * f, 4 * f, 5 * f, 6 * f, 7 * f}));
  }
}

TEST(MultiSplitter, ThumbnailsReadWithoutMovingPlayback) {
  SplitterRig rig;
  const TFakeFile f = AvFile(20);
  ASSERT_EQ(rig.OpenThroughReader(f), S_OK);
  TStream* s = rig.splitter->FDemuxer->stream;
  // An odd offset that thumbnail reading is unlikely to leave behind by itself, so finding it
  // again shows the position was restored.
  s->Seek(rig.splitter->FDemuxer->movi_start + 7, soBeginning);
  ASSERT_TRUE(rig.splitter->ThumbnailTime(4500000));
  EXPECT_EQ(s->GetPosition(), rig.splitter->FDemuxer->movi_start + 7);
  Tdemux_packet* dp = rig.splitter->ThumbnailPacket();
  ASSERT_NE(dp, nullptr);
  // Compared before the next ThumbnailPacket call, which goes on with frame 11; 0.45 s was asked
  // for and the key frame before it is frame 10.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dp->buffer), dp->len), PacketsOf(f, 0)[10].data);  // key frame at 0.4 s
  dp = rig.splitter->ThumbnailPacket();
  ASSERT_NE(dp, nullptr);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dp->buffer), dp->len), PacketsOf(f, 0)[11].data);
  EXPECT_EQ(s->GetPosition(), rig.splitter->FDemuxer->movi_start + 7);
  // Playback reads on from where it was, untouched.
  s->Seek(rig.splitter->FDemuxer->movi_start, soBeginning);
  ASSERT_TRUE(rig.ConnectSinks());
  ASSERT_TRUE(rig.Pause());
  ASSERT_TRUE(rig.WaitForEnd(0));
  std::lock_guard<std::mutex> g(rig.Sink(0)->m);
  EXPECT_EQ(rig.Sink(0)->samples.size(), 20u);
}
