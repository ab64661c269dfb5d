/*
 * Turns ffprobe's report on a media file into typed stream and packet records. ProbeFile runs the
 * tool and passes its output to ParseProbeJson, which is all or nothing: one malformed stream or
 * packet discards the whole result. The lookups on the result then select packets by ffprobe's
 * stream index, and ProbeTicksToHns converts their times with the time base of the stream they
 * belong to.
 */
#include "tests/integration/FfprobePackets.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include "tests/support/TestChildProcess.h"

namespace {
// ffprobe writes some integers as JSON numbers and others as strings, such as a packet's size, so
// both forms are read. A missing or unreadable field gives nothing, which keeps it apart from a
// real 0.
std::optional<std::int64_t> intField(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isDouble()) return std::int64_t(v.toDouble());
  if (v.isString()) {
    bool ok = false;
    const qlonglong n = v.toString().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}
}  // namespace

const TProbeStream* TProbeResult::FirstOfType(const QString& codecType) const {
  // The pointer leads into this result's own vector, so it is good only while the result lives and
  // streams is unchanged.
  for (const TProbeStream& s : streams)
    if (s.codecType == codecType) return &s;
  return nullptr;
}

std::vector<TProbePacket> TProbeResult::PacketsOf(int stream) const {
  std::vector<TProbePacket> out;
  for (const TProbePacket& p : packets)
    if (p.stream == stream) out.push_back(p);
  return out;
}

std::optional<TProbeResult> ParseProbeJson(const QByteArray& json) {
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject root = doc.object();
  TProbeResult r;
  for (const QJsonValue& v : root.value(QLatin1String("streams")).toArray()) {
    const QJsonObject o = v.toObject();
    TProbeStream s;
    // The default of -1 lets the check below reject a stream without an index.
    s.index = o.value(QLatin1String("index")).toInt(-1);
    s.codecType = o.value(QLatin1String("codec_type")).toString();
    s.codecName = o.value(QLatin1String("codec_name")).toString();
    const QStringList tb = o.value(QLatin1String("time_base")).toString().split(QLatin1Char('/'));
    // "1/90000" splits into 1 and 90000; text that doesn't split into two parts rejects the file.
    if (tb.size() != 2) return std::nullopt;
    s.timeBaseNum = tb[0].toLongLong();
    s.timeBaseDen = tb[1].toLongLong();
    s.width = o.value(QLatin1String("width")).toInt();
    s.height = o.value(QLatin1String("height")).toInt();
    s.sampleAspect = o.value(QLatin1String("sample_aspect_ratio")).toString();
    s.frameRate = o.value(QLatin1String("r_frame_rate")).toString();
    s.displayAspect = o.value(QLatin1String("display_aspect_ratio")).toString();
    // ffprobe prints this as a string. When it is absent, as for video, the empty text converts to
    // 0.
    s.sampleRate = o.value(QLatin1String("sample_rate")).toString().toInt();
    s.channels = o.value(QLatin1String("channels")).toInt();
    s.bitRate = o.value(QLatin1String("bit_rate")).toString().toLongLong();
    // A positive denominator is what later keeps ProbeTicksToHns from dividing by zero.
    if (s.index < 0 || s.timeBaseNum <= 0 || s.timeBaseDen <= 0) return std::nullopt;
    r.streams.push_back(s);
  }
  for (const QJsonValue& v : root.value(QLatin1String("packets")).toArray()) {
    const QJsonObject o = v.toObject();
    TProbePacket p;
    p.stream = o.value(QLatin1String("stream_index")).toInt(-1);
    p.pts = intField(o, "pts");
    p.dts = intField(o, "dts");
    p.duration = intField(o, "duration");
    // A size is required, so its absence becomes -1 and fails the check below, while pts, dts and
    // duration may be missing.
    p.size = int(intField(o, "size").value_or(-1));
    const QString flags = o.value(QLatin1String("flags")).toString();
    p.key = flags.contains(QLatin1Char('K'));
    p.discard = flags.contains(QLatin1Char('D'));
    if (p.stream < 0 || p.size < 0) return std::nullopt;
    r.packets.push_back(p);
  }
  // A report without streams counts as unusable; one without packets is accepted.
  if (r.streams.empty()) return std::nullopt;
  return r;
}

std::optional<TProbeResult> ProbeFile(const QString& path, QString* error) {
  QByteArray out, errors;
  if (RunTestProgram(QStringLiteral("ffprobe"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                      QStringLiteral("-show_packets"), QStringLiteral("-of"), QStringLiteral("json"), path},
                     &out, 60000, &errors) != 0) {
    if (error) *error = QStringLiteral("ffprobe failed on %1: %2").arg(path, QString::fromLocal8Bit(errors));
    return std::nullopt;
  }
  auto r = ParseProbeJson(out);
  if (!r && error) *error = QStringLiteral("ffprobe printed no usable JSON for %1").arg(path);
  return r;
}

std::int64_t ProbeTicksToHns(std::int64_t ticks, const TProbeStream& s) {
  // Multiplying before dividing keeps the fraction until the rounding: 3003 ticks of 1/90000 s are
  // 333666.67 units, giving 333667.
  const long double v = static_cast<long double>(ticks) * s.timeBaseNum * 10000000.0L / s.timeBaseDen;
  return std::int64_t(std::llround(v));
}

std::int64_t TProbeResult::PlayedPacketCount(int stream) const {
  std::int64_t n = 0;
  // The condition adds 1 or 0 for each packet.
  for (const TProbePacket& p : packets) n += p.stream == stream && !p.discard;
  return n;
}
