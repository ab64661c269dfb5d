#pragma once
// "Transport Detect Filter": watches a tuner's transport stream on its way to the MPEG-2
// demultiplexer, finds the packet ids that carry MPEG video and audio, maps the first video and
// the lowest audio one onto the demultiplexer's outputs and lists every stream for the user's
// choice. A tuner event starts the detection over.
#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCTransInPlace.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/Mpeg2DemuxInterfaces.h"
#include "platform/dshow/TunerInterfaces.h"
#include "sources/tv/TransportPacket.h"

inline constexpr GUID CLSID_TransportDetectFilter = "{B8532209-3F6B-4CEF-ADCF-E640C7F7A3B7}"_guid;

class TTransportDetectFilter : public TBCTransInPlaceFilter, public IAMTunerNotification, public IAMStreamSelect {
 public:
  TTransportDetectFilter();
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckInputType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT Transform(IMediaSample* pSample) override;
  HRESULT BreakConnect(PIN_DIRECTION dir) override;

  // IAMStreamSelect: the video streams found, then the audio streams.
  HRESULT Count(DWORD* pcStreams) override;
  HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, WCHAR** ppszName,
               IUnknown** ppObject, IUnknown** ppUnk) override;
  HRESULT Enable(LONG lIndex, DWORD dwFlags) override;
  // IAMTunerNotification: the channel changed.
  HRESULT OnEvent(AMTunerEventType event) override;

  // Detection stops after this many bytes since creation or the last tuner event.
  static constexpr std::int64_t DetectLimit = 52428800;

 private:
  struct TStream {
    QString Name;
    ULONG PID;
  };
  void findMaps();
  void examine(const TTransportPacket& packet);
  static int find(const std::vector<TStream>& list, ULONG pid);
  static void remap(IMPEG2PIDMap* map, ULONG from, ULONG to, bool unmapFirst);

  TTransportPacket FPacket;
  ComPtr<IMPEG2PIDMap> FVideoMap, FAudioMap;
  std::vector<TStream> FVideoList, FAudioList;
  int FVideoIndex = -1, FAudioIndex = -1;
  std::int64_t FDetectedSize = 0;
  std::recursive_mutex FMyLock;
};
