/*
 * Loads DScaler filter and deinterlacer plug-ins from one folder and runs the enabled ones over a
 * packed 4:2:2 picture, two bytes per pixel. A load first frees the old list, then builds a new
 * one aside and swaps it in under gLock. Pictures pass through the list under that same lock, each
 * plug-in reading one of two buffers and writing the other. An entry carries its own
 * TDeinterlaceInfo and a history of past pictures, sized on demand and rotated after each run.
 */
#include "video/tools/DScalerHost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <mutex>
#include "platform/vcl/IniFiles.h"
#include "platform/win32/Library.h"

namespace {

// The list; the streaming thread holds the lock for each picture, so a reload never frees a
// plug-in that is running.
std::mutex gLock;
// Filters come first, then deinterlacers, each group sorted by file name. The position is both the
// run order and the index the other functions take.
std::vector<std::unique_ptr<TDScalerFilter>> gList;
int gDeinterlacedPictures = 0;  // the first deinterlaced picture of the process is an even field

void* copyMemory(void* dst, const void* src, std::size_t n) { return std::memmove(dst, src, n); }

// The lookup falls back to MinValue - 100, a number below the range, so a missing entry is
// recognised and replaced by Default. With MinValue 0 and Default 5, a missing entry reads as -100
// and becomes 5; a null ini takes the same path.
void loadSetting(TDScalerSetting& s, TMemIniFile* ini) {
  if (!s.szIniSection || !s.pValue) return;
  intptr_t v = ini ? ini->ReadInteger(QString::fromUtf8(s.szIniSection), QString::fromUtf8(s.szIniEntry ? s.szIniEntry : ""),
                                      std::int32_t(s.MinValue - 100))
                   : s.MinValue - 100;
  if (v < s.MinValue) v = s.Default;
  *s.pValue = v;
  s.LastSavedValue = v;
}

void loadSettings(TDScalerSetting* settings, int count, TMemIniFile* ini) {
  for (int i = 0; settings && i < count; ++i) GuardedOutsideCall([&] { loadSetting(settings[i], ini); });
}

// The exit callback must run before FreeLibrary, since its code is in the library being unloaded.
void freeEntry(TDScalerFilter& f) {
  f.history.clear();
  f.historyBuffers.clear();
  GuardedOutsideCall([&] {
    if (f.DEINTERLACE_METHOD && f.DEINTERLACE_METHOD->pfnPluginExit) f.DEINTERLACE_METHOD->pfnPluginExit();
    TFILTER_METHOD* m = f.FILTER_METHOD3 ? f.FILTER_METHOD3 : f.FILTER_METHOD1;
    if (m && m->pfnPluginExit) m->pfnPluginExit();
  });
  if (f.Module) FreeLibrary(HMODULE(f.Module));
  f.Module = nullptr;
}

void freeList(std::vector<std::unique_ptr<TDScalerFilter>>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) freeEntry(**it);
  list.clear();
}

QStringList pluginFiles(const QString& folder, const QString& pattern) {
  return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Sizes the history for this picture; a new size starts a new series.
void prepareHistory(TDScalerFilter& f, int count, int width, int pitch, int height, bool deinterlacer) {
  // pitch counts pixels, so a 720 x 576 picture needs 720 * 576 * 2 = 829440 bytes.
  const std::size_t frame = std::size_t(pitch) * std::size_t(height) * 2;
  if (int(f.history.size()) == count && f.di.FrameWidth == width && f.di.InputPitch == pitch * 2 &&
      f.di.FrameHeight == height)
    return;
  f.history.clear();
  f.historyBuffers.clear();
  for (int i = 0; i < count; ++i) {
    // pData points into the inner vector's heap block. Growing the outer vector moves the inner
    // ones without moving their blocks, so earlier pointers stay valid.
    f.historyBuffers.emplace_back(frame + 2048, 0);
    auto p = std::make_unique<TPicture>();
    p->pData = f.historyBuffers.back().data();
    // A filter has just its first picture marked, a deinterlacer every buffer;
    // ProcessDScalerPlugins clears the mark once the buffer has been used.
    p->IsFirstInSeries = deinterlacer || i == 0;
    f.history.push_back(std::move(p));
  }
  TDeinterlaceInfo& di = f.di;
  std::fill(std::begin(di.PictureHistory), std::end(di.PictureHistory), nullptr);
  for (int i = 0; i < count && i < 10; ++i) di.PictureHistory[i] = f.history[std::size_t(i)].get();
  di.SourceRect = {0, 0, width, deinterlacer ? height / 2 : height};
  di.DestRect = {0, 0, width, height};
  di.OverlayPitch = di.InputPitch = pitch * 2;
  di.FrameWidth = width;
  di.LineLength = width * 2;
  di.FrameHeight = height;
  di.FieldHeight = deinterlacer ? height / 2 : height;
}

// Moves the oldest picture to the front, where the next run overwrites it: a, b, c becomes c, a,
// b. PictureHistory is refilled because it holds plain pointers in that order.
void rotateHistory(TDScalerFilter& f) {
  if (f.history.size() < 2) return;
  std::rotate(f.history.rbegin(), f.history.rbegin() + 1, f.history.rend());
  for (std::size_t i = 0; i < f.history.size() && i < 10; ++i) f.di.PictureHistory[i] = f.history[i].get();
}

}  // namespace

// stat follows links, so owner and mode are those of the target. A path that stat can't reach is
// refused, and so is mode 0777; 0755 passes if this user or root owns it.
bool IsTrustedPluginPath(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  // Code runs from here: nobody but the user (or the system) may have put or changed it.
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  return (st.st_mode & S_IWOTH) == 0;
}

void LoadDScalerPlugins(const QString& folderName, std::int32_t cpuFlags) {
  FreeDScalerPlugins();
  if (folderName.isEmpty()) return;
  const QString folder = QDir::cleanPath(folderName) + u'/';
  if (!IsTrustedPluginPath(folder)) return;
  std::unique_ptr<TMemIniFile> ini;
  GuardedOutsideCall([&] { ini = std::make_unique<TMemIniFile>(folder + QStringLiteral("DScaler.ini")); });
  std::vector<std::unique_ptr<TDScalerFilter>> list;
  auto open = [&](const QString& name) -> HMODULE {
    const QString path = folder + name;
    if (!IsTrustedPluginPath(path)) return nullptr;
    return LoadLibraryW(path);
  };
  for (const QString& name : pluginFiles(folder, QStringLiteral("FLT_*.so"))) {
    HMODULE h = open(name);
    TGetFilterPluginInfo info = nullptr;
    if (!h || !BindProc(h, info, "GetFilterPluginInfo")) continue;  // stays loaded, not listed
    TFILTER_METHOD* m = nullptr;
    GuardedOutsideCall([&] { m = info(cpuFlags); });
    if (!m) continue;
    auto f = std::make_unique<TDScalerFilter>();
    f->DllName = folder + name;
    f->Module = h;
    (m->FilterStructureVersion > 2 ? f->FILTER_METHOD3 : f->FILTER_METHOD1) = m;
    m->hModule = h;
    f->szName = QString::fromUtf8(m->szName ? m->szName : "");
    // A filter gets its stored settings before its start callback; a deinterlacer below gets them
    // after init and start.
    GuardedOutsideCall([&] {
      loadSettings(m->pSettings, m->nSettings, ini.get());
      if (m->pfnPluginStart) m->pfnPluginStart();
    });
    m->bActive = 1;
    f->di.Version = m->FilterStructureVersion > 2 ? 400 : 300;
    f->di.pMemcpy = copyMemory;
    f->di.CpuFeatureFlags = cpuFlags;
    list.push_back(std::move(f));
  }
  for (const QString& name : pluginFiles(folder, QStringLiteral("DI_*.so"))) {
    HMODULE h = open(name);
    TGetDeinterlacePluginInfo info = nullptr;
    if (!h || !BindProc(h, info, "GetDeinterlacePluginInfo")) continue;
    TDEINTERLACE_METHOD* m = nullptr;
    GuardedOutsideCall([&] { m = info(cpuFlags); });
    if (!m) continue;
    auto f = std::make_unique<TDScalerFilter>();
    f->DllName = folder + name;
    f->Module = h;
    f->DEINTERLACE_METHOD = m;
    m->hModule = h;
    f->szName = QString::fromUtf8(m->szName ? m->szName : "");
    GuardedOutsideCall([&] { if (m->pfnPluginInit) m->pfnPluginInit(); });
    GuardedOutsideCall([&] { if (m->pfnPluginStart) m->pfnPluginStart(0, nullptr, nullptr); });
    loadSettings(m->pSettings, m->nSettings, ini.get());
    f->di.Version = 400;
    f->di.pMemcpy = copyMemory;
    f->di.CpuFeatureFlags = cpuFlags;
    list.push_back(std::move(f));
  }
  std::lock_guard g(gLock);
  gList.swap(list);
}

// Taking the lock waits for a running picture to finish. The entries are freed after its release,
// so exit callbacks run without gLock and no later picture can reach them.
void FreeDScalerPlugins() {
  std::vector<std::unique_ptr<TDScalerFilter>> old;
  {
    std::lock_guard g(gLock);
    old.swap(gList);
  }
  freeList(old);
}

int DScalerPluginCount() {
  std::lock_guard g(gLock);
  return int(gList.size());
}

QStringList DScalerPluginNames() {
  std::lock_guard g(gLock);
  QStringList names;
  for (const auto& f : gList) names << f->szName;
  return names;
}

void SetDScalerPluginUse(int index, bool use) {
  std::lock_guard g(gLock);
  if (index >= 0 && index < int(gList.size())) gList[std::size_t(index)]->Use = use;
}

bool DScalerFilterInUse() {
  std::lock_guard g(gLock);
  return std::any_of(gList.begin(), gList.end(), [](const auto& f) { return f->Use; });
}

// The lock covers the lookup alone; the pointer is good until the next LoadDScalerPlugins or
// FreeDScalerPlugins.
TDScalerFilter* DScalerPluginAt(int index) {
  std::lock_guard g(gLock);
  return index >= 0 && index < int(gList.size()) ? gList[std::size_t(index)].get() : nullptr;
}

void ProcessDScalerPlugins(std::uint8_t* input, std::uint8_t* output, int width, int pitch, int height) {
  if (!input || !output || width <= 0 || pitch < width || height <= 0) return;
  std::lock_guard g(gLock);
  const std::size_t F = std::size_t(pitch) * std::size_t(height) * 2, L = std::size_t(pitch) * 2;
  std::uint8_t* source = input;
  std::uint8_t* target = output;
  bool swapped = false;
  for (auto& entry : gList) {
    TDScalerFilter& f = *entry;
    if (!f.Use) continue;
    if (TFILTER_METHOD* m = f.FILTER_METHOD3 ? f.FILTER_METHOD3 : f.FILTER_METHOD1; m && m->pfnAlgorithm) {
      // HistoryRequired exists from structure version 3 on, so it isn't read from older records.
      // The limit of 10 is the size of PictureHistory.
      const int H = std::max(1, f.FILTER_METHOD3 ? f.FILTER_METHOD3->HistoryRequired : 1);
      prepareHistory(f, std::min(H, 10), width, pitch, height, false);
      TPicture* p0 = f.history[0].get();
      p0->Flags = 0;
      std::memcpy(p0->pData, source, F);
      f.di.Overlay = target;
      GuardedOutsideCall([&] { m->pfnAlgorithm(&f.di); });
      p0->IsFirstInSeries = 0;
      std::memcpy(target, p0->pData, F);
    } else if (TDEINTERLACE_METHOD* d = f.DEINTERLACE_METHOD; d && d->pfnAlgorithm) {
      prepareHistory(f, std::clamp(d->nFieldsRequired, 1, 10), width, pitch, height, true);
      TPicture* p0 = f.history[0].get();
      p0->Flags = gDeinterlacedPictures++ == 0 ? 2 : 1;
      for (int r = 0; r < height / 2; ++r) std::memcpy(p0->pData + r * L, source + 2 * r * L, std::size_t(width) * 2);
      f.di.Overlay = target;
      f.di.OverlayPitch = int(L);
      bool failed = false;
      try {
        // A direct catch instead of GuardedOutsideCall, because a failure must be known here to
        // pass the source on unchanged.
        d->pfnAlgorithm(&f.di);
      } catch (...) {
        failed = true;
      }
      if (failed) {
        std::memcpy(target, source, F);
      } else if (d->bIsHalfHeight) {
        // Doubles the rows in place from the bottom up, so no row is overwritten before it is
        // read. For height 6, row 2 fills rows 4 and 5, row 1 fills 2 and 3, and row 0 fills 0 and
        // 1.
        for (int r = height / 2 - 1; r >= 0; --r) {
          std::memmove(target + 2 * r * L, target + r * L, L);
          if (2 * r + 1 < height) std::memcpy(target + (2 * r + 1) * L, target + 2 * r * L, L);
        }
      }
      p0->IsFirstInSeries = 0;
    } else {
      continue;
    }
    // This result is the next plug-in's source, so input serves as work space too. After one
    // plug-in the result is in output; after two it is in input and is copied below.
    std::swap(source, target);
    swapped = true;
    rotateHistory(f);
  }
  // The result always ends in the output buffer.
  if (swapped && source == input) std::memcpy(output, input, F);
}
