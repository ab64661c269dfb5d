#pragma once
// Reads ZIP archives by walking their local file headers (never the central directory) and
// extracts one entry at a time into a memory stream.
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/WinTypes.h"
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TMyWideStrings;

constexpr std::uint32_t LocalFileHeaderSignatureValue = 0x04034B50;

// Bytes 4 to 29 of a local file header, little-endian in the archive.
struct TCommonFileHeader {
  std::uint16_t VersionNeededToExtract = 0;
  std::uint16_t GeneralPurposeBitFlag = 0;
  std::uint16_t CompressionMethod = 0;
  std::uint32_t LastModFileTimeDate = 0;
  std::uint32_t Crc32 = 0;
  std::uint32_t CompressedSize = 0;
  std::uint32_t UncompressedSize = 0;
  std::uint16_t FilenameLength = 0;
  std::uint16_t ExtraFieldLength = 0;
};
constexpr std::int32_t CommonFileHeaderSize = 26;

struct TLocalFile {
  std::uint32_t LocalFileHeaderSignature = 0;
  TCommonFileHeader CommonFileHeader;
  QString filename;
  QString extrafield;  // bytes as Latin-1, not interpreted
  std::int32_t compressed_pos = 0;
};

class TUnZipManager {
 public:
  TUnZipManager();
  ~TUnZipManager();
  TUnZipManager(const TUnZipManager&) = delete;
  TUnZipManager& operator=(const TUnZipManager&) = delete;

  // With usemem the whole file is loaded into memory. False when the file cannot be read or
  // holds no entry.
  bool OpenZipFile(const QString& FileName, bool usemem);
  // The caller's stream, read from its current position; not owned.
  bool OpenZipStream(TStream* Stream);
  // A raw-data resource (type 10) of the program; raises when the resource is missing.
  bool OpenZipResource(HINSTANCE Instance, const QString& ResName);

  std::int32_t GetFileCount() const { return std::int32_t(FFiles.size()); }
  const TLocalFile& GetLocalFile(std::int32_t Index) const { return FFiles.at(std::size_t(Index)); }
  // Appends each entry's name (cut after its last '/' or '\' unless Org) with the entry index as
  // the item's object; true when the list then holds anything.
  bool GetFileList(TMyWideStrings& List, bool Org);
  // Extracts the first entry whose name contains Text (ASCII letters compared without case).
  bool IsFileExist(const QString& Text);

  // The temp variants return the manager's stream, valid until its next extraction.
  TMemoryStream* GetTempStreamByIndex(std::int32_t Index);
  TMemoryStream* GetTempStreamByFileName(const QString& Name);
  TMemoryStream* GetTempStreamByCurrent();
  // These hand the filled stream to the caller.
  std::unique_ptr<TMemoryStream> GetStreamByIndex(std::int32_t Index);
  std::unique_ptr<TMemoryStream> GetStreamByFileName(const QString& Name);
  std::unique_ptr<TMemoryStream> GetStreamByCurrent();

  bool GotoFirst();
  bool GotoNext();
  std::int32_t FileIndex() const { return FFileIndex; }

  // Largest entry extracted; bigger ones (and sizes that the archive cannot hold) give an
  // empty stream.
  static constexpr std::int64_t MaxEntrySize = std::int64_t(1) << 30;

 private:
  void CloseArchive();
  bool ReadEntries();
  void ExtractEntry(std::int32_t Index);
  bool ExtractDeflated(const TLocalFile& file);
  bool ExtractStored(const TLocalFile& file);
  std::int32_t FindByName(const QString& Name) const;
  std::unique_ptr<TMemoryStream> HandOver();

  std::vector<TLocalFile> FFiles;
  bool FOwnMemory = false;
  std::int32_t FFileIndex = 0;
  TStream* FCompStream = nullptr;
  std::unique_ptr<TMemoryStream> FTempStream;
};
