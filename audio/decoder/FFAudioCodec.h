#pragma once
#include "audio/effects/HeadphoneHrtf.h"
#include "audio/effects/SurroundStages.h"
// The program's own audio decoder filter: compressed or raw audio in, PCM out in the speaker
// layout of the chosen output mode, through one decoder wrapper per input type.
#include "pipeline/factory/BuiltInGraphFilter.h"
#include <QString>
#include <memory>
#include <vector>
#include "audio/transform/AudioMixer.h"
#include "audio/transform/DspBitrateConverter.h"
#include "audio/transform/ReSampler.h"
#include "codecs/audio/BaseAudioCodec.h"
#include "platform/dshow/BCTransform.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/UninitialisedAllocator.h"

class TAudioMemAllocator;
class TLibAVCodecAudio;
class TFFAudioCodec;


struct IZuvAudioCodec : IUnknown {
  static constexpr GUID iid = "{CAE51D40-5055-4697-804B-2085B111F518}"_guid;
  virtual TFFAudioCodec* GetBaseFilter() = 0;
};

// The audio codec ids the filter converts itself or frames itself.
inline constexpr std::uint32_t kAudioIdLPCM = 0x250001;
inline constexpr std::uint32_t kAudioIdAC3 = 86019, kAudioIdEAC3 = 86057, kAudioIdTrueHD = 86061,
                               kAudioIdMLP = 86045, kAudioIdDTS = 86020;

class TFFAudioCodec : public TBCTransformFilter, public IAudioDelever, public IZuvAudioCodec {
 public:
  // The output is AC-3 made by the encoder (the digital output).
  bool EncodesAC3() const { return FAC3Encoder != nullptr; }
  TFFAudioCodec(const QString& objectName, bool allCodec, REFCLSID clsid, IUnknown* outer = nullptr);
  ~TFFAudioCodec() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) override;
  HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT StartStreaming() override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) override;
  HRESULT CheckConnect(PIN_DIRECTION dir, IPin* pPin) override;
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

  // IAudioDelever
  IMediaSample* GetSample() override { return FmsIn; }
  void SetMediaTime(std::int64_t t) override { FSampleTime = t; }
  // IZuvAudioCodec
  TFFAudioCodec* GetBaseFilter() override { return this; }

  QString GetCodecInfo() const;
  QString GetCodecTag() const { return QStringLiteral("(0x") + FAudioTagStr + QStringLiteral(") "); }
  int GetOutMode() const { return FSetOutMode; }
  void SetOutMode(int mode);
  void LoadSpeaker();
  void SaveSpeaker();
  TAudioMemAllocator* MyAllocator() const { return FMyAllocator; }

  bool FOptionCodecs[44] = {};
  int FOutMode = 2, FOldOutMode = 2, FSetOutMode = 2;
  bool FCalMatrix = true;
  std::int64_t FSampleTime = 0;
  std::int64_t FSampleTimeRest = 0;
  bool FSampleTimeSet = false;  // of the last duration, in 100 ns / rate
  // Where the source says the sound ends (output times), asked at the first sample of a segment.
  REFERENCE_TIME FSoundEnd = -1;
  bool FSoundEndAsked = false;
  // Decode buffer; FRemainLen bytes carried over at its start. Written before it is read, so its
  // worst-case size costs memory only as far as the decoder fills it.
  std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> FDecode;
  int FRemainLen = 0;
  std::vector<std::uint8_t> FMemStream;  // bitstream accumulator
  bool FClearMemory = false;
  TBCCritSec FDecLock;
  int FOldSampleRate = 0;
  GUID FConnectSubType{};
  int FInBPS = 16, FInNumCh = 2;
  std::uint32_t FSpeakerMask[11] = {};
  int FDolbyDigitalMode = 0;
  int FAC3Bitrate = 18;
  int FOutputMode = 0;  // 0 PCM, 1 AC-3 for S/PDIF, 2 DVD LPCM
  bool FAllCodec = false;
  bool FTempConfig = false;
  QString FAudioTagStr;
  bool FNeedMediaTypeSend = false;
  TAudioMemAllocator* FMyAllocator = nullptr;
  QString FCodecStr;
  std::unique_ptr<TBaseAudioCodec> FDecoder;
  WAVEFORMATEX FInFmt{}, FOutFmt{};
  TMixer FPcmMixer;
  std::uint32_t FcodecId = 0;
  int FInRawBps = 16;
  bool FInRawFloat = false;
  bool FLoaded = false, FSwitched = false;
  int FACAudioResample = 0, FACResampleMode = 2;
  bool FACResampleUseLimit = false;
  int FACResampleLimit = 44100;
  bool FIsDisconnect = false;
  IMediaSample* FmsIn = nullptr;
  int FOutputBits = 0;  // 0 16-bit, 1 24-bit, 2 32-bit, 3 float
  TBCMediaType FmtIn;
  BYTE FmtInFormat[1024] = {};

 protected:
  void CreatePins() override;

 private:
  HRESULT Transform(IMediaSample* msIn);
  std::uint32_t LookupKey(const AM_MEDIA_TYPE* mt) const;
  bool CreateDecoder(std::uint32_t codecId, const AM_MEDIA_TYPE* mt);
  int ResampleTarget() const;
  void SetOutputLayout();
  HRESULT BuildOutputType(TBCMediaType* mt);
  HRESULT DecodeBitstream(const BYTE* data, int length, int& decoded);
  bool PassesThrough() const;
  HRESULT PassThrough(const BYTE* data, int length);
  HRESULT DecodeRaw(const BYTE* data, int length, int& decoded);
  HRESULT MixAndDeliver(int total);
  HRESULT OutputBuffer(IMediaSample*& out, BYTE*& data, bool& typeChecked);
  void FillSpeakerMask();
  int MixPiece(const std::uint8_t* in, int bytes, int inChannels, std::uint8_t* out);
  void ResetStreamState();
  HRESULT EncodeAndDeliver(const std::uint8_t* pcm, int bytes, int inChannels);
  HRESULT DeliverOutput(IMediaSample* out, LONG length, REFERENCE_TIME start, REFERENCE_TIME stop, bool stamp);

 protected:
  void CreateEncoder();

 private:

  std::vector<std::vector<float>> Fmixsample;
  std::unique_ptr<TAudioStreamResampler> FAudioReSampler;  // made when resampling first applies
  std::unique_ptr<TLibAVCodecAudio> FAC3Encoder;  // present only while encoding for the digital output
  std::vector<std::uint8_t> FAC3Stream;            // PCM waiting for a whole encoder frame
  // Output modes 18 to 21 and the LFE crossover, made on first use.
  std::unique_ptr<TDolbyDecoder> FDolbyDecoder;
  std::unique_ptr<TDolbyDecoder2> FDolbyDecoder2;
  std::unique_ptr<TAudioHeadPhone> FHeadPhone;
  std::unique_ptr<TAudioHeadPhone2> FHeadPhone2;
  std::unique_ptr<TAudioLFEcrossover> FLFECrossover;
  std::vector<std::uint8_t> FSpkStream;  // the stereo mix the matrix decoders expand
  // Turns a piece of decodedChannels into the output layout at dst: the bytes written.
  int LayoutPiece(const std::uint8_t* src, int bytes, int decodedChannels, std::uint8_t* dst);
  // The channels the output mode makes: the matrix decoders 5 and 6, the headphones 2.
  int OutputModeChannels() const;
  void ResetLayoutStages(bool done);
  int FResamplerMode = -1;
  TDCBitrateConverter FConverter;
};

HRESULT CreateFFAudioCodec(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateFFAudioCodec2(IUnknown* outer, REFIID riid, void** ppv);
// The factory of the graph builder's own candidates: the decoder or the AC-3 compressor by class id.
HRESULT CreateBuiltInAudioCodec(const TBuiltInFilterArgs& args, IBaseFilter** filter);

// The WAVE channel mask the decoder announces for a channel count.
DWORD ChannelCountMask(int channels);

// Which speaker layout (mixer mode and matrix flag) an output mode mixes to; input: the input
// layout's mode, used by output mode 0.
void OutModeToSpeakers(int outMode, int inputMode, TSpeakers& speakers);
