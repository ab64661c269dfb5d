#pragma once
// Memory streams with Delphi behaviour: positions are not clamped by Seek (reads outside the
// data give 0 bytes), writes past the end grow the data, and growth runs in 8 KiB steps.
#include "platform/vcl/Stream.h"
#include "platform/vcl/Encoding.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

// Reads and seeks over memory it does not own (SetPointer); Write moves nothing.
class TCustomMemoryStream : public TStream {
 public:
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return FSize; }
  void* Memory() const { return FMemory; }
  void SaveToStream(TStream& stream);
  // Writes through a created file stream (truncating), as the run time does.
  void SaveToFile(const QString& fileName);

 protected:
  void SetPointer(void* ptr, std::int64_t size) {
    FMemory = static_cast<char*>(ptr);
    FSize = size;
  }
  char* FMemory = nullptr;
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;

};

// A TCustomMemoryStream over caller-owned memory (the public face of SetPointer).
class TPointerStream : public TCustomMemoryStream {
 public:
  TPointerStream() = default;
  TPointerStream(const void* ptr, std::int64_t size) { SetPointer(const_cast<void*>(ptr), size); }
  using TCustomMemoryStream::SetPointer;
};

class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  std::int32_t Write(const void* buffer, std::int32_t count) override;
  // Bytes added at the end read as zero; a position past the new end moves to the end.
  void SetSize(std::int64_t newSize) override;
  std::int64_t Capacity() const { return FCapacity; }
  void SetCapacity(std::int64_t newCapacity);
  void Clear();
  // Replaces the data with the whole of stream (read from its start).
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const QString& fileName);

 private:
  void reallocate(std::int64_t capacity);
  std::int64_t FCapacity = 0;
};

class TBytesStream : public TMemoryStream {
 public:
  TBytesStream() = default;
  explicit TBytesStream(const QByteArray& bytes);
  QByteArray Bytes() const { return QByteArray(FMemory, qsizetype(FSize)); }
};

// Text held as bytes in one encoding (the system ANSI code page unless told otherwise).
class TStringStream : public TBytesStream {
 public:
  explicit TStringStream(const QString& text = QString(), const TEncoding& encoding = TEncoding::Default());
  QString DataString() const { return FEncoding.GetString(Bytes()); }
  void WriteString(const QString& text);
  // Reads up to count bytes from the position and decodes them.
  QString ReadString(std::int32_t count);
  const TEncoding& Encoding() const { return FEncoding; }

 private:
  TEncoding FEncoding;
};
