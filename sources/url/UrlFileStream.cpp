#include "sources/url/UrlFileStream.h"
#include "demux/splitter/SplitterNetStreams.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Thread.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <limits>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
constexpr std::int64_t kBlock = 512;
// Short, so that a reader whose open is aborted gives up soon.
constexpr int kReadWaitMs = 100;
constexpr int kReadAttempts = 100;
}  // namespace

QString UrlDownloadFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
  const QString folder = base + QStringLiteral("/rerudoza");
  const QByteArray path = QFile::encodeName(folder);
  QDir().mkpath(base);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st{};
  // Only a real folder of this user's, not a link someone left there.
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  return folder;
}

int CreateDownloadFile(const QString& prefix, const QString& suffix, QString& name) {
  const QString folder = UrlDownloadFolder();
  if (folder.isEmpty()) return -1;
  QByteArray pattern = QFile::encodeName(folder + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX") + suffix);
  // Exclusive creation (no link followed), mode 0600.
  const int fd = ::mkostemps(pattern.data(), int(QFile::encodeName(suffix).size()), O_CLOEXEC);
  if (fd >= 0) name = QFile::decodeName(pattern);
  return fd;
}

std::int64_t UrlCacheQuota() {
  constexpr std::int64_t kMiB = 1 << 20, kFreeMargin = 256 * kMiB, kLeast = 4 * kMiB;
  std::int64_t quota = URLReaderCacheMB > 0 ? std::int64_t(URLReaderCacheMB) * kMiB : std::numeric_limits<std::int64_t>::max();
  struct statvfs fs{};
  const QString folder = UrlDownloadFolder();
  if (!folder.isEmpty() && ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
    quota = std::min(quota, std::max(std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize) - kFreeMargin, kLeast));
  return quota;
}

namespace {
// Addresses this reader could not use a moment ago.
TRecentAddresses& unusable() {
  static TRecentAddresses addresses;
  return addresses;
}
}  // namespace

TUrlFileStream::~TUrlFileStream() {
  FThread.reset();
  if (FFile >= 0) ::close(FFile);
}

bool TUrlFileStream::OpenURL(const QString& url) {
  TUrlAddress address;
  if (!ParseUrlAddress(url, address) || unusable().Has(url) || HttpAddressFailedRecently(url)) return false;
  try {
    FFile = CreateDownloadFile(QStringLiteral("~VYXDATA-"), QStringLiteral(".TMP"), FOpendFile);
    if (FFile < 0) return false;
    // Only the descriptor holds the cache: the system frees it when the stream or the program ends.
    ::unlink(QFile::encodeName(FOpendFile).constData());
    auto thread = std::make_unique<TURLStreamThread>(address);
    if (thread->FSize <= 0 || thread->FSize > TUrlBlockMap::MaxResource) {
      // The source chain tries this reader more than once, and splitters read a stream without
      // a size as it comes: the answer is kept for them, and the address is not asked again.
      HINTERNET session = nullptr, request = nullptr;
      if (thread->TakeUnsizedTransfer(session, request)) ParkHttpTransfer(url, session, request);
      else if (thread->FSize <= 0 && IsUnansweredAddressError(thread->OpenError())) RememberHttpAddressFailed(url);
      unusable().Remember(url);
      return false;
    }
    FSize = thread->FSize;
    FUrl = url;
    // Sparse: chunks land out of order without filling the gaps.
    if (::ftruncate(FFile, FSize) != 0) return false;
    FIndxMem = std::make_unique<TUrlBlockMap>((FSize / 4096 + 2) * 8);
    FThread = std::move(thread);
    FThread->Start(FIndxMem.get(), FFile, UrlCacheQuota());
    return true;
  } catch (...) {
    return false;
  }
}

// Waits until the blocks of [p, p + count) are in the cache; false when one is missing after the
// download ended or gave up (error: it gave up).
bool TUrlFileStream::awaitRange(std::int64_t p, std::int32_t count, bool& error) {
  TURLStreamThread* t = FThread.get();
  error = false;
  if (t->FDone || t->FTerminated || count <= 0) return true;
  // Through the block of the last byte wanted (not the one after it).
  const std::int64_t from = p / kBlock, last = (std::min<std::int64_t>(p + count, FSize) - 1) / kBlock;
  bool first = true;
  for (;;) {
    std::int64_t lastMissing = -1, firstMissing = -1;
    for (std::int64_t b = last; b >= from; --b)
      if (!t->BlockPresent(b)) {
        if (lastMissing < 0) lastMissing = b;
        firstMissing = b;
      }
    if (lastMissing < 0) return true;
    if (t->FDone || t->FError || t->FTerminated || ThreadCancelRequested()) {
      error = t->FError || ThreadCancelRequested();
      return false;
    }
    // The downloader goes to the first gap; the wait is for the last, which comes last.
    if (first) {
      t->SetReadPosition(firstMissing * kBlock);
      first = false;
    }
    t->WaitForBlock(lastMissing, kReadWaitMs);
  }
}

std::int32_t TUrlFileStream::Read(void* buffer, std::int32_t count) {
  TURLStreamThread* t = FThread.get();
  if (!t) return 0;
  const std::int64_t p = FPosition;
  t->SetPlayPosition(p);
  // A full cache may drop a block between the wait and the read (when the reading jumped far):
  // the read then waits for it again.
  for (int attempt = 0;; ++attempt) {
    bool error = false;
    if (!awaitRange(p, count, error) && error) {
      // A server that keeps closing short of what it announced is not asked again at once by the
      // next reader of the same open.
      if (t->EndedShort()) unusable().Remember(FUrl);
      return -1;
    }
    if (count < 0) return 0;
    const std::int32_t n = std::int32_t(std::clamp<std::int64_t>(std::min<std::int64_t>(count, FSize - p), 0, count));
    if (!buffer || n == 0) return n;
    ssize_t got = 0;
    {
      std::lock_guard g(t->FLock);
      got = ::pread(FFile, buffer, std::size_t(n), p);
      if (got <= 0) return 0;
      bool whole = true;
      for (std::int64_t b = p / kBlock; whole && b <= (p + got - 1) / kBlock; ++b) whole = t->BlockPresent(b);
      if (!whole && !t->FDone && !t->FTerminated && attempt < kReadAttempts) continue;
    }
    std::int64_t expected = p;
    FPosition.compare_exchange_strong(expected, p + got);
    t->SetPlayPosition(p + got);
    return std::int32_t(got);
  }
}

std::int64_t TUrlFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (!FThread) return 0;
  std::lock_guard g(FThread->FLock);
  std::int64_t target = origin == soBeginning ? offset : origin == soCurrent ? FPosition + offset : FSize + offset;
  target = std::clamp<std::int64_t>(target, 0, FSize);
  FPosition = target;
  FThread->SetPlayPosition(target);
  return target;
}

std::int32_t TUrlFileStream::GetDownloadPercent(std::int64_t& current, std::int64_t& total) {
  current = 0;
  total = FSize / 4096;
  if (!FThread || total == 0) return 0;
  current = FIndxMem->GroupsWithData(total);
  return std::int32_t(current * 1000 / total);
}

void TUrlFileStream::SetThreadPos(std::int64_t pos) {
  if (FThread) FThread->SetReadPosition(pos);
}
