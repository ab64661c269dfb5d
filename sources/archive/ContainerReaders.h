#pragma once
// Asynchronous sources whose bytes come from inside a container: a member of a ZIP or RAR
// archive (extracted into memory), the first playable member of a disc image, and a stream
// handed over by code (a TStream or a COM IStream).
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/com/ComStream.h"
#include "sources/async/AsyncReader.h"

class TArchiveFileReader : public TAsyncFileReader, public IGetZuvStream {
 public:
  TArchiveFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // "zip://archive,selector" or "rar://archive,index"; any other name fails.
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  TStream* GetStream() override;
};

class TISOFileReader : public TAsyncFileReader {
 public:
  TISOFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  ~TISOFileReader() override;
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;

 private:
  void* FISOHandle = nullptr;
};

// The first member of a disc image that the player plays, read cooked or (israwsize) as raw
// 2352-byte sectors; the image opened goes to isoHandle (an image opened before is closed
// first). Nil when the image cannot be read or has no such member.
TStream* OpenFirstISOMediaMember(const QString& path, void*& isoHandle, std::int32_t israwsize);
void CloseISOArchive(void*& isoHandle);

class TIStreamReader : public TAsyncFileReader, public IGetZuvStream {
 public:
  // Takes the stream over.
  TIStreamReader(TStream* stream, HRESULT* phr);
  TIStreamReader(IStream* stream, HRESULT* phr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  TStream* GetStream() override;
};

// A TStream over an IStream: reads and writes go through, seeking does nothing (size 0).
class TIStreamStream : public TStream {
 public:
  explicit TIStreamStream(IStream* stream);
  ~TIStreamStream() override;
  TIStreamStream(const TIStreamStream&) = delete;
  TIStreamStream& operator=(const TIStreamStream&) = delete;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }

 private:
  IStream* FpStream;
};

// Registers the archive and disc-image readers for the source chain.
void RegisterContainerReaders();
