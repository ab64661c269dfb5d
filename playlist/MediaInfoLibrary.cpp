/*
 * Reads a media file's length and tags through one library handle, made on first use and kept for
 * later files until the object is destroyed. Without a handle, or when the file does not open,
 * Read returns details with Valid still false.
 */
#include "playlist/MediaInfoLibrary.h"
#include <algorithm>
#include "pipeline/diagnostics/MediaInfoDll.h"
#include "platform/win32/FileNames.h"

namespace {
constexpr int StreamGeneral = MediaInfoStreamGeneral;
const TMediaInfoDll& api() { return MediaInfoDll(); }
}  // namespace

TMediaInfoLibrary::~TMediaInfoLibrary() {
  if (FHandle) api().Delete(FHandle);
}

bool TMediaInfoLibrary::load() {
  // A failed try is remembered too, so the library is asked for a handle at most once per object.
  if (FTried) return FHandle != nullptr;
  FTried = true;
  if (api().Loaded()) FHandle = api().New();
  return FHandle != nullptr;
}

bool TMediaInfoLibrary::Available() { return load(); }

TMediaDetails TMediaInfoLibrary::Read(const QString& fileName) {
  TMediaDetails d;
  if (!load()) return d;
  const QByteArray path = EncodeFileName(fileName);
  if (api().Open(FHandle, path.constData()) == 0) return d;
  const auto get = [this](const char* parameter) {
    const char* value = api().Get(FHandle, StreamGeneral, 0, parameter, MediaInfoText, MediaInfoName);
    return value ? QString::fromUtf8(value) : QString();
  };
  d.Valid = true;
  bool number = false;
  const double duration = get("Duration").toDouble(&number);
  // Clamped before the cast, as a larger double does not fit: 3000000000 becomes 2147483647.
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
