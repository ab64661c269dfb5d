/*
 * Runs the FLAC, Ogg Vorbis and WMA tag classes on small files and compares the results with
 * TagLib, mediainfo, ffprobe and the formats' own checkers. Inputs are noise encoded by ffmpeg
 * into the test's own directory, such files retagged by a mutagen script, or bytes put together by
 * hand. The tests that save take an MD5 of the audio first and compare it afterwards, so a tag
 * edit that harms the sound is caught. For the handmade ASF files, builders nest texts in objects
 * and objects in one header, which is then padded to a chosen file size.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "TagFixtures.h"
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "playlist/tags/FlacFile.h"
#include "playlist/tags/OggVorbis.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/WmaFile.h"

namespace {
constexpr unsigned kCp = 949;
// Ten seconds of pink noise at 44100 Hz, the rate the FLAC test expects to read back.
const char* const kNoise = "anoisesrc=d=10:c=pink:a=0.3:r=44100";

// The arguments land between the noise input and the output name, so they may bring in a second
// input of their own: with "-i cover" the noise is input 0 and the picture input 1, which the
// "-map" options then pick.
QString noise(const TFixtureDir& dir, const QString& name, const QStringList& args) {
  const QString file = dir.Path(name);
  RunTool("ffmpeg", QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i", kNoise} + args + QStringList{file});
  return file;
}

// With -t the flac tool decodes the whole file and writes nothing, so exit code 0 means the
// metadata blocks still lead to intact audio frames.
bool flacTestPasses(const QString& file) { return RunTool("flac", {"-t", "-s", file}) == 0; }
}  // namespace

TEST(FlacFile, StreamFactsTagsAndPictures) {
  TFixtureDir dir;
  const QString cover = dir.Cover();
  const QString file = noise(dir, "a.flac", {"-i", cover, "-map", "0", "-map", "1", "-c:a", "flac", "-c:v", "copy",
                                             "-disposition:v", "attached_pic", "-metadata", "title=\xec\x95\x88\xeb\x85\x95",
                                             "-metadata", "artist=\xc3\x87\x61\xc4\x9f\x72\xc4\xb1"});
  TFLACfile f(kCp);
  ASSERT_TRUE(f.ReadFromFile(file));
  const TTagLibView lib = ReadWithTagLib(file, "flac");
  EXPECT_EQ(f.Title, lib.Title);
  EXPECT_EQ(f.Artist, lib.Artist);
  EXPECT_EQ(f.SampleRate(), 44100);
  EXPECT_NEAR(f.Duration(), FfprobePacketSeconds(file), 0.05);
  EXPECT_NEAR(f.Bitrate(), MediainfoKbps(file), 1.0);
  EXPECT_EQ(Sha1Of(f.Picture()), Sha1Of(ReadWholeFile(cover)));
  EXPECT_EQ(Sha1Of(f.Picture()), lib.PictureSha1);

  // mutagen: a repeated TITLE, a lower-case name and a second picture.
  ASSERT_EQ(RunMutagen(QStringLiteral(R"(
from mutagen.flac import FLAC, Picture
f = FLAC('%1')
f.delete(); f.clear_pictures()
f['TITLE'] = ['first', 'second']
f['title2'] = 'x'
f['album'] = 'lower'
for kind, data in ((3, b'front'), (4, b'back')):
    p = Picture(); p.type = kind; p.mime = 'image/jpeg'; p.data = data; f.add_picture(p)
f.save()
)").arg(file)), 0);
  // A fresh reader, so nothing left over from the first read can satisfy the checks on the
  // rewritten tags.
  TFLACfile m(kCp);
  ASSERT_TRUE(m.ReadFromFile(file));
  EXPECT_EQ(m.Title, "first");
  // Field names match in any letter case: "album" fills Album just as "ALBUM" would.
  EXPECT_EQ(m.Album, "lower");
  // The first TITLE keeps the field, and the repeated one goes to the extra fields instead of
  // replacing it.
  EXPECT_TRUE(m.aExtraFields.contains(QPair<QString, QString>("TITLE", "second")));
  // A name without a field of its own is kept as an extra, with its name in upper case.
  EXPECT_TRUE(m.aExtraFields.contains(QPair<QString, QString>("TITLE2", "x")));
  // "front" is both the first picture and the one of type 3, so this does not tell by which of the
  // two it was picked.
  EXPECT_EQ(m.Picture(), "front");
}

TEST(FlacFile, Id3v2InFrontAndDamagedBlocks) {
  TFixtureDir dir;
  const QString file = noise(dir, "i.flac", {"-c:a", "flac", "-metadata", "title=native"});
  const QByteArray flac = ReadWholeFile(file);
  // The last byte is the tag size, 19: a frame header of 10, 5 bytes of text with its encoding
  // byte, and 4 of padding. The 10 bytes of the tag header are not counted.
  QByteArray id3("ID3\3\0\0\0\0\0\x13", 10);
  id3 += "TIT2" + BigEndianBytes(5, 4) + QByteArray(2, '\0') + QByteArray("\0id3v", 5) + QByteArray(4, '\0');
  WriteWholeFile(file, id3 + flac);
  TFLACfile s(kCp);
  TFileStream stream(file, fmOpenRead);
  EXPECT_TRUE(s.ReadFromStream(stream));
  // Read from a stream, a file with an ID3v2 tag in front yields that tag but no FLAC facts.
  // ReadFromFile, below, yields both, and keeps the two titles apart.
  EXPECT_FALSE(s.Valid());
  EXPECT_EQ(s.ID3v2().Title, "id3v");
  TFLACfile r(kCp);
  EXPECT_TRUE(r.ReadFromFile(file));
  EXPECT_EQ(r.ID3v2().Title, "id3v");
  EXPECT_EQ(r.Title, "native");

  // A block of length 0 ends the walk; one of 16 MiB in a small file is not followed.
  for (const std::uint32_t length : {0u, 16u << 20}) {
    // 42 bytes are the "fLaC" marker (4), a block header (4) and the STREAMINFO block (34).
    QByteArray bytes = flac.left(42);
    // The top bit of a block header marks the last block. It is cleared so that the walk goes on
    // to the block added next.
    bytes[4] = char(std::uint8_t(bytes[4]) & 0x7F);
    // Block type 4 is the Vorbis comment, and its length takes three big-endian bytes.
    bytes += QByteArray(1, '\x04') + BigEndianBytes(length, 3) + QByteArray(100, 'x');
    TPointerStream b(bytes.constData(), bytes.size());
    TFLACfile d(kCp);
    EXPECT_TRUE(d.ReadFromStream(b));
    // STREAMINFO alone makes the file valid; Exists stays false because no comment was read.
    EXPECT_TRUE(d.Valid());
    EXPECT_FALSE(d.Exists());
  }
}

TEST(FlacFile, SavesInPlaceOrThroughATemporaryFile) {
  TFixtureDir dir;
  const QString file = noise(dir, "s.flac", {"-c:a", "flac", "-metadata", "title=old"});
  const QString audio = AudioMd5(file);
  // The size before any save is the yardstick for both paths: equal after a save in place, larger
  // after a rewrite.
  const qint64 size = QFileInfo(file).size();
  TFLACfile f(kCp);
  ASSERT_TRUE(f.ReadFromFile(file));
  f.Title = QString::fromUtf8("새 제목");
  f.Artist = QStringLiteral("Artist");
  f.TrackString = QStringLiteral("4");
  ASSERT_TRUE(f.SaveToFile(file, false));
  EXPECT_EQ(QFileInfo(file).size(), size);  // the padding took it
  EXPECT_TRUE(flacTestPasses(file));
  TTagLibView lib = ReadWithTagLib(file, "flac");
  EXPECT_EQ(lib.Title, f.Title);
  EXPECT_EQ(lib.Track, 4u);

  f.Comment = QString(20000, 'c');  // more than the padding holds
  ASSERT_TRUE(f.SaveToFile(file, false));
  // The rewrite goes through a neighbour file named with a trailing "~", which must be gone once
  // the save succeeds.
  EXPECT_FALSE(QFile::exists(file + "~"));
  EXPECT_GT(QFileInfo(file).size(), size);
  EXPECT_TRUE(flacTestPasses(file));
  EXPECT_EQ(AudioMd5(file), audio);
  lib = ReadWithTagLib(file, "flac");
  EXPECT_EQ(lib.Comment.size(), 20000);
  // A save writes the object's whole set of fields, so the artist set before the first save is
  // still there after the second.
  EXPECT_EQ(lib.Artist, "Artist");

  // Removal also empties the object itself, which is why Exists is asked of f without reading the
  // file again.
  ASSERT_TRUE(f.RemoveFromFile(file));
  EXPECT_FALSE(f.Exists());
  EXPECT_TRUE(ReadWithTagLib(file, "flac").Title.isEmpty());
  EXPECT_TRUE(flacTestPasses(file));
  EXPECT_EQ(AudioMd5(file), audio);
}

TEST(OggVorbis, HeadersCommentsAndChannels) {
  TFixtureDir dir;
  const QString file = noise(dir, "a.ogg", {"-c:a", "libvorbis", "-metadata", "title=\xec\x95\x88\xeb\x85\x95",
                                            "-metadata", "track=3/12", "-metadata", "artist=Art"});
  TOggVorbis o(kCp);
  ASSERT_TRUE(o.ReadFromFile(file));
  ASSERT_TRUE(o.Valid());
  const TTagLibView lib = ReadWithTagLib(file, "ogg");
  EXPECT_EQ(o.Title, lib.Title);
  EXPECT_EQ(o.Artist, lib.Artist);
  // From "3/12" the part before the slash becomes the track number.
  EXPECT_EQ(o.Track, 3);
  EXPECT_NEAR(o.Duration(), FfprobePacketSeconds(file), 0.05);
  EXPECT_EQ(o.BitRateNominal(), MediainfoKbps(file));  // mediainfo reports the nominal rate
  EXPECT_EQ(o.Encoder(), o.Vendor);  // a vendor the table does not list

  ASSERT_EQ(RunMutagen(QStringLiteral(R"(
from mutagen.oggvorbis import OggVorbis
f = OggVorbis('%1')
f.delete()
f['ARTIST'] = ''
f['PERFORMER'] = 'Performer'
f['LONG'] = 'x' * 400
f['TITLE'] = 'after the long one'
f.save()
)").arg(file)), 0);
  TOggVorbis m(kCp);
  ASSERT_TRUE(m.ReadFromFile(file));
  // ARTIST is present but empty, and PERFORMER then supplies the artist.
  EXPECT_EQ(m.Artist, "Performer");
  // The 400-character value in an unknown field must be stepped over by its full length, or the
  // title behind it would be lost.
  EXPECT_EQ(m.Title, "after the long one");

  for (const int channels : {5, 6}) {
    const QString multi = noise(dir, QStringLiteral("c%1.ogg").arg(channels), {"-ac", QString::number(channels), "-c:a", "libvorbis"});
    TOggVorbis c(kCp);
    ASSERT_TRUE(c.ReadFromFile(multi));
    // The channel count is reported for both files, but six channels count as valid and five do
    // not.
    EXPECT_EQ(c.ChannelModeID(), channels);
    EXPECT_EQ(c.Valid(), channels == 6);
  }
}

TEST(OggVorbis, SaveTagRewritesTheCommentPage) {
  TFixtureDir dir;
  const QString file = noise(dir, "s.ogg", {"-c:a", "libvorbis", "-metadata", "title=old"});
  const QString audio = AudioMd5(file);
  TOggVorbis o(kCp);
  ASSERT_TRUE(o.ReadFromFile(file));
  o.Title = QString::fromUtf8("새 제목 Çağrı");
  o.Artist = QStringLiteral("Artist");
  o.Track = 5;
  // A lacing value covers at most 255 bytes, so the 3000 characters alone need 12 of them: eleven
  // of 255 and one of 195.
  o.Comment = QString(3000, 'c');  // the packet needs more lacing values
  ASSERT_TRUE(o.SaveTag(file));
  EXPECT_FALSE(QFile::exists(file + "~"));
  // Ogg pages carry a checksum over their content, so a rewritten page needs a new one. ogginfo
  // looks at the page structure, and ffmpeg below is told to fail on the first error.
  EXPECT_EQ(RunTool("ogginfo", {"-q", file}), 0);
  EXPECT_EQ(RunTool("ffmpeg", {"-loglevel", "error", "-err_detect", "crccheck", "-xerror", "-i", file, "-f", "null", "-"}), 0);
  EXPECT_EQ(AudioMd5(file), audio);
  const TTagLibView lib = ReadWithTagLib(file, "ogg");
  EXPECT_EQ(lib.Title, o.Title);
  EXPECT_EQ(lib.Track, 5u);
  EXPECT_EQ(lib.Comment.size(), 3000);
  ASSERT_TRUE(o.ClearTag(file));
  EXPECT_TRUE(ReadWithTagLib(file, "ogg").Title.isEmpty());
  EXPECT_EQ(RunTool("ogginfo", {"-q", file}), 0);
}

namespace {
// The ids are spelled as their bytes lie in the file, which differs from the usual printed GUID,
// where the first three groups are turned round.
QByteArray guid(const char* hex) { return QByteArray::fromHex(hex); }
QByteArray le16(std::uint32_t v) { return LittleEndianBytes(v, 2); }
QByteArray le32(std::uint32_t v) { return LittleEndianBytes(v, 4); }
// Low half first, then the high half, as little-endian order asks.
QByteArray le64(std::uint64_t v) { return LittleEndianBytes(std::uint32_t(v), 4) + LittleEndianBytes(std::uint32_t(v >> 32), 4); }
// The stated size counts the object's own header, 24 bytes: 16 of id and 8 of size. A body of 80
// bytes gives 104.
QByteArray object(const char* id, const QByteArray& body) { return guid(id) + le64(24 + body.size()) + body; }
// UTF-16LE with a closing zero, so the byte length is twice the characters plus two: "Desc" takes
// 10.
QByteArray wide(const QString& s) {
  QByteArray b;
  for (QChar c : s) b += le16(c.unicode());
  return b + le16(0);
}

const char* const kHeaderId = "3026b2758e66cf11a6d900aa0062ce6c";
const char* const kFileId = "a1dcab8c47a9cf118ee400c00c205365";
const char* const kStreamId = "9107dcb7b7a9cf118ee600c00c205365";
const char* const kContentId = "3326b2758e66cf11a6d900aa0062ce6c";
const char* const kExtendedId = "40a4d0d207e3d21197f000a0c95ea850";

// The maximum bit rate is the last field of this object, behind 76 bytes that stay zero here.
QByteArray fileProperties(std::uint32_t maxBitRate) { return object(kFileId, QByteArray(76, '\0') + le32(maxBitRate)); }
// The 54 leading bytes stay zero, stream type included, so in these files a video stream differs
// from an audio one by its implausible channel count alone. The fields behind them are format tag,
// channels, sample rate, bytes per second and block alignment.
QByteArray streamProperties(std::uint16_t channels, std::uint32_t byteRate) {
  return object(kStreamId, QByteArray(54, '\0') + le16(0x161) + le16(channels) + le32(44100) + le32(byteRate) + le16(0));
}
// The header's own part is 30 bytes: id 16, size 8, object count 4 and two fixed bytes. Its stated
// size leaves out the zeros added at the end, which only make the file longer and never cut it.
QByteArray asf(const QList<QByteArray>& objects, qsizetype fileSize) {
  QByteArray body;
  for (const QByteArray& o : objects) body += o;
  QByteArray header = guid(kHeaderId) + le64(30 + body.size()) + le32(std::uint32_t(objects.size())) + "\1\2" + body;
  header.resize(std::max(header.size(), fileSize), '\0');
  return header;
}
// ok receives the result of the read, which is a separate matter from Valid: a read can succeed on
// data that is no WMA file.
TWMAfile readWma(const QByteArray& bytes, bool* ok = nullptr) {
  TPointerStream stream(bytes.constData(), bytes.size());
  TWMAfile w;
  const bool result = w.ReadFromStream(stream);
  if (ok) *ok = result;
  return w;
}
}  // namespace

TEST(WmaFile, HeaderObjectsOfHandmadeFiles) {
  bool ok = true;
  // Ten bytes cannot hold the 16-byte header id, so the read itself fails. Twenty can, and then
  // the data is merely not valid.
  readWma(QByteArray(10, 'x'), &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(readWma(QByteArray(20, 'x'), &ok).Valid());
  EXPECT_TRUE(ok);

  const QString longTitle(300, 'T');
  // Five byte lengths come first, then the texts in the same order. The third and fifth length are
  // 0, so those texts take no bytes at all; the title's length is 602 for 300 characters.
  const QByteArray content = le16(std::uint16_t(wide(longTitle).size())) + le16(std::uint16_t(wide("Author").size())) +
                             le16(0) + le16(std::uint16_t(wide("Desc").size())) + le16(0) + wide(longTitle) +
                             wide("Author") + wide("Desc");
  // Three attributes follow: the track and two pictures. Each is name length, name, value type (0
  // for text, 1 for bytes), value length and value.
  QByteArray extended = le16(3);
  extended += le16(std::uint16_t(wide("WM/TRACK").size())) + wide("WM/TRACK") + le16(0) + le16(std::uint16_t(wide("05").size())) + wide("05");
  // A picture value is a type byte, the data length in four bytes, the MIME type, an empty
  // description (just its two zero bytes) and the data.
  const QByteArray front = QByteArray(1, '\3') + le32(5) + wide("image/jpeg") + wide("") + "FRONT";
  const QByteArray back = QByteArray(1, '\4') + le32(4) + wide("image/jpeg") + wide("") + "BACK";
  for (const QByteArray& picture : {front, back})
    extended += le16(std::uint16_t(wide("WM/Picture").size())) + wide("WM/Picture") + le16(1) +
                le16(std::uint16_t(picture.size())) + picture;
  const QByteArray bytes = asf({fileProperties(128000), streamProperties(640, 16001), streamProperties(2, 16001),
                                object(kContentId, content), object(kExtendedId, extended)},
                               1000000);
  const TWMAfile w = readWma(bytes);
  ASSERT_TRUE(w.Valid());
  // 1000000 bytes * 8 / 128000 bits per second is exactly 62.5. The stream's 16001 bytes per
  // second would give about 62.496, so the maximum bit rate is what counts here.
  EXPECT_DOUBLE_EQ(w.Duration(), 62.5);
  EXPECT_EQ(w.BitRate(), 128);
  EXPECT_EQ(w.ChannelMode(), "Stereo");  // the video stream's 640 left the audio alone
  // The title is cut to 250 of its 300 characters.
  EXPECT_EQ(w.Title(), QString(250, 'T'));
  EXPECT_EQ(w.Artist(), "Author");  // read from its place after the cut title
  EXPECT_EQ(w.Comment(), "Desc");
  EXPECT_EQ(w.Track(), 5);
  EXPECT_EQ(w.Picture(), "FRONT");

  // Objects and counts that claim more than the header holds end the visit cleanly.
  QByteArray broken = bytes;
  // Offset 24 is the object count, behind the id (16) and the size (8).
  broken.replace(24, 4, le32(0xFFFFFFFFu));
  EXPECT_TRUE(readWma(broken).Valid());
  // 200 bytes cover the header (30) and the file properties (104) and break off inside the first
  // stream object, ahead of its channel count.
  EXPECT_FALSE(readWma(bytes.left(200)).Valid());
}

TEST(WmaFile, MutagenTagsEqualTagLibs) {
  TFixtureDir dir;
  const QString cover = dir.Cover();
  const QString file = noise(dir, "a.wma", {"-c:a", "wmav2", "-b:a", "128k"});
  // The script packs the picture in the layout used by the handmade test, this time with a real
  // image as data.
  ASSERT_EQ(RunMutagen(QStringLiteral(R"(
from mutagen.asf import ASF, ASFByteArrayAttribute
import struct
f = ASF('%1')
f['Title'] = ['\ud55c\uae00 Title']
f['Author'] = ['\u00c7a\u011fr\u0131']
f['WM/AlbumTitle'] = ['Album']
f['WM/Track'] = ['05']
f['WM/Year'] = ['2003']
data = open('%2', 'rb').read()
mime = 'image/jpeg'.encode('utf-16-le') + b'\0\0'
pic = struct.pack('<bi', 3, len(data)) + mime + b'\0\0' + data
f['WM/Picture'] = [ASFByteArrayAttribute(pic)]
f.save()
)").arg(file, cover)), 0);
  TWMAfile w;
  ASSERT_TRUE(w.ReadFromFile(file));
  ASSERT_TRUE(w.Valid());
  const TTagLibView lib = ReadWithTagLib(file, "asf");
  EXPECT_EQ(w.Title(), lib.Title);
  EXPECT_EQ(w.Artist(), lib.Artist);
  EXPECT_EQ(w.Album(), lib.Album);
  // The text "05" is read as a number, while the year below stays text.
  EXPECT_EQ(w.Track(), 5);
  EXPECT_EQ(w.Year(), "2003");
  EXPECT_EQ(Sha1Of(w.Picture()), Sha1Of(ReadWholeFile(cover)));
  EXPECT_EQ(Sha1Of(w.Picture()), lib.PictureSha1);
  EXPECT_EQ(w.BitRate(), lib.BitRate);
  EXPECT_EQ(w.BitRate(), MediainfoKbps(file));
}
