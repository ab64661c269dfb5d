#include "sources/url/UrlFileStream.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::int64_t kBlock = 512;
constexpr int kReadWaitMs = 1000;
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

TUrlFileStream::~TUrlFileStream() {
  FThread.reset();
  if (FFile >= 0) ::close(FFile);
  if (!FOpendFile.isEmpty()) QFile::remove(FOpendFile);
}

bool TUrlFileStream::OpenURL(const QString& url) {
  TUrlAddress address;
  if (!ParseUrlAddress(url, address)) return false;
  try {
    FFile = CreateDownloadFile(QStringLiteral("~VYXDATA-"), QStringLiteral(".TMP"), FOpendFile);
    if (FFile < 0) return false;
    auto thread = std::make_unique<TURLStreamThread>(address);
    if (thread->FSize <= 0) return false;
    FSize = thread->FSize;
    // Sparse: chunks land out of order without filling the gaps.
    if (::ftruncate(FFile, FSize) != 0) return false;
    FIndxMem = std::make_unique<TBlockMap>(std::size_t(FSize / 4096 + 2));
    FThread = std::move(thread);
    FThread->Start(FIndxMem.get(), FFile);
    return true;
  } catch (...) {
    return false;
  }
}

std::int32_t TUrlFileStream::Read(void* buffer, std::int32_t count) {
  TURLStreamThread* t = FThread.get();
  if (!t) return 0;
  const std::int64_t p = FPosition;
  bool missing = false;
  if (!t->FDone && !t->FTerminated && count > 0) {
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
      if (lastMissing < 0) break;
      if (t->FDone || t->FError || t->FTerminated) {
        missing = true;
        break;
      }
      // The downloader goes to the first gap; the wait is for the last, which comes last.
      if (first) {
        t->SetReadPosition(firstMissing * kBlock);
        first = false;
      }
      t->WaitForBlock(lastMissing, kReadWaitMs);
    }
  }
  if (missing && t->FError) return -1;
  if (count < 0) return 0;
  const std::int32_t n = std::int32_t(std::clamp<std::int64_t>(std::min<std::int64_t>(count, FSize - p), 0, count));
  if (!buffer || n == 0) return n;
  std::lock_guard g(t->FLock);
  const ssize_t got = ::pread(FFile, buffer, std::size_t(n), p);
  if (got <= 0) return 0;
  std::int64_t expected = p;
  FPosition.compare_exchange_strong(expected, p + got);
  return std::int32_t(got);
}

std::int64_t TUrlFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (!FThread) return 0;
  std::lock_guard g(FThread->FLock);
  std::int64_t target = origin == soBeginning ? offset : origin == soCurrent ? FPosition + offset : FSize + offset;
  target = std::clamp<std::int64_t>(target, 0, FSize);
  FPosition = target;
  return target;
}

std::int32_t TUrlFileStream::GetDownloadPercent(std::int64_t& current, std::int64_t& total) {
  current = 0;
  total = FSize / 4096;
  if (!FThread || total == 0) return 0;
  for (std::int64_t i = 0; i < total; ++i)
    if ((*FIndxMem)[std::size_t(i)].load(std::memory_order_relaxed)) ++current;
  return std::int32_t(current * 1000 / total);
}

void TUrlFileStream::SetThreadPos(std::int64_t pos) {
  if (FThread) FThread->SetReadPosition(pos);
}
