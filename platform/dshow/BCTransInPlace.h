#pragma once
// In-place transform: the sample is processed where it lies and passed on. Both pins pass media
// types and the allocator through to the neighbours; a copy is made only when upstream and
// downstream end up with different allocators.
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCTransform.h"

class TBCTransInPlaceFilter;

class TBCTransInPlaceInputPin : public TBCTransformInputPin {
 public:
  TBCTransInPlaceInputPin(const char* objectName, TBCTransInPlaceFilter* filter, HRESULT* phr, const QString& name);

  HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetAllocator(IMemAllocator** ppAllocator) override;
  HRESULT NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
  // A type change on the live connection is passed on to downstream first; both pins take it.
  HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
  IMemAllocator* PeekAllocator() const { return FAllocator; }

 protected:
  TBCTransInPlaceFilter* FTIPFilter;
};

class TBCTransInPlaceOutputPin : public TBCTransformOutputPin {
 public:
  TBCTransInPlaceOutputPin(const char* objectName, TBCTransInPlaceFilter* filter, HRESULT* phr, const QString& name);

  HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override;

 protected:
  TBCTransInPlaceFilter* FTIPFilter;
};

class TBCTransInPlaceFilter : public TBCTransformFilter {
 public:
  // modifiesData: Transform writes into the sample (a read-only upstream allocator forces a copy).
  TBCTransInPlaceFilter(const char* objectName, IUnknown* outer, REFCLSID clsid, HRESULT* phr,
                        bool modifiesData = true);

  // S_OK passes the sample on, S_FALSE drops it.
  virtual HRESULT Transform(IMediaSample* pSample) = 0;

  HRESULT CheckTransform(const AM_MEDIA_TYPE*, const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT GetMediaType(int, TBCMediaType*) override { return E_UNEXPECTED; }
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) override;
  HRESULT CompleteConnect(PIN_DIRECTION dir, IPin* pReceivePin) override;
  HRESULT Receive(IMediaSample* pSample) override;

  bool UsingDifferentAllocators() const;
  // Until the output connects, upstream is offered this pin's allocator (the pin the output
  // will connect to), so the buffers need no copy between the allocators later.
  void SetAllocatorSource(IMemInputPin* downstream) { FAllocatorSource = downstream; }
  IMemInputPin* AllocatorSource() const { return FAllocatorSource.Get(); }
  bool ModifiesData() const { return FModifiesData; }
  TBCTransInPlaceInputPin* TIPInput() { return static_cast<TBCTransInPlaceInputPin*>(InputPin()); }
  TBCTransInPlaceOutputPin* TIPOutput() { return static_cast<TBCTransInPlaceOutputPin*>(OutputPin()); }

 protected:
  void CreatePins() override;
  // A buffer of the output allocator holding a copy of the sample, or null.
  IMediaSample* Copy(IMediaSample* pSource);
  // Reconnects a pin through the graph with the type given.
  HRESULT ReconnectPin(IPin* pPin, const AM_MEDIA_TYPE* pmt);

  bool FModifiesData;
  ComPtr<IMemInputPin> FAllocatorSource;
};
