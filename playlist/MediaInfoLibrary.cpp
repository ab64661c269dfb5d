#include "playlist/MediaInfoLibrary.h"
#include <QFile>
#include <algorithm>
#include <dlfcn.h>

namespace {

// The library's C interface, 8-bit flavour (UTF-8 on this system).
using NewFn = void* (*)();
using OpenFn = std::size_t (*)(void*, const char*);
using GetFn = const char* (*)(void*, int, std::size_t, const char*, int, int);
using CloseFn = void (*)(void*);
using DeleteFn = void (*)(void*);
using GetIFn = const char* (*)(void*, int, std::size_t, std::size_t, int);
using CountFn = std::size_t (*)(void*, int, std::size_t);
constexpr int StreamGeneral = 0, InfoText = 1, InfoName = 0, InfoMeasure = 2, InfoOptions = 3, InfoNameText = 4;
constexpr std::size_t kAllStreams = std::size_t(-1);

struct TMediaInfoApi {
  NewFn New = nullptr;
  OpenFn Open = nullptr;
  GetFn Get = nullptr;
  CloseFn Close = nullptr;
  DeleteFn Delete = nullptr;
  GetIFn GetI = nullptr;
  CountFn Count = nullptr;
  bool Bind() {
    // The library stays loaded once it is: unloading it is not worth the risk.
    static void* lib = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    New = reinterpret_cast<NewFn>(dlsym(lib, "MediaInfoA_New"));
    Open = reinterpret_cast<OpenFn>(dlsym(lib, "MediaInfoA_Open"));
    Get = reinterpret_cast<GetFn>(dlsym(lib, "MediaInfoA_Get"));
    Close = reinterpret_cast<CloseFn>(dlsym(lib, "MediaInfoA_Close"));
    Delete = reinterpret_cast<DeleteFn>(dlsym(lib, "MediaInfoA_Delete"));
    GetI = reinterpret_cast<GetIFn>(dlsym(lib, "MediaInfoA_GetI"));
    Count = reinterpret_cast<CountFn>(dlsym(lib, "MediaInfoA_Count_Get"));
    return New && Open && Get && Close && Delete;
  }
};

TMediaInfoApi& api() {
  static TMediaInfoApi a;
  static const bool bound = a.Bind();
  (void)bound;
  return a;
}

}  // namespace

TMediaInfoLibrary::~TMediaInfoLibrary() {
  if (FHandle) api().Delete(FHandle);
}

bool TMediaInfoLibrary::load() {
  if (FTried) return FHandle != nullptr;
  FTried = true;
  if (api().New) FHandle = api().New();
  return FHandle != nullptr;
}

bool TMediaInfoLibrary::Available() { return load(); }

TMediaDetails TMediaInfoLibrary::Read(const QString& fileName) {
  TMediaDetails d;
  if (!load()) return d;
  const QByteArray path = QFile::encodeName(fileName);
  if (api().Open(FHandle, path.constData()) == 0) return d;
  const auto get = [this](const char* parameter) {
    const char* value = api().Get(FHandle, StreamGeneral, 0, parameter, InfoText, InfoName);
    return value ? QString::fromUtf8(value) : QString();
  };
  d.Valid = true;
  bool number = false;
  const double duration = get("Duration").toDouble(&number);
  d.DurationMs = number ? std::int32_t(std::clamp(duration, 0.0, 2147483647.0)) : -1;
  d.Title = get("Title");
  d.Artist = get("Performer");
  d.Album = get("Album");
  d.Track = get("Track/Position");
  d.Year = get("Recorded_Date");
  d.Comment = get("Comment");
  d.Genre = get("Genre");
  api().Close(FHandle);
  return d;
}

void MediaInfoToStrings(QStringList& list, const QString& fileName) {
  list.clear();
  TMediaInfoApi& a = api();
  if (!a.New || !a.GetI || !a.Count || !QFile::exists(fileName)) return;
  void* handle = a.New();
  if (!handle) return;
  const auto text = [](const char* p) { return p ? QString::fromUtf8(p) : QString(); };
  if (a.Open(handle, QFile::encodeName(fileName).constData()) != 0) {
    list << text(a.Get(handle, StreamGeneral, 0, "CompleteName", InfoText, InfoName));
    // General, video, audio, text, other, image: a heading per stream, then its parameters.
    for (int kind = 0; kind <= 5; ++kind) {
      const std::size_t streams = a.Count(handle, kind, kAllStreams);
      for (std::size_t s = 0; s < streams; ++s) {
        QString heading = text(a.Get(handle, kind, s, "StreamKind", InfoText, InfoName));
        const QString id = text(a.Get(handle, kind, s, "ID", InfoText, InfoName));
        if (!id.isEmpty()) heading += QStringLiteral(" #") + id;
        list << QStringLiteral("  ") + heading;
        const std::size_t parameters = a.Count(handle, kind, s);
        for (std::size_t p = 0; p < parameters; ++p) {
          const QString value = text(a.GetI(handle, kind, s, p, InfoText));
          if (value.isEmpty() || !text(a.GetI(handle, kind, s, p, InfoOptions)).startsWith(u'Y')) continue;
          QString name = text(a.GetI(handle, kind, s, p, InfoNameText));
          if (name.isEmpty()) name = text(a.GetI(handle, kind, s, p, InfoName));
          list << QStringLiteral("    ") + name + QStringLiteral(" : ") + value + text(a.GetI(handle, kind, s, p, InfoMeasure));
        }
      }
    }
    a.Close(handle);
  }
  a.Delete(handle);
}
