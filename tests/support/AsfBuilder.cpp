/*
 * Builds ASF files in memory as byte strings, field by field. AsfBuild puts the file properties
 * ahead of the caller's header objects, then adds the data packets laid out by AsfPacket and, if
 * asked, a simple index. The stream and marker functions return finished objects that can go
 * straight into headerObjects. Length fields are worked out from parts already built, so inner
 * parts are assembled before what encloses them.
 */
#include "tests/support/AsfBuilder.h"
#include <QString>
#include <QUuid>

// The first three GUID fields are stored little-endian and the last eight bytes in written order,
// so {75B22630-668E-...} starts 30 26 B2 75 8E 66.
QByteArray AsfGuidBytes(const char* guid) {
  const QUuid u = QUuid::fromString(QLatin1String(guid));
  QByteArray b = Le32(u.data1) + Le16(u.data2) + Le16(u.data3);
  for (unsigned char c : u.data4) b += char(c);
  return b;
}

QByteArray AsfObject(const char* guid, const QByteArray& body) {
  // The size counts the object's own header too, 16 bytes of GUID and 8 of size: an empty body
  // gives 24.
  return AsfGuidBytes(guid) + Le64(std::uint64_t(24 + body.size())) + body;
}

namespace {
constexpr const char* kAudioMedia = "{F8699E40-5B4D-11CF-A8FD-00805F5C442B}";
constexpr const char* kVideoMedia = "{BC19EFC0-5B4D-11CF-A8FD-00805F5C442B}";
constexpr const char* kNoErrorCorrection = "{20FB5700-5B55-11CF-A8FD-00805F5C442B}";
constexpr const char* kAudioSpread = "{BFC3CD50-618F-11CF-8BB2-00AA00B4E220}";

// The two lengths tell a reader where typeData ends and ecData begins. The stream number shares
// its word with flags, so it must stay within 1 to 127.
QByteArray streamProperties(const char* type, const char* ec, int number, const QByteArray& typeData,
                            const QByteArray& ecData) {
  const QByteArray body = AsfGuidBytes(type) + AsfGuidBytes(ec) + Le64(0) + Le32(std::uint32_t(typeData.size())) +
                          Le32(std::uint32_t(ecData.size())) + Le16(std::uint32_t(number)) + Le32(0) + typeData + ecData;
  return AsfObject("{B7DC0791-A9B7-11CF-8EE6-00C00C205365}", body);
}
}  // namespace

QByteArray AsfAudioStream(int number, std::uint16_t tag, int channels, int rate, const QByteArray& extra, int span,
                          int packetLen, int chunkLen) {
  // The byte rate, block size and bits per sample are constants here; they do not follow channels
  // and rate.
  const QByteArray wf = Le16(tag) + Le16(std::uint32_t(channels)) + Le32(std::uint32_t(rate)) + Le32(16000) + Le16(64) +
                        Le16(16) + Le16(std::uint32_t(extra.size())) + extra;
  QByteArray ec;
  // With a span of 1 or less this data stays empty, and packetLen and chunkLen go unused.
  if (span > 1) ec = QByteArray(1, char(span)) + Le16(std::uint32_t(packetLen)) + Le16(std::uint32_t(chunkLen)) + Le16(1) + QByteArray(1, '\0');
  return streamProperties(kAudioMedia, span > 1 ? kAudioSpread : kNoErrorCorrection, number, wf, ec);
}

QByteArray AsfVideoStream(int number, const char* fourcc, int width, int height, const QByteArray& extra) {
  // The size field covers the extra bytes: 10 of them give 50. Four bytes are copied from fourcc,
  // so it must have that many.
  const QByteArray bih = Le32(std::uint32_t(40 + extra.size())) + Le32(std::uint32_t(width)) + Le32(std::uint32_t(height)) +
                         Le16(1) + Le16(24) + QByteArray(fourcc, 4) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                         extra;
  const QByteArray typeData = Le32(std::uint32_t(width)) + Le32(std::uint32_t(height)) + QByteArray(1, '\2') +
                              Le16(std::uint32_t(bih.size())) + bih;
  return streamProperties(kVideoMedia, kNoErrorCorrection, number, typeData, {});
}

QByteArray AsfMarkers(const std::vector<std::pair<std::uint64_t, QString>>& markers) {
  QByteArray body = QByteArray(16, '\0') + Le32(std::uint32_t(markers.size())) + Le16(0) + Le16(0);
  for (const auto& [time, text] : markers) {
    // Twice the size, as it counts UTF-16 units. With its terminator "Intro" takes 12 bytes, so
    // its entry length is 24 and its name length 6.
    QByteArray name(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    name += QByteArray(2, '\0');
    body += Le64(0) + Le64(time) + Le16(std::uint32_t(12 + name.size())) + Le32(0) + Le32(0) +
            Le32(std::uint32_t(name.size() / 2)) + name;
  }
  return AsfObject("{F487CD01-A951-11CF-8EE6-00C00C205365}", body);
}

QByteArray AsfPacket(const std::vector<TAsfPayload>& payloads, std::uint32_t packetSize) {
  // An empty list takes the multiple form too, with a payload count of 0.
  const bool multiple = payloads.size() != 1;
  QByteArray body;
  for (const TAsfPayload& p : payloads) {
    body += char((p.key ? 0x80 : 0) | (p.stream & 0x7F));
    body += char(p.object);
    // A grouped payload has its time in the offset field; the replicated data length of 1 below
    // marks that form.
    body += Le32(p.grouped ? p.time : p.offset);
    if (p.grouped) {
      body += char(1);
      body += char(0);  // time delta
    } else {
      body += char(8);
      body += Le32(p.objectSize ? p.objectSize : std::uint32_t(p.data.size())) + Le32(p.time);
    }
    if (multiple) body += Le16(std::uint32_t(p.data.size()));
    body += p.data;
  }
  // Length flags: padding as a word, multiple payloads; property flags: replicated data length,
  // offset, object number and stream as byte, dword, byte and byte.
  QByteArray head(1, char(0x10 | (multiple ? 1 : 0)));
  head += char(0x5D);
  // A lone ungrouped payload of 100 bytes makes a body of 115, so 125 bytes are used and a
  // 512-byte packet declares 387 of padding.
  const int used = int(2 + 2 + 4 + 2 + (multiple ? 1 : 0) + body.size());
  const int padding = int(packetSize) - used;
  head += Le16(std::uint32_t(padding > 0 ? padding : 0)) + Le32(0) + Le16(0);
  // The count has the low six bits, so a packet holds at most 63 payloads.
  if (multiple) head += char(0x80 | int(payloads.size()));
  QByteArray packet = head + body;
  // Supplies the padding as zeros, but cuts off whatever passes packetSize: the payloads must fit.
  packet.resize(qsizetype(packetSize), '\0');
  return packet;
}

QByteArray AsfBuild(const TAsfFile& f) {
  // The play duration includes the preroll, turned from ms into 100 ns units: 3000 ms add
  // 30000000.
  const QByteArray fileProps = AsfObject("{8CABDCA1-A947-11CF-8EE4-00C00C205365}",
                                         QByteArray(16, '\0') + Le64(0) + Le64(0) + Le64(f.packets.size()) +
                                             Le64(f.sendDuration + f.preroll * 10000ULL) + Le64(f.sendDuration) +
                                             Le64(f.preroll) + Le32(2) + Le32(f.packetSize) + Le32(f.packetSize) +
                                             Le32(f.maxBitrate));
  QByteArray objects = fileProps;
  for (const QByteArray& o : f.headerObjects) objects += o;
  // 30 is the object header's 24 bytes, the object count's 4 and the two single bytes. The count
  // includes the file properties.
  const QByteArray header = AsfGuidBytes("{75B22630-668E-11CF-A6D9-00AA0062CE6C}") +
                            Le64(std::uint64_t(30 + objects.size())) + Le32(std::uint32_t(1 + f.headerObjects.size())) +
                            char(1) + char(2) + objects;
  QByteArray packets;
  for (const auto& p : f.packets) packets += AsfPacket(p, f.packetSize);
  // 50 is the object header's 24 bytes, 16 zero bytes, the packet count's 8 and the two single
  // bytes.
  const QByteArray data = AsfGuidBytes("{75B22636-668E-11CF-A6D9-00AA0062CE6C}") +
                          Le64(std::uint64_t(50 + packets.size())) + QByteArray(16, '\0') + Le64(f.packets.size()) +
                          char(1) + char(1) + packets;
  QByteArray out = header + data;
  if (f.simpleIndex) {
    QByteArray body = QByteArray(16, '\0') + Le64(f.indexInterval) + Le32(1) + Le32(std::uint32_t(f.indexPackets.size()));
    for (std::uint32_t p : f.indexPackets) body += Le32(p) + Le16(1);
    out += AsfObject("{33000890-E5B1-11CF-89F4-00A0C90349CB}", body);
  }
  return out;
}
