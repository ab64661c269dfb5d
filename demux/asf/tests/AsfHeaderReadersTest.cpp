// The seek mode and lyrics readers on headers built in memory.
#include <gtest/gtest.h>
#include "demux/asf/AsfHeaderReaders.h"
#include "platform/vcl/MemoryStream.h"
#include "tests/support/AsfBuilder.h"

namespace {

constexpr const char* kHeaderGuid = "{75B22630-668E-11CF-A6D9-00AA0062CE6C}";

// The 30 bytes are GUID, 64-bit size, object count and two single bytes. The size covers the
// nested objects too, because GetAsfSeekMode adds it to reach the next top-level object.
QByteArray header(const std::vector<QByteArray>& objects) {
  QByteArray body;
  for (const QByteArray& o : objects) body += o;
  return AsfGuidBytes(kHeaderGuid) + Le64(std::uint64_t(30 + body.size())) + Le32(std::uint32_t(objects.size())) +
         char(1) + char(2) + body;
}

// The count follows 16 bytes of body, where codecEntries reads it.
QByteArray codecList(int entries) {
  return AsfObject("{86D15240-311D-11D0-A3A4-00A0C90348F6}", QByteArray(16, '\0') + Le32(std::uint32_t(entries)));
}

// No terminator is included; callers that need one add two zero bytes.
QByteArray utf16(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

// WM/Year comes first, so the reader has to step over a descriptor it does not want. Lengths here
// are in bytes and include the terminator.
QByteArray lyricsDescriptor(const QString& text) {
  const QByteArray name = utf16(QStringLiteral("WM/Lyrics")) + QByteArray(2, '\0');
  const QByteArray value = utf16(text) + QByteArray(2, '\0');
  const QByteArray other = utf16(QStringLiteral("WM/Year")) + QByteArray(2, '\0');
  return AsfObject("{D2D0A440-E307-11D2-97F0-00A0C95EA850}",
                   Le16(2) + Le16(std::uint32_t(other.size())) + other + Le16(0) + Le16(4) + utf16(QStringLiteral("20")) +
                       Le16(std::uint32_t(name.size())) + name + Le16(0) + Le16(std::uint32_t(value.size())) + value);
}

// Unlike the descriptor lengths, these count UTF-16 units, without a terminator. All commands
// refer to type 0, the single type URL.
QByteArray scriptCommands(const std::vector<std::pair<std::uint32_t, QString>>& commands) {
  QByteArray body = QByteArray(16, '\0') + Le16(std::uint32_t(commands.size())) + Le16(1) + Le16(3) + utf16(QStringLiteral("URL"));
  for (const auto& [time, name] : commands) body += Le32(time) + Le16(0) + Le16(std::uint32_t(name.size())) + utf16(name);
  return AsfObject("{1EFB1A30-0B62-11D0-A39B-00A0C90348F6}", body);
}

// Writing leaves the stream at its end; GetAsfSeekMode seeks to each object itself.
int seekMode(const QByteArray& bytes) {
  TMemoryStream s;
  s.Write(bytes.constData(), std::int32_t(bytes.size()));
  return GetAsfSeekMode(&s);
}

QStringList lyrics(const QByteArray& bytes) {
  TMemoryStream s;
  s.Write(bytes.constData(), std::int32_t(bytes.size()));
  QStringList lines;
  ReadAsfLyrics(&s, QString(), lines);
  return lines;
}

QString line(int start, const QString& text) { return QStringLiteral("<SYNC Start=%1><P Class=KRCC>\r").arg(start) + text; }

}  // namespace

// Six top-level objects are looked at, the header included, so an index in sixth place gives 2 and
// one in seventh place leaves 1. The header cut to 40 bytes keeps only 10 of its codec list, too
// few for an object header, but its GUID has already set the mode to 1.
TEST(AsfSeekMode, FromTheTopLevelObjects) {
  const QByteArray data = AsfObject("{75B22636-668E-11CF-A6D9-00AA0062CE6C}", QByteArray(100, '\0'));
  const QByteArray index = AsfObject("{33000890-E5B1-11CF-89F4-00A0C90349CB}", QByteArray(32, '\0'));
  const QByteArray other = AsfObject("{00000000-0000-0000-0000-000000000007}", QByteArray(8, '\0'));
  struct TCase {
    const char* what;
    QByteArray bytes;
    int mode;
  } cases[] = {
      {"not ASF", QByteArray(200, 'x'), 0},
      {"one codec, data to the end", header({codecList(1)}) + data, 2},
      {"two codecs, data to the end", header({codecList(2)}) + data, 1},
      {"two codecs and an index", header({codecList(2)}) + data + index, 2},
      {"index as the sixth object", header({codecList(2)}) + data + other + other + other + index, 2},
      {"index as the seventh object", header({codecList(2)}) + data + other + other + other + other + index, 1},
      {"header cut short", header({codecList(1)}).left(40), 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(seekMode(c.bytes), c.mode) << c.what;
  EXPECT_EQ(GetAsfFileSeekMode(QStringLiteral("/nonexistent/file.wmv")), -1);
}

// Three lines, the second empty: numbered from the base, the empty one as U+F8F7; text is
// escaped for SAMI.
TEST(AsfLyrics, LinesAreNumberedFromTheBase) {
  // The pair \r\n ends one line, and the \n after it makes the empty one. The closing > is
  // expected unescaped.
  const QStringList got = lyrics(header({lyricsDescriptor(QStringLiteral("first & <one>\r\n\nthird"))}));
  EXPECT_EQ(got, (QStringList{line(1572864000, QStringLiteral("first &amp; &lt;one>")),
                              line(1572864001, QString(QChar(0xF8F7))), line(1572864002, QStringLiteral("third"))}));
}

// Script commands start 3000 ms early, those in the first three seconds at 0; reading stops
// after the script command object.
TEST(AsfLyrics, ScriptCommandsStartThreeSecondsEarly) {
  const QStringList got = lyrics(header({scriptCommands({{5000, QStringLiteral("http://a/")}, {1000, QStringLiteral("early")}}),
                                         lyricsDescriptor(QStringLiteral("after"))}));
  // The lines keep the order of the commands in the file: 5000 gives 2000 and comes before 1000,
  // which is held at 0.
  EXPECT_EQ(got, (QStringList{line(2000, QStringLiteral("http://a/")), line(0, QStringLiteral("early"))}));
}

// Truncated and lying headers give what was read before the damage, never a fault.
TEST(AsfLyrics, DamageKeepsWhatWasRead) {
  const QByteArray good = header({lyricsDescriptor(QStringLiteral("one\ntwo")), scriptCommands({{4000, QStringLiteral("x")}})});
  // The results are ignored; each shortened header only has to be read to an end without a crash.
  for (qsizetype n = 0; n < good.size(); n += 3) lyrics(good.left(n));
  QByteArray lying = good;
  // The header's 30 bytes and the object's 24 put the count at offset 54; it now says 65535 where
  // two descriptors follow.
  lying[30 + 24] = char(0xFF);  // a descriptor count far above what follows
  lying[30 + 25] = char(0xFF);
  lyrics(lying);
  // Two lyrics lines and one command. The lyrics have to come first, since reading stops after the
  // script commands.
  EXPECT_EQ(lyrics(good).size(), 3);
  QStringList lines;
  // With no stream the name is opened instead, and a missing file must leave the list empty.
  ReadAsfLyrics(nullptr, QStringLiteral("/nonexistent/file.wma"), lines);
  EXPECT_TRUE(lines.isEmpty());
}
