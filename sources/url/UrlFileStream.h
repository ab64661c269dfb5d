#pragma once
// A read-only, seekable stream over an http, https, ftp or zuv2 address: the resource is
// downloaded into a private cache file of its full size (sparse, and removed from its folder at
// once, so nothing stays behind however the program ends), and a read of a range that has not
// arrived waits for the downloader, which is sent there first. A resource larger than the cache
// quota keeps only the blocks around the play position.
#include <QString>
#include <atomic>
#include <memory>
#include "platform/vcl/Stream.h"
#include "sources/url/UrlStreamThread.h"

class TUrlFileStream : public TStream {
 public:
  TUrlFileStream() = default;
  ~TUrlFileStream() override;
  TUrlFileStream(const TUrlFileStream&) = delete;
  TUrlFileStream& operator=(const TUrlFileStream&) = delete;

  bool OpenURL(const QString& url);
  // Bytes read, -1 when the download gave up before the range arrived; a nil buffer only
  // counts what a read would give.
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return FSize; }
  // Per mille of the resource's 4 KiB stretches that have data; current and total counts.
  std::int32_t GetDownloadPercent(std::int64_t& current, std::int64_t& total);
  void SetThreadPos(std::int64_t pos);
  TURLStreamThread* Thread() const { return FThread.get(); }
  std::int64_t Position() const { return FPosition; }
  // The cache file's name (already removed from its folder) and descriptor.
  const QString& CacheFile() const { return FOpendFile; }
  int CacheDescriptor() const { return FFile; }

 private:
  bool awaitRange(std::int64_t p, std::int32_t count, bool& error);

  std::int64_t FSize = 0;
  std::atomic<std::int64_t> FPosition{0};
  std::unique_ptr<TUrlBlockMap> FIndxMem;
  int FFile = -1;
  std::unique_ptr<TURLStreamThread> FThread;
  QString FOpendFile;
  QString FUrl;
};

// The per-user folder the network sources keep their downloads in (made, mode 0700, when
// missing); empty when it cannot be had or is not the user's own.
QString UrlDownloadFolder();
// A new file there, created exclusively with mode 0600: "prefix" + random + suffix. -1 on failure.
int CreateDownloadFile(const QString& prefix, const QString& suffix, QString& name);
// The bytes a stream's cache may hold: the "URLReaderCacheMB" setting (0: no limit of its own),
// never more than the free space of the download folder less a margin.
std::int64_t UrlCacheQuota();
