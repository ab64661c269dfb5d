#include "demux/sniffer/ContainerSniffer.h"
#include "demux/sniffer/MoreMediaTypeInterfaces.h"  // compiled here; implemented by the filters
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/MyWideFileStream.h"
#include "platform/vcl/MemoryStream.h"
#include "tests/support/TestChildProcess.h"
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::int32_t detect(const QByteArray& data, QString* fourcc = nullptr, std::int64_t* posAfter = nullptr) {
  TBytesStream s(data);
  QString f = QStringLiteral("stale");
  const std::int32_t code = DetectMediaFormat(&s, f);
  if (fourcc) *fourcc = f;
  if (posAfter) *posAfter = s.GetPosition();
  return code;
}

QByteArray withAt(QByteArray data, int offset, const QByteArray& what) {
  data.replace(offset, what.size(), what);
  return data;
}

// Transport packets of the given size whose sync byte sits at syncOffset inside each packet.
QByteArray transportStream(int packetSize, int syncOffset, int packets) {
  QByteArray data(packetSize * packets, char(0xFF));
  for (int p = 0; p < packets; ++p) data[p * packetSize + syncOffset] = 0x47;
  return data;
}

QByteArray startCodes(std::initializer_list<std::uint8_t> codes, int gap) {
  QByteArray data(256, '\0');
  for (std::uint8_t c : codes) {
    data.append(QByteArray("\x00\x00\x01", 3)).append(char(c));
    data.append(QByteArray(gap, char(0x55)));
  }
  return data;
}

// Program stream packets back to back: a pack header of the given kind, then video packets
// whose lengths lead from each to the next (lengthError added to the first one's).
QByteArray programStream(bool mpeg2Pack, int lengthError = 0) {
  QByteArray data(256, '\0');
  if (mpeg2Pack)
    data.append(QByteArray("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF9\xFF", 15));  // one stuffing byte
  else
    data.append(QByteArray("\x00\x00\x01\xBA\x21\x00\x01\x00\x01\x80\x1B\x91", 12));
  for (int k = 0; k < 4; ++k) {
    const int length = 500 + (k == 0 ? lengthError : 0);
    data.append(QByteArray("\x00\x00\x01\xE0", 4)).append(char(length >> 8)).append(char(length & 0xFF));
    data.append(QByteArray(500, char(0x55)));
  }
  return data + QByteArray(1000, '\0');
}

// An elementary stream's first picture: a sequence header (352 x 288, 4:3, 25 frames a second,
// marker bit as given), a picture header and slices of the rows given.
QByteArray videoStream(std::initializer_list<std::uint8_t> rows, bool marker = true, bool behindPes = false) {
  QByteArray data(256, '\0');
  if (behindPes) data.append(QByteArray("\x00\x00\x01\xE0\x07\xEC", 6));
  data.append(QByteArray("\x00\x00\x01\xB3\x16\x01\x20\x23\x00\x01\xE0\x00", 12));
  if (!marker) data[data.size() - 2] = 0;
  data.append(QByteArray("\x00\x00\x01\x00\x00\x0F\xFF\xF8", 8));
  for (std::uint8_t row : rows) data.append(QByteArray("\x00\x00\x01", 3)).append(char(row)).append(QByteArray(300, char(0x55)));
  return data + QByteArray(1000, '\0');
}

TEST(DetectMediaFormat, SignaturesInTheHeader) {
  const QByteArray pad(300, '\x11');
  struct Case {
    const char* name;
    QByteArray data;
    std::int32_t code;
  };
  const Case cases[] = {
      {"ASF", withAt(pad, 0, QByteArray("\x30\x26\xB2\x75", 4)), ContainerASF},
      {"EBML", withAt(pad, 0, QByteArray("\x1A\x45\xDF\xA3", 4)), ContainerMatroska},
      {"RealMedia", withAt(pad, 0, ".RMF"), ContainerRealMedia},
      {"RealAudio", withAt(pad, 0, ".ra\xFD"), ContainerRealMedia},
      {"Ogg", withAt(pad, 0, "OggS"), ContainerOgg},
      {"moov", withAt(pad, 4, "moov"), ContainerMP4},
      {"wide", withAt(pad, 4, "wide"), ContainerMP4},
      {"ftyp at 185", withAt(pad, 185, "ftyp"), ContainerMP4Late},
      {"ftyp at 214", withAt(pad, 214, "ftyp"), ContainerMP4Late},
      {"AMV", withAt(pad, 8, "AMV LIST"), ContainerAMV},
      {"CDXA", withAt(withAt(pad, 0, "RIFF"), 8, "CDXAfmt "), ContainerCDXA},
      {"CDXA text without RIFF", withAt(pad, 8, "CDXAfmt "), ContainerUnknown},
      {"fmt ", withAt(withAt(pad, 0, "fmt "), 4, "ftyp"), ContainerUnknown},
      {"NSVf", withAt(pad, 0, "NSVf"), ContainerUnknown},
      {"NSVs", withAt(pad, 0, "NSVs"), ContainerUnknown},
      {"FLV", withAt(pad, 0, QByteArray("FLV\x01", 4)), ContainerUnknown},
      {"fewer than 4 bytes", QByteArray("Ogg"), ContainerUnknown},
      {"100-byte ftyp box", withAt(QByteArray(100, '\0'), 4, "ftyp"), ContainerMP4},
      {"short, no signature", QByteArray(217, '\0') + "", ContainerUnknown},
  };
  for (const auto& c : cases) {
    QString fourcc;
    EXPECT_EQ(detect(c.data, &fourcc), c.code) << c.name;
    EXPECT_TRUE(fourcc.isEmpty()) << c.name;
  }
}

TEST(DetectMediaFormat, SignatureTestsRunInOrder) {
  // "fLaC" decides before the scan could find the Ogg pages behind it.
  EXPECT_EQ(detect(withAt(QByteArray(4000, '\0'), 0, "fLaC").append("OggS")), ContainerUnknown);
  EXPECT_EQ(detect(withAt(QByteArray(4000, '\0'), 2000, "OggS")), ContainerOgg);
  // A short file decides from its header alone, without the scan.
  EXPECT_EQ(detect(withAt(QByteArray(200, '\0'), 100, "OggS")), ContainerUnknown);
}

TEST(DetectMediaFormat, AviGivesItsUpperCasedHandler) {
  for (const char* form : {"AVI LIST", "AVI\x19LIST", "AVIXLIST", "AVI JUNK"}) {
    QByteArray data = withAt(withAt(QByteArray(400, '\0'), 8, form), 112, "xvid");
    QString fourcc;
    EXPECT_EQ(detect(data, &fourcc), ContainerAVI) << form;
    EXPECT_EQ(fourcc, QStringLiteral("XVID")) << form;
  }
}

TEST(DetectMediaFormat, MpegStreamsByTheirStartCodes) {
  struct Case {
    const char* name;
    QByteArray data;
    std::int32_t code;
  };
  const Case cases[] = {
      // Decided after the third pack or sequence header.
      {"program stream", startCodes({0xBA, 0xB3, 0xBA, 0xB3, 0xBA}, 1000), ContainerMPEGPS},
      {"elementary video", startCodes({0xB3, 0xBA, 0xB3, 0xB3}, 1000), ContainerMPEGVideo},
      {"two of each", startCodes({0xBA, 0xB3, 0xBA, 0xB3}, 1000), ContainerUnknown},
      // With one header: by packets back to back, or by the rows of a picture.
      {"MPEG-1 pack and packets", programStream(false), ContainerMPEGPS},
      {"MPEG-2 pack and packets", programStream(true), ContainerMPEGPS},
      {"a packet that ends elsewhere", programStream(true, 1), ContainerUnknown},
      {"rows 1 to 3 of a picture", videoStream({1, 1, 2, 3}), ContainerMPEGVideo},
      {"rows out of order", videoStream({1, 3, 2, 4}), ContainerUnknown},
      {"no marker bit", videoStream({1, 2, 3}, false), ContainerUnknown},
      {"a picture in a packet", videoStream({1, 2, 3}, true, true), ContainerUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(detect(c.data), c.code) << c.name;
}

TEST(DetectMediaFormat, TransportStreamsOfEveryPacketSize) {
  for (int size : {188, 192, 204, 208}) {
    const int syncOffset = size == 192 ? 4 : 0;
    EXPECT_EQ(detect(QByteArray(1000, '\0') + transportStream(size, syncOffset, 20)), ContainerMPEGTS) << size;
  }
  // Shorter runs of sync bytes are met by chance in compressed pictures: not enough.
  for (int run : {2, 3, 7})
    EXPECT_EQ(detect(QByteArray(1000, '\0') + transportStream(192, 0, run) + QByteArray(2000, '\0')), ContainerUnknown)
        << run;
}

TEST(DetectMediaFormat, ShortFilesAreScannedToTheirLastByte) {
  // The last sync byte of the run and the third pack header sit in bytes read ahead of the
  // scan position when the source ends.
  EXPECT_EQ(detect(QByteArray(300, '\0') + transportStream(188, 0, 8).left(7 * 188 + 1)), ContainerMPEGTS);
  QByteArray ps = startCodes({0xBA, 0xBA, 0xBA}, 10);
  ps.replace(256 + 14 - 1, 1, "\x47");  // a sync byte before the last pack header pulls it in early
  EXPECT_EQ(detect(ps), ContainerMPEGPS);
}

TEST(DetectMediaFormat, LongFileWithoutSignatureIsScannedToItsEnd) {
  std::int64_t pos = 0;
  EXPECT_EQ(detect(QByteArray(50001, '\x22'), nullptr, &pos), ContainerUnknown);
  EXPECT_EQ(pos, 50001);
}

TEST(DetectMediaFormat, ScanStopsAt300KB) {
  QByteArray data(400 * 1024, '\0');
  std::int64_t pos = 0;
  EXPECT_EQ(detect(withAt(data, 320 * 1024, "OggS"), nullptr, &pos), ContainerUnknown);
  EXPECT_LE(pos, 307200 + 4);
  EXPECT_EQ(detect(withAt(data, 290 * 1024, "OggS")), ContainerOgg);
}

TEST(DetectMediaFormat, ReadsOnlyWhatItNeeds) {
  std::int64_t pos = 0;
  detect(withAt(QByteArray(100000, '\0'), 0, "OggS"), nullptr, &pos);
  EXPECT_EQ(pos, 218);
}

class FailingStream : public TStream {
 public:
  std::int32_t Read(void*, std::int32_t) override { throw EReadError(QStringLiteral("device gone")); }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
};

TEST(DetectMediaFormat, ReadErrorsReachTheCaller) {
  FailingStream s;
  QString fourcc;
  EXPECT_THROW(DetectMediaFormat(&s, fourcc), EReadError);
}

TEST(StrToFourCC, MemoryOrder) {
  EXPECT_EQ(StrToFourCC("RIFF"), 0x46464952u);
  EXPECT_EQ(StrToFourCC("ab"), 0x00006261u);
  EXPECT_EQ(StrToFourCC("fmt extra"), StrToFourCC("fmt "));
}

// Files made by the ffmpeg tool, read through the buffered file stream as the player does.
TEST(DetectMediaFormat, FilesMadeByFfmpeg) {
  if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) GTEST_SKIP() << "ffmpeg not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray errors;
  ASSERT_EQ(RunTestProgram(QStringLiteral("bash"),
                           {QStringLiteral(ZUV_SOURCE_DIR "/demux/sniffer/tests/fixtures/make-fixtures.sh"), dir.path()},
                           nullptr, 120000, &errors),
            0)
      << errors.toStdString();

  struct Case {
    const char* file;
    std::int32_t code;
    const char* fourcc;
  };
  const Case cases[] = {
      {"clip.asf", ContainerASF, ""},         {"clip.mkv", ContainerMatroska, ""},
      {"clip.rm", ContainerRealMedia, ""},    {"clip.mp4", ContainerMP4, ""},
      {"clip.mov", ContainerMP4, ""},         {"clip.ogg", ContainerOgg, ""},
      {"clip.avi", ContainerAVI, "XVID"},     {"clip.ts", ContainerMPEGTS, ""},
      {"clip.m2ts", ContainerMPEGTS, ""},     {"clip.m2v", ContainerMPEGVideo, ""},
      {"clip.mpg", ContainerMPEGPS, ""},      {"clip.vob", ContainerMPEGPS, ""},
      {"sparse-packs.mpg", ContainerMPEGPS, ""}, {"intra-only.mpg", ContainerMPEGPS, ""},
      {"one-gop.m2v", ContainerMPEGVideo, ""},  {"422.m2v", ContainerMPEGVideo, ""},
      {"tone.wav", ContainerUnknown, ""},     {"tone.flac", ContainerUnknown, ""},
      {"tone.mp3", ContainerUnknown, ""},     {"tone.aac", ContainerUnknown, ""},
  };
  for (const auto& c : cases) {
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.file));
    TBufferedStreamReader s(new TMyWideFileStream(path, fmOpenRead | fmShareDenyNone), 64 * 1024);
    QString fourcc;
    EXPECT_EQ(DetectMediaFormat(&s, fourcc), c.code) << c.file;
    EXPECT_EQ(fourcc, QString::fromLatin1(c.fourcc)) << c.file;
  }
}

}  // namespace

