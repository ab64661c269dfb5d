#pragma once
// The MPEG-2 demultiplexer (CLSID_MPEG2Demultiplexer) for transport and program streams: output
// pins are made by name with a media type, and each delivers what the packet ids (or, in a
// program stream, the stream ids) mapped on it carry — the elementary stream of their PES packets
// (timed from the first time stamp of the stream), the packets themselves, or their payload.
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/Mpeg2DemuxInterfaces.h"

class TMpeg2Demultiplexer;

class TMpeg2DemuxInputPin : public TBCBaseInputPin {
 public:
  TMpeg2DemuxInputPin(TMpeg2Demultiplexer* filter, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

 private:
  TMpeg2Demultiplexer* FDemux;
};

class TMpeg2DemuxOutputPin : public TBCBaseOutputPin, public IMPEG2PIDMap, public IMPEG2StreamIdMap {
 public:
  TMpeg2DemuxOutputPin(TMpeg2Demultiplexer* filter, TBCCritSec* lock, HRESULT* phr, const QString& name, const AM_MEDIA_TYPE& mt);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;

  HRESULT MapPID(ULONG culPID, ULONG* pulPID, MEDIA_SAMPLE_CONTENT MediaSampleContent) override;
  HRESULT UnmapPID(ULONG culPID, ULONG* pulPID) override;
  HRESULT EnumPIDMap(IEnumPIDMap** pIEnumPIDMap) override;
  HRESULT MapStreamId(ULONG ulStreamId, DWORD MediaSampleContent, ULONG ulSubstreamFilterValue, int iDataOffset) override;
  HRESULT UnmapStreamId(ULONG culStreamId, ULONG* pulStreamId) override;

  void SetType(const AM_MEDIA_TYPE& mt) { FType = mt; }
  // What this pin takes of a packet; false when the id is not mapped here.
  bool Content(ULONG pid, MEDIA_SAMPLE_CONTENT& content);
  // Whether a program stream's stream id is mapped here.
  bool TakesStreamId(ULONG streamId);
  // Sends bytes downstream, in as many samples as they need; start < 0 leaves them untimed.
  void Send(const std::uint8_t* data, std::size_t size, REFERENCE_TIME start, bool discontinuity);
  // The elementary stream of each id, collected until its next PES packet starts.
  struct TPes {
    std::vector<std::uint8_t> Data;
    REFERENCE_TIME Start = -1;
    bool Open = false;
  };
  std::map<ULONG, TPes> FPes;
  bool FDiscontinuity = true;

 private:
  TMpeg2Demultiplexer* FDemux;
  TBCMediaType FType;
  std::mutex FMapLock;
  std::map<ULONG, MEDIA_SAMPLE_CONTENT> FMap;
  std::map<ULONG, DWORD> FStreamIds;
};

class TMpeg2Demultiplexer : public TBCBaseFilter, public IMpeg2Demultiplexer {
 public:
  TMpeg2Demultiplexer();
  ~TMpeg2Demultiplexer() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  HRESULT CreateOutputPin(AM_MEDIA_TYPE* pMediaType, LPWSTR pszPinName, IPin** ppIPin) override;
  HRESULT SetOutputPinMediaType(LPWSTR pszPinName, AM_MEDIA_TYPE* pMediaType) override;
  HRESULT DeleteOutputPin(LPWSTR pszPinName) override;

  // The input is connected with a program stream.
  bool TakesProgramStream() const;
  // The streaming side, called by the input pin.
  void Demux(const std::uint8_t* data, std::size_t size);
  void EndOfStream();
  void Flush();

 private:
  TMpeg2DemuxOutputPin* find(const QString& name);
  void packet(const std::uint8_t* p);
  void demuxTransport(const std::uint8_t* data, std::size_t size);
  void demuxProgram(const std::uint8_t* data, std::size_t size);
  // One whole PES packet of a program stream, to the outputs that take its stream id.
  void programPes(const std::uint8_t* p, std::size_t size);
  REFERENCE_TIME timeOf(std::int64_t pts);
  void flushPes(TMpeg2DemuxOutputPin* pin, TMpeg2DemuxOutputPin::TPes& pes);

  TBCCritSec FLock;
  std::recursive_mutex FStreamLock;  // the streaming thread's state; pins change under it too
  std::mutex FPinsLock;              // the pin list, never held while delivering
  std::unique_ptr<TMpeg2DemuxInputPin> FInput;
  std::vector<std::unique_ptr<TMpeg2DemuxOutputPin>> FOutputs;
  std::vector<std::uint8_t> FCarry;  // the start of a packet (or pack) cut by the sample's end
  std::int64_t FFirstPts = -1;
};

void RegisterMpeg2Demultiplexer();
