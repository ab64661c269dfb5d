/*
 * Opens or wraps a file handle, closes it on destruction, and reports a size that may lag behind
 * the file. Only the constructor that takes a name turns refreshing on, and it records the size
 * and the tick that GetSize later works from.
 */
#include "foundation/streams/MyWideFileStream.h"
#include "foundation/streams/StreamClock.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

TMyWideFileStream::TMyWideFileStream(const QString& FileName, std::uint32_t Mode)
    : THandleStream(InvalidFileHandle), FResize(true) {
  if (Mode == fmCreate) {
    FHandle = FileCreate(FileName, 0);
    if (FHandle < 0) throw EFCreateError(FileCreateErrorText(FileName, errno));
  } else {
    FHandle = FileOpen(FileName, Mode);
    if (FHandle < 0) throw EFOpenError(FileOpenErrorText(FileName, errno));
  }
  ::posix_fadvise(FHandle, 0, 0, POSIX_FADV_SEQUENTIAL);
  FSize = ReadFileSize();
  FOldClock = StreamTickCount();
}

TMyWideFileStream::TMyWideFileStream(THandle Handle) : THandleStream(Handle) {}

TMyWideFileStream::~TMyWideFileStream() { FileClose(FHandle); }

std::int64_t TMyWideFileStream::ReadFileSize() const {
  struct stat st;
  // A failed fstat keeps the last known size.
  return ::fstat(FHandle, &st) == 0 ? std::int64_t(st.st_size) : FSize;
}

std::int64_t TMyWideFileStream::GetSize() {
  if (FResize && StreamSizeRefreshDue(FOldClock)) FSize = ReadFileSize();
  return FSize;
}
