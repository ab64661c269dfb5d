/*
 * Serves bounded reads over a stream and turns raw bytes into numbers and back. Multi-byte reads
 * fetch their bytes with ReadExact and decode them with the free byte-order functions. A read of
 * up to 1024 bytes comes out of a 4096-byte window; a larger one goes straight to the stream.
 * FPosition is where the caller reads next and FStreamPosition is where the stream was left, so
 * Seek does not touch the stream until a read finds the two apart.
 */
#include "playlist/tags/TagCursor.h"
#include <algorithm>
#include <cstring>

namespace {
[[noreturn]] void readError() { throw EReadError(QStringLiteral("Stream read error")); }
// Without the cast a negative char would sign-extend and set the higher bits of the number being
// built.
std::uint8_t byteAt(const QByteArray& bytes, int offset) {
  return offset >= 0 && offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
}
}  // namespace

// Reading starts at 0 wherever the stream stands. The size is taken once, so later growth is not
// seen.
TTagCursor::TTagCursor(TStream& stream) : FStream(stream), FSize(stream.GetSize()) {
  if (FSize < 0) FSize = 0;
}

void TTagCursor::Seek(std::int64_t position) {
  if (position < 0 || position > FSize) readError();
  FPosition = position;
}

namespace {
constexpr std::int64_t kSmallRead = 1024;
constexpr std::int64_t kWindow = 4096;
}  // namespace

void TTagCursor::readInto(void* buffer, std::int64_t count) {
  if (count > kSmallRead) {
    readFromStream(buffer, count);
    return;
  }
  // A window of 4096 bytes at 0 cannot serve 4 bytes at 4094, which end at 4098, so it is refilled
  // from 4094.
  if (FWindowAt < 0 || FPosition < FWindowAt || FPosition + count > FWindowAt + FWindow.size()) {
    const std::int64_t want = std::min<std::int64_t>(kWindow, FSize - FPosition);
    if (want < count) readError();
    FWindow.resize(qsizetype(want));
    const std::int64_t at = FPosition;
    readFromStream(FWindow.data(), want);
    FWindowAt = at;
    // The refill moved FPosition past the whole window, but the caller has consumed nothing yet.
    FPosition = at;
  }
  std::memcpy(buffer, FWindow.constData() + (FPosition - FWindowAt), std::size_t(count));
  FPosition += count;
}

void TTagCursor::readFromStream(void* buffer, std::int64_t count) {
  if (FStreamPosition != FPosition) {
    if (FStream.Seek(FPosition, soBeginning) != FPosition) readError();
    FStreamPosition = FPosition;
  }
  std::int64_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    const std::int32_t chunk = static_cast<std::int32_t>(std::min<std::int64_t>(count - done, 1 << 30));
    const std::int32_t got = FStream.Read(out + done, chunk);
    if (got <= 0) break;
    done += got;
  }
  // Both positions advance by what really arrived before a short read raises, so they still match
  // the stream.
  FPosition += done;
  FStreamPosition = FPosition;
  if (done != count) readError();
}

QByteArray TTagCursor::Read(std::int64_t count) {
  if (count <= 0) return {};
  count = std::min(count, Left());
  QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
  readInto(bytes.data(), count);
  return bytes;
}

QByteArray TTagCursor::ReadExact(std::int64_t count) {
  // Read would quietly shorten the count, so the check has to come first.
  if (count < 0 || count > Left()) readError();
  return Read(count);
}

std::uint8_t TTagCursor::U8() {
  std::uint8_t b = 0;
  if (Left() < 1) readError();
  readInto(&b, 1);
  return b;
}

std::uint16_t TTagCursor::U16LE() { return LittleEndian16(ReadExact(2), 0); }
std::uint16_t TTagCursor::U16BE() { return BigEndian16(ReadExact(2), 0); }
std::uint32_t TTagCursor::U24BE() { return BigEndian24(ReadExact(3), 0); }
std::uint32_t TTagCursor::U32LE() { return LittleEndian32(ReadExact(4), 0); }
std::uint32_t TTagCursor::U32BE() { return BigEndian32(ReadExact(4), 0); }
std::uint64_t TTagCursor::U64LE() {
  const QByteArray b = ReadExact(8);
  return LittleEndian32(b, 0) | (std::uint64_t(LittleEndian32(b, 4)) << 32);
}

void CopyTagBytes(TTagCursor& in, std::int64_t from, std::int64_t to, TStream& target) {
  in.Seek(std::clamp<std::int64_t>(from, 0, in.Size()));
  to = std::min(to, in.Size());
  while (in.Position() < to) {
    const QByteArray chunk = in.Read(std::min<std::int64_t>(1 << 16, to - in.Position()));
    if (chunk.isEmpty()) break;
    target.WriteBuffer(chunk.constData(), std::int32_t(chunk.size()));
  }
}

std::uint32_t BigEndian32(const QByteArray& b, int o) {
  return std::uint32_t(byteAt(b, o)) << 24 | std::uint32_t(byteAt(b, o + 1)) << 16 | std::uint32_t(byteAt(b, o + 2)) << 8 |
         byteAt(b, o + 3);
}
std::uint32_t BigEndian24(const QByteArray& b, int o) {
  return std::uint32_t(byteAt(b, o)) << 16 | std::uint32_t(byteAt(b, o + 1)) << 8 | byteAt(b, o + 2);
}
std::uint16_t BigEndian16(const QByteArray& b, int o) { return std::uint16_t(byteAt(b, o) << 8 | byteAt(b, o + 1)); }
std::uint32_t LittleEndian32(const QByteArray& b, int o) {
  return std::uint32_t(byteAt(b, o + 3)) << 24 | std::uint32_t(byteAt(b, o + 2)) << 16 | std::uint32_t(byteAt(b, o + 1)) << 8 |
         byteAt(b, o);
}
std::uint16_t LittleEndian16(const QByteArray& b, int o) { return std::uint16_t(byteAt(b, o + 1) << 8 | byteAt(b, o)); }
// The top bit of each byte is dropped: 00 00 02 01 gives 2 * 128 + 1 = 257.
std::uint32_t SyncSafe32(const QByteArray& b, int o) {
  return std::uint32_t(byteAt(b, o) & 0x7F) << 21 | std::uint32_t(byteAt(b, o + 1) & 0x7F) << 14 |
         std::uint32_t(byteAt(b, o + 2) & 0x7F) << 7 | (byteAt(b, o + 3) & 0x7F);
}
// Holds 28 bits, higher ones are lost. 257 gives 00 00 02 01.
QByteArray SyncSafeBytes(std::uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (7 * (3 - i))) & 0x7F);
  return b;
}
// Width is at most 4, as a shift by 32 or more is undefined. A value too big for the width loses
// its high bytes: 0x010203 in 2 bytes gives 02 03.
QByteArray BigEndianBytes(std::uint32_t v, int width) {
  QByteArray b(width, '\0');
  for (int i = 0; i < width; ++i) b[i] = char((v >> (8 * (width - 1 - i))) & 0xFF);
  return b;
}
QByteArray LittleEndianBytes(std::uint32_t v, int width) {
  QByteArray b(width, '\0');
  for (int i = 0; i < width; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  return b;
}
