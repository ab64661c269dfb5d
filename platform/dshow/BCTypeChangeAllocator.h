#pragma once
// A memory allocator for a pin whose media type may change on a live connection: announced
// types grow the buffers when the new pictures need more room, and the next sample handed out
// carries the type, so the one who fills it learns the new layout (stride included).
#include <atomic>
#include <mutex>
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/MediaType.h"

// Asked for by an input pin whose live connection changed type.
struct IZuvTypeChangeAllocator : IUnknown {
  static constexpr GUID iid = "{5C0B7E2A-91D4-4F3B-8A6E-2D17C4B9E301}"_guid;
  virtual void NotifyMediaType(const AM_MEDIA_TYPE* mt) = 0;
};

class TBCTypeChangeAllocator : public TBCMemAllocator, public IZuvTypeChangeAllocator {
 public:
  // spareBytes: zeroed bytes kept behind every buffer, so a decoder may read past a payload.
  TBCTypeChangeAllocator(const char* objectName, IUnknown* outer, HRESULT* phr, LONG spareBytes = 0);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  void NotifyMediaType(const AM_MEDIA_TYPE* mt) override;
  HRESULT GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                    DWORD dwFlags) override;

  static IMemAllocator* CreateInstance();

  // Data pointer of the sample handed out last; the filter that reads it clears it after use.
  std::atomic<BYTE*> FMemory{nullptr};

 private:
  HRESULT GrowForType();

  std::mutex FTypeLock;
  TBCMediaType Fmt;
  bool FMediaTypeChanged = false;
};
