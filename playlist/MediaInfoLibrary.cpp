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
constexpr int StreamGeneral = 0, InfoText = 1, InfoName = 0;

struct TMediaInfoApi {
  NewFn New = nullptr;
  OpenFn Open = nullptr;
  GetFn Get = nullptr;
  CloseFn Close = nullptr;
  DeleteFn Delete = nullptr;
  bool Bind() {
    // The library stays loaded once it is: unloading it is not worth the risk.
    static void* lib = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    New = reinterpret_cast<NewFn>(dlsym(lib, "MediaInfoA_New"));
    Open = reinterpret_cast<OpenFn>(dlsym(lib, "MediaInfoA_Open"));
    Get = reinterpret_cast<GetFn>(dlsym(lib, "MediaInfoA_Get"));
    Close = reinterpret_cast<CloseFn>(dlsym(lib, "MediaInfoA_Close"));
    Delete = reinterpret_cast<DeleteFn>(dlsym(lib, "MediaInfoA_Delete"));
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
