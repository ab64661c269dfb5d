#pragma once
// Several files presented as one continuous read-only stream. Start offsets (and so the total
// size) are fixed when a file is added.
#include "foundation/streams/CachedStream.h"
#include "foundation/streams/Int64List.h"
#include <QString>
#include <memory>
#include <vector>

class TFileListStream : public TStream {
 public:
  TFileListStream() = default;
  ~TFileListStream() override;
  TFileListStream(const TFileListStream&) = delete;
  TFileListStream& operator=(const TFileListStream&) = delete;

  // Raises EFOpenError when the file cannot be opened for reading.
  void AddFile(const QString& FileName);
  std::int32_t Count() const { return std::int32_t(FStreamList.size()); }
  // Start offset of a file in the combined stream; a bad index raises EListError.
  std::int64_t IndexToOffset(std::int32_t Index) const { return FOffsetList.Get(Index); }
  // The last file whose start offset is not above Offset; 0 when none is.
  std::int32_t SizeToIndex(std::int64_t Offset) const;

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() override { return FSize; }

  static constexpr std::int32_t FileCacheSize = 2097152;
  // Files whose cache (two buffers and a reader thread) is kept open at one time.
  static constexpr std::size_t LiveCaches = 2;
  std::size_t LiveCacheCount() const { return FLiveOrder.size(); }

 private:
  struct TListedFile {
    QString FileName;
    std::int64_t Size = 0;
    std::unique_ptr<TCachedStream> Stream;
  };
  TCachedStream* StreamAt(std::int32_t index);

  std::vector<TListedFile> FStreamList;
  TInt64List FOffsetList;
  std::vector<std::int32_t> FLiveOrder;  // indexes with an open cache, most recent last
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
};
