#pragma once
// The WAVE parser (CLSID_WAVEParser): pulls a RIFF WAVE file through the upstream pin's
// IAsyncReader and pushes its PCM (or float) data as MEDIATYPE_Audio samples of about 50 ms,
// with times from the byte position. The output pin seeks (IMediaSeeking, media time).
#include <mutex>
#include <optional>
#include <memory>
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCSourceSeeking.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FormatBlocks.h"

struct TWaveLayout {
  std::vector<BYTE> format;  // the WAVEFORMATEX block (18 bytes or more)
  LONGLONG dataStart = 0;    // file offset of the first sample byte
  LONGLONG dataLength = 0;   // whole blocks only, within the file
  const WAVEFORMATEX& Wfx() const { return *reinterpret_cast<const WAVEFORMATEX*>(format.data()); }
};
// Reads the RIFF header through the reader; nullopt for anything but a PCM or float WAVE file.
std::optional<TWaveLayout> ReadWaveLayout(IAsyncReader* reader);

class TWaveParser;

class TWaveInputPin : public TBCBasePin {
 public:
  TWaveInputPin(TWaveParser* parser, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  // A pull pin gets no stream control from upstream.
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  HRESULT EndOfStream() override { return S_OK; }

 private:
  TWaveParser* FParser;
};

class TWaveStream;

// The output pin's IMediaSeeking (media time; normal rate only), an object inside the filter.
class TWaveSeeking : public TBCSourceSeeking {
 public:
  TWaveSeeking(TWaveStream* pin, IUnknown* outer, TBCCritSec* lock);
  // A new file: the whole data, from the start.
  void Reset(REFERENCE_TIME duration);
  void Positions(REFERENCE_TIME& start, REFERENCE_TIME& stop);

 protected:
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override;

 private:
  TWaveStream* FPin;
};

class TWaveStream : public TBCSourceStream {
 public:
  TWaveStream(HRESULT* phr, TWaveParser* parser);
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT FillBuffer(IMediaSample* pSample) override;
  HRESULT OnThreadStartPlay() override;
  HRESULT GetMediaType(TBCMediaType* pMediaType) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;

  // A new file layout (after the input connected); resets the positions.
  void SetLayout(const TWaveLayout& layout);
  // The seeking positions changed: a new start flushes and streams again from there.
  HRESULT Reposition(bool newStart);

 private:
  LONGLONG TimeOfBytes(LONGLONG bytes) const;
  LONGLONG BytesOfTime(LONGLONG time) const;
  LONG ChunkBytes() const;

  TWaveParser* FParser;
  TBCCritSec FSeekLock;
  std::unique_ptr<TWaveSeeking> FSeeking;
  std::mutex FPosLock;
  TWaveLayout FLayout;
  LONGLONG FNext = 0;   // data byte of the next sample
  LONGLONG FStart = 0;  // data byte of stream time 0
  LONGLONG FStop = 0;   // data byte to end at
  bool FDiscontinuity = true;
};

class TWaveParser : public TBCSource {
 public:
  explicit TWaveParser(IUnknown* outer = nullptr);
  ~TWaveParser() override;
  int GetPinCount() override { return 2; }
  TBCBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;

  IAsyncReader* Reader() const { return FReader; }
  void SetReader(IAsyncReader* reader);  // a reference is kept
  TWaveStream* Output() { return FOutput; }
  bool HasLayout() const { return FHasLayout; }
  void SetHasLayout(bool b) { FHasLayout = b; }

 private:
  TWaveInputPin* FInput;
  TWaveStream* FOutput;
  IAsyncReader* FReader = nullptr;
  bool FHasLayout = false;
};
