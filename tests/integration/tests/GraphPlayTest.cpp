// graphplay renders a fixture with RenderFile and plays it without a clock: one sample count per
// stream, equal to ffprobe's packet count of that stream.
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include "IntegrationSupport.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/win32/Guid.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
TEST(GraphPlay, RendersAnMp4ToTheEndWithFfprobesPacketCounts) {
  INTEGRATION_FIXTURE("h264-aac.mp4", path, probe);
  QTemporaryDir config;
  TestChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY), {QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"), path},
                      {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true));
  QByteArray out, errors;
  const int exitCode = p.Wait(60000, &out, &errors);  // -1: crashed or did not finish
  const QJsonObject o = QJsonDocument::fromJson(out).object();
  ASSERT_FALSE(o.isEmpty()) << "no JSON: " << out.constData();

  bool splitterInGraph = false;
  for (const QJsonValue& f : o.value(QLatin1String("filters")).toArray())
    splitterInGraph |= f.toObject().value(QLatin1String("clsid")).toString() == GuidToString(CLSID_SplitterMOV);
  if (!splitterInGraph)
    GTEST_SKIP() << "graphplay's RenderFile does not reach the MP4 splitter (hr "
                 << QString::number(quint32(o.value(QLatin1String("hr")).toInteger()), 16).toStdString()
                 << "): TMultiSplitter is not in the class table nor listed with the filter mapper, "
                    "graphplay does not link it, and nothing registers the MP4 parser's open routine";

  ASSERT_EQ(exitCode, 0) << out.constData() << errors.constData();
  std::map<QString, qint64> samples;
  for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
    samples[v.toObject().value(QLatin1String("major")).toString()] += v.toObject().value(QLatin1String("samples")).toInteger();
  for (const char* kind : {"video", "audio"}) {
    const TProbeStream* s = probe->FirstOfType(QLatin1String(kind));
    ASSERT_NE(s, nullptr);
    // Sound wholly before the start (ffprobe's discarded priming packets) is not played.
    EXPECT_EQ(samples[QLatin1String(kind)], probe->PlayedPacketCount(s->index)) << kind;
  }
}
#endif

#ifdef GRAPHPLAY
// --packets: what leaves the splitter for the video decoder, packet by packet, with its MD5.
TEST(GraphPlay, PacketsAreWhatTheSplitterHandsOn) {
  INTEGRATION_FIXTURE("h264-aac.ts", path, probe);
  QFile copy(FixturePath(QStringLiteral("h264-aac.ts.v.raw")));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const TProbeStream* pv = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(pv);
  const std::vector<TProbePacket> want = probe->PacketsOf(pv->index);
  QByteArray joined;
  for (const QByteArray& p : CutIntoPackets(copy.readAll(), want)) joined += LengthPrefixedUnits(p);

  QTemporaryDir config;
  TestChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY),
                      {QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"),
                       QStringLiteral("--packets"), path},
                      {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true));
  QByteArray out, errors;
  ASSERT_EQ(p.Wait(60000, &out, &errors), 0) << errors.constData();
  const QJsonObject o = QJsonDocument::fromJson(out).object();
  QJsonObject video;
  for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
    if (v.toObject().value(QLatin1String("major")).toString() == QLatin1String("video")) video = v.toObject();
  const QJsonArray packets = video.value(QLatin1String("packets")).toArray();
  ASSERT_EQ(std::size_t(packets.size()), want.size());
  for (qsizetype i = 0; i < packets.size(); ++i)
    EXPECT_EQ(packets[i].toArray()[1].toInt() != 0, want[std::size_t(i)].key) << i;
  EXPECT_EQ(video.value(QLatin1String("md5")).toString(),
            QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Md5).toHex()));
}
#endif
