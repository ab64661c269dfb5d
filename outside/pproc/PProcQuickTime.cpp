// The QuickTime Media Layer's movie calls of "PProcDLL.dll" over the FFmpeg movies of
// QtmlMovie: files and addresses open as movies that draw into BGRA graphics worlds of the
// caller's memory and play their sound themselves.
#include <QFile>
#include <cstring>
#include <mutex>
#include "outside/pproc/PProcModules.h"
#include "outside/pproc/QtmlMovie.h"

namespace {

// Open movie files: a file reference names the path its spec gave.
std::mutex fileLock;
// Holds paths only, no open file handles; fileLock guards this map and the counter below.
std::map<std::int16_t, QString> openFiles;
std::int16_t nextFile = 1;

// A Pascal string carries its length in the first byte and has no terminator, so the text starts
// at name + 1 and runs for name[0] bytes, at most 255.
QString pascalText(const std::uint8_t* name) { return QString::fromLocal8Bit(reinterpret_cast<const char*>(name + 1), name[0]); }

// The start and stop calls of the layer keep no state: they report success, and the functions
// below work whether or not they were called.
std::int32_t InitializeQTML(std::int32_t) { return 0; }
void TerminateQTML() {}
std::int16_t EnterMovies() { return 0; }
void ExitMovies() {}

// The name alone decides whether the file is found; volume and directory are just stored. The spec
// is filled in even when the result is -43 (file not found).
std::int16_t FSMakeFSSpec(std::int16_t vRefNum, std::int32_t dirID, const std::uint8_t* name, QTFSSpec* spec) {
  if (!spec || !name) return -50;
  spec->vRefNum = vRefNum;
  spec->parID = dirID;
  // The length byte is copied along with the text: a 9-character name takes 10 bytes.
  std::memcpy(spec->name, name, std::size_t(name[0]) + 1);
  return QFile::exists(pascalText(name)) ? 0 : -43;
}

// Nothing is opened here: the reference number merely stands for the path until NewMovieFromFile
// looks it up.
std::int16_t OpenMovieFile(const QTFSSpec* spec, std::int16_t* refNum, std::int8_t) {
  if (!spec || !refNum) return -50;
  const QString path = pascalText(spec->name);
  if (!QFile::exists(path)) return -43;
  std::lock_guard lock(fileLock);
  *refNum = nextFile++;
  // After 32767 the counter turns negative and restarts at 1, so a reference number is always
  // positive.
  if (nextFile <= 0) nextFile = 1;
  openFiles[*refNum] = path;
  return 0;
}

std::int16_t CloseMovieFile(std::int16_t refNum) {
  std::lock_guard lock(fileLock);
  // erase returns how many entries went, so closing an unknown or already closed number gives -51.
  return openFiles.erase(refNum) ? 0 : -51;
}

// On any failure past the first check *movie is null, so a caller may test either the result or
// the pointer.
std::int16_t NewMovieFromFile(QTMovie* movie, std::int16_t refNum, std::int16_t*, std::uint8_t*, std::int16_t, std::uint8_t* changed) {
  if (!movie) return -50;
  *movie = nullptr;
  if (changed) *changed = 0;
  QString path;
  {
    // The lock covers just the lookup. The path is copied out so that opening the movie, which may
    // take long, does not hold up other file calls.
    std::lock_guard lock(fileLock);
    auto it = openFiles.find(refNum);
    if (it == openFiles.end()) return -51;
    path = it->second;
  }
  *movie = TQtmlMovie::Open(path);
  return *movie ? 0 : -2048;  // no movie found
}

// A handle is a pointer to a pointer, so this makes two allocations, both freed by DisposeHandle.
// The block is zeroed and one byte longer than asked: text that fills all of size still ends in a
// zero, which NewMovieFromDataRef needs to find its end.
QTHandle NewHandleClear(std::int32_t size) {
  if (size < 0) return nullptr;
  auto** handle = new char*;
  *handle = new char[std::size_t(size) + 1]();
  return handle;
}
// Takes plain addresses, not handles, so the caller dereferences a handle first. memmove allows
// the two ranges to overlap.
void BlockMove(const void* source, void* dest, std::int32_t size) {
  if (source && dest && size > 0) std::memmove(dest, source, std::size_t(size));
}
void DisposeHandle(QTHandle handle) {
  if (!handle) return;
  // The inner block goes first, since its address is stored in the outer one.
  delete[] *handle;
  delete handle;
}

std::int16_t NewMovieFromDataRef(QTMovie* movie, std::int16_t, std::int16_t*, QTHandle dataRef, std::uint32_t type) {
  if (!movie) return -50;
  *movie = nullptr;
  // Only URL references are accepted, read as zero-terminated UTF-8; any other type is answered
  // like a movie that could not be found.
  if (!dataRef || !*dataRef || type != QTDataRefTypeURL) return -2048;
  *movie = TQtmlMovie::Open(QString::fromUtf8(*dataRef));
  return *movie ? 0 : -2048;
}

void GetMovieBox(QTMovie movie, QTRect* box) {
  if (movie && box) *box = movie->Box;
}
void SetMovieBox(QTMovie movie, const QTRect* box) {
  // Only the size of the box is kept, moved to the origin: top 10, left 20, bottom 250, right 340
  // becomes 0, 0, 240, 320.
  if (movie && box) movie->Box = QTRect{0, 0, std::int16_t(box->bottom - box->top), std::int16_t(box->right - box->left)};
}
// Both edges of each axis move by the same amount, so the size stays as it was.
void MacOffsetRect(QTRect* r, std::int16_t dh, std::int16_t dv) {
  if (!r) return;
  r->left = std::int16_t(r->left + dh), r->right = std::int16_t(r->right + dh);
  r->top = std::int16_t(r->top + dv), r->bottom = std::int16_t(r->bottom + dv);
}
void SetMovieDrawingCompleteProc(QTMovie movie, std::int32_t, QTDrawCompleteProc proc, std::intptr_t refCon) {
  if (movie) movie->SetDrawComplete(proc, refCon);
}

std::int16_t NewGWorldFromPtr(QTGWorld* world, std::uint32_t format, const QTRect* bounds, void*, void*, std::uint32_t, void* buffer,
                              std::int32_t rowBytes) {
  if (!world || !bounds || !buffer) return -50;
  const int w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
  // A row must hold four bytes a pixel: a width of 320 needs rowBytes of at least 1280. Longer
  // rows are fine, negative ones are refused.
  if (format != QTPixelFormatBGRA || w <= 0 || h <= 0 || rowBytes < w * 4) return -50;
  *world = new TQtmlGWorld{static_cast<std::uint8_t*>(buffer), rowBytes, w, h};
  return 0;
}
// The world serves as its own device, and SetMovieGWorld ignores the device it is given.
void* GetGWorldDevice(QTGWorld world) { return world; }
void SetMovieGWorld(QTMovie movie, QTGWorld world, void*) {
  if (movie) movie->SetWorld(world);
}
// Deletes the record NewGWorldFromPtr made. Disposing of null does nothing.
void DisposeGWorld(QTGWorld world) { delete world; }

// A null movie gives 0, so check the scale before dividing a duration by it.
std::int32_t GetMovieTimeScale(QTMovie movie) { return movie ? movie->TimeScale : 0; }
std::int32_t GetMovieDuration(QTMovie movie) { return movie ? movie->Duration : 0; }
void StartMovie(QTMovie movie) {
  if (movie) movie->Start();
}
void StopMovie(QTMovie movie) {
  if (movie) movie->Stop();
}
// The time allowance in the second parameter is ignored.
void MoviesTask(QTMovie movie, std::int32_t) {
  if (movie) movie->Task();
}
void SetMovieTimeValue(QTMovie movie, std::int32_t value) {
  if (movie) movie->SeekTo(value);
}
std::int16_t UpdateMovie(QTMovie) { return 0; }
void SetMovieVolume(QTMovie movie, std::int16_t volume) {
  if (movie) movie->SetVolume(volume);
}
// A null movie counts as not done, so a loop waiting for the end must check the pointer itself.
std::uint8_t IsMovieDone(QTMovie movie) { return movie && movie->Done() ? 1 : 0; }
void DisposeMovie(QTMovie movie) { delete movie; }

}  // namespace

// The casts drop the signatures, so the compiler cannot check callers: changing a parameter above
// means changing every caller's function type too.
void AddPProcQuickTimeExports(VirtualModuleExports& exports) {
  exports["InitializeQTML"] = reinterpret_cast<void*>(&InitializeQTML);
  exports["TerminateQTML"] = reinterpret_cast<void*>(&TerminateQTML);
  exports["EnterMovies"] = reinterpret_cast<void*>(&EnterMovies);
  exports["ExitMovies"] = reinterpret_cast<void*>(&ExitMovies);
  exports["FSMakeFSSpec"] = reinterpret_cast<void*>(&FSMakeFSSpec);
  exports["OpenMovieFile"] = reinterpret_cast<void*>(&OpenMovieFile);
  exports["NewMovieFromFile"] = reinterpret_cast<void*>(&NewMovieFromFile);
  exports["CloseMovieFile"] = reinterpret_cast<void*>(&CloseMovieFile);
  exports["NewHandleClear"] = reinterpret_cast<void*>(&NewHandleClear);
  exports["BlockMove"] = reinterpret_cast<void*>(&BlockMove);
  exports["DisposeHandle"] = reinterpret_cast<void*>(&DisposeHandle);
  exports["NewMovieFromDataRef"] = reinterpret_cast<void*>(&NewMovieFromDataRef);
  exports["GetMovieBox"] = reinterpret_cast<void*>(&GetMovieBox);
  exports["SetMovieBox"] = reinterpret_cast<void*>(&SetMovieBox);
  exports["MacOffsetRect"] = reinterpret_cast<void*>(&MacOffsetRect);
  exports["SetMovieDrawingCompleteProc"] = reinterpret_cast<void*>(&SetMovieDrawingCompleteProc);
  exports["NewGWorldFromPtr"] = reinterpret_cast<void*>(&NewGWorldFromPtr);
  exports["GetGWorldDevice"] = reinterpret_cast<void*>(&GetGWorldDevice);
  exports["SetMovieGWorld"] = reinterpret_cast<void*>(&SetMovieGWorld);
  exports["DisposeGWorld"] = reinterpret_cast<void*>(&DisposeGWorld);
  exports["GetMovieTimeScale"] = reinterpret_cast<void*>(&GetMovieTimeScale);
  exports["GetMovieDuration"] = reinterpret_cast<void*>(&GetMovieDuration);
  exports["StartMovie"] = reinterpret_cast<void*>(&StartMovie);
  exports["StopMovie"] = reinterpret_cast<void*>(&StopMovie);
  exports["MoviesTask"] = reinterpret_cast<void*>(&MoviesTask);
  exports["SetMovieTimeValue"] = reinterpret_cast<void*>(&SetMovieTimeValue);
  exports["UpdateMovie"] = reinterpret_cast<void*>(&UpdateMovie);
  exports["SetMovieVolume"] = reinterpret_cast<void*>(&SetMovieVolume);
  exports["IsMovieDone"] = reinterpret_cast<void*>(&IsMovieDone);
  exports["DisposeMovie"] = reinterpret_cast<void*>(&DisposeMovie);
}
