#pragma once
// The audio transform the main window puts in front of every audio renderer: output-format
// conversion (rate, width, speaker layout), the effect chain, the parametric equaliser, the
// reverb, the capture taps and the feed of the visualisations. Copy mode makes output samples
// of its own (pieces of at most 4096 input bytes); in-place mode works in the sample itself.
#include <atomic>
#include <memory>
#include <vector>
#include "platform/win32/UninitialisedAllocator.h"
#include "audio/dsp/DspComponents.h"
#include "audio/effects/AudioFilter.h"
#include "audio/effects/HeadphoneHrtf.h"
#include "audio/effects/SurroundStages.h"
#include "audio/transform/AudioChainHost.h"
#include "audio/transform/AudioMixer.h"
#include "audio/transform/DspBitrateConverter.h"
#include "audio/transform/ReSampler.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCTransInPlace.h"
#include "platform/dshow/MediaType.h"

struct IMediaObject;
struct IMediaObjectInPlace;

constexpr GUID CLSID_AudioTransform = "{BE27D3D9-0108-4B0A-AAC8-B365A6620EE5}"_guid;

class TAudioTransform;
struct IZuvAudioTrans : IUnknown {
  static constexpr GUID iid = "{5C189EC5-4CDA-4AEC-BB8C-6AFB762055B7}"_guid;
  virtual TAudioTransform* GetAudioTransform() = 0;
};

// Milliseconds added to every output time (the synchronisation commands change it).
extern std::atomic<int> AudioSyncDelay;
// Whether resampling may run for the current input ("AFResampleIf" can forbid it).
extern std::atomic<bool> ResampleAllowed;

// The output settings, values outside their tables counting as off, and the rate of each
// "AFResampleRate" setting (0: none).
int ResampleRateSetting();
int OutputModeSetting();
int OutputBitsSetting();
int ResampleRateOf(int setting);

// The position of each of the 18 speaker positions' bits, and the default mask of a count.
std::uint32_t SpeakerPositionBit(int position);
std::uint32_t DefaultChannelMask(int channels);
// The speaker layout of an output mode ("AFOutputMode" or the decoder's own numbers).
void OutputModeToSpeakers(int mode, TSpeakers& speakers);

class TAudioTransform : public TBCTransInPlaceFilter, public IZuvAudioTrans {
 public:
  // inplace: the mode, fixed for the filter's life.
  TAudioTransform(IUnknown* outer, HRESULT* phr, bool inplace, const char* name = "Audio Transform");
  ~TAudioTransform() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  TAudioTransform* GetAudioTransform() override { return this; }

  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* prop) override;
  HRESULT GetMediaType(int position, TBCMediaType* mediaType) override;
  HRESULT CompleteConnect(PIN_DIRECTION dir, IPin* receivePin) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  // The sound a speed change still holds goes out before the end of the stream does.
  HRESULT EndOfStream() override;
  // In-place mode's work on a sample (the base class delivers it).
  HRESULT Transform(IMediaSample* sample) override;

  // Copy and in-place: every piece of the sample through the chain, and (copy mode) out.
  HRESULT TransformSample(IMediaSample* msIn);
  // The stages over size bytes at buffer, in place; the new size.
  // Bytes the block handed to ProcessAudio may grow to (speed changes); 0: its own size.
  int FProcessCapacity = 0;
  int ProcessAudio(int mode, bool isFloat, int srate, int bps, int nch, std::uint8_t* buffer, int size, int visCount,
                   std::int64_t startTime, std::int64_t stopTime);
  void InitOutputFormat(int visCount);
  bool IsPcmFormat() const;
  int OutputFormatTag() const;

  // The visual buffer.
  void AllocVisBuffer();
  void ResetVisBuffer();
  void StoreVisSamples(const std::uint8_t* p, int len);
  const std::uint8_t* FindVisSamples(std::int64_t t, int& len) const;
  HRESULT GetVisSamples(const std::uint8_t*& p, int& len);

  bool FUseInplace;
  TBCMediaType FOutputMT;
  std::uint32_t FPcmInputSampleRate = 0;
  int FPcmInputBitsSample = 0, FPcmInputNumCh = 0;
  bool FPcmInputIsFloat = false;
  std::uint32_t FPcmSampleRate = 0;
  int FPcmBitsSample = 0, FPcmNumCH = 0;
  bool FPcmIsFloat = false;
  std::int32_t FSpeakerMask[11] = {};
  bool FEnableResampleBitrate = false;
  // The idle-video source the sound goes to (not owned). Once SetVideoSource returns, no call
  // into the one it replaced is under way.
  void SetVideoSource(IAudioSoundConsumer* source);
  std::atomic<IAudioSoundConsumer*> FVideoSource{nullptr};
  TAudioCaptureEvent FPreAudioClipEvent, FPostAudioClipEvent;
  TDSStream FDSStream;
  TAudioFilter FAudioFilter;

 protected:
  void CreatePins() override;

 private:
  HRESULT ChangeFormat(IMediaSample* msIn, int visCount);
  HRESULT Deliver(IMediaSample* msIn, const std::uint8_t* data, int size, bool first, bool processed,
                  std::int64_t start, std::int64_t stop, std::int64_t mstart, std::int64_t mstop, bool hasTimes);
  void ConvertLayoutRateWidth(std::uint8_t* block, int& size);
  void CreateEQObjects();
  void ReleaseEQObjects();
  void SetEQMediaType(const AM_MEDIA_TYPE& mt);
  void SetEQParameters();
  void ParametricEqualizer(std::uint8_t* buffer, int size);
  void Reverb(std::uint8_t* buffer, int& size, int bps, int nch, bool isFloat);
  TDCBitRate BitRateForBits(int bits) const;
  int ConvertWidth(std::uint8_t* block, int size, int fromBits, bool fromFloat, TDCBitRate to);
  bool DownstreamAccepts(const AM_MEDIA_TYPE* mt);
  void EnsureWorkBuffer(size_t bytes);
  void DeliverHeldSound();

  // Where the last processed piece ended (times before the sync delay), for what follows it.
  bool FNextTimed = false;
  std::int64_t FNextStart = 0, FNextMediaStart = 0;

  AM_MEDIA_TYPE* FToSendMT = nullptr;
  int FOldResampleRate, FOldOutputBits, FOldOutputMode;
  // Each piece is copied or cleared in before it is worked on: no bytes need clearing here.
  std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> FWorkBuffer;
  std::vector<std::uint8_t> FPcmBuffer;
  std::vector<std::uint8_t> FAligned16;  // a block at an odd address, for the 16-bit stages
  // The layout stages of output modes 17 to 20, made on first use.
  std::unique_ptr<TDolbyDecoder> FDolbyDecoder;
  std::unique_ptr<TDolbyDecoder2> FDolbyDecoder2;
  std::unique_ptr<TAudioHeadPhone> FHeadPhone;
  std::unique_ptr<TAudioHeadPhone2> FHeadPhone2;
  // The input's channels as speaker bits, for the headphone stages.
  std::vector<int> SpeakerBits(int channels) const;
  TMixer FPcmMixer;
  std::vector<std::vector<float>> Fmixsample;
  std::unique_ptr<TAudioStreamResampler> FAudioReSampler;
  int FResamplerMode = -1;
  TDCBitrateConverter FBpsCvt;
  ComPtr<IMediaObject> FEQObject[10];
  ComPtr<IMediaObjectInPlace> FEQObjectInPlace[10];
  bool FIsFirstTransform = true;
  void* FFreeVerbHan = nullptr;
  std::vector<float> FFreeverbBuffer;
  int FOldFreeverb[6] = {-1, -1, -1, -1, -1, -1};
  int FOldAC3DTSAmp = -1, AC3DTSAmp = 10000;
  int foldPitch = -1;


  std::vector<std::uint8_t> FVisBuffer;
  int FVisBufferMaxBytes = 0, fVisBufferSwap = 0, FVisModBytes = 0;
  int FVisBufferCount = 0, FVisBufferWrap = 0;
  bool fCanRollOver = false;
  int fVisBufferRollOver = 0, fVisBufferRollOverPos = 0;
  std::int64_t FVisBufferStartTime = -1;
  double FVisBufferDivider = 0;
  std::int64_t FVisBufferDelay = 0;
  bool FFirstVisRun = true;
  int FOldVisCount = 0;
  std::uint32_t FOldVisClock = 0;

  std::atomic<bool> FFlushing{false}, FPlaying{false};
  std::mutex FVisLock;  // the visual buffer against a flush
};
