/*
 * Keeps a stream's bytes in one block of memory, described by a pointer, a size and a position.
 * The base class reads, seeks and saves over that block, while TMemoryStream owns it and passes
 * each capacity change through reallocate. Loading sets the size first and then fills the block in
 * pieces. The string stream adds only the conversion between text and bytes.
 */
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/HandleStream.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr std::int64_t memoryDelta = 0x2000;

// Rounds up to a whole step; the mask needs memoryDelta to be a power of two. 1 and 8192 both give
// 8192, 8193 gives 16384.
std::int64_t roundToDelta(std::int64_t n) { return (n + (memoryDelta - 1)) & ~(memoryDelta - 1); }
}  // namespace

std::int32_t TCustomMemoryStream::Read(void* buffer, std::int32_t count) {
  if (FPosition < 0 || count <= 0) return 0;
  const std::int64_t n = std::min<std::int64_t>(FSize - FPosition, count);
  if (n <= 0) return 0;
  std::memcpy(buffer, FMemory + FPosition, std::size_t(n));
  FPosition += n;
  return std::int32_t(n);
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
  std::int64_t done = 0;
  while (done < FSize) {
    // Stream calls take 32-bit counts, so larger data goes in pieces of at most 1 << 30 bytes.
    const auto n = std::int32_t(std::min<std::int64_t>(FSize - done, 1 << 30));
    stream.WriteBuffer(FMemory + done, n);
    done += n;
  }
}

void TCustomMemoryStream::SaveToFile(const QString& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

// Changes the block and FCapacity but not FSize, so callers must keep FSize within the new
// capacity. Bytes gained are not initialised.
void TMemoryStream::reallocate(std::int64_t capacity) {
  if (capacity > 0) capacity = roundToDelta(capacity);
  if (capacity == FCapacity) return;
  if (capacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  if (std::uint64_t(capacity) > std::numeric_limits<std::size_t>::max() / 2) throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
  // The result goes to a local first: when realloc fails the old block is still valid, and FMemory
  // must keep pointing to it.
  void* p = std::realloc(FMemory, std::size_t(capacity));
  if (!p) throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
  FMemory = static_cast<char*>(p);
  FCapacity = capacity;
}

void TMemoryStream::SetCapacity(std::int64_t newCapacity) {
  // Never below the data: the bytes held must stay valid.
  reallocate(std::max(newCapacity, FSize));
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) newSize = 0;
  const std::int64_t oldPosition = FPosition;
  const std::int64_t oldSize = FSize;
  // Lowered before the block shrinks, but raised only after growth has succeeded and the new bytes
  // are zeroed, so an exception leaves FSize within the block.
  FSize = std::min(FSize, newSize);
  reallocate(newSize);
  // Needed even when the capacity did not change, since the spare room may hold bytes from before
  // an earlier shrink.
  if (newSize > oldSize) std::memset(FMemory + oldSize, 0, std::size_t(newSize - oldSize));
  FSize = newSize;
  if (oldPosition > newSize) FPosition = newSize;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (FPosition < 0 || count < 0) return 0;
  const std::int64_t end = FPosition + count;
  if (end <= 0) return 0;
  if (end > FSize) {
    // Growing by at least a quarter keeps small appends from reallocating each time: one byte past
    // a full 8192 asks for 10240, rounded to 16384.
    if (end > FCapacity) reallocate(std::max(end, FCapacity + FCapacity / 4));
    // A gap left by a seek past the end reads as zeros, not as old heap contents.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, std::size_t(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(FMemory + FPosition, buffer, std::size_t(count));
  FPosition = end;
  return count;
}

void TMemoryStream::Clear() {
  FSize = 0;
  FPosition = 0;
  reallocate(0);
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  const std::int64_t count = stream.GetSize();
  if (count < 0) throw EReadError(QStringLiteral("Stream read error"));
  SetSize(count);
  std::int64_t done = 0;
  while (done < count) {
    const auto n = std::int32_t(std::min<std::int64_t>(count - done, 1 << 30));
    stream.ReadBuffer(FMemory + done, n);
    done += n;
  }
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

// The position stays 0, so a first write overwrites these bytes instead of appending.
TBytesStream::TBytesStream(const QByteArray& bytes) {
  SetSize(bytes.size());
  if (!bytes.isEmpty()) std::memcpy(FMemory, bytes.constData(), std::size_t(bytes.size()));
}

TStringStream::TStringStream(const QString& text, const TEncoding& encoding)
    : TBytesStream(encoding.GetBytes(text)), FEncoding(encoding) {}

void TStringStream::WriteString(const QString& text) {
  const QByteArray b = FEncoding.GetBytes(text);
  WriteBuffer(b.constData(), std::int32_t(b.size()));
}

QString TStringStream::ReadString(std::int32_t count) {
  if (FPosition < 0 || count <= 0) return QString();
  const std::int64_t n = std::min<std::int64_t>(count, FSize - FPosition);
  if (n <= 0) return QString();
  const QString s = FEncoding.GetString(QByteArrayView(FMemory + FPosition, qsizetype(n)));
  // Advances by the bytes consumed, not by the characters decoded.
  FPosition += n;
  return s;
}
