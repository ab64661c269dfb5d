// The media-type dump of the problem reports, on the types our splitters give for files the
// ffmpeg tool made, against what ffprobe reads of them.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <map>
#include "pipeline/diagnostics/MediaTypeDump.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/integration/tests/IntegrationSupport.h"

namespace {

// "name: value" lines of the dump.
std::map<QString, QString> fields(const QStringList& lines) {
  std::map<QString, QString> f;
  for (const QString& line : lines) {
    const int colon = line.indexOf(QStringLiteral(": "));
    // The first line with a given name wins. Lines without a colon and space are left out, so a
    // bare heading never reaches the map.
    if (colon > 0 && !f.count(line.left(colon))) f[line.left(colon)] = line.mid(colon + 2);
  }
  return f;
}

QJsonArray probeStreams(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                      QStringLiteral("-of"), QStringLiteral("json"), path});
  p.waitForFinished(30000);
  // If ffprobe fails, the parse gives an empty array, and later lookups read as 0 or an empty
  // string.
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
}

QJsonObject firstOf(const QJsonArray& streams, const QString& type) {
  for (const QJsonValue& v : streams)
    if (v.toObject().value(QStringLiteral("codec_type")).toString() == type) return v.toObject();
  return {};
}

struct TCase {
  const char* file;
  GUID splitter;
  bool fourcc;  // the container keeps a FourCC that ffprobe reports
};

// Gives each file a graph of its own and compares the type on each recording sink's input pin with
// ffprobe's first stream of that kind. The fixture macro and the ASSERT checks return from the
// whole test, so a file that stops there keeps the later ones from running.
TEST(MediaTypeDump, SplitterTypesMatchFfprobe) {
  const TCase cases[] = {{"h264-aac.mp4", CLSID_SplitterMOV, false}, {"h264-aac.mkv", CLSID_SplitterMKV, false},
                         {"xvid-bf2.avi", CLSID_SplitterAVI, true},  {"mpeg2-mp2.mpg", CLSID_SplitterMPEGPS, false},
                         {"tone.wav", CLSID_WAVEParser, false},   {"pcm24-51.wav", CLSID_WAVEParser, false},
                         {"ac3.wav", CLSID_WAVEParser, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    INTEGRATION_FIXTURE(c.file, path, probe);
    TPlaybackGraph g;
    QString error;
    if (c.splitter == CLSID_WAVEParser) {
      // The system's own parser, not one of our splitters.
      ComPtr<IBaseFilter> parser;
      ASSERT_EQ(CoCreateInstance(CLSID_WAVEParser, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                                 reinterpret_cast<void**>(parser.ReleaseAndGetAddressOf())),
                S_OK);
      ASSERT_TRUE(g.OpenBehindSource(path, parser.Get(), &error)) << error.toStdString();
    } else {
      ASSERT_TRUE(g.Open(path, &error, c.splitter)) << error.toStdString();
    }
    const QJsonArray streams = probeStreams(path);
    // Counts the sinks whose type was compared with ffprobe, so that a graph without sinks, or
    // with other kinds only, cannot pass by checking nothing.
    int dumped = 0;
    for (TRecordingRenderer* sink : g.Sinks()) {
      ComPtr<IPin> pin = GetInputPin(sink, 0);
      AM_MEDIA_TYPE mt{};
      ASSERT_EQ(pin->ConnectionMediaType(&mt), S_OK);
      QStringList lines;
      int kind = 0;
      QString video, audio;
      GUID sub = GUID_NULL;
      DescribeMediaType(lines, mt, kind, video, audio, sub);
      FreeMediaType(mt);
      // The at() lookups below throw when a name is absent, so a field missing from the dump fails
      // the test too.
      const auto f = fields(lines);
      EXPECT_EQ(sub, mt.subtype);
      if (kind == 1) {
        const QJsonObject v = firstOf(streams, QStringLiteral("video"));
        EXPECT_EQ(f.at(QStringLiteral("biWidth")).toInt(), v.value(QStringLiteral("width")).toInt());
        // A negative biHeight marks a top-down picture, while ffprobe gives the plain height.
        EXPECT_EQ(std::abs(f.at(QStringLiteral("biHeight")).toInt()), v.value(QStringLiteral("height")).toInt());
        if (c.fourcc) EXPECT_EQ(video, v.value(QStringLiteral("codec_tag_string")).toString());
        ++dumped;
      } else if (kind == 2 && f.count(QStringLiteral("nChannels"))) {
        const QJsonObject a = firstOf(streams, QStringLiteral("audio"));
        EXPECT_EQ(f.at(QStringLiteral("nChannels")).toInt(), a.value(QStringLiteral("channels")).toInt());
        // ffprobe writes sample_rate as a JSON string, so both sides are compared as text.
        EXPECT_EQ(f.at(QStringLiteral("nSamplesPerSec")), a.value(QStringLiteral("sample_rate")).toString());
        const int bits = a.value(QStringLiteral("bits_per_sample")).toInt();
        // ffprobe reports 0 for codecs without a fixed sample size, such as AAC; there is nothing
        // to compare then.
        if (bits) EXPECT_EQ(f.at(QStringLiteral("wBitsPerSample")).toInt(), bits);
        // Wave files: the tag and block alignment are the file's own fmt chunk.
        if (QString::fromLatin1(c.file).endsWith(QLatin1String(".wav"))) {
          QFile file(path);
          ASSERT_TRUE(file.open(QIODevice::ReadOnly));
          const QByteArray bytes = file.read(4096);
          const qsizetype fmt = bytes.indexOf("fmt ") + 8;
          // The 8 added above skips the chunk's id and size. When the id is not found, indexOf
          // gives -1 and fmt is 7, which is rejected here before u16 reads from it.
          ASSERT_GT(fmt, 8);
          const auto u16 = [&](qsizetype at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
          // Eight hex digits in upper case with a small x: a tag stored as the bytes 00 20 reads
          // as 0x2000 and becomes 0x00002000.
          EXPECT_EQ(audio, QStringLiteral("0x%1").arg(u16(fmt), 8, 16, QChar(u'0')).toUpper().replace(u'X', u'x'));
          // The block alignment lies 12 bytes into the chunk's data, after the tag (2), channels
          // (2), sample rate (4) and byte rate (4).
          EXPECT_EQ(f.at(QStringLiteral("nBlockAlign")).toInt(), u16(fmt + 12));
        }
        ++dumped;
      }
      // 0xFFFE is the extensible wave format, which carries the valid bits and speaker mask in
      // extra fields. Mask 3F has six bits set, one for each 5.1 speaker.
      if (audio == QStringLiteral("0x0000FFFE")) {
        EXPECT_EQ(f.at(QStringLiteral("wValidBitsPerSample")), QStringLiteral("24"));
        EXPECT_EQ(f.at(QStringLiteral("dwChannelMask")), QStringLiteral("$0000003F"));
      }
      // The heading has no value after its colon, so it is looked for in the raw lines and not in
      // the map.
      if (audio == QStringLiteral("0x00002000") && f.count(QStringLiteral("cbSize")))
        EXPECT_TRUE(lines.contains(QStringLiteral("DOLBYAC3WAVEFORMAT:")));
    }
    EXPECT_GT(dumped, 0);
  }
}

}  // namespace
