/*
 * Sets up the audio transform around its work per sample: it checks and offers media types, asks
 * for buffers, follows state changes and flushes, and runs the ten-band parametric equaliser.
 * CheckInputType records the input's format and speaker positions, GetMediaType derives the output
 * type from the input type and the settings and prepares the mixer, and InitOutputFormat copies
 * FOutputMT into the FPcm fields that the later stages read. Copy mode enters through Receive and
 * in-place mode through Transform, and both end in TransformSample. The visual buffer is shared
 * with flushing and stopping, so its state changes under FVisLock, which is not recursive.
 */
#include "audio/transform/AudioTransform.h"

#include <algorithm>
#include <cstring>
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dsound/ParamEq.h"

std::atomic<int> AudioSyncDelay{0};
std::atomic<bool> ResampleAllowed{false};

namespace {
TAudioChainHost gNoHost;
std::atomic<TAudioChainHost*> gHost{nullptr};

// The index is the position number stored in FSpeakerMask, and it is not the bit number: position
// 6 is 0x100 and position 9 is 0x40.
constexpr std::uint32_t kSpeakerBits[18] = {0x1,   0x2,   0x4,    0x8,    0x10,   0x20,    0x100,   0x200,   0x400,
                                            0x40,  0x80,  0x800,  0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000};

// Zero means the mode has no mask of its own; GetMediaType then takes DefaultChannelMask of the
// channel count. Mode 17 gives 0x37, five bits for its five channels, and mode 18 gives 0x3F, six
// bits for six.
std::uint32_t modeMask(int mode) {
  static constexpr std::uint32_t kMasks[21] = {0,    0,     0,    0x7,  0x103, 0x107, 0x33, 0x37, 0xC, 0xB, 0xF,
                                               0x10B, 0x10F, 0x3B, 0x3F, 0,     0,     0x37, 0x3F, 0,   0};
  return mode >= 0 && mode <= 20 ? kMasks[mode] : 0;
}

// Copies the block out rather than casting the pointer. A 16-byte PCM block lacks cbSize, so wf is
// cleared first and cbSize then reads as 0. On failure wf keeps what it held.
bool readWave(const AM_MEDIA_TYPE* mt, WAVEFORMATEX& wf) {
  if (!mt || !mt->pbFormat || mt->cbFormat < 16) return false;
  wf = WAVEFORMATEX{};
  std::memcpy(&wf, mt->pbFormat, std::min<size_t>(mt->cbFormat, sizeof wf));
  return true;
}

// Integer PCM or float by tag or extensible sub-format; isFloat reports which.
bool pcmOrFloat(const AM_MEDIA_TYPE* mt, bool* isFloat) {
  WAVEFORMATEX wf;
  if (!readWave(mt, wf)) return false;
  if (wf.wFormatTag == 1 || wf.wFormatTag == 3) {
    if (isFloat) *isFloat = wf.wFormatTag == 3;
    return true;
  }
  // An extensible tag on a block too short to hold the sub-format counts as neither PCM nor float.
  // isFloat is not written on that path, so callers set it to false beforehand.
  if (wf.wFormatTag == 0xFFFE && mt->cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
    WAVEFORMATEXTENSIBLE x;
    std::memcpy(&x, mt->pbFormat, sizeof x);
    if (x.SubFormat == KSDATAFORMAT_SUBTYPE_PCM || x.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) {
      if (isFloat) *isFloat = x.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
      return true;
    }
  }
  return false;
}
}  // namespace

int ResampleRateSetting() { return AFResampleRate >= 1 && AFResampleRate <= 8 ? AFResampleRate : 0; }
int OutputModeSetting() { return AFOutputMode >= 1 && AFOutputMode <= 20 ? AFOutputMode : 0; }
int OutputBitsSetting() { return AFOutputBits >= 1 && AFOutputBits <= 4 ? AFOutputBits : 0; }
int ResampleRateOf(int setting) {
  static constexpr int kRates[9] = {0, 44100, 48000, 96000, 22050, 24000, 11025, 12000, 8000};
  return setting >= 0 && setting <= 8 ? kRates[setting] : 0;
}

// With no host set, the fallback object answers, so callers can use the reference without a null
// test. The host is held as a plain pointer and is not owned.
TAudioChainHost& AudioChainHost() {
  TAudioChainHost* h = gHost.load();
  return h ? *h : gNoHost;
}
void SetAudioChainHost(TAudioChainHost* host) { gHost = host; }

std::uint32_t SpeakerPositionBit(int position) { return position >= 0 && position < 18 ? kSpeakerBits[position] : 0; }

// Each mask has exactly as many bits as its count (7 gives 0x70F, seven bits), so CheckInputType
// finds a position for every channel when it falls back to one of these.
std::uint32_t DefaultChannelMask(int channels) {
  static constexpr std::uint32_t kMasks[9] = {0, 0x4, 0x3, 0x103, 0x33, 0x37, 0x3F, 0x70F, 0x63F};
  return channels >= 1 && channels <= 8 ? kMasks[channels] : 0;
}

// Modes 8 to 14 move up by one, so mode 8 selects the mixer's layout 9. Modes 17 to 20 land in the
// last branch as plain stereo: 17 and 18 are expanded from that stereo later, and 19 and 20 do not
// go through the mixer at all.
void OutputModeToSpeakers(int mode, TSpeakers& speakers) {
  if (mode >= 1 && mode <= 7) speakers.set_mode(mode, 0);
  else if (mode >= 8 && mode <= 14) speakers.set_mode(mode + 1, 0);
  else if (mode == 15) speakers.set_mode(2, 1);
  else if (mode == 16) speakers.set_mode(2, 3);
  else speakers.set_mode(2, 0);
}

// The old settings start equal to the current ones, so the first sample sees no settings change;
// its format setup is triggered by FPcmSampleRate still being 0.
TAudioTransform::TAudioTransform(IUnknown* outer, HRESULT* phr, bool inplace, const char* name)
    : TBCTransInPlaceFilter(name, outer, CLSID_AudioTransform, phr, true),
      FUseInplace(inplace),
      FOldResampleRate(AFResampleRate),
      FOldOutputBits(AFOutputBits),
      FOldOutputMode(AFOutputMode) {
  // This value is shared by the whole process, so a new filter also clears a delay set while an
  // earlier one was playing.
  AudioSyncDelay = 0;
  FBpsCvt.SetEnabled(true);
  Fmixsample.resize(10);
  CreateEQObjects();
}

TAudioTransform::~TAudioTransform() {
  ReleaseEQObjects();
  if (FFreeVerbHan)
    if (auto close = reinterpret_cast<void (*)(void*)>(PProcBindings().close_revmodel)) close(FFreeVerbHan);
  DeleteMediaType(FToSendMT);
}

HRESULT TAudioTransform::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IZuvAudioTrans::iid) return GetInterface(static_cast<IZuvAudioTrans*>(this), ppv);
  return TBCTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

void TAudioTransform::CreatePins() {
  if (FUseInplace) TBCTransInPlaceFilter::CreatePins();
  else TBCTransformFilter::CreatePins();
}

// FPcmIsFloat covers a type that is marked as float by its subtype while its format block does not
// say so.
bool TAudioTransform::IsPcmFormat() const {
  bool f = false;
  return pcmOrFloat(&FOutputMT, &f) || FPcmIsFloat;
}

// Reduces an extensible format to 1 or 3, so callers need not look at sub-formats. Other tags come
// back as they are, which makes TransformSample pass that sound through unprocessed; 0 means there
// is no format block.
int TAudioTransform::OutputFormatTag() const {
  WAVEFORMATEX wf;
  if (!readWave(&FOutputMT, wf)) return 0;
  bool isFloat = false;
  if (pcmOrFloat(&FOutputMT, &isFloat)) return isFloat ? 3 : 1;
  return wf.wFormatTag;
}

// Besides answering, this stores the accepted format in the FPcm fields, so they describe the last
// type that passed. The tests come first, so a refused type leaves the fields alone.
HRESULT TAudioTransform::CheckInputType(const AM_MEDIA_TYPE* mtIn) {
  if (!mtIn) return E_POINTER;
  WAVEFORMATEX wf{};
  const bool wave = mtIn->formattype == FORMAT_WaveFormatEx && readWave(mtIn, wf);
  if (wave && wf.nChannels > 2 && wf.wFormatTag != 0xFFFE) return VFW_E_INVALIDMEDIATYPE;
  if (!IsPCMAudioBits(mtIn) || !wave) return E_FAIL;
  FPcmNumCH = FPcmInputNumCh = wf.nChannels;
  FPcmBitsSample = FPcmInputBitsSample = wf.wBitsPerSample;
  FPcmInputSampleRate = wf.nSamplesPerSec;
  bool isFloat = false;
  pcmOrFloat(mtIn, &isFloat);
  FPcmInputIsFloat = mtIn->subtype == MEDIASUBTYPE_IEEE_FLOAT || wf.wFormatTag == 3 || (wf.wFormatTag == 0xFFFE && isFloat);
  // Resampling may run unless it is limited to rates below a threshold.
  const bool allowed = !(AFResampleIf && int(wf.nSamplesPerSec) >= AFResampleIfVal);
  ResampleAllowed = allowed;
  std::uint32_t mask = 0;
  if (wf.wFormatTag == 0xFFFE && mtIn->cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
    WAVEFORMATEXTENSIBLE x;
    std::memcpy(&x, mtIn->pbFormat, sizeof x);
    mask = x.dwChannelMask;
  }
  if (!mask) mask = DefaultChannelMask(wf.nChannels);
  // An entry of -1 means the channel has no known position; SpeakerBits turns it into 0.
  std::fill(std::begin(FSpeakerMask), std::end(FSpeakerMask), -1);
  int channel = 0;
  // Channels take the set positions in ascending order. Mask 0x33 with four channels gives 0, 1,
  // 4, 5 and leaves the rest at -1. The limit of 11 is the size of FSpeakerMask.
  for (int position = 0; position < 18 && channel < wf.nChannels && channel < 11; ++position)
    if (mask & kSpeakerBits[position]) FSpeakerMask[channel++] = position;
  return S_OK;
}

HRESULT TAudioTransform::CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) {
  if (!mtIn || !mtOut) return E_POINTER;
  return IsPCMAudioBits(mtIn) && IsPCMAudioBits(mtOut) ? S_OK : E_FAIL;
}

// Offers a single type: the input's, altered by the settings in force. ChangeFormat calls it too,
// so the mixer preparation below also happens in mid-stream.
HRESULT TAudioTransform::GetMediaType(int position, TBCMediaType* mediaType) {
  if (FUseInplace || !InputPin() || !InputPin()->IsConnected() || !mediaType) return E_UNEXPECTED;
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *mediaType = InputPin()->CurrentMediaType();
  const int rateSetting = ResampleRateSetting(), bitsSetting = OutputBitsSetting(), modeSetting = OutputModeSetting();
  const bool resample = rateSetting > 0 && ResampleAllowed;
  bool isFloat = false;
  if (!(resample || bitsSetting > 0 || modeSetting > 0) || AudioChainHost().UseAudioCodecKind() != 1 ||
      !mediaType->pbFormat || !pcmOrFloat(mediaType, &isFloat))
    return S_OK;
  // Lets TransformSample run ConvertLayoutRateWidth. The return above leaves the flag as it was.
  FEnableResampleBitrate = true;
  WAVEFORMATEX wf;
  readWave(mediaType, wf);
  if (resample) wf.nSamplesPerSec = DWORD(ResampleRateOf(rateSetting));
  wf.nBlockAlign = WORD(wf.nChannels * wf.wBitsPerSample / 8);
  wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
  std::uint32_t mask = 0;
  if (wf.wFormatTag == 0xFFFE && mediaType->cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
    WAVEFORMATEXTENSIBLE x;
    std::memcpy(&x, mediaType->pbFormat, sizeof x);
    mask = x.dwChannelMask;
  }
  // Writes the new rate into the existing block, keeping its length, tag and sub-format. That is
  // enough when neither width nor layout changes.
  std::memcpy(mediaType->pbFormat, &wf, std::min<size_t>(mediaType->cbFormat, sizeof wf));
  if (bitsSetting <= 0 && modeSetting <= 0) return S_OK;
  if (modeSetting > 0) {
    // The output layout first: the matrix is computed from both layouts.
    FPcmMixer.Fin_mode.set_mode(ChannelsToSpeakerMode(std::min<int>(wf.nChannels, 6)), 0);
    OutputModeToSpeakers(modeSetting, FPcmMixer.Fout_mode);
    FPcmMixer.calc_matrix();
    FPcmMixer.reset();
    // In modes 17 and 18 the mixer yields stereo that a decoder expands afterwards, so the channel
    // count announced downstream is not the mixer's.
    wf.nChannels = WORD(modeSetting == 17 ? 5 : modeSetting == 18 ? 6 : FPcmMixer.Fout_mode.nchans());
    mask = modeMask(modeSetting);
  }
  if (bitsSetting > 0) wf.wBitsPerSample = WORD(bitsSetting == 1 ? 16 : bitsSetting == 2 ? 24 : 32);
  // Both derived fields follow the final width and channel count. Six channels at 24 bits make 18
  // bytes per frame, and 864000 bytes per second at 48000.
  wf.nBlockAlign = WORD(wf.nChannels * wf.wBitsPerSample / 8);
  wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
  if (wf.wBitsPerSample <= 16 && wf.nChannels <= 2) {
    wf.wFormatTag = 1;
    wf.cbSize = 0;  // a plain PCM block has no extra bytes
    mediaType->SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
    return S_OK;
  }
  WAVEFORMATEXTENSIBLE x{};
  x.Format = wf;
  x.Format.wFormatTag = 0xFFFE;
  // The size of what an extensible block adds: 40 bytes in all less the 18 of WAVEFORMATEX.
  x.Format.cbSize = 22;
  x.SubFormat = bitsSetting == 4 ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM;
  x.Samples.wValidBitsPerSample = wf.wBitsPerSample;
  x.dwChannelMask = mask ? mask : DefaultChannelMask(wf.nChannels);
  mediaType->SetFormat(reinterpret_cast<const BYTE*>(&x), sizeof x);
  return S_OK;
}

HRESULT TAudioTransform::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* prop) {
  if (!alloc || !prop) return E_POINTER;
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES request{};
  if (FUseInplace) {
    IMemAllocator* in = TIPInput()->PeekAllocator();
    if (in) {
      const HRESULT hr = in->GetProperties(&request);
      if (FAILED(hr)) return hr;
    }
  } else {
    IMemAllocator* in = nullptr;
    const HRESULT hr = InputPin()->GetAllocator(&in);
    if (FAILED(hr)) return hr;
    in->GetProperties(&request);
    // GetAllocator handed over a reference, which is given back here; the pointer that
    // PeekAllocator returns in the other branch is borrowed.
    in->Release();
  }
  if (IsPCMAudioBits(&InputPin()->CurrentMediaType())) {
    // Conversions and speed changes can make a block larger than its input, so the upstream sizes
    // do not serve for PCM. Deliver enlarges the buffers if a block still does not fit.
    request.cBuffers = 8;
    request.cbBuffer = 2304000;
    request.cbAlign = 1;
  }
  // Zeros remain when there was no upstream allocator to ask, so each value is raised to at least
  // 1.
  request.cBuffers = std::max<LONG>(request.cBuffers, 1);
  request.cbBuffer = std::max<LONG>(request.cbBuffer, 1);
  request.cbAlign = std::max<LONG>(request.cbAlign, 1);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = alloc->SetProperties(&request, &actual);
  if (FAILED(hr)) return hr;
  // SetProperties may succeed and still grant less than was asked, which counts as a failure here.
  if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer || actual.cbAlign < request.cbAlign)
    return E_FAIL;
  return S_OK;
}

HRESULT TAudioTransform::CompleteConnect(PIN_DIRECTION dir, IPin* receivePin) {
  if (FUseInplace) {
    if (!GetFilterGraph()) return VFW_E_NOT_IN_GRAPH;
    return TBCTransInPlaceFilter::CompleteConnect(dir, receivePin);
  }
  const HRESULT hr = TBCTransformFilter::CompleteConnect(dir, receivePin);
  // Makes the next visual window begin at its first sample's own time rather than one block
  // earlier.
  if (dir == PINDIR_OUTPUT && InputPin()->IsConnected() && OutputPin()->IsConnected()) FFirstVisRun = true;
  return hr;
}

HRESULT TAudioTransform::Receive(IMediaSample* sample) {
  if (FUseInplace) return TBCTransInPlaceFilter::Receive(sample);
  AM_SAMPLE2_PROPERTIES* const props = InputPin()->SampleProps();
  // Anything that is not media data goes downstream untouched.
  if (props->dwStreamId != AM_STREAM_MEDIA) return OutputPin()->Deliver(sample);
  return TransformSample(sample);
}

HRESULT TAudioTransform::Transform(IMediaSample* sample) { return TransformSample(sample); }

HRESULT TAudioTransform::BeginFlush() {
  // Set before anything else, so GetVisSamples and DeliverHeldSound give up while the flush runs.
  // The caller must not hold FVisLock, which is taken below.
  FFlushing = true;
  {
    // Waits for a visual-buffer write in progress.
    std::lock_guard<std::mutex> l(FVisLock);
    ResetVisBuffer();
  }
  FAudioFilter.dsp_Flush(UseEqulizer, false, AudioLowPassCutoff < 10000, AudioHighPassCutoff > 1);
  if (FDolbyDecoder) FDolbyDecoder->flush();
  if (FDolbyDecoder2) FDolbyDecoder2->flush();
  if (FHeadPhone) FHeadPhone->flush();
  return TBCTransInPlaceFilter::BeginFlush();
}

// The input pin calls this under the receive lock, as it does Receive.
HRESULT TAudioTransform::EndOfStream() {
  DeliverHeldSound();
  return TBCTransInPlaceFilter::EndOfStream();
}

HRESULT TAudioTransform::EndFlush() {
  const HRESULT hr = TBCTransInPlaceFilter::EndFlush();
  // Cleared after the base class has finished, so no visual samples are looked up during the
  // flush.
  FFlushing = false;
  return hr;
}

HRESULT TAudioTransform::Run(REFERENCE_TIME tStart) {
  FPlaying = true;
  return TBCTransInPlaceFilter::Run(tStart);
}

HRESULT TAudioTransform::Pause() {
  FPlaying = false;
  return TBCTransInPlaceFilter::Pause();
}

HRESULT TAudioTransform::Stop() {
  FPlaying = false;
  {
    // The scope ends before the base class's Stop, which waits for the receive lock: the streaming
    // thread holding that lock may itself be waiting for FVisLock.
    std::lock_guard<std::mutex> l(FVisLock);
    FVisBufferCount = 0;
    FVisBufferStartTime = 0;
  }
  return TBCTransInPlaceFilter::Stop();
}

void TAudioTransform::InitOutputFormat(int visCount) {
  {
    std::lock_guard<std::mutex> l(FVisLock);
    ResetVisBuffer();
    fCanRollOver = false;
    fVisBufferRollOver = fVisBufferRollOverPos = 0;
  }
  WAVEFORMATEX wf;
  // Without a wave format the FPcm fields keep their values; if the rate is still 0,
  // TransformSample tries again with the next sample.
  if (!readWave(&FOutputMT, wf)) return;
  FPcmSampleRate = wf.nSamplesPerSec;
  FPcmNumCH = wf.nChannels;
  FPcmBitsSample = wf.wBitsPerSample;
  bool isFloat = false;
  pcmOrFloat(&FOutputMT, &isFloat);
  FPcmIsFloat = FOutputMT.subtype == MEDIASUBTYPE_IEEE_FLOAT || wf.wFormatTag == 3 || (wf.wFormatTag == 0xFFFE && isFloat);
  FAudioFilter.AllocateBuffer(int(FPcmSampleRate), FPcmNumCH, FPcmBitsSample);
  FAudioFilter.dsp_Flush(true, true, true, true);
  // The layout stages start again with the new format.
  if (FDolbyDecoder) FDolbyDecoder->done();
  if (FDolbyDecoder2) FDolbyDecoder2->done();
  if (FHeadPhone) FHeadPhone->done();
  if (FHeadPhone2) FHeadPhone2->done();
  // New objects carry no type or parameters. The two flags below make ParametricEqualizer set both
  // before its next block, the type first.
  CreateEQObjects();
  EQParamsChanged = true;
  FIsFirstTransform = true;
  FDSStream.Frequency = int(FPcmSampleRate);
  FDSStream.Channels = FPcmNumCH;
  FDSStream.Bits = FPcmBitsSample;
  FDSStream.Float = FPcmIsFloat ? -1 : 0;
  AudioChainHost().VisualPluginsInit(FDSStream);
  if (FVideoSource || visCount > 0) {
    std::lock_guard<std::mutex> l(FVisLock);
    AllocVisBuffer();
    ResetVisBuffer();
  }
}

void TAudioTransform::SetVideoSource(IAudioSoundConsumer* source) {
  // ProcessAudio calls the source with this lock held, so taking it waits for a call in progress.
  // A source must therefore not call this method from within its own callback.
  std::lock_guard<std::mutex> l(FVisLock);
  FVideoSource = source;
}

// ---- the parametric equaliser objects ----

void TAudioTransform::ReleaseEQObjects() {
  for (int i = 0; i < 10; ++i) {
    FEQObjectInPlace[i] = nullptr;
    FEQObject[i] = nullptr;
  }
}

// A band whose object cannot be made stays null, and the loops over the bands skip it. Attach
// takes over the reference from the creating call without adding one.
void TAudioTransform::CreateEQObjects() {
  RegisterParamEqEffect();
  ReleaseEQObjects();
  for (int i = 0; i < 10; ++i) {
    IMediaObject* obj = nullptr;
    if (FAILED(CoCreateInstance(GUID_DSFX_STANDARD_PARAMEQ, nullptr, CLSCTX_INPROC, IMediaObject::iid,
                                reinterpret_cast<void**>(&obj))) ||
        !obj)
      continue;
    FEQObject[i].Attach(obj);
    IMediaObjectInPlace* inplace = nullptr;
    if (SUCCEEDED(obj->QueryInterface(IMediaObjectInPlace::iid, reinterpret_cast<void**>(&inplace))) && inplace)
      FEQObjectInPlace[i].Attach(inplace);
  }
}

void TAudioTransform::SetEQMediaType(const AM_MEDIA_TYPE& mt) {
  for (int i = 0; i < 10; ++i) {
    if (!FEQObject[i]) continue;
    // A band that refuses the format is dropped until InitOutputFormat creates the objects again.
    if (FAILED(FEQObject[i]->SetInputType(0, &mt, 0)) || FAILED(FEQObject[i]->SetOutputType(0, &mt, 0))) {
      FEQObjectInPlace[i] = nullptr;
      FEQObject[i] = nullptr;
    }
  }
}

void TAudioTransform::SetEQParameters() {
  if (!UseEqulizer) return;
  static constexpr float kCenters[10] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
  for (int i = 0; i < 10; ++i) {
    if (!FEQObject[i]) continue;
    IDirectSoundFXParamEq* eq = nullptr;
    if (FAILED(FEQObject[i]->QueryInterface(IDirectSoundFXParamEq::iid, reinterpret_cast<void**>(&eq))) || !eq) continue;
    DSFXParamEq p;
    p.fCenter = kCenters[i];
    // The bandwidth scales inversely with the sample rate: 18 at 48000, 9 at 96000, and at 8000
    // the 108 is cut to 36. The limits here and for the gain are the ranges the effect accepts.
    p.fBandwidth = std::clamp(18.0f / (float(FPcmSampleRate) / 48000.0f), 1.0f, 36.0f);
    p.fGain = std::clamp(EqualizerBandsDB[i], -15.0f, 15.0f);
    eq->SetAllParameters(&p);
    eq->Release();
  }
}

void TAudioTransform::ParametricEqualizer(std::uint8_t* buffer, int size) {
  if (FIsFirstTransform) {
    SetEQMediaType(FOutputMT);
    FIsFirstTransform = false;
  }
  // The flag is cleared before the settings are read, so a change that arrives during
  // SetEQParameters is picked up by the next block.
  if (EQParamsChanged.exchange(false)) SetEQParameters();
  for (int i = 0; i < 10; ++i) {
    if (FEQObjectInPlace[i]) {
      FEQObjectInPlace[i]->Process(ULONG(size), buffer, 0, 0);
    } else if (FEQObject[i]) {
      // Without the in-place interface the block takes a round trip through a media buffer, used
      // for both input and output.
      IMediaBuffer* mb = nullptr;
      if (FAILED(CreateMediaBuffer(DWORD(size), &mb)) || !mb) continue;
      BYTE* data = nullptr;
      mb->GetBufferAndLength(&data, nullptr);
      std::memcpy(data, buffer, size_t(size));
      mb->SetLength(DWORD(size));
      const HRESULT in = FEQObject[i]->ProcessInput(0, mb, DMO_INPUT_DATA_BUFFERF_SYNCPOINT, 0, 0);
      mb->SetLength(0);
      DMO_OUTPUT_DATA_BUFFER out{mb, 0, 0, 0};
      DWORD status = 0;
      const HRESULT o = FEQObject[i]->ProcessOutput(DMO_PROCESS_OUTPUT_DISCARD_WHEN_NO_BUFFER, 1, &out, &status);
      // Copied back just when both calls return S_OK; otherwise the band leaves the sound as it
      // was.
      if (in == S_OK && o == S_OK) std::memcpy(buffer, data, size_t(size));
      mb->Release();
    }
  }
}
