#include "foundation/zip/UnZipManager.h"
#include "platform/vcl/ResourceStream.h"
#include "foundation/strings/MyWideStrings.h"
#include "foundation/zip/ZipInflate.h"
#include "platform/vcl/HandleStream.h"
#include "platform/win32/CodePage.h"
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint16_t FlagDataDescriptor = 1u << 3;
constexpr std::uint16_t FlagUtf8Names = 1u << 11;
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflate = 8;
// Deflate cannot expand a byte into more than 1032 (a run of 258 from 2 bits, plus block overhead).
constexpr std::int64_t MaxDeflateRatio = 1032;

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

QString asciiUpper(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return r;
}

bool readExactly(TStream& s, void* buf, std::int32_t count) { return s.Read(buf, count) == count; }

// Steps through the stream 4 bytes at a time from its position; true with the stream just past
// a local header signature. Reads in blocks, as a 4-byte read per step is slow on big files.
bool seekFirstSignature(TStream& s) {
  std::vector<std::uint8_t> block(65536);
  std::int64_t blockPos = s.GetPosition();
  for (;;) {
    const std::int32_t got = std::max(0, s.Read(block.data(), std::int32_t(block.size())));
    for (std::int32_t i = 0; i + 4 <= got; i += 4) {
      if (le32(&block[std::size_t(i)]) == LocalFileHeaderSignatureValue) {
        s.Seek(blockPos + i + 4, soBeginning);
        return true;
      }
    }
    if (got < std::int32_t(block.size())) return false;
    blockPos += got;
  }
}

QString entryName(const QByteArray& raw, std::uint16_t flags) {
  // Archivers mark UTF-8 names with flag bit 11; the ANSI page would garble those.
  if (flags & FlagUtf8Names) return QString::fromUtf8(raw);
  return DecodeCodePage(CP_ACP, raw);
}

}  // namespace

TUnZipManager::TUnZipManager() : FTempStream(std::make_unique<TMemoryStream>()) {}

TUnZipManager::~TUnZipManager() { CloseArchive(); }

void TUnZipManager::CloseArchive() {
  if (FOwnMemory) delete FCompStream;
  FCompStream = nullptr;
  FOwnMemory = false;
  FFileIndex = 0;
  FFiles.clear();
}

bool TUnZipManager::OpenZipFile(const QString& FileName, bool usemem) {
  CloseArchive();
  try {
    if (usemem) {
      auto mem = std::make_unique<TMemoryStream>();
      mem->LoadFromFile(FileName);
      FCompStream = mem.release();
    } else {
      FCompStream = new TFileStream(FileName, fmOpenRead | fmShareDenyNone);
    }
  } catch (const std::exception&) {
    return false;
  }
  FOwnMemory = true;
  return ReadEntries();
}

bool TUnZipManager::OpenZipResource(HINSTANCE Instance, const QString& ResName) {
  CloseArchive();
  FCompStream = new TResourceStream(Instance, ResName, RT_RCDATA);
  FOwnMemory = true;
  return ReadEntries();
}

bool TUnZipManager::OpenZipStream(TStream* Stream) {
  CloseArchive();
  FCompStream = Stream;
  return ReadEntries();
}

bool TUnZipManager::ReadEntries() {
  FFiles.clear();
  if (!FCompStream) return false;
  TStream& s = *FCompStream;
  try {
    if (!seekFirstSignature(s)) return false;
    std::uint32_t signature = LocalFileHeaderSignatureValue;
    while (signature == LocalFileHeaderSignatureValue) {
      std::uint8_t raw[CommonFileHeaderSize];
      // An entry cut off inside its header or name is dropped: nothing of it can be read.
      if (!readExactly(s, raw, CommonFileHeaderSize)) break;
      TLocalFile file;
      file.LocalFileHeaderSignature = signature;
      TCommonFileHeader& h = file.CommonFileHeader;
      h.VersionNeededToExtract = le16(raw + 0);
      h.GeneralPurposeBitFlag = le16(raw + 2);
      h.CompressionMethod = le16(raw + 4);
      h.LastModFileTimeDate = le32(raw + 6);
      h.Crc32 = le32(raw + 10);
      h.CompressedSize = le32(raw + 14);
      h.UncompressedSize = le32(raw + 18);
      h.FilenameLength = le16(raw + 22);
      h.ExtraFieldLength = le16(raw + 24);
      QByteArray name(h.FilenameLength, Qt::Uninitialized), extra(h.ExtraFieldLength, Qt::Uninitialized);
      if (!readExactly(s, name.data(), h.FilenameLength) || !readExactly(s, extra.data(), h.ExtraFieldLength)) break;
      file.filename = entryName(name, h.GeneralPurposeBitFlag);
      file.extrafield = QString::fromLatin1(extra);
      const std::int64_t pos = s.GetPosition();
      // Entry positions are 32-bit: data beyond the first 2 GiB cannot be addressed.
      if (pos < 0 || pos > std::numeric_limits<std::int32_t>::max()) break;
      file.compressed_pos = std::int32_t(pos);
      FFiles.push_back(std::move(file));
      s.Seek(pos + std::int64_t(h.CompressedSize), soBeginning);
      std::uint8_t next[4];
      if (!readExactly(s, next, 4)) break;
      signature = le32(next);
    }
  } catch (const std::exception&) {
    // A read error ends the list where it happened.
  }
  return !FFiles.empty();
}

bool TUnZipManager::ExtractDeflated(const TLocalFile& file) {
  const TCommonFileHeader& h = file.CommonFileHeader;
  const std::int64_t available = FCompStream->GetSize() - file.compressed_pos;
  // Both sizes come from the archive: the data must be there, and neither size may be more
  // than deflate can make of the other (stored blocks add 5 bytes per 64 KiB).
  if (h.CompressedSize > available || h.CompressedSize > MaxEntrySize + (MaxEntrySize >> 12) ||
      h.UncompressedSize > std::int64_t(h.CompressedSize) * MaxDeflateRatio + 64)
    return false;
  std::vector<std::uint8_t> block(std::size_t(h.CompressedSize) + 2);
  const auto header = ZipSyntheticZlibHeader(h.GeneralPurposeBitFlag);
  block[0] = header[0];
  block[1] = header[1];
  FCompStream->Seek(file.compressed_pos, soBeginning);
  if (!readExactly(*FCompStream, block.data() + 2, std::int32_t(h.CompressedSize))) return false;

  FTempStream->SetSize(h.UncompressedSize);
  FTempStream->Seek(0, soBeginning);
  z_stream z{};
  if (ZipInflateInit(&z, ZLIB_VERSION, int(sizeof(z))) != Z_OK) return false;
  z.next_in = block.data();
  z.avail_in = uInt(block.size());
  z.next_out = static_cast<Bytef*>(FTempStream->Memory());
  z.avail_out = uInt(h.UncompressedSize);
  // The synthetic stream has no checksum trailer, so the status cannot say Z_STREAM_END; the
  // output's size and CRC-32 tell whether the entry came out whole.
  ZipInflate(&z, Z_FINISH);
  const uLong produced = z.total_out;
  ZipInflateEnd(&z);
  return produced == h.UncompressedSize;
}

bool TUnZipManager::ExtractStored(const TLocalFile& file) {
  const TCommonFileHeader& h = file.CommonFileHeader;
  const std::int64_t available = FCompStream->GetSize() - file.compressed_pos;
  if (h.UncompressedSize > available) return false;
  FTempStream->SetSize(h.UncompressedSize);
  FCompStream->Seek(file.compressed_pos, soBeginning);
  return readExactly(*FCompStream, FTempStream->Memory(), std::int32_t(h.UncompressedSize));
}

void TUnZipManager::ExtractEntry(std::int32_t Index) {
  if (FFiles.empty()) return;
  if (Index < 0 || Index >= GetFileCount()) throw Exception(QStringLiteral("Index out of range."));
  const TLocalFile& file = FFiles[std::size_t(Index)];
  const TCommonFileHeader& h = file.CommonFileHeader;
  FTempStream->SetSize(0);
  bool whole = false;
  if (h.UncompressedSize <= MaxEntrySize) {
    try {
      whole = h.CompressionMethod == MethodDeflate ? ExtractDeflated(file) : ExtractStored(file);
    } catch (const std::exception&) {
      whole = false;
    }
  }
  // A damaged entry (cut off, corrupt, or not matching its CRC-32) gives an empty stream, never
  // a stream of the full size with made-up bytes. Other methods are copied as stored. With a
  // data descriptor the header's CRC is usually 0 (the real one follows the data); a writer
  // that filled it in anyway gets it checked.
  const bool checkable = (h.CompressionMethod == MethodDeflate || h.CompressionMethod == MethodStored) &&
                         !((h.GeneralPurposeBitFlag & FlagDataDescriptor) && h.Crc32 == 0);
  if (whole && checkable) {
    const auto* data = static_cast<const Bytef*>(FTempStream->Memory());
    whole = crc32(0, data, uInt(h.UncompressedSize)) == h.Crc32;
  }
  if (!whole) FTempStream->SetSize(0);
  FTempStream->Seek(0, soBeginning);
}

bool TUnZipManager::GetFileList(TMyWideStrings& List, bool Org) {
  for (std::int32_t i = 0; i < GetFileCount(); ++i) {
    QString name = FFiles[std::size_t(i)].filename;
    if (!Org) {
      const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
      name = name.mid(cut + 1);
    }
    List.AddObject(name, reinterpret_cast<TObjectRef>(std::intptr_t(i)));
  }
  return List.GetCount() > 0;
}

bool TUnZipManager::IsFileExist(const QString& Text) {
  const QString upper = asciiUpper(Text);
  for (std::int32_t i = 0; i < GetFileCount(); ++i) {
    if (asciiUpper(FFiles[std::size_t(i)].filename).contains(upper)) {
      ExtractEntry(i);
      return true;
    }
  }
  return false;
}

std::int32_t TUnZipManager::FindByName(const QString& Name) const {
  const QString upper = asciiUpper(Name);
  for (std::int32_t i = 0; i < GetFileCount(); ++i)
    if (asciiUpper(FFiles[std::size_t(i)].filename) == upper) return i;
  return -1;
}

TMemoryStream* TUnZipManager::GetTempStreamByIndex(std::int32_t Index) {
  if (FFiles.empty()) return nullptr;
  ExtractEntry(Index);
  return FTempStream.get();
}

TMemoryStream* TUnZipManager::GetTempStreamByFileName(const QString& Name) {
  const std::int32_t index = FindByName(Name);
  if (index < 0) return nullptr;
  ExtractEntry(index);
  return FTempStream.get();
}

TMemoryStream* TUnZipManager::GetTempStreamByCurrent() {
  ExtractEntry(FFileIndex);
  return FTempStream.get();
}

std::unique_ptr<TMemoryStream> TUnZipManager::HandOver() {
  auto filled = std::move(FTempStream);
  FTempStream = std::make_unique<TMemoryStream>();
  return filled;
}

std::unique_ptr<TMemoryStream> TUnZipManager::GetStreamByIndex(std::int32_t Index) {
  return GetTempStreamByIndex(Index) ? HandOver() : nullptr;
}

std::unique_ptr<TMemoryStream> TUnZipManager::GetStreamByFileName(const QString& Name) {
  return GetTempStreamByFileName(Name) ? HandOver() : nullptr;
}

std::unique_ptr<TMemoryStream> TUnZipManager::GetStreamByCurrent() {
  GetTempStreamByCurrent();
  return HandOver();
}

bool TUnZipManager::GotoFirst() {
  FFileIndex = 0;
  return true;
}

bool TUnZipManager::GotoNext() {
  if (FFileIndex + 1 >= GetFileCount()) return false;
  ++FFileIndex;
  return true;
}
