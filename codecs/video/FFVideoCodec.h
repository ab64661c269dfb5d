#pragma once
// The program's own video decoder filter: one compressed-video input, one uncompressed output in
// the colour space downstream accepts (or pictures handed straight to a paired video
// transform), one decoder wrapper per input type.
#include "pipeline/factory/BuiltInClassIds.h"
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include "codecs/video/BaseVideoCodec.h"
#include "codecs/video/VideoCodecCandidates.h"
#include "codecs/link/DecodedPictureLink.h"
#include "platform/dshow/BCTransform.h"
#include "platform/dshow/FormatBlocks.h"
#include "video/picture/YV12Image.h"
#include "codecs/link/VideoMediaTypes.h"
#include "codecs/link/VideoOptions.h"

class TPostProcessor;
class TVideoMemAllocator;
class TVideoTransformOutputPin;
class TFFVideoCodec;
class TFastDIB;
class TBCSubpicInputPin;


struct IZuvVideoCodec : IUnknown {
  static constexpr GUID iid = "{BB1DCFC8-6A7C-4BE8-AE35-79E7E4ECA14A}"_guid;
  virtual TFFVideoCodec* GetBaseFilter() = 0;
};


// The sleep of the buffer retries, replaceable in tests.
extern void (*VideoCodecSleep)(DWORD ms);

class TFFVideoCodec : public TBCTransformFilter,
                      public IZuvVideoCodec,
                      public IDecodedPictureSource,
                      public IVideoDelever,
                      public IAMStreamSelect {
 public:
  TFFVideoCodec(const QString& objectName, bool allCodec, IUnknown* outer = nullptr);
  ~TFFVideoCodec() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // TBCTransformFilter
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) override;
  HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT StartStreaming() override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) override;
  HRESULT BreakConnect(PIN_DIRECTION dir) override;
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

  // IZuvVideoCodec
  TFFVideoCodec* GetBaseFilter() override { return this; }
  // IDecodedPictureSource
  void PairPictureSink(IDecodedPictureSink* sink) override { FZuvTrans = sink; }
  void PictureAspect(std::uint32_t& x, std::uint32_t& y) override { x = FPictAspectRatioX, y = FPictAspectRatioY; }
  bool DecodedQuants(TDecodedQuants& quants) override;
  QString InputFourCC() override { return FVidFourCC; }
  std::int32_t PicturesDecoded() override { return FFrameCnt; }
  std::int64_t InputBytes() override { return FInputSumSize; }
  // IVideoDelever
  HRESULT SendSample(TBaseVideoCodec* curr, PAVPicture pic, bool incTime, std::int32_t ww, std::int32_t hh,
                     std::int32_t arx, std::int32_t ary, std::int64_t stime, std::int64_t etime) override;
  HRESULT RepeatSample() override;
  IMediaSample* GetSample() override { return FInMS; }
  std::int64_t GetStartTime() override { return FStartRT; }
  const AM_MEDIA_TYPE* GetInputMediaType() override;
  // IAMStreamSelect: the MPEG-2 wrapper's deinterlacing modes.
  HRESULT Count(DWORD* pcStreams) override;
  HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, WCHAR** ppszName,
               IUnknown** ppObject, IUnknown** ppUnk) override;
  HRESULT Enable(LONG lIndex, DWORD dwFlags) override;

  // "(" + codec text + "-" + the decoder library's file name + ")"; without a decoder only the text.
  QString GetCodecInfo() const;
  double GetFPSRate();
  // A preview picture of another position (100 ns) from the splitter's own reading position and
  // a private decoder; nil when none can be had. Kept until the next request or the filter goes.
  TFastDIB* GetPosThumbnail(std::int64_t llTime);
  HRESULT CheckOutputType(const AM_MEDIA_TYPE* mt, bool apply);
  HRESULT SelectDecoder(const AM_MEDIA_TYPE* mt);
  std::uint32_t CodecIdOfFourCC(bool anyCodec, std::uint32_t fourcc, QString& name);
  // Decoder candidates of the selection, in order (tests replace them).
  void SetDecoderCandidates(std::vector<TVideoCodecCandidate> candidates) { FCandidates = std::move(candidates); }
  TVideoMemAllocator* MyAllocator() const { return FMyAllocator; }

  std::atomic<bool> FAboutToFlash{false};
  std::atomic<bool> FIsQueue{false};  // the option reload writes it while samples are delivered
  std::unique_ptr<std::uint8_t[]> Fleadbytes;
  std::int32_t Fleadbytescnt = 0;
  std::int32_t FoutDx = 0, FoutDy = 0;
  std::int32_t Fforcedfieldtype = 0;
  std::uint32_t FCodecId = 0;
  bool FIsMPEGx = false;
  std::uint32_t FFourceCC = 0;
  bool FUseVIH2 = false;
  std::uint32_t FBitRate = 0, FBitErrorRate = 0;
  std::atomic<std::int64_t> FTimePerFrame{0};  // re-estimated while samples flow, read by the preview
  bool FOptionCodecs[81] = {};
  TTransOutputMediaType FOutputMediaType = moUnknown;
  std::int32_t FSignOutHeight = 0;
  std::vector<TTransOutputMediaType> FColorSpaceList;
  IDecodedPictureSink* FZuvTrans = nullptr;  // the paired transform, not owned
  std::int32_t FSegmentFrameCnt = 0, FFrameCnt = 0;
  std::int64_t FframeTimeStart = 0, FframeTimeStop = 0;
  std::int64_t FMPEGFrameTime = 0;
  std::int64_t FSuccessFrameTime = 0;
  std::int64_t FCorrectTime = kNoTime;
  IMediaSample* FInMS = nullptr;
  IMediaSample* FOutMS = nullptr;
  std::unique_ptr<TPostProcessor> FPProcessor;
  bool FFirstTrans = true;
  bool FIsOverlayMixer = false;
  std::int64_t FInputSumSize = 0;
  bool FAllCodec = false;
  TBCCritSec FOutLock;
  std::unique_ptr<TBCSubpicInputPin> FSubpicInputPin;
  TVideoMemAllocator* FMyAllocator = nullptr;
  std::int64_t FStartRT = 0;
  bool FOutVIH2Header = false;
  bool FForceReconnect = false;
  PYV12Image FImage = nullptr;
  std::vector<std::unique_ptr<TBaseVideoCodec>> FFreeObject;
  std::int64_t FCalAvgStartTime = 0;
  std::int32_t FCalAvgFrameCount = 0;
  TBCMediaType FmtIn;  // the accepted input type, whole
  BYTE FmtInFormat[1024] = {};
  HRESULT FFrameTimeOk = S_OK;
  std::function<void(IMediaSample*)> FOnClipInputStream;
  // Called on the streaming thread with each delivered picture (FTempImg) while set; set and
  // called under FCaptureLock, so a caller on another thread may set or clear them at any time.
  std::function<void(TFFVideoCodec*)> FMainCaptureCallBack, FClipCaptureCallBack;
  std::mutex FCaptureLock;
  void SetMainCaptureCallBack(std::function<void(TFFVideoCodec*)> callback);
  std::int32_t FAVIdx = 0, FAVIdy = 0;
  QString FVidFourCC;
  std::uint32_t FPictAspectRatioX = 0, FPictAspectRatioY = 0;
  std::unique_ptr<TBaseVideoCodec> FDecoder;
  class TFFThumbnail* FThumbnail = nullptr;  // made on the first preview request, one reference
  double FAVIfps = 0;
  TYV12Image FTempImg;
  std::int32_t FTempChromaStride = 0;
  const TAVPicture* FDeepSource = nullptr;  // the 10-bit picture the sample's copy reduces
  bool FIsDXVA2Mode = false;
  std::uint32_t FPlayFrameCount = 0, FPrivFrameCount = 0;
  std::uint32_t FPlayClockTick = 0;
  double FFPSRate = 0;
  bool FGeFYV12Fix = false;
  bool FDraining = false;  // the decoder hands out what it holds at the end of the stream

  // Input, output and the DVD sub-picture input.
  int GetPinCount() override { return 3; }
  TBCBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
  TBCSubpicInputPin* SubpicInputPin();

 protected:
  void CreatePins() override;

 private:
  void ReadSettings();
  HRESULT PrepareOutputSample(bool unlock);
  bool DeliverPicture(PAVPicture pic, bool incTime, std::int64_t stime, std::int64_t etime);
  void FillOutputSample();
  // 10-bit pictures: whether the output sample's copy can bring them to 8 bits, and otherwise
  // their 8-bit form in FImage (FTempImg pointed at it).
  bool ReducesIntoSample() const;
  // The sample is filled from the 10-bit picture itself: rounded in its copy (planar), or rounded
  // and packed a strip at a time (YUY2).
  bool FillsFromDeepPicture() const;
  bool HasCaptureCallBacks();
  void ReduceIntoImage(const TAVPicture& pic);
  HRESULT ReconnectOutput(std::int32_t w, std::int32_t h, bool force);
  void ResetStreamState();
  void FeedSequenceHeader();
  HRESULT AbortStream(HRESULT hr);
  void DropOutputSample();
  bool ReadFormatBlock(const AM_MEDIA_TYPE* mt, bool connected, BITMAPINFOHEADER& bmi, bool& haveBmi,
                       std::int64_t& avgTimePerFrame, HRESULT& result);
  void CreateDecoder(const AM_MEDIA_TYPE* mt, HRESULT& result);
  void RefreshOutputType();
  TVideoTransformOutputPin* VideoOutputPin();

  std::vector<TVideoCodecCandidate> FCandidates;
};

// The class factory entry: a new filter with one reference.
HRESULT CreateFFVideoCodec(IUnknown* outer, REFIID riid, void** ppv);
