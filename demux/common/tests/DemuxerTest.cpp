/*
 * Drives the demuxer core with a parser that plays back a list of steps instead of reading a real
 * container. ScriptedDemuxer installs the scripted callbacks and points priv at its Script; a test
 * then fills in the steps, and FillStreamBuffer on one stream pulls them through scriptedFill
 * until that stream has a packet, the script ends or a queue limit is met. The counters in Script
 * tell how often the core called back. The packet tests work on packets and bare streams directly
 * and use the free count of the shared PacketPool to see which records were given back.
 */
#include "demux/common/Demuxer.h"
#include "demux/common/PacketPool.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/MemoryStream.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

namespace {

// A scripted parser: each fill call pops one step; a step queues packets (kind, len, pts) or
// ends the data. priv points at the script.
struct Step {
  // LastVideo queues its packets and then reports the end, as a parser whose last read fell short.
  enum Kind { Audio, Video, LastVideo, End, Throw } kind;
  std::int32_t len = 1;
  double pts = 0;
  int count = 1;
};
// State shared between a test and the callbacks: the test writes steps, repeatLast and seekAnswer,
// the callbacks consume the steps and raise the counters.
struct Script {
  std::deque<Step> steps;
  // Keeps the last step in place, so that the script becomes an endless source of the same unit.
  bool repeatLast = false;
  int fills = 0;
  int closes = 0;
  double seekAnswer = 0;
  int seeks = 0;
};

Script* scriptOf(Tdemuxer* d) { return static_cast<Script*>(d->priv); }

// The stream that asked is ignored: the step alone decides where its packets go, so a fill for
// video can queue audio, as an interleaved file would. A 0 means the data has ended, a 1 that the
// core may call again.
std::int32_t scriptedFill(Tdemuxer* d, Tdemux_stream*) {
  Script* s = scriptOf(d);
  ++s->fills;
  if (s->steps.empty()) return 0;
  // Copied, not referenced, because pop_front below destroys the element.
  const Step step = s->steps.front();
  if (!s->repeatLast || s->steps.size() > 1) s->steps.pop_front();
  if (step.kind == Step::End) return 0;
  if (step.kind == Step::Throw) throw std::runtime_error("damaged unit");
  for (int i = 0; i < step.count; ++i) {
    Tdemux_packet* dp = NewDemuxPacket(step.len);
    if (!dp) return 0;
    // A pts of 0 stands for a packet without a time of its own.
    dp->pts = step.pts;
    dp->flags = 7;
    AddStreamPacket(step.kind == Step::Audio ? d->audio : d->video, dp);
  }
  return step.kind == Step::LastVideo ? 0 : 1;
}

void scriptedClose(Tdemuxer* d) {
  // The script is owned by the test; keep FreeDemuxer from freeing it.
  ++scriptOf(d)->closes;
  d->priv = nullptr;
}

double scriptedSeek(Tdemuxer* d, std::int32_t, std::uint8_t, double) {
  ++scriptOf(d)->seeks;
  return scriptOf(d)->seekAnswer;
}

// The initialiser goes by position, so a callback added to or moved within TDemuxCallbacks has to
// be matched here.
const TDemuxCallbacks kScripted = {nullptr, scriptedFill, scriptedSeek, nullptr, scriptedClose, nullptr, nullptr, nullptr};

// The destructor body runs before the members are destroyed, so script is still alive when
// FreeDemuxer reaches scriptedClose through priv.
struct ScriptedDemuxer {
  Script script;
  Tdemuxer* d;
  ScriptedDemuxer() : d(NewDemuxer(nullptr, 0, -1, -1, -1)) {
    SetDemuxCallbacks(d, kScripted);
    d->priv = &script;
  }
  ~ScriptedDemuxer() { FreeDemuxer(d); }
};

// Recounts the queue by walking it and compares the result with the stored totals and tail. The
// current packet must have left the queue, or its bytes would be counted as still waiting. For an
// empty queue the walk leaves last null, which ds->last must then be too.
void expectQueueConsistent(const Tdemux_stream* ds) {
  int packs = 0;
  std::int64_t bytes = 0;
  const Tdemux_packet* last = nullptr;
  for (const Tdemux_packet* p = ds->first; p; p = p->next) {
    ++packs;
    bytes += p->len;
    last = p;
    EXPECT_NE(p, ds->current);
  }
  EXPECT_EQ(packs, ds->packs);
  EXPECT_EQ(bytes, ds->bytes);
  EXPECT_EQ(last, ds->last);
}

TEST(FillStreamBuffer, NilStreamGivesZero) { EXPECT_EQ(FillStreamBuffer(nullptr), 0); }

// A parser that throws is treated like one that reports the end: the exception does not leave
// FillStreamBuffer, and the stream is marked eof with no current packet.
TEST(FillStreamBuffer, ParserEndingAtOnceSetsEof) {
  for (Step::Kind end : {Step::End, Step::Throw}) {
    ScriptedDemuxer sd;
    sd.script.steps = {{end}};
    EXPECT_EQ(FillStreamBuffer(sd.d->video), 0);
    EXPECT_EQ(sd.d->video->eof, 1);
    EXPECT_EQ(sd.d->video->buffer, nullptr);
    EXPECT_EQ(sd.d->video->current, nullptr);
  }
}

TEST(FillStreamBuffer, PacketsBecomeCurrentInOrderAndUntimedOnesKeepThePreviousTime) {
  ScriptedDemuxer sd;
  sd.script.steps = {{Step::Video, 10, 1.5}, {Step::Video, 20, 0}, {Step::Audio, 5, 9.0}, {Step::Video, 30, 2.0}};
  Tdemux_stream* v = sd.d->video;
  ASSERT_EQ(FillStreamBuffer(v), 1);
  EXPECT_EQ(v->pts, 1.5);
  // pts_bytes counts the bytes handed out since the last timed packet, that packet included: 10
  // here, 10 + 20 = 30 after the untimed second one, then 30 again because the third has its own
  // time and restarts the count.
  EXPECT_EQ(v->pts_bytes, 10);
  EXPECT_EQ(v->buffer_size, 10);
  EXPECT_EQ(v->flags, 7);
  ASSERT_EQ(FillStreamBuffer(v), 1);
  EXPECT_EQ(v->pts, 1.5);
  EXPECT_EQ(v->pts_bytes, 30);
  EXPECT_EQ(v->buffer, v->current->buffer);
  // The audio unit on the way is queued on audio, not dropped.
  ASSERT_EQ(FillStreamBuffer(v), 1);
  EXPECT_EQ(v->pts, 2.0);
  EXPECT_EQ(v->pts_bytes, 30);
  // dpos does not restart with a new time: 10 + 20 + 30 = 60.
  EXPECT_EQ(v->dpos, 60);
  EXPECT_EQ(v->pack_no, 3);
  EXPECT_EQ(sd.d->audio->packs, 1);
  EXPECT_EQ(sd.d->audio->bytes, 5);
  expectQueueConsistent(v);
  expectQueueConsistent(sd.d->audio);
  EXPECT_EQ(FillStreamBuffer(v), 0);
  EXPECT_EQ(v->eof, 1);
  EXPECT_EQ(v->buffer_size, 0);
}

TEST(FillStreamBuffer, PacketsQueuedByTheEndingCallAreStillHandedOut) {
  ScriptedDemuxer sd;
  // A packet as big as the whole queue limit: left queued, it would hold the audio back for ever.
  sd.script.steps = {{Step::Video, 10, 1.0}, {Step::LastVideo, MaxQueuedBytes, 2.0}};
  Tdemux_stream* v = sd.d->video;
  ASSERT_EQ(FillStreamBuffer(v), 1);
  ASSERT_EQ(FillStreamBuffer(v), 1);
  // The parser has already reported its end, yet the call succeeds: eof can be set while a packet
  // is being handed out, so the return value, not eof, tells whether there is data.
  EXPECT_EQ(v->eof, 1);
  EXPECT_EQ(v->buffer_size, MaxQueuedBytes);
  EXPECT_EQ(v->pts, 2.0);
  EXPECT_EQ(FillStreamBuffer(v), 0);
  // The third call found eof set and an empty queue, and did not ask the parser again.
  EXPECT_EQ(sd.script.fills, 2);
  EXPECT_EQ(v->bytes, 0);
}

struct LimitCase {
  const char* name;
  std::int32_t len;
  int packets;
};

TEST(FillStreamBuffer, FillingOneStreamStopsWhileTheOtherQueueIsFull) {
  // The first row reaches the packet limit with units of one byte. The second uses units of 1 MiB,
  // so MaxQueuedBytes >> 20 of them fill the byte limit.
  const LimitCase cases[] = {{"packet count", 1, MaxQueuedPackets}, {"bytes", 1 << 20, MaxQueuedBytes >> 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool fillAudio : {true, false}) {
      ScriptedDemuxer sd;
      // The wanted stream never gets data: every unit goes to the other one, in steps of 1 packet.
      sd.script.steps = {{fillAudio ? Step::Video : Step::Audio, c.len, 0, 1}};
      sd.script.repeatLast = true;
      Tdemux_stream* want = fillAudio ? sd.d->audio : sd.d->video;
      Tdemux_stream* other = fillAudio ? sd.d->video : sd.d->audio;
      EXPECT_EQ(FillStreamBuffer(want), 0);
      // A 0 without eof means that the other queue is full, not that the data has ended; the
      // caller can try again once that queue has been drained.
      EXPECT_EQ(want->eof, 0);
      EXPECT_EQ(other->packs, c.packets);
      EXPECT_EQ(sd.script.fills, c.packets);
      expectQueueConsistent(other);
    }
  }
}

TEST(FillStreamBuffer, SubtitleStreamHasNoLimit) {
  ScriptedDemuxer sd;
  sd.script.steps = {{Step::Video, 1 << 20, 0, 9}, {Step::End}};
  EXPECT_EQ(FillStreamBuffer(sd.d->sub), 0);
  EXPECT_EQ(sd.d->sub->eof, 1);
  // The first fill queues nine packets of 1 MiB on video; the second call shows that this did not
  // stop the search for subtitles, which went on to the end of the script.
  EXPECT_EQ(sd.script.fills, 2);
}

// The clone is put together by hand: a packet of length 0 has no buffer of its own, so it can
// borrow the master's, and the raised refcount stands for that loan.
TEST(DemuxPacket, CloneReleaseOnlyLowersItsMastersCount) {
  Tdemux_packet* master = NewDemuxPacket(16);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->refcount, 1);
  Tdemux_packet* clone = NewDemuxPacket(0);
  clone->master = master;
  clone->buffer = master->buffer;
  clone->len = master->len;
  ++master->refcount;
  const auto freeBefore = PacketPool.FreeCount();
  FreeDemuxPacket(clone);
  EXPECT_EQ(master->refcount, 1);
  // One record came back, the clone's; the master's record and the buffer stay until the master
  // itself is freed.
  EXPECT_EQ(PacketPool.FreeCount(), freeBefore + 1);
  std::memset(master->buffer, 1, 16);  // still owned and valid
  FreeDemuxPacket(master);
  EXPECT_EQ(PacketPool.FreeCount(), freeBefore + 2);
}

TEST(DemuxPacket, ResizeZeroesNewBytesAndPadding) {
  Tdemux_packet* dp = NewDemuxPacket(4);
  std::memcpy(dp->buffer, "abcd", 4);
  ASSERT_TRUE(ResizeDemuxPacket(dp, 1000));
  EXPECT_EQ(dp->len, 1000);
  EXPECT_EQ(std::memcmp(dp->buffer, "abcd", 4), 0);
  for (int i = 4; i < 1000 + DemuxPacketPadding; ++i) ASSERT_EQ(dp->buffer[i], 0) << i;
  // Dirties the padding as well, so that the shrink to 3 has something to clear: bytes 0 to 2 must
  // survive and the padding that now starts at 3 must be zero.
  std::memset(dp->buffer, 0x55, 1000 + DemuxPacketPadding);
  ASSERT_TRUE(ResizeDemuxPacket(dp, 3));
  EXPECT_EQ(dp->buffer[2], 0x55);
  for (int i = 3; i < 3 + DemuxPacketPadding; ++i) EXPECT_EQ(dp->buffer[i], 0);
  ASSERT_TRUE(ResizeDemuxPacket(dp, 0));
  EXPECT_EQ(dp->buffer, nullptr);
  EXPECT_EQ(dp->len, 0);
  // A length over the maximum is refused, and dp remains the caller's to free.
  EXPECT_FALSE(ResizeDemuxPacket(dp, MaxDemuxPacketLen + 1));
  FreeDemuxPacket(dp);
}

TEST(DemuxPacket, NewAndCopy) {
  Tdemux_packet* empty = NewDemuxPacket(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->buffer, nullptr);
  EXPECT_EQ(empty->len, 0);
  FreeDemuxPacket(empty);
  EXPECT_EQ(NewDemuxPacket(MaxDemuxPacketLen + 1), nullptr);

  Tdemux_packet* dp = NewDemuxPacket(5);
  std::memcpy(dp->buffer, "hello", 5);
  EXPECT_EQ(dp->buffer[5], 0);  // padding
  Tdemux_packet* copy = CopyDemuxPacket(dp);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->buffer, dp->buffer);
  EXPECT_EQ(std::memcmp(copy->buffer, "hello", 5), 0);
  EXPECT_EQ(copy->refcount, 1);
  FreeDemuxPacket(dp);
  FreeDemuxPacket(copy);
}

TEST(DemuxPacket, ExhaustedPoolMakesReadStreamPacketFailWithoutQueueing) {
  std::vector<Tdemux_packet*> held;
  while (Tdemux_packet* dp = NewDemuxPacket(0)) held.push_back(dp);
  // PacketPool is shared by the whole process, so the bound leaves room for up to 1000 records
  // held elsewhere. 20480 is its number of blocks per chunk.
  EXPECT_GE(held.size(), std::size_t(TMemPool::MaxChunks) * 20480 - 1000);
  Tdemux_stream ds{};
  TBytesStream src(QByteArray(64, 'x'));
  EXPECT_FALSE(ReadStreamPacket(&ds, &src, 16, 1.0, 0, 0));
  EXPECT_EQ(ds.packs, 0);
  EXPECT_EQ(ds.first, nullptr);
  // The records have to go back, both for the read below and for later tests that draw on the same
  // pool.
  for (auto* dp : held) FreeDemuxPacket(dp);
  EXPECT_TRUE(ReadStreamPacket(&ds, &src, 16, 1.0, 0, 0));
  FreeStreamPackets(&ds);
}

// A read cut short at the end queues what arrived, and nothing past it; an empty read queues
// nothing.
TEST(DemuxPacket, ShortReadQueuesWhatArrived) {
  Tdemux_stream ds{};
  TBytesStream src(QByteArray("0123456789"));
  EXPECT_TRUE(ReadStreamPacket(&ds, &src, 4, 0.5, 100, 1));
  // Four bytes are gone, so only 6 of the 20 arrive: they are queued, but the answer is false
  // because the read fell short.
  EXPECT_FALSE(ReadStreamPacket(&ds, &src, 20, 0.75, 104, 0));
  EXPECT_FALSE(ReadStreamPacket(&ds, &src, 20, 0.9, 110, 0));
  ASSERT_EQ(ds.packs, 2);
  EXPECT_EQ(ds.bytes, 10);
  EXPECT_EQ(ds.first->pts, 0.5);
  EXPECT_EQ(ds.first->pos, 100);
  EXPECT_EQ(ds.first->flags, 1);
  ASSERT_EQ(ds.last->len, 6);
  EXPECT_EQ(std::memcmp(ds.last->buffer, "456789", 6), 0);
  for (int i = 6; i < 6 + DemuxPacketPadding; ++i) EXPECT_EQ(ds.last->buffer[i], 0);
  FreeStreamPackets(&ds);
  EXPECT_EQ(ds.packs, 0);
  EXPECT_EQ(ds.bytes, 0);
  EXPECT_EQ(ds.last, nullptr);
}

TEST(DemuxPacket, NilStreamFreesTheAddedPacket) {
  Tdemux_packet* dp = NewDemuxPacket(8);
  const auto freeBefore = PacketPool.FreeCount();
  AddStreamPacket(nullptr, dp);
  EXPECT_EQ(PacketPool.FreeCount(), freeBefore + 1);
}

TEST(Demuxer, NewDemuxerSetsUpStreamsAndRewinds) {
  auto* src = new TBytesStream(QByteArray(32, 'a'));
  // Moved off the start so that the rewind in NewDemuxer can be seen.
  src->Seek(10, soBeginning);
  Tdemuxer* d = NewDemuxer(src, 0, -1, 3, -2);
  EXPECT_EQ(src->GetPosition(), 0);
  EXPECT_TRUE(d->seekable);
  EXPECT_EQ(d->audio->id, -1);
  EXPECT_EQ(d->video->id, 3);
  EXPECT_EQ(d->sub->id, -2);
  EXPECT_EQ(d->video->demuxer, d);
  EXPECT_EQ(d->read_header, nullptr);
  // 8191 is the highest stream id; the slot tables start out empty up to their last entry.
  EXPECT_EQ(d->a_streams[8191], nullptr);
  FreeDemuxer(d);  // no demux_close: still freed (the stream with it)
  FreeDemuxer(nullptr);
}

TEST(Demuxer, HeadersAreMadeOncePerId) {
  ScriptedDemuxer sd;
  Tdemux_audio_header* a = NewAudioHeader(sd.d, 5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->samplesize, 2);
  // Differs from the default of 2, so a second call that set the header up again would be noticed.
  a->samplesize = 4;
  a->wf = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + 10));
  EXPECT_EQ(NewAudioHeader(sd.d, 5), a);
  EXPECT_EQ(a->samplesize, 4);
  // Ids run from 0 to 8191; one outside that range gets no header.
  EXPECT_EQ(NewAudioHeader(sd.d, 8192), nullptr);
  EXPECT_EQ(NewVideoHeader(sd.d, -1), nullptr);
  Tdemux_video_header* v = NewVideoHeader(sd.d, 8191);
  v->bih = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER)));
  EXPECT_EQ(NewVideoHeader(sd.d, 8191), v);
  Tdemux_sub_header* s = NewSubHeader(sd.d, 0x20, 20);
  s->picture_header = static_cast<Tdemux_video_header*>(nullptr);
  EXPECT_EQ(NewSubHeader(sd.d, 0x20, 3), s);
  // Asking again for a known subtitle id returns the same header but takes over the new type, here
  // 3 in place of 20.
  EXPECT_EQ(s->type, 3);
}

TEST(Demuxer, CloseRunsFirstAndOwnedBlocksAreReleased) {
  // Static because a lambda used as a plain function pointer cannot capture locals. The -1
  // separates a callback that did not run from one that ran after the headers were gone, which
  // would give 0.
  static int headersAtClose = -1;
  auto close = [](Tdemuxer* d) { headersAtClose = d->a_streams[1] != nullptr; };
  TDemuxCallbacks cb{};
  cb.demux_close = close;
  Tdemuxer* d = NewDemuxer(new TBytesStream(QByteArray("x")), 0, -1, -1, -1);
  SetDemuxCallbacks(d, cb);
  NewAudioHeader(d, 1);
  d->priv = std::malloc(64);
  d->videobuffer = static_cast<std::uint8_t*>(std::malloc(16));
  d->init_title = static_cast<char*>(std::calloc(1, 8));
  d->video->OldBuf = new TMemoryStream();
  d->streaming_ctrl = new Tstreaming_ctrl{};
  d->streaming_ctrl->data = std::malloc(8);
  AddStreamPacket(d->audio, NewDemuxPacket(32));
  d->chapters.push_back(Tmkv_chapter{});
  FreeDemuxer(d);
  EXPECT_EQ(headersAtClose, 1);
}

TEST(Demuxer, SeekEmptiesBoundStreamsAndClearsEof) {
  ScriptedDemuxer sd;
  sd.script.seekAnswer = 12.5;
  Tdemux_audio_header* a = NewAudioHeader(sd.d, 0);
  Tdemux_video_header* v = NewVideoHeader(sd.d, 0);
  // Nonzero marks, so that the reset done by the seek shows.
  a->pos_state = 99;
  v->pos_state = 77;
  sd.d->audio->sh = a;
  sd.d->video->sh = v;
  for (Tdemux_stream* ds : {sd.d->audio, sd.d->video, sd.d->sub}) {
    AddStreamPacket(ds, NewDemuxPacket(4));
    ds->eof = 1;
  }
  EXPECT_EQ(SeekDemuxer(sd.d, SeekAbsolute, 0, 12.0), 12.5);
  EXPECT_EQ(sd.script.seeks, 1);
  EXPECT_EQ(a->pos_state, 0);
  EXPECT_EQ(v->pos_state, 0);
  EXPECT_EQ(sd.d->audio->packs, 0);
  EXPECT_EQ(sd.d->video->packs, 0);
  EXPECT_EQ(sd.d->audio->eof, 0);
  // The subtitle stream is left as it was: it keeps both its packet and its end mark.
  EXPECT_EQ(sd.d->sub->packs, 1);
  EXPECT_EQ(sd.d->sub->eof, 1);

  // An unbound stream keeps its packets but loses its end mark.
  sd.d->video->sh = nullptr;
  AddStreamPacket(sd.d->video, NewDemuxPacket(4));
  sd.d->video->eof = 1;
  SeekDemuxer(sd.d, 0, 0, 1.0);
  EXPECT_EQ(sd.d->video->packs, 1);
  EXPECT_EQ(sd.d->video->eof, 0);

  sd.d->demux_seek = nullptr;
  // Without a seek callback the answer is -1.
  EXPECT_EQ(SeekDemuxer(sd.d, 0, 0, 1.0), -1.0);
}

TEST(Demuxer, OpenProgressRunsOnlyWhenSet) {
  ScriptedDemuxer sd;
  CallOpenProgress(sd.d);
  static int calls = 0;
  sd.d->demux_open_progress = [](Tdemuxer* d) {
    ++calls;
    // The callback unhooks itself, so the second call below finds nothing to run and calls stays
    // at 1.
    d->demux_open_progress = nullptr;
  };
  CallOpenProgress(sd.d);
  CallOpenProgress(sd.d);
  EXPECT_EQ(calls, 1);
  CallOpenProgress(nullptr);
}

}  // namespace
