#pragma once
// One bounded view of a tag reader's stream: every read is checked against what the stream holds,
// so a stated size from the file never allocates or reads beyond its end.
#include <QByteArray>
#include <cstdint>
#include "platform/vcl/Stream.h"

class TTagCursor {
 public:
  explicit TTagCursor(TStream& stream);
  TStream& Stream() { return FStream; }
  std::int64_t Size() const { return FSize; }
  std::int64_t Position() const { return FPosition; }
  std::int64_t Left() const { return FPosition < FSize ? FSize - FPosition : 0; }
  // Positions outside 0..Size raise EReadError.
  void Seek(std::int64_t position);
  void Skip(std::int64_t count) { Seek(FPosition + count); }

  // At most count bytes, fewer at the end of the stream.
  QByteArray Read(std::int64_t count);
  // Exactly count bytes, else EReadError (checked before anything is allocated).
  QByteArray ReadExact(std::int64_t count);
  QByteArray ReadAt(std::int64_t position, std::int64_t count) {
    Seek(position);
    return Read(count);
  }
  std::uint8_t U8();
  std::uint16_t U16LE();
  std::uint16_t U16BE();
  std::uint32_t U24BE();
  std::uint32_t U32LE();
  std::uint32_t U32BE();
  std::uint64_t U64LE();

 private:
  void readInto(void* buffer, std::int64_t count);
  void readFromStream(void* buffer, std::int64_t count);
  TStream& FStream;
  std::int64_t FSize;
  std::int64_t FPosition = 0;
  std::int64_t FStreamPosition = -1;  // where the stream stands, -1 unknown
  // Small reads are served from one window of the stream, so header walks cost no system calls.
  QByteArray FWindow;
  std::int64_t FWindowAt = -1;
};

// Copies the bytes [from, to) of the cursor's stream (clamped to it) to target.
void CopyTagBytes(TTagCursor& in, std::int64_t from, std::int64_t to, TStream& target);

// Big-endian and little-endian numbers from bytes already read (out-of-range bytes read as 0).
std::uint32_t BigEndian32(const QByteArray& bytes, int offset);
std::uint32_t BigEndian24(const QByteArray& bytes, int offset);
std::uint16_t BigEndian16(const QByteArray& bytes, int offset);
std::uint32_t LittleEndian32(const QByteArray& bytes, int offset);
std::uint16_t LittleEndian16(const QByteArray& bytes, int offset);
// Seven significant bits per byte, most significant first (ID3v2 sizes).
std::uint32_t SyncSafe32(const QByteArray& bytes, int offset);
QByteArray SyncSafeBytes(std::uint32_t value);
QByteArray BigEndianBytes(std::uint32_t value, int width);
QByteArray LittleEndianBytes(std::uint32_t value, int width);
