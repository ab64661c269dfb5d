#pragma once
// The allocator the video filters offer upstream: it grows its buffers when a new media type is
// announced and attaches that type to the next sample it hands out.
#include "platform/dshow/BCAllocator.h"

class TVideoMemAllocator : public TBCMemAllocator {
 public:
  // Zeroed bytes kept behind every buffer, so a decoder may read past a payload.
  static constexpr LONG kSpareBytes = 64;

  TVideoMemAllocator(IUnknown* outer = nullptr, HRESULT* phr = nullptr);
  ~TVideoMemAllocator() override;

  void NotifyMediaType(const AM_MEDIA_TYPE* mt);
  HRESULT GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                    DWORD dwFlags) override;

  // Data pointer of the sample handed out last; the decoder clears it after use.
  std::atomic<BYTE*> FMemory{nullptr};

 private:
  HRESULT GrowForType();

  std::mutex FTypeLock;
  TBCMediaType Fmt;
  bool FMediaTypeChanged = false;
};
