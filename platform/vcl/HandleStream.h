#pragma once
// Streams over POSIX file descriptors with Delphi's THandleStream/TFileStream behaviour, and the
// FileOpen/FileCreate calls they stand on (modes and share flags as the run time numbers them).
#include "platform/vcl/Stream.h"
#include <QString>
#include <cstdint>

using THandle = int;  // a file descriptor
constexpr THandle InvalidFileHandle = -1;

constexpr std::uint32_t fmCreate = 0xFF00;
constexpr std::uint32_t fmOpenRead = 0x0000;
constexpr std::uint32_t fmOpenWrite = 0x0001;
constexpr std::uint32_t fmOpenReadWrite = 0x0002;
constexpr std::uint32_t fmShareCompat = 0x0000;
constexpr std::uint32_t fmShareExclusive = 0x0010;
constexpr std::uint32_t fmShareDenyWrite = 0x0020;
constexpr std::uint32_t fmShareDenyRead = 0x0030;
constexpr std::uint32_t fmShareDenyNone = 0x0040;
constexpr int DefaultFileRights = 0666;

// Open an existing file by the low two bits (access) and bits 4-7 (sharing, checked for range
// only: the file system cannot enforce it). Access 3, sharing above 4 or a folder is refused.
// Returns InvalidFileHandle with errno set on failure.
THandle FileOpen(const QString& fileName, std::uint32_t mode);
// Create or truncate a file for reading and writing.
THandle FileCreate(const QString& fileName, std::uint32_t mode = 0, int rights = DefaultFileRights);
void FileClose(THandle handle);

// The run time's texts: Cannot create file "<expanded name>". <system message>
QString FileCreateErrorText(const QString& fileName, int error);
QString FileOpenErrorText(const QString& fileName, int error);

class THandleStream : public TStream {
 public:
  explicit THandleStream(THandle handle) : FHandle(handle) {}
  THandle Handle() const { return FHandle; }

  // Read/Write return the count moved (0 on error); Seek returns the new position or -1.
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Truncates or extends the file and leaves the position at the new size; raises EOSError.
  void SetSize(std::int64_t newSize) override;

 protected:
  THandle FHandle;
};

class TFileStream : public THandleStream {
 public:
  // fmCreate (optionally with share flags) creates; any other mode opens. Raises EFCreateError
  // or EFOpenError with the run time's text.
  TFileStream(const QString& fileName, std::uint32_t mode, int rights = DefaultFileRights);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  const QString& FileName() const { return FFileName; }

 private:
  QString FFileName;
};
