#include "foundation/streams/FileListStream.h"
#include "foundation/streams/MyWideFileStream.h"
#include "foundation/streams/StreamPositions.h"
#include <algorithm>

TFileListStream::~TFileListStream() = default;

void TFileListStream::AddFile(const QString& FileName) {
  // Only the size is taken now; the cache is opened when the file is first read, so that a
  // long list does not hold a cache and a thread per file.
  const std::int64_t size = TMyWideFileStream(FileName, fmOpenRead | fmShareDenyNone).GetSize();
  FOffsetList.Add(FSize);
  FStreamList.push_back(TListedFile{FileName, size, nullptr});
  FSize = CheckedAdd64(FSize, size);
}

std::int32_t TFileListStream::SizeToIndex(std::int64_t Offset) const {
  std::int32_t lo = 0, hi = FOffsetList.Count();  // first index whose offset is above Offset
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (FOffsetList.Get(mid) <= Offset) lo = mid + 1;
    else hi = mid;
  }
  return std::max(0, lo - 1);
}

TCachedStream* TFileListStream::StreamAt(std::int32_t index) {
  TListedFile& file = FStreamList[std::size_t(index)];
  auto live = std::find(FLiveOrder.begin(), FLiveOrder.end(), index);
  if (live != FLiveOrder.end()) FLiveOrder.erase(live);
  if (!file.Stream) {
    if (FLiveOrder.size() >= LiveCaches) {
      FStreamList[std::size_t(FLiveOrder.front())].Stream.reset();
      FLiveOrder.erase(FLiveOrder.begin());
    }
    try {
      file.Stream = std::make_unique<TCachedStream>(
          new TMyWideFileStream(file.FileName, fmOpenRead | fmShareDenyNone), FileCacheSize, nullptr);
    } catch (const Exception&) {
      return nullptr;  // gone since it was added: the read ends here
    }
  }
  FLiveOrder.push_back(index);
  return file.Stream.get();
}

std::int32_t TFileListStream::Read(void* Buffer, std::int32_t Count) {
  auto* dst = static_cast<std::uint8_t*>(Buffer);
  std::int32_t result = 0;
  if (Count <= 0 || FPosition < 0) return 0;
  for (std::int32_t index = SizeToIndex(FPosition); result < Count && index < this->Count(); ++index) {
    const std::int64_t start = FOffsetList.Get(index);
    const std::int64_t left = start + FStreamList[std::size_t(index)].Size - FPosition;
    const std::int32_t want = std::int32_t(std::min<std::int64_t>(Count - result, left));
    if (want <= 0) continue;
    TCachedStream* stream = StreamAt(index);
    if (!stream) break;
    stream->Seek(FPosition - start, soBeginning);
    const std::int32_t got = std::max(0, stream->Read(dst + result, want));
    result += got;
    FPosition += got;
    // A file that became shorter than it was: the following bytes are not where they belong.
    if (got < want) break;
  }
  return result;
}

std::int64_t TFileListStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  FPosition = std::clamp<std::int64_t>(SeekTarget(Offset, Origin, FPosition, FSize), 0, FSize);
  return FPosition;
}
