#pragma once
// Video CD tracks: raw CD-ROM XA sectors (2352 bytes, 2324 of payload) turned back into the
// payload stream, with the leading sectors skipped until a known stream starts and its subtype
// found (TCDXAStream); the source over a .DAT file with a RIFF/CDXA header (TCDXAReader) and
// over the first playable member of a disc image (TISOCDXAReader).
#include <memory>
#include "platform/vcl/Stream.h"
#include "sources/async/AsyncReader.h"

inline constexpr int kXaSectorSize = 2352, kXaPayloadSize = 2324, kXaPayloadAt = 24, kXaHeaderSize = 44;

class TCDXAStream : public TAsyncStream {
 public:
  TCDXAStream();
  ~TCDXAStream() override;
  TCDXAStream(const TCDXAStream&) = delete;
  TCDXAStream& operator=(const TCDXAStream&) = delete;

  // aStream (taken over) is a disc-image member; nil opens FileName.
  bool Load(const QString& FileName, TStream* aStream);
  HRESULT SetPointer(std::int64_t llPos) override;
  HRESULT Read(void* pbBuffer, DWORD dwBytesToRead, BOOL bAlign, DWORD& pdwBytesRead) override;
  std::int64_t Size(std::int64_t& pSizeAvailable) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { FLock.Lock(); }
  void Unlock() override { FLock.Unlock(); }

  bool DetectCDXASubtype();
  const GUID& Subtype() const { return Fsubtype; }
  std::int64_t FirstSector() const { return FnFirstSector; }

 private:
  void CloseSource();
  bool ReadSector(std::int64_t sector);

  TBCCritSec FLock;
  std::int64_t FllPosition = 0;
  std::int64_t FllLength = 0;
  std::unique_ptr<TStream> FFile;    // a .DAT file
  std::unique_ptr<TStream> FStream;  // a disc-image member
  std::int64_t FnFirstSector = 0;
  std::int64_t FnBufferedSector = -1;
  std::uint8_t Fsector[kXaSectorSize] = {};
  GUID Fsubtype{};
  int FHeaderSize = kXaHeaderSize;
};

class TCDXAReader : public TAsyncFileReader {
 public:
  TCDXAReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;

 protected:
  // Puts stream into the engine, loads it and takes its subtype.
  HRESULT LoadStream(TStream* member);
};

class TISOCDXAReader : public TCDXAReader {
 public:
  TISOCDXAReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  ~TISOCDXAReader() override;
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;

 private:
  void* FISOHandle = nullptr;
};

// Whether 44 bytes form a RIFF/CDXA header whose RIFF size is its data size plus 36.
bool IsCDXAHeader(const std::uint8_t* h);
