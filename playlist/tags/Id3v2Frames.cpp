/*
 * Splits the raw bytes of an ID3v2 tag into frames and decodes the strings and picture bodies
 * found in them. WalkId3v2Frames takes its bounds from Id3v2TagSize, undoes unsynchronisation,
 * steps over the extended header and hands the frames to a callback one by one. SplitId3Picture
 * and DecodeId3String then work on a frame's data and choose by its encoding byte. Nothing is kept
 * between calls, and a stated size that runs past the bytes present is clipped.
 */
#include "playlist/tags/Id3v2Frames.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/TagText.h"
#include <algorithm>

std::int64_t Id3v2TagSize(const QByteArray& h) {
  if (h.size() < 10) return 0;
  // Size bytes 00 00 02 01 mean 2 * 128 + 1 = 257, so the result is 267, or 277 with the footer
  // flag.
  std::int64_t size = std::int64_t(SyncSafe32(h, 6)) + 10;
  if (static_cast<std::uint8_t>(h[5]) & 0x10) size += 10;
  return size;
}

QByteArray Id3v2Resynchronise(const QByteArray& b) {
  if (!b.contains('\xFF')) return b;
  QByteArray out;
  out.reserve(b.size());
  for (qsizetype i = 0; i < b.size(); ++i) {
    out.append(b[i]);
    // The dropped zero is not looked at again, so FF 00 00 becomes FF 00 and not FF.
    if (b[i] == '\xFF' && i + 1 < b.size() && b[i + 1] == '\0') ++i;
  }
  return out;
}

namespace {
bool frameIdChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Version 2.4 sizes are syncsafe; writers that put plain sizes there show bytes with the high bit.
std::uint32_t frameSize24(const QByteArray& b, qsizetype o) {
  for (int i = 0; i < 4; ++i)
    if (static_cast<std::uint8_t>(b[o + i]) & 0x80) return BigEndian32(b, int(o));
  return SyncSafe32(b, int(o));
}
}  // namespace

void WalkId3v2Frames(const QByteArray& tag, const std::function<qsizetype(const QByteArray&)>& dataCap,
                     const std::function<bool(TId3v2RawFrame&)>& onFrame) {
  if (tag.size() < 10) return;
  const int version = static_cast<std::uint8_t>(tag[3]);
  const std::uint8_t flags = static_cast<std::uint8_t>(tag[5]);
  const std::int64_t stated = Id3v2TagSize(tag) - ((flags & 0x10) ? 20 : 10);
  QByteArray body = tag.mid(10, qsizetype(std::min<std::int64_t>(stated, tag.size() - 10)));
  // Version 2.4 is left as stored here, because unsynchronisation is undone there frame by frame,
  // after the frame's bounds are known.
  if ((flags & 0x80) && version < 4) body = Id3v2Resynchronise(body);
  qsizetype pos = 0;
  if (version >= 3 && (flags & 0x40) && body.size() >= 4) {
    // The extended header: 2.3 states its size without the size field, 2.4 syncsafe and with it.
    const std::int64_t ext = version == 3 ? std::int64_t(BigEndian32(body, 0)) + 4 : SyncSafe32(body, 0);
    // The clamp needs a body of at least 4 bytes, which the condition above ensures. A 2.3 header
    // that states 6 moves pos to 10.
    pos = qsizetype(std::clamp<std::int64_t>(ext, 4, body.size()));
  }
  const int headerSize = version <= 2 ? 6 : 10;
  while (pos + headerSize <= body.size()) {
    TId3v2RawFrame f;
    f.Id = body.mid(pos, version <= 2 ? 3 : 4);
    // Padding is zero bytes, so the walk ends here when it reaches it.
    if (f.Id[0] < 'A' || f.Id[0] > 'Z') break;
    bool idOk = true;
    for (char c : f.Id) idOk = idOk && frameIdChar(c);
    if (!idOk) break;
    std::uint32_t size = 0;
    if (version <= 2) {
      size = BigEndian24(body, int(pos + 3));
    } else {
      size = version == 3 ? BigEndian32(body, int(pos + 4)) : frameSize24(body, pos + 4);
      f.StatusFlags = static_cast<std::uint8_t>(body[pos + 8]);
      f.FormatFlags = static_cast<std::uint8_t>(body[pos + 9]);
    }
    const qsizetype start = pos + headerSize;
    // A frame cut off by the end of the tag is still delivered with what is there; StatedSize
    // keeps the unclipped number.
    const qsizetype end = start + qsizetype(std::min<std::int64_t>(size, body.size() - start));
    f.StatedSize = qsizetype(size);
    qsizetype dataStart = start;
    bool unsync = false;
    if (version == 3) {
      f.Compressed = f.FormatFlags & 0x80;
      f.Encrypted = f.FormatFlags & 0x40;
      dataStart += (f.Compressed ? 4 : 0) + (f.Encrypted ? 1 : 0) + ((f.FormatFlags & 0x20) ? 1 : 0);
    } else if (version >= 4) {
      f.Compressed = f.FormatFlags & 0x08;
      f.Encrypted = f.FormatFlags & 0x04;
      unsync = (f.FormatFlags & 0x02) || (flags & 0x80);
      dataStart += ((f.FormatFlags & 0x40) ? 1 : 0) + (f.Encrypted ? 1 : 0) + ((f.FormatFlags & 0x01) ? 4 : 0);
    }
    dataStart = std::min(dataStart, end);
    f.DataOffset = dataStart;
    const qsizetype cap = dataCap ? dataCap(f.Id) : -1;
    qsizetype take = end - dataStart;
    // With unsynchronisation the cap must wait: FF 00 41 under a cap of 2 has to give FF 41, while
    // cutting first would leave FF alone.
    if (cap >= 0 && !unsync) take = std::min(take, cap);
    f.Data = body.mid(dataStart, take);
    if (unsync) {
      f.Data = Id3v2Resynchronise(f.Data);
      if (cap >= 0) f.Data.truncate(cap);
    }
    if (!onFrame(f)) break;
    // Moves on by the frame's size, not by what the cap let through. The end lies at least one
    // frame header further, so the loop advances.
    pos = end;
  }
}

qsizetype Id3TerminatorAt(const QByteArray& b, qsizetype from, std::uint8_t enc) {
  if (Id3TerminatorLength(enc) == 1) return b.indexOf('\0', from);
  // Steps by whole units: in 41 00 00 00 the terminator is at 2, not at 1, where the high byte of
  // the letter is zero too.
  for (qsizetype i = from; i + 1 < b.size(); i += 2)
    if (b[i] == '\0' && b[i + 1] == '\0') return i;
  return -1;
}

TId3PictureParts SplitId3Picture(const QByteArray& p, bool version22) {
  TId3PictureParts parts;
  parts.Encoding = p.isEmpty() ? 0 : std::uint8_t(p[0]);
  qsizetype pos = 1;
  if (version22) {
    parts.Mime = p.mid(1, 3);
    pos = 4;
  } else {
    const qsizetype end = p.indexOf('\0', 1);
    const qsizetype stop = end < 0 ? p.size() : end;
    parts.Mime = p.mid(1, stop - 1);
    pos = std::min(stop + 1, p.size());
  }
  parts.Type = pos < p.size() ? std::uint8_t(p[pos]) : 0;
  pos = std::min(pos + 1, p.size());
  const qsizetype end = Id3TerminatorAt(p, pos, parts.Encoding);
  parts.Description = p.mid(pos, (end < 0 ? p.size() : end) - pos);
  // Without a terminator the description takes the rest and DataAt equals the size, which leaves
  // no image data.
  parts.DataAt = end < 0 ? p.size() : end + Id3TerminatorLength(parts.Encoding);
  return parts;
}

namespace {
QString utf16WithBom(const QByteArray& b) {
  if (b.startsWith("\xFE\xFF")) return Utf16BigEndian(b, 2);
  if (b.startsWith("\xFF\xFE")) return Utf16LittleEndian(b, 2);
  return Utf16LittleEndian(b, 0);
}
}  // namespace

QString DecodeId3String(UINT codePage, std::uint8_t enc, const QByteArray& b) {
  switch (enc) {
    case 1: return utf16WithBom(b);
    case 2: return Utf16BigEndian(b, 0);
    case 3: return QString::fromUtf8(UpToZero(b));
    default: return AnsiToTagText(codePage, UpToZero(b));
  }
}
