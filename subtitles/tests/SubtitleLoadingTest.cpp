// Loading subtitle files and URLs: format recognition, encodings, forced classes, downloads.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "SubtitleTestSupport.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/Keyboard.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// The second cue has no blank line after it, so the end of the file has to close it.
const QString koreanSrt = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n안녕하세요\n\n2\n00:00:03,000 --> 00:00:04,000\n자막 두 번째\n");

// Each test gets a temporary directory of its own, which is removed with its files when the test
// ends.
class SubtitleFiles : public ::testing::Test {
 protected:
  // The file is closed, and so flushed, when the function returns, before a loader opens the path.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Leaves out blank entries, so the expected lists hold only captions that show text.
  QStringList texts(TModelFixture& f) {
    QStringList out;
    for (const TEntry& e : f.Entries())
      if (!e.Text.isEmpty()) out << e.Text;
    return out;
  }
  QTemporaryDir FDir;
};

TEST_F(SubtitleFiles, EveryEncodingOfOneKoreanFileGivesTheSameTexts) {
  // The file in code page 949 has no mark that tells its encoding, so the process default must be
  // 949 for it to decode. The scope puts the old page back at the end.
  TCodePageScope scope(949);
  QByteArray le = QByteArray("\xFF\xFE", 2), be = QByteArray("\xFE\xFF", 2);
  // Writes each UTF-16 unit by hand in both byte orders behind the matching byte order mark:
  // U+C548 becomes 48 C5 in the first file and C5 48 in the second.
  for (QChar c : koreanSrt) {
    le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  const std::pair<const char*, QByteArray> files[] = {
      {"utf8.srt", koreanSrt.toUtf8()},
      {"bom.srt", QByteArray("\xEF\xBB\xBF") + koreanSrt.toUtf8()},
      {"le.srt", le},
      {"be.srt", be},
      {"cp949.srt", EncodeCodePage(949, koreanSrt)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    TModelFixture f;
    ASSERT_TRUE(f.Model->LoadSmiFile(write(name, bytes), true, 0, true, false, true));
    EXPECT_EQ(texts(f), (QStringList{"안녕하세요", "자막 두 번째"}));
    // The type comes out the same for every encoding, so it depends on the decoded text and not on
    // the bytes.
    EXPECT_EQ(f.Model->FSmiType, 1);
  }
}

// A UTF-16 file can carry lone surrogates, and U+0000 past the first block the loader tests for
// binary data; the lines the loader keeps for saving are the file's lines, unchanged.
TEST_F(SubtitleFiles, KeptSamiLinesAreTheFileLinesExactly) {
  // The comment of 1024 dashes pushes the U+0000 far enough back that the file isn't taken for
  // binary. The empty line in the middle must be kept as well.
  const QString sami = QStringLiteral("<SAMI><BODY>\r\n<!--") + QString(1024, u'-') +
                       QStringLiteral("-->\r\n<SYNC Start=1000><P Class=KRCC>안녕") + QChar(0xD800) +
                       QStringLiteral("\r\n\r\n<SYNC Start=2000><P Class=KRCC>a") + QChar(0) +
                       QStringLiteral("b þ\r\n</BODY></SAMI>\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : sami) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  // The expected lines come from decoding and splitting the same bytes directly, so the test
  // compares the loader with those two functions.
  const QStringList want = SplitTextLines(DecodeText(bytes, 949));
  // Makes sure both odd characters are still in the expected lines. Had decoding dropped them, the
  // comparison below would prove nothing.
  ASSERT_TRUE(want.join(u'\n').contains(QChar(0xD800)));
  ASSERT_TRUE(want.join(u'\n').contains(QChar(0)));

  TModelFixture model;
  ASSERT_TRUE(model.Model->LoadSmiFile(write("wide.smi", bytes), true, 0, true, false, true));
  EXPECT_EQ(model.Model->FHTMLParser->Lines.toStringList(), want);
}

TEST_F(SubtitleFiles, FormatRecognition) {
  TModelFixture shortSami;
  // One SYNC line is enough for a ".smi" file, even without the SAMI and BODY tags around it.
  ASSERT_TRUE(shortSami.Model->LoadSmiFile(write("s.smi", "<SYNC Start=10><P Class=KRCC>short\n"), true, 0, true, false, true));
  EXPECT_EQ(texts(shortSami), QStringList{"short"});

  // A file whose first line names SAMI is read as SAMI: no SubRip entries.
  TModelFixture named;
  // Loading still returns true. The first line wins over the ".srt" ending, and as there is no
  // SYNC in the text no class is made.
  ASSERT_TRUE(named.Model->LoadSmiFile(write("x.srt", "<SAMI>\n1\n00:00:01,000 --> 00:00:02,000\nx\n\n2\n"), true, 0,
                                       true, false, true));
  EXPECT_EQ(named.Model->ClassCount(), 0);

  // A text format of one cue, and a last cue with no line end behind it, count as ffmpeg reads them.
  const std::pair<const char*, QByteArray> oneCue[] = {
      {"one.srt", "1\r\n00:00:01,000 --> 00:00:02,500\r\nx\r\n"},
      {"bare.srt", "1\n00:00:01,000 --> 00:00:02,500\nx"},
      {"one.sub", "{25}{62}x"},
      {"viewer.sub", "[INFORMATION]\n00:00:01.00,00:00:02.50\nx"},
      {"one.ass", "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, "
                  "MarginR, MarginV, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,x"},
      {"one.lrc", "[00:01.00]x"},
  };
  for (const auto& [name, bytes] : oneCue) {
    SCOPED_TRACE(name);
    TModelFixture f;
    ASSERT_TRUE(f.Model->LoadSmiFile(write(name, bytes), true, 0, true, false, true));
    ASSERT_EQ(texts(f), QStringList{"x"});
    // Each of these formats puts the cue at one second. For MicroDVD that is frame 25 at the 25
    // frames per second used when no rate is given: 25 / 25 = 1 s.
    EXPECT_EQ(f.Entries().front().Start, 1000);
  }

  // A ".sub" in MicroDVD form is offered to the picture loader first, then read as text.
  TModelFixture sub;
  ASSERT_TRUE(sub.Model->LoadSmiFile(write("m.SUB", "{25}{50}a\n{75}{100}b\n{125}{150}c\n{175}{200}d\n{225}{250}e\n{275}{300}f\n"),
                                     true, 0, true, false, true));
  // Mode 0 shows the file ended up as text after the picture loader was tried. The upper-case
  // ending is recognised too.
  EXPECT_EQ(sub.Model->FCaptionMode, 0);
  EXPECT_EQ(texts(sub), (QStringList{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(sub.Entries().front().Start, 1000);

  TModelFixture missing;
  EXPECT_FALSE(missing.Model->LoadSmiFile(FDir.filePath("none.smi"), true, 0, true, false, true));
  // An empty name fails as a missing file does, here with the last argument false as well.
  EXPECT_FALSE(missing.Model->LoadSmiFile(QString(), true, 0, true, false, false));
}

TEST_F(SubtitleFiles, ForcedClassMergesLanguagesAndOffsetsShift) {
  const QString path = write("two.smi", "<SAMI><BODY>\n<SYNC Start=1000><P Class=KRCC>k<P Class=ENCC>e\n"
                                        "<SYNC Start=2000><P Class=KRCC>k2\n</BODY></SAMI>\n");
  TModelFixture f;
  // The forced name replaces both class names, so the entries of KRCC and ENCC land in one list,
  // and 500 ms are added to each start.
  ASSERT_TRUE(f.Model->LoadSmiFileSub(path, true, QStringLiteral("MYCC"), true, 500, false));
  ASSERT_EQ(f.Model->ClassCount(), 1);
  EXPECT_EQ(f.Model->GetClassNames(0), QStringLiteral("MYCC"));
  // "k" and "e" share a start, and the one read later comes first.
  EXPECT_EQ(texts(f), (QStringList{"e", "k", "k2"}));
  EXPECT_EQ(f.Entries().front().Start, 1500);

  // A held modifier key loads without the offset.
  SetKeyStateSource([](TModifierKey key) { return key == TModifierKey::Shift; });
  TModelFixture g;
  ASSERT_TRUE(g.Model->LoadSmiFile(path, true, 500, true, false, true));
  SetKeyStateSource(nullptr);
  // The same 500 was passed, but the entry stays at 1000.
  EXPECT_EQ(g.Entries().front().Start, 1000);
}

TEST(SubtitleDownload, SamiOverHttpWithItsLimits) {
  TCodePageScope scope(949);
  // Two servers, so that an address can point to a different one. Each records its requests, which
  // shows what was really fetched and not just what a load returned.
  TLoopbackHttpServer server, other;
  server.Serve("/sub.smi", QByteArray("<SAMI><BODY>\n<SYNC Start=100><P Class=KRCC>net\n</BODY></SAMI>\n"));
  // The text starts with a SAMI tag, so it is the control bytes behind it that must get it
  // refused.
  server.Serve("/bin.smi", QByteArray("<SAMI>\x01\x02\x03 binary", 14) + QByteArray(2000, 'x'));
  server.Serve("/sub.srt", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nx\n"));
  other.Serve("/sub.smi", QByteArray("<SYNC Start=100><P Class=KRCC>elsewhere\n"));
  QByteArray big = "<SAMI><BODY>\n";
  // Lines are about 44 bytes long, so a little over 2 MiB holds some 48,000 entries. The bounds at
  // the end of the test rest on that number.
  for (int k = 0; big.size() < 2 * 1048576; ++k) big += "<SYNC Start=" + QByteArray::number(k * 10) + "><P Class=KRCC>line " + QByteArray::number(k) + "\n";
  server.Serve("/big.smi", big);

  TModelFixture net;
  ASSERT_TRUE(net.Model->LoadSmiFile(server.Url("/sub.smi"), true, 0, true, false, true));
  EXPECT_EQ(net.Entries().front().Text, QStringLiteral("net"));

  TModelFixture zuv;
  // Dropping the first four characters removes "http", so the address starts with "zuv1" and
  // otherwise stays the same. It is fetched like the plain one.
  ASSERT_TRUE(zuv.Model->LoadSmiFile(QStringLiteral("zuv1") + server.Url("/sub.smi").mid(4), true, 0, true, false, true));
  EXPECT_EQ(zuv.Entries().front().Text, QStringLiteral("net"));

  TModelFixture bin;
  EXPECT_FALSE(bin.Model->LoadSmiFile(server.Url("/bin.smi"), true, 0, true, false, true));
  TModelFixture srt;
  EXPECT_FALSE(srt.Model->LoadSmiFile(server.Url("/sub.srt"), true, 0, true, false, true));
  // The three are "/sub.smi" twice and "/bin.smi" once. The count must be taken here, before the
  // loads below add more.
  EXPECT_EQ(server.Requests().size(), 3u);  // the ".srt" address is not fetched

  // A media address carrying its subtitle address: followed on the same server only.
  TModelFixture same;
  // The server has nothing at "/movie.asf"; the captions come from the address behind "sami=". The
  // name of that parameter is matched in either case, as the next load uses "SAMI=".
  ASSERT_TRUE(same.Model->LoadSmiFile(server.Url("/movie.asf?id=1&sami=") + server.Url("/sub.smi"), true, 0, true, false, true));
  EXPECT_EQ(same.Entries().front().Text, QStringLiteral("net"));
  TModelFixture cross;
  EXPECT_FALSE(cross.Model->LoadSmiFile(server.Url("/movie.asf?SAMI=") + other.Url("/sub.smi"), true, 0, true, false, true));
  // The second server does have a good "/sub.smi", so a failed load alone would not tell enough.
  // The empty request list shows it was never contacted.
  EXPECT_TRUE(other.Requests().empty());

  TModelFixture capped;
  ASSERT_TRUE(capped.Model->LoadSmiFile(server.Url("/big.smi"), true, 0, true, false, true));
  const auto entries = capped.Entries();
  ASSERT_FALSE(entries.empty());
  // Fewer than 40000 of the roughly 48,000 entries means the download was cut short, and more than
  // 10000 means the part that arrived was kept. A file cut this way still counts as loaded.
  EXPECT_LT(entries.size(), 40000u);
  EXPECT_GT(entries.size(), 10000u);
}

TEST(BinaryText, LowBytesMarkBinary) {
  EXPECT_FALSE(ContainsBinaryChars(QString()));
  // Only the low byte of each character is looked at. The two Korean letters are U+C548 and
  // U+B155, with the harmless low bytes 48 and 55.
  EXPECT_FALSE(ContainsBinaryChars(QStringLiteral("plain 안녕")));
  EXPECT_TRUE(ContainsBinaryChars(QString(QChar(8))));
  EXPECT_TRUE(ContainsBinaryChars(QString(QChar(0xFE))));
  // The low byte is 08, the same value as the control character above, so a character that is no
  // control character can still mark a text as binary.
  EXPECT_TRUE(ContainsBinaryChars(QString(QChar(0x1308))));  // by the low byte
  // Tab is allowed, as it is common in plain text.
  EXPECT_FALSE(ContainsBinaryChars(QString(QChar(9))));
}

}  // namespace
