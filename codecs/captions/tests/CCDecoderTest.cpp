/*
 * Runs the decoder against a real message window and compares the posted captions with expected
 * text. Helpers build byte pairs with parity, userData() wraps them in records, and feed() passes
 * them to DecodeCC() as one buffer. Posts wait in the message queue until TCaptionSink::Posts()
 * dispatches them to collect(), which stores them through gPosts. The last test writes the same
 * pairs to a caption file, has ffmpeg convert it to SRT and compares both results; it is skipped
 * when ffmpeg can't be run.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "codecs/captions/CCDecoder.h"
#include "tests/support/TestChildProcess.h"

namespace {

struct TPost {
  std::u16string text;
  LPARAM lParam;
};
// collect() is a plain function with no object to write to, so the live TCaptionSink points this
// at its own list. Only one sink may exist at a time.
std::vector<TPost>* gPosts = nullptr;

LRESULT collect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != MsgCaptionText) return DefWindowProc(hwnd, msg, wParam, lParam);
  TMessagePayload payload = TakeMessagePayload();
  auto* block = static_cast<TCaptionText*>(payload.get());
  // wParam must point into this very block; the text is then copied so that the list doesn't
  // depend on the block's lifetime.
  EXPECT_EQ(reinterpret_cast<const char16_t*>(wParam), block->text.c_str());
  gPosts->push_back({block->text, lParam});
  return 0;
}

// A caption decoder posting to a window of the test; Posts() handles what was posted so far.
class TCaptionSink {
 public:
  TCaptionSink() : FWindow(CreateMessageWindow(collect)), FDecoder(FWindow, MsgCaptionText) { gPosts = &FPosts; }
  ~TCaptionSink() {
    DestroyWindow(FWindow);
    gPosts = nullptr;
  }
  TCCDecoder& decoder() { return FDecoder; }
  std::vector<std::u16string> Posts() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::vector<std::u16string> out;
    for (const TPost& p : FPosts) out.push_back(p.text);
    return out;
  }
  // Shows nothing until Posts() has run the queue.
  const std::vector<TPost>& raw() const { return FPosts; }

 private:
  // FWindow has to be declared before FDecoder, whose constructor takes the handle; members are
  // initialised in this order.
  std::vector<TPost> FPosts;
  HWND FWindow;
  TCCDecoder FDecoder;
};

std::uint8_t withParity(std::uint8_t b) {
  // The result has odd parity: 'A' is 0x41 with two bits set, so it becomes 0xC1, while 'Q', 0x51
  // with three, stays as it is.
  int bits = 0;
  for (int v = b & 0x7F; v; v >>= 1) bits += v & 1;
  return std::uint8_t((b & 0x7F) | ((bits & 1) ? 0 : 0x80));
}

using TPair = std::pair<std::uint8_t, std::uint8_t>;

// User data as the producers hand it: 2 lead bytes, then per pair a field-1 record and 3 more bytes.
std::vector<std::uint8_t> userData(const std::vector<TPair>& pairs) {
  std::vector<std::uint8_t> out{0x43, 0x43};
  // The decoder steps 6 bytes for a 0xFF record, so it never looks at the 0xFE one behind it.
  for (auto [a, b] : pairs) out.insert(out.end(), {0xFF, a, b, 0xFE, 0x00, 0x00});
  return out;
}

void feed(TCCDecoder& d, const std::vector<TPair>& pairs) {
  const std::vector<std::uint8_t> data = userData(pairs);
  d.DecodeCC(data.data(), int(data.size()), CaptionTimeNow);
}

// Text as pairs with parity (an odd length ends with the null character 0x80).
std::vector<TPair> textPairs(const std::string& s) {
  // "Hello" gives He, ll and o with 0x80, whose low seven bits are 0, so the decoder appends
  // nothing for it.
  std::vector<TPair> out;
  for (size_t i = 0; i < s.size(); i += 2)
    out.push_back({withParity(std::uint8_t(s[i])), i + 1 < s.size() ? withParity(std::uint8_t(s[i + 1])) : 0x80});
  return out;
}

// The values carry parity, so 0x14 appears as 0x94, 0x2E as 0xAE and 0x2D as 0xAD. The decoder has
// no action for resume loading and only remembers it as the last code.
const TPair kEndOfCaption{0x94, 0x2F}, kEraseDisplayed{0x94, 0x2C}, kEraseNonDisplayed{0x94, 0xAE},
    kCarriageReturn{0x94, 0xAD}, kResumeLoading{0x94, 0x20};

std::vector<TPair> join(std::initializer_list<std::vector<TPair>> parts) {
  std::vector<TPair> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CCDecoder, ControlCodes) {
  struct TCase {
    const char* name;
    std::vector<TPair> pairs;
    std::vector<std::u16string> posts;
  };
  const TCase cases[] = {
      {"end of caption posts the word; a repeat posts nothing",
       join({textPairs("Hello"), {kEndOfCaption, kEndOfCaption}}), {u"Hello"}},
      {"erase displayed memory twice posts the back buffer once",
       join({textPairs("abc"), {kEraseDisplayed, kEraseDisplayed}}), {u"abc"}},
      {"a control byte second in a character pair is dropped", {{withParity('A'), 0x94}, kEndOfCaption}, {u"A"}},
      {"line breaks on an empty line add none", join({{kCarriageReturn, {0x91, 0xD0}}, textPairs("ab"),
                                                      {kCarriageReturn, {0x91, 0xD0}, kCarriageReturn},
                                                      textPairs("cd"), {kEndOfCaption}}),
       {u"ab\rcd"}},
      {"the null character passes parity and adds nothing", {{0x80, 0x80}, kEndOfCaption}, {}},
      {"erase non-displayed memory drops the caption being built",
       join({textPairs("gone"), {kEraseNonDisplayed}, textPairs("kept"), {kEndOfCaption}}), {u"kept"}},
      {"the channel bit is ignored", join({textPairs("ch2"), {{0x1C, 0x2F}}}), {u"ch2"}},
      {"a parity error drops the rest of the buffer", join({textPairs("ok"), {{0x41, 0x41}}, textPairs("lost"),
                                                            {kEndOfCaption}}),
       {}},
  };
  for (const TCase& c : cases) {
    // A new sink per case keeps buffered text, the last code and earlier posts from leaking into
    // the next one.
    TCaptionSink sink;
    feed(sink.decoder(), c.pairs);
    EXPECT_EQ(sink.Posts(), c.posts) << c.name;
  }
}

TEST(CCDecoder, PostsNowAndKeepsLineLengthAndCount) {
  TCaptionSink sink;
  // The 152 characters overrun the line: from the 101st on, each one overwrites position 100, so
  // the final z is what remains there.
  std::vector<TPair> pairs = textPairs(std::string(150, 'x') + "yz");
  for (int i = 0; i < 310; ++i) {
    pairs.push_back({0x91, std::uint8_t(i & 1 ? 0xD0 : 0x51)});  // alternate so no pair repeats
    pairs.push_back(textPairs("ab")[0]);
  }
  pairs.push_back(kEndOfCaption);
  feed(sink.decoder(), pairs);
  const std::vector<std::u16string> posts = sink.Posts();
  ASSERT_EQ(posts.size(), 1u);
  // This is -10000000 cut to its low 32 bits; raw() is filled because Posts() ran above.
  EXPECT_EQ(sink.raw()[0].lParam, LPARAM(0xFF676980));
  std::vector<std::u16string> lines;
  std::u16string cur;
  for (char16_t c : posts[0]) {
    if (c == u'\r') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  ASSERT_EQ(lines.size(), 300u);
  EXPECT_EQ(lines[0], std::u16string(100, u'x') + u'z');  // the last position is overwritten
  EXPECT_EQ(lines[1], u"ab");
  std::u16string last;
  for (int i = 0; i < 12; ++i) last += u"ab";
  EXPECT_EQ(lines[299], last);  // what follows the 300th line joins it
}

TEST(CCDecoder, RecordCutByTheEndIsNotRead) {
  TCaptionSink sink;
  std::vector<std::uint8_t> data = userData(join({textPairs("Hi"), {kEndOfCaption}}));
  // The 2 lead bytes and two 6-byte groups end at 14; these make 16, and the 2 bytes left are
  // fewer than the 3 a record needs.
  data.push_back(0xFF);
  data.push_back(withParity('Q'));  // a record with only two of its three bytes
  // Exactly sized, so a read past the end shows under the address sanitizer.
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[data.size()]);
  std::copy(data.begin(), data.end(), exact.get());
  sink.decoder().DecodeCC(exact.get(), int(data.size()), CaptionTimeNow);
  EXPECT_EQ(sink.Posts(), std::vector<std::u16string>{u"Hi"});
}

// Pop-on captions written as a Scenarist file; ffmpeg's own caption decoder is the oracle.
struct TPopOn {
  const char* at;  // hh:mm:ss:ff
  std::vector<std::string> rows;
};

std::string hexWord(TPair p) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x%02x", p.first, p.second);
  return buf;
}

// The pairs of one caption: resume loading, erase, then per row a preamble (rows 1, 3, ...,
// indent 0) and its text, then end of caption; control codes doubled as broadcasters send them.
std::vector<TPair> popOnPairs(const TPopOn& c) {
  std::vector<TPair> out{kResumeLoading, kResumeLoading, kEraseNonDisplayed, kEraseNonDisplayed};
  static const TPair kRows[] = {{0x91, 0xD0}, {0x92, 0xD0}, {0x15, 0xD0}, {0x16, 0xD0}};
  // The first preamble finds an empty back buffer and adds no line; later ones each open one. The
  // second copy of a doubled code is skipped as a repeat.
  for (size_t r = 0; r < c.rows.size(); ++r) {
    out.push_back(kRows[r % 4]);
    out.push_back(kRows[r % 4]);
    for (TPair p : textPairs(c.rows[r])) out.push_back(p);
  }
  out.push_back(kEndOfCaption);
  out.push_back(kEndOfCaption);
  return out;
}

QString sccFile(const std::vector<TPopOn>& captions, const char* clearAt) {
  std::string s = "Scenarist_SCC V1.0\n\n";
  for (const TPopOn& c : captions) {
    s += std::string(c.at) + "\t";
    for (TPair p : popOnPairs(c)) s += hexWord(p) + " ";
    s.back() = '\n';
    s += "\n";
  }
  s += std::string(clearAt) + "\t942c 942c\n\n";
  return QString::fromStdString(s);
}

std::vector<std::u16string> srtTexts(const QString& srt) {
  std::vector<std::u16string> out;
  for (QString block : srt.split(QRegularExpression(QStringLiteral("\\r?\\n\\r?\\n")), Qt::SkipEmptyParts)) {
    QStringList lines = block.split(QLatin1Char('\n'));
    if (lines.size() < 3) continue;
    QString text = lines.mid(2).join(QLatin1Char('\n'));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>|\\{\\\\an\\d\\}")));
    // The two-character break goes first: replacing line feeds before it would turn each one into
    // two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    out.push_back(text.toStdU16String());
  }
  return out;
}

TEST(CCDecoder, PopOnCaptionsMatchFfmpeg) {
  QByteArray version;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-version")}, &version) != 0)
    GTEST_SKIP() << "ffmpeg not installed";
  const std::vector<TPopOn> captions = {
      {"00:00:01:00", {"Hello", "World"}},
      {"00:00:03:00", {"Second caption!"}},
      {"00:00:05:00", {"Odd", "three rows", "here, 42."}},
  };
  QTemporaryDir dir;
  const QString scc = dir.filePath(QStringLiteral("f.scc")), srt = dir.filePath(QStringLiteral("f.srt"));
  {
    // The inner scope closes the file, and so flushes it, before ffmpeg opens it.
    QFile f(scc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sccFile(captions, "00:00:07:00").toLatin1());
  }
  QByteArray errors;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                      scc, srt},
                           nullptr, 20000, &errors),
            0)
      << errors.constData();
  QFile f(srt);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::vector<std::u16string> want = srtTexts(QString::fromUtf8(f.readAll()));
  ASSERT_EQ(want.size(), captions.size());

  TCaptionSink sink;
  for (const TPopOn& c : captions) feed(sink.decoder(), popOnPairs(c));
  // The last end of caption left the back buffer empty, so these must post nothing.
  feed(sink.decoder(), {kEraseDisplayed, kEraseDisplayed});
  EXPECT_EQ(sink.Posts(), want);
}

}  // namespace
