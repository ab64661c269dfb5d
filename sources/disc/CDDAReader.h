#pragma once
// One audio CD track played as a WAVE file: a 44-byte RIFF header and the track's raw 16-bit
// stereo samples read sector by sector from the drive (TCDDAStream), behind an asynchronous
// source offering MEDIASUBTYPE_WAVE (TCDDAReader). Tracks are named "D:\Track05.cda" or
// "CDA://D:05".
#include <QString>
#include "foundation/strings/MyWideStrings.h"
#include "platform/cdrom/CdromDevice.h"
#include "sources/async/AsyncReader.h"

inline constexpr int kWaveHeaderSize = 44;

class TCDDAStream : public TAsyncStream {
 public:
  TCDDAStream();
  ~TCDDAStream() override;
  TCDDAStream(const TCDDAStream&) = delete;
  TCDDAStream& operator=(const TCDDAStream&) = delete;

  // ReadTocEx also reads the disc's CD-Text.
  bool Load(const QString& FileName, bool ReadTocEx);
  HRESULT SetPointer(std::int64_t llPos) override;
  HRESULT Read(void* pbBuffer, DWORD dwBytesToRead, BOOL bAlign, DWORD& pdwBytesRead) override;
  std::int64_t Size(std::int64_t& pSizeAvailable) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { FLock.Lock(); }
  void Unlock() override { FLock.Unlock(); }

  int TrackNumber() const { return FTrackNumber; }
  std::uint32_t StartSector() const { return FnStartSector; }
  std::uint32_t StopSector() const { return FnStopSector; }
  QString FdiscTitle, FtrackTitle, FdiscArtist, FtrackArtist;

 private:
  void CloseDrive();
  void ReadCDText();

  TBCCritSec FLock;
  std::uint32_t FllPosition = 0;
  std::uint32_t FllLength = 0;
  HANDLE FhDrive = INVALID_HANDLE_VALUE;
  CDROM_TOC FTOC{};
  std::uint32_t FnStartSector = 0, FnStopSector = 0;
  std::uint8_t Fheader[kWaveHeaderSize] = {};
  int FTrackNumber = 0;
};

class TCDDAReader : public TAsyncFileReader {
 public:
  TCDDAReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
};

// The table of contents of the disc in the drive path begins with; false without one.
bool ReadDriveToc(const QString& path, CDROM_TOC& toc);
// Adds path + "Track%.2d.cda" for every audio track of the disc in the drive path begins with.
void ListCDAudioTracks(const QString& path, TMyWideStrings& strings);
// A track's CD-Text title and artist and its number in decimal; false when it cannot be loaded.
bool GetCDTrackInfo(const QString& fileName, QString& title, QString& artist, QString& trackNo);
inline std::uint32_t MSFToFrames(const std::uint8_t* address) {
  return address[1] * 4500u + address[2] * 75u + address[3];
}
