// OGM text streams (built here with libogg beside an OGM PCM sound stream) are posted to the
// main window with their start and stop times; a file of text streams only does not open.
#include "demux/common/CaptionPosts.h"
#include "demux/ogg/OggDemuxer.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/messages/WindowMessages.h"
#include <ogg/ogg.h>
#include <gtest/gtest.h>
#include <cstring>

namespace {
// Copying bytes allows odd offsets such as 13 and 17. The caller must have sized the array:
// nothing is checked or grown here.
void put16(QByteArray& b, int at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void put32(QByteArray& b, int at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void put64(QByteArray& b, int at, std::uint64_t v) { std::memcpy(b.data() + at, &v, 8); }

// A new-style OGM stream header of a kind ("audio", "text").
QByteArray header(const char* kind, std::uint64_t timeUnit, std::uint64_t rate) {
  QByteArray h(57, 0);
  h[0] = 1;
  std::memcpy(h.data() + 1, kind, std::strlen(kind));
  std::memcpy(h.data() + 9, "0001", 4);
  put32(h, 13, 56);
  put64(h, 17, timeUnit);
  put64(h, 25, rate);
  put16(h, 41, 16);
  put16(h, 45, 1);
  put16(h, 47, 2);
  put32(h, 49, std::uint32_t(rate * 2));
  return h;
}

// Appends finished pages to out. With flush a packet gets its page at once, so the order of the
// calls is the order of the pages in the file; without it libogg holds packets back until a page
// is full enough.
void addPacket(ogg_stream_state& s, const QByteArray& data, bool bos, std::int64_t granule, QByteArray& out, bool flush) {
  ogg_packet op{};
  op.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData()));
  op.bytes = data.size();
  op.b_o_s = bos;
  op.granulepos = granule;
  // libogg copies the packet body here, so a temporary array may be passed as data.
  ogg_stream_packetin(&s, &op);
  ogg_page page;
  while (flush ? ogg_stream_flush(&s, &page) : ogg_stream_pageout(&s, &page)) {
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
  }
}

// A flag byte, two bytes of duration, then the text without a terminating zero: 900 ms is stored
// as 84 03.
QByteArray textPacket(std::uint16_t durationMs, const char* text) {
  QByteArray p(3, 0);
  p[0] = char(0x88);
  put16(p, 1, durationMs);
  return p + QByteArray(text);
}

struct TPost {
  TCaptionSource stream;
  QString text;
  std::int64_t start, stop;
};
std::vector<TPost> gPosts;
LRESULT collect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The payload is taken before the message is looked at; the cast below holds only for
  // WM_POSTTEXTCAPTION. It is local to this call, so gPosts gets copies.
  TMessagePayload payload = TakeMessagePayload();
  if (msg != WM_POSTTEXTCAPTION) return DefWindowProc(hwnd, msg, wParam, lParam);
  auto* r = static_cast<TTextCaptionPost*>(payload.get());
  gPosts.push_back({r->stream, r->text, r->start, r->stop});
  return 0;
}

Tdemuxer* open(const QByteArray& file, HWND window) {
  RegisterAudioLibraryModules();
  auto* s = new TMemoryStream();
  s->Write(file.constData(), std::int32_t(file.size()));
  Tdemuxer* d = NewDemuxer(s, 0, -1, -1, -1);
  d->mainwnd = window;
  // read_header runs only once the format is accepted. Either failure frees the demuxer and gives
  // nullptr, so the caller cannot tell them apart.
  if (OpenOggDemuxer(d) != 1 || d->read_header(d) != 1) {
    FreeDemuxer(d);
    return nullptr;
  }
  return d;
}
}  // namespace

TEST(OggText, SubtitlesArePostedWithTheirTimes) {
  ogg_stream_state sound, text;
  ogg_stream_init(&sound, 11);
  ogg_stream_init(&text, 22);
  QByteArray file;
  addPacket(sound, header("audio", 10000000, 8000), true, 0, file, true);
  addPacket(text, header("text", 10000, 0), true, 0, file, true);
  // Sound: 0.5 s of PCM in four packets; text at 100 ms (for 900 ms) and at 1200 ms (600 ms).
  for (int i = 0; i < 4; ++i) {
    // 2000 bytes of 16-bit mono are 1000 samples, so the granule rises by 1000 a packet: at 8000 a
    // second the fourth ends at 0.5 s.
    QByteArray pcm(1 + 2000, 0);
    pcm[0] = 0x08;
    addPacket(sound, pcm, false, (i + 1) * 1000, file, true);
    if (i == 0) addPacket(text, textPacket(900, "  Hello\n"), false, 100, file, true);
    if (i == 2) addPacket(text, textPacket(600, "World"), false, 1200, file, true);
  }
  ogg_stream_clear(&sound);
  ogg_stream_clear(&text);

  gPosts.clear();
  HWND window = CreateMessageWindow(collect);
  ASSERT_TRUE(window);
  Tdemuxer* d = open(file, window);
  ASSERT_TRUE(d);
  EXPECT_GE(d->sub->id, 0);
  // The text is not asked for by itself: reading the sound to its end takes the demuxer past the
  // text pages in between.
  while (FillStreamBuffer(d->audio)) {
  }
  FreeDemuxer(d);
  // The posts wait in this thread's queue until they are dispatched here, after the demuxer is
  // gone and before the window is: they must carry their own text and times.
  MSG msg;
  while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  DestroyWindow(window);
  std::vector<TPost> own;
  for (const TPost& p : gPosts)
    if (p.stream == 1) own.push_back(p);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].text, QStringLiteral("Hello"));
  EXPECT_EQ(own[0].start, 100);
  // Start plus duration: 100 + 900 here, 1200 + 600 for the second text.
  EXPECT_EQ(own[0].stop, 1000);
  EXPECT_EQ(own[1].text, QStringLiteral("World"));
  EXPECT_EQ(own[1].start, 1200);
  EXPECT_EQ(own[1].stop, 1800);
  // The current subtitle stream is posted as stream 0 as well.
  EXPECT_EQ(std::count_if(gPosts.begin(), gPosts.end(), [](const TPost& p) { return p.stream == 0; }), 2);

  // Text streams alone: not opened.
  ogg_stream_state only;
  ogg_stream_init(&only, 33);
  QByteArray textOnly;
  addPacket(only, header("text", 10000, 0), true, 0, textOnly, true);
  addPacket(only, textPacket(500, "alone"), false, 100, textOnly, true);
  ogg_stream_clear(&only);
  EXPECT_FALSE(open(textOnly, nullptr));
}
