// The audio transform's work per sample: format changes, the copy-mode conversions, the effect
// stages in their fixed order, the output times and the delivery.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "audio/transform/AudioTransform.h"
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Time.h"

namespace {

// Float matters at 32 bits alone, and any width not listed is treated as 16-bit integer.
TDCBitRate bitRateOf(int bits, bool isFloat) {
  switch (bits) {
    case 8: return br8BitInteger;
    case 24: return br24BitInteger;
    case 32: return isFloat ? br32BitFloat : br32BitInteger;
    default: return br16BitInteger;
  }
}

bool hasWaveFormat(const AM_MEDIA_TYPE& mt) { return mt.formattype == FORMAT_WaveFormatEx && mt.pbFormat; }
}  // namespace

// The float choice comes from the output format, so this describes the target of a conversion and
// not the input.
TDCBitRate TAudioTransform::BitRateForBits(int bits) const { return bitRateOf(bits, FPcmIsFloat); }

// Returns the new byte count, or the old one when the block already has the wanted form. The work
// is done in the block itself, which needs room for growth: going from 16 to 32 bits doubles it.
// FBpsCvt is shared by several stages, so its target is set before each use.
int TAudioTransform::ConvertWidth(std::uint8_t* block, int size, int fromBits, bool fromFloat, TDCBitRate to) {
  if (bitRateOf(fromBits, fromFloat) == to) return size;
  FBpsCvt.SetBitRate(to);
  return FBpsCvt.Process(block, size, fromBits, fromFloat);
}

// Asks through IPinConnection if the pin offers it, since that interface answers for a graph that
// is running, and through QueryAccept otherwise. S_FALSE counts as a refusal. The pin pointer is
// borrowed, while the queried interface has to be released.
bool TAudioTransform::DownstreamAccepts(const AM_MEDIA_TYPE* mt) {
  IPin* pin = OutputPin() ? OutputPin()->GetConnected() : nullptr;
  if (!pin || !mt) return false;
  IPinConnection* pc = nullptr;
  if (SUCCEEDED(pin->QueryInterface(IPinConnection::iid, reinterpret_cast<void**>(&pc))) && pc) {
    const HRESULT hr = pc->DynamicQueryAccept(mt);
    pc->Release();
    return hr == S_OK;
  }
  return pin->QueryAccept(mt) == S_OK;
}

void TAudioTransform::EnsureWorkBuffer(size_t bytes) {
  if (FWorkBuffer.size() >= bytes) return;
  // Clearing first spares copying the old bytes into the new allocation. The contents are lost and
  // the buffer may move, so callers fetch the pointer and fill the block after this call. The
  // buffer does not shrink.
  FWorkBuffer.clear();
  FWorkBuffer.resize(std::max<size_t>(bytes, 1048576));
}

// Runs on the streaming thread before a sample's first piece is processed. The steps depend on
// each other: the input pin gets the type first because GetMediaType reads it from there, and
// FOutputMT is set before InitOutputFormat, which reads that. No caller may hold FVisLock.
HRESULT TAudioTransform::ChangeFormat(IMediaSample* msIn, int visCount) {
  AM_MEDIA_TYPE* sampleType = nullptr;
  msIn->GetMediaType(&sampleType);
  TBCMediaType type = sampleType ? TBCMediaType(*sampleType) : TBCMediaType(InputPin()->CurrentMediaType());
  DeleteMediaType(sampleType);
  InputPin()->SetMediaType(&type);
  TBCMediaType out = type;
  if (!FUseInplace) {
    GetMediaType(0, &out);
    DeleteMediaType(FToSendMT);
    // Kept for Deliver, which attaches it to outgoing samples so that the next filter learns of
    // the change together with the first data in the new format.
    FToSendMT = CreateMediaType(&out);
  }
  DownstreamAccepts(&out);
  OutputPin()->SetMediaType(&out);
  FOutputMT = out;
  InitOutputFormat(visCount);
  // Recording the settings now applied stops TransformSample from seeing the same change again
  // with the next sample.
  FOldResampleRate = AFResampleRate;
  FOldOutputBits = AFOutputBits;
  FOldOutputMode = AFOutputMode;
  if (OutputModeSetting() > 0) {
    FPcmMixer.calc_matrix();
    FPcmMixer.reset();
  }
  // Its rates and history belong to the old format; ConvertLayoutRateWidth makes a new one when it
  // needs it.
  FAudioReSampler.reset();
  FlushDownstream([this] {
    BeginFlush();
    EndFlush();
  });
  return S_OK;
}

// Layout, rate and width of a copy-mode block, each stage at 16 bits between the input format.
void TAudioTransform::ConvertLayoutRateWidth(std::uint8_t* block, int& size) {
  const int inBits = FPcmInputBitsSample;
  const bool inFloat = FPcmInputIsFloat;
  int channels = FPcmInputNumCh;
  const int mode = OutputModeSetting();
  if ((mode == 19 || mode == 20) && channels > 0) {
    // Headphones: the input's channels straight to two ears.
    size = ConvertWidth(block, size, inBits, inFloat, br16BitInteger);
    const int frames = size / (channels * 2);
    // The stage reads from a copy because its output goes into the block the input came from. The
    // input pointer is taken after the resize, which may move the data.
    FPcmBuffer.assign(block, block + size);
    FPcmBuffer.resize(FPcmBuffer.size() + 1024);
    const auto* in = reinterpret_cast<const std::int16_t*>(FPcmBuffer.data());
    auto* out = reinterpret_cast<std::int16_t*>(block);
    const std::vector<int> speakers = SpeakerBits(channels);
    if (mode == 19) {
      if (!FHeadPhone) FHeadPhone = std::make_unique<TAudioHeadPhone>();
      FHeadPhone->process(int(FPcmInputSampleRate), channels, in, out, frames, AudioHeadphoneDim, speakers);
    } else {
      if (!FHeadPhone2) FHeadPhone2 = std::make_unique<TAudioHeadPhone2>();
      FHeadPhone2->process(int(FPcmInputSampleRate), channels, in, out, frames, speakers);
    }
    // Two ears at two bytes each: 1024 frames make 4096 bytes whatever the input's channel count
    // was.
    size = frames * 2 * 2;
    channels = 2;
    size = ConvertWidth(block, size, 16, false, bitRateOf(inBits, inFloat));
  } else if (mode > 0 && channels > 0) {
    size = ConvertWidth(block, size, inBits, inFloat, br16BitInteger);
    const int frames = size / (channels * 2);
    const int outCh = FPcmMixer.Fout_mode.nchans();
    // More than six channels fold to 5.1 first (the mixer takes at most six).
    channels = FoldTo51(reinterpret_cast<std::int16_t*>(block), frames, channels);
    size = MixInterleaved16(FPcmMixer, Fmixsample, block, frames * channels * 2, channels, block);
    // The channel count is carried along because the stages below divide by it to find the number
    // of frames.
    channels = outCh;
    // Modes 17 and 18: the mixer's stereo expanded by a matrix decoder to five or six channels.
    if ((mode == 17 || mode == 18) && outCh == 2) {
      // The decoder's output is wider than its input, so writing it over the same bytes would
      // destroy frames not yet read.
      FPcmBuffer.assign(block, block + size);
      const auto* in = reinterpret_cast<const std::int16_t*>(FPcmBuffer.data());
      auto* out = reinterpret_cast<std::int16_t*>(block);
      const int stereoFrames = size / 4;
      if (mode == 17) {
        if (!FDolbyDecoder) FDolbyDecoder = std::make_unique<TDolbyDecoder>();
        FDolbyDecoder->process(int(FPcmInputSampleRate), 16, 2, in, out, stereoFrames, AudioDolbyDecVal);
        channels = 5;
      } else {
        if (!FDolbyDecoder2) FDolbyDecoder2 = std::make_unique<TDolbyDecoder2>();
        FDolbyDecoder2->process(int(FPcmInputSampleRate), 2, in, out, stereoFrames, AudioDolbyDecVal);
        channels = 6;
      }
      // 1000 stereo frames, 4000 bytes, become 10000 bytes with five channels and 12000 with six.
      size = stereoFrames * channels * 2;
    }
    size = ConvertWidth(block, size, 16, false, bitRateOf(inBits, inFloat));
  }
  const int rateSetting = ResampleRateSetting();
  // Nothing is done when the input already has the wanted rate.
  if (ResampleAllowed && rateSetting > 0 && int(FPcmInputSampleRate) != ResampleRateOf(rateSetting) && channels > 0) {
    const int target = ResampleRateOf(rateSetting);
    // The resampler is kept from piece to piece so that it can carry on across their borders; a
    // new one is made when either rate or the mode differs.
    if (!FAudioReSampler || FAudioReSampler->FOrgRate != int(FPcmInputSampleRate) || FAudioReSampler->FNewRate != target ||
        FResamplerMode != AFResampleMode) {
      FAudioReSampler = std::make_unique<TAudioStreamResampler>(int(FPcmInputSampleRate), target, true);
      FResamplerMode = AFResampleMode;
    }
    size = ConvertWidth(block, size, inBits, inFloat, br16BitInteger);
    const int frames = size / (channels * 2);
    auto* s = reinterpret_cast<std::int16_t*>(block);
    // The frame count changes with the rate, so the size is worked out again from the result: 1024
    // frames going from 44100 to 48000 become about 1115.
    const int out = FAudioReSampler->Process(channels, s, frames, s, AFResampleMode);
    size = out * channels * 2;
    size = ConvertWidth(block, size, 16, false, bitRateOf(inBits, inFloat));
  }
  // The block is still in the input's width here, and FPcmBitsSample is the width announced
  // downstream.
  if (OutputBitsSetting() > 0 && bitRateOf(inBits, inFloat) != BitRateForBits(FPcmBitsSample))
    size = ConvertWidth(block, size, inBits, inFloat, BitRateForBits(FPcmBitsSample));
}

// Entries of -1 become 0, which also keeps a negative count out of the shift. Channels past the
// eleventh get no entry, as FSpeakerMask ends there.
std::vector<int> TAudioTransform::SpeakerBits(int channels) const {
  std::vector<int> bits;
  for (int c = 0; c < channels && c < 11; ++c) bits.push_back(FSpeakerMask[c] >= 0 ? 1 << FSpeakerMask[c] : 0);
  return bits;
}

// Copies one finished block into a sample from the output allocator and sends it on. msIn may be
// null, as it is for held sound; the sample then carries neither discontinuity nor preroll.
// processed decides whether the sync delay is added to the times.
HRESULT TAudioTransform::Deliver(IMediaSample* msIn, const std::uint8_t* data, int size, bool first, bool processed,
                                 std::int64_t start, std::int64_t stop, std::int64_t mstart, std::int64_t mstop,
                                 bool hasTimes) {
  TBCTransformOutputPin* pin = OutputPin();
  IMediaSample* out = nullptr;
  HRESULT hr = pin->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (out->GetSize() < size) {
    // A bigger block than the allocator's buffers: they are made larger.
    out->Release();
    out = nullptr;
    // An allocator cannot be resized while samples are out. The one just obtained has been
    // released, and the flush makes the filters downstream let go of theirs.
    if (IPin* down = pin->GetConnected()) {
      FlushDownstream([down] {
        down->BeginFlush();
        down->EndFlush();
      });
    }
    IMemAllocator* alloc = pin->PeekAllocator();
    if (!alloc) return E_FAIL;
    ALLOCATOR_PROPERTIES props{}, actual{};
    alloc->GetProperties(&props);
    alloc->Decommit();
    // Half as much again as needed, so a slightly larger block later does not bring another flush:
    // 3000000 bytes ask for 4500000.
    props.cbBuffer = size * 3 / 2;
    hr = alloc->SetProperties(&props, &actual);
    if (SUCCEEDED(hr)) hr = alloc->Commit();
    if (SUCCEEDED(hr)) hr = pin->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
  }
  if (FToSendMT) out->SetMediaType(FToSendMT);
  // A discontinuity belongs to the start of the input sample, so the pieces after the first do not
  // repeat it.
  out->SetDiscontinuity(first && msIn && msIn->IsDiscontinuity() == S_OK);
  out->SetSyncPoint(TRUE);
  out->SetPreroll(msIn && msIn->IsPreroll() == S_OK);
  BYTE* p = nullptr;
  out->GetPointer(&p);
  std::memcpy(p, data, size_t(size));
  out->SetActualDataLength(size);
  if (hasTimes) {
    REFERENCE_TIME s = start, e = stop;
    // The delay is in milliseconds and the times are in units of 100 ns: 50 ms adds 500000. The
    // media times below stay without it.
    if (processed) s += std::int64_t(AudioSyncDelay) * 10000, e += std::int64_t(AudioSyncDelay) * 10000;
    out->SetTime(&s, &e);
    LONGLONG ms = mstart, me = mstop;
    out->SetMediaTime(&ms, &me);
  }
  hr = pin->Deliver(out);
  out->Release();
  // The pending type is dropped once a delivery has succeeded; until then each sample carries it
  // again.
  if (hr == S_OK) {
    DeleteMediaType(FToSendMT);
    FToSendMT = nullptr;
  }
  return hr;
}

// Silence after the end runs through the whole chain, so the stages after the speed change
// (equaliser, mono, visualisation, capture) see the held sound as they saw the rest; only as many
// frames as the speed engine owes go out.
void TAudioTransform::DeliverHeldSound() {
  // These are the conditions under which ProcessAudio runs dsp_Tempo with the old engine. The two
  // must agree, or silence would be pushed through an engine that is not in use.
  const bool oldTempo = AudioPitch > 100 && AudioPitch != 1000 && !FAudioUsePitch && AudioUseDSPTempo && AudioUseOldTempo;
  std::int64_t owed = oldTempo ? FAudioFilter.TempoOwedFrames() : 0;
  const int frame = FPcmNumCH * (FPcmBitsSample / 8);
  const int tag = OutputFormatTag();
  const bool pcm = tag == 1 || tag == 3 || FPcmIsFloat;
  TBCTransformOutputPin* pin = OutputPin();
  IMemAllocator* alloc = pin ? pin->PeekAllocator() : nullptr;
  if (owed <= 0 || frame <= 0 || !pcm || FFlushing || !pin || !pin->IsConnected() || !alloc) return;
  ALLOCATOR_PROPERTIES props{};
  alloc->GetProperties(&props);
  // Pieces whose output fits one of the allocator's buffers as it stands.
  const int frames = int(std::min<std::int64_t>(2048, std::int64_t(props.cbBuffer / frame) * AudioPitch / 1000 - 2));
  if (frames <= 0) return;
  TAudioChainHost& host = AudioChainHost();
  const int visCount = host.VisualCount();
  // Enough pieces to cover what the engine holds several times over, so a bad setting cannot loop.
  for (int piece = 0; owed > 0 && piece < 64; ++piece) {
    const int bytes = frames * frame;
    EnsureWorkBuffer(size_t(bytes) * 1000 / size_t(AudioPitch) + size_t(frame) * 4 + 65536);
    std::uint8_t* block = FWorkBuffer.data();
    // Silence in 8-bit PCM is the middle value 0x80, as those samples are unsigned; the other
    // formats use zero.
    std::memset(block, FPcmBitsSample == 8 && !FPcmIsFloat ? 0x80 : 0, size_t(bytes));
    FProcessCapacity = int(FWorkBuffer.size());
    int size = ProcessAudio(tag, tag == 3, int(FPcmSampleRate), FPcmBitsSample, FPcmNumCH, block, bytes, visCount,
                            FNextStart, FNextStart);
    // Cuts the result to whole frames and to what is still owed, so the silence behind the held
    // sound does not go out.
    size = int(std::min<std::int64_t>(size / frame, owed)) * frame;
    // The engine may return nothing for a piece; the next piece pushes it further, up to the limit
    // of 64.
    if (size <= 0) continue;
    owed -= size / frame;
    // The duration follows from the frames sent: 4800 frames at 48000 last 1000000 units, a tenth
    // of a second.
    const std::int64_t stop = FNextStart + std::int64_t(size) * 10000000 / frame / std::int64_t(FPcmSampleRate);
    const std::int64_t mediaStop = FNextMediaStart + (stop - FNextStart);
    if (FAILED(Deliver(nullptr, block, size, false, true, FNextStart, stop, FNextMediaStart, mediaStop, FNextTimed))) return;
    FNextStart = stop;
    FNextMediaStart = mediaStop;
  }
}

// Cuts the input into pieces, runs each through the conversions and the chain, and delivers it
// with times worked out from its final size. In-place mode takes the whole sample as a single
// piece and leaves the delivery to the base class. Called on the streaming thread.
HRESULT TAudioTransform::TransformSample(IMediaSample* msIn) {
  TAudioChainHost& host = AudioChainHost();
  const int visCount = host.VisualCount();
  if (visCount != FOldVisCount) {
    std::lock_guard<std::mutex> l(FVisLock);
    ResetVisBuffer();
  }
  FOldVisCount = visCount;
  // Covers visualisations switched on after the format was set up. Without a sample rate the
  // buffer would have no window, so that case waits for InitOutputFormat.
  if (visCount > 0 && FVisBuffer.empty() && FPcmSampleRate > 0) {
    std::lock_guard<std::mutex> l(FVisLock);
    AllocVisBuffer();
    ResetVisBuffer();
  }
  int remaining = msIn->GetActualDataLength();
  BYTE* source = nullptr;
  msIn->GetPointer(&source);
  REFERENCE_TIME start = 0, stop = 0;
  const bool hasTimes = SUCCEEDED(msIn->GetTime(&start, &stop));
  LONGLONG mstart = 0, mstop = 0;
  const bool hasMediaTimes = msIn->GetMediaTime(&mstart, &mstop) == S_OK;
  // In-place mode cannot change the format, so the settings are marked as seen and do not trigger
  // ChangeFormat.
  if (FUseInplace) {
    FOldResampleRate = AFResampleRate;
    FOldOutputBits = AFOutputBits;
    FOldOutputMode = AFOutputMode;
  }
  // A sample without data skips the loop: nothing is delivered and S_OK is returned.
  HRESULT result = S_OK;
  bool first = true;
  while (remaining > 0) {
    AM_MEDIA_TYPE* newType = nullptr;
    msIn->GetMediaType(&newType);
    const bool typed = newType != nullptr;
    DeleteMediaType(newType);
    const bool settingsChanged = (ResampleRateSetting() != (FOldResampleRate >= 1 && FOldResampleRate <= 8 ? FOldResampleRate : 0) &&
                                  ResampleAllowed) ||
                                 AFOutputBits != FOldOutputBits || AFOutputMode != FOldOutputMode;
    bool due = typed || FPcmSampleRate == 0 || (!typed && settingsChanged);
    // A change of settings alone matters when the output is PCM or float. A type on the sample, or
    // having no format yet, calls for a change in any case.
    if (due && !typed && FPcmSampleRate != 0)
      due = FOutputMT.formattype == FORMAT_WaveFormatEx && (OutputFormatTag() == 1 || OutputFormatTag() == 3 || FPcmIsFloat);
    // Done once per sample: the type stays attached to msIn, so every piece would otherwise
    // trigger it again.
    if (due && first) ChangeFormat(msIn, visCount);
    // Read after ChangeFormat, which may have replaced FOutputMT.
    const int tag = OutputFormatTag();
    const bool pcm = tag == 1 || tag == 3 || FPcmIsFloat;
    std::uint8_t* block;
    int piece;
    if (FUseInplace) {
      block = source;
      piece = remaining;
    } else {
      const int frame = std::max(1, FPcmInputNumCh * FPcmInputBitsSample / 8);
      // Rounds down to whole frames: six channels at 24 bits have 18-byte frames, so a piece is
      // 227 * 18 = 4086 bytes. A frame larger than 4096 bytes gives 0, and the next line then
      // takes all that remains. Sound that is not PCM is not cut.
      piece = pcm ? std::min(remaining, 4096 / frame * frame) : remaining;
      if (piece <= 0) piece = remaining;
      // Room for what the conversions in force make of the piece (channels, rate, width).
      const int outCh = std::max({FPcmNumCH, FPcmInputNumCh, 6});
      const double rate = std::max(1.0, 96000.0 / std::max(1u, FPcmInputSampleRate));
      const double growth = double(outCh) / std::max(1, FPcmInputNumCh) * rate * 32.0 / std::max(8, FPcmInputBitsSample);
      EnsureWorkBuffer(size_t(double(piece) * std::max(2.0, growth)) + 65536);
      block = FWorkBuffer.data();
      std::memcpy(block, source, size_t(piece));
      source += piece;
    }
    remaining -= piece;
    int size = piece;
    bool processed = false;
    TAudioTransform* current = host.MediaAudioTrans();
    // If the host names another transform as the current one, this filter passes the sound on
    // unprocessed.
    if (hasWaveFormat(FOutputMT) && (!current || current == this)) {
      if (!pcm) {
        if (FToSendMT && OutputPin()->IsConnected() && MediaTypesEqual(*FToSendMT, OutputPin()->CurrentMediaType())) {
          DeleteMediaType(FToSendMT);
          FToSendMT = nullptr;
        }
      } else {
        processed = true;
        try {
          // Comes before the taps and effects because they are given the FPcm fields, which
          // describe the converted sound.
          if (!FUseInplace && FEnableResampleBitrate) ConvertLayoutRateWidth(block, size);
          if (FVideoSource || visCount > 0) {
            // Stop resets the window's start under the same lock.
            std::lock_guard<std::mutex> l(FVisLock);
            // The block's length in time, as the divider is 100 ns units per byte: 4096 bytes of
            // 16-bit stereo at 48000 give about 213333, or 21.3 ms.
            FVisBufferDelay = std::int64_t(size * FVisBufferDivider);
            // The window is started anew after a reset, or when it begins later than this sample
            // because the times went back.
            if (FVisBufferStartTime == -1 || FVisBufferStartTime > start) {
              if (FFirstVisRun) {
                FVisBufferStartTime = start;
                FFirstVisRun = false;
              } else {
                FVisBufferStartTime = start - FVisBufferDelay;
              }
            }
          }
          if (FPreAudioClipEvent)
            FPreAudioClipEvent(start, stop, block, size, int(FPcmSampleRate), FPcmNumCH, FPcmBitsSample, tag == 3);
          // The chain may lengthen the block up to this many bytes: the sample's own buffer in
          // place, the work buffer in copy mode.
          FProcessCapacity = FUseInplace ? int(msIn->GetSize()) : int(FWorkBuffer.size());
          size = ProcessAudio(tag, tag == 3, int(FPcmSampleRate), FPcmBitsSample, FPcmNumCH, block, size, visCount, start,
                              stop);
          if (FPostAudioClipEvent)
            FPostAudioClipEvent(start, stop, block, size, int(FPcmSampleRate), FPcmNumCH, FPcmBitsSample, tag == 3);
        } catch (...) {
        }
      }
    }
    if (FUseInplace) size = std::min(size, int(msIn->GetSize()));
    REFERENCE_TIME pieceStop = stop, mediaStop = mstop;
    if (processed && hasTimes && FPcmNumCH > 0 && FPcmBitsSample >= 8 && FPcmSampleRate > 0) {
      // The stop time comes from the bytes that actually result, since a speed change alters how
      // long the piece lasts.
      pieceStop = start + std::int64_t(size) * 10000000 / FPcmNumCH / (FPcmBitsSample / 8) / std::int64_t(FPcmSampleRate);
      mediaStop = mstart + (pieceStop - start);
    }
    // Kept without the sync delay, because Deliver adds that itself when DeliverHeldSound
    // continues from here.
    FNextTimed = processed && hasTimes;
    FNextStart = pieceStop;
    FNextMediaStart = mediaStop;
    if (FUseInplace) {
      msIn->SetActualDataLength(size);
      if (processed && hasTimes) {
        REFERENCE_TIME s = start + std::int64_t(AudioSyncDelay) * 10000, e = pieceStop + std::int64_t(AudioSyncDelay) * 10000;
        msIn->SetTime(&s, &e);
        if (hasMediaTimes) msIn->SetMediaTime(&mstart, &mediaStop);
      }
      return S_OK;
    }
    result = Deliver(msIn, block, size, first, processed, start, pieceStop, mstart, mediaStop, hasTimes);
    if (FAILED(result)) return result;
    first = false;
    // The next piece begins where this one ended, so the pieces of one input sample join without
    // gaps or overlaps.
    if (processed && hasTimes) {
      start = pieceStop;
      mstart = mediaStop;
    }
  }
  return result;
}

// Works on stereo in 32-bit float. Other widths make a round trip through FFreeverbBuffer, while a
// float block is worked on directly. If the reverb is off its buffer is freed, and if a needed
// function is not bound the sound stays as it is.
void TAudioTransform::Reverb(std::uint8_t* buffer, int& size, int bps, int nch, bool isFloat) {
  const TPProcBindings& b = PProcBindings();
  if (!AudioFreeverbUse) {
    FFreeverbBuffer.clear();
    FFreeverbBuffer.shrink_to_fit();
    return;
  }
  auto create = reinterpret_cast<void* (*)()>(b.new_revmodel);
  auto set = reinterpret_cast<void (*)(void*, int, int, int, int, int, int)>(b.set_revmodel);
  auto process = reinterpret_cast<void (*)(void*, float*, float*, int, int)>(b.process_revmodel);
  if (nch != 2 || !create || !set || !process) return;
  const bool intBlock = !(bps == 32 && isFloat);
  float* data;
  int fsize = size;
  if (intBlock) {
    // Counted in floats, with 256 to spare: 4096 bytes of 16-bit sound are 2048 samples, so 2304
    // floats.
    const size_t need = size_t(size) * 32 / size_t(bps) / 4 + 256;
    if (FFreeverbBuffer.size() < need) FFreeverbBuffer.resize(need);
    FBpsCvt.SetBitRate(br32BitFloat);
    fsize = FBpsCvt.Process(buffer, FFreeverbBuffer.data(), size, bps, false);
    data = FFreeverbBuffer.data();
  } else {
    FFreeverbBuffer.clear();
    data = reinterpret_cast<float*>(buffer);
  }
  // Made on first use and kept until the destructor closes it, so the reverb's tail carries over
  // from block to block.
  if (!FFreeVerbHan) FFreeVerbHan = create();
  try {
    const int values[6] = {AudioFreeverbRoomSize, AudioFreeverbDamping, AudioFreeverbWetLevel,
                           AudioFreeverbDryLevel, AudioFreeverbWidth,   AudioFreeverbMode};
    // The parameters are sent just when one has changed. The stored values start at -1, so
    // ordinary settings differ from them the first time.
    if (!std::equal(std::begin(values), std::end(values), std::begin(FOldFreeverb))) {
      set(FFreeVerbHan, values[0], values[1], values[2], values[3], values[4], values[5]);
      std::copy(std::begin(values), std::end(values), std::begin(FOldFreeverb));
    }
    // Left and right are interleaved, hence the second pointer one float further on and the step
    // of 2. The count is in frames of nch * 4 bytes.
    if (AudioChainHost().UseAudioCodecKind() != 0) process(FFreeVerbHan, data, data + 1, fsize / (nch * 4), 2);
    if (intBlock) {
      FBpsCvt.SetBitRate(BitRateForBits(FPcmBitsSample));
      size = FBpsCvt.Process(data, buffer, fsize, 32, true);
    }
  } catch (...) {
  }
}

// Runs the block through the stages in a fixed order, each working on the result of the one
// before, and returns the new byte count. The buffer must hold FProcessCapacity bytes, as a speed
// change can lengthen the block. Most stages with their own try block are optional extras: if one
// throws, the block still goes on to the next.
int TAudioTransform::ProcessAudio(int mode, bool isFloat, int srate, int bps, int nch, std::uint8_t* buffer, int size,
                                  int visCount, std::int64_t, std::int64_t) {
  TAudioChainHost& host = AudioChainHost();
  bool afterEffects = false;
  const bool capture = host.CaptureOpen(&afterEffects);
  const bool format = mode == 1 || mode == 3 || isFloat;
  // Sound at 8 bits skips the effects but still reaches the visual and capture part at the end.
  if (format && !IgnoreAudioFilter && (bps == 16 || bps == 24 || bps == 32) && nch > 0) {
    if (capture && !afterEffects) {
      try {
        host.CompressAudio(buffer, size, bps, nch, srate, isFloat);
      } catch (...) {
      }
    }
    const int codec = host.AudioCodecNumType();
    if (AudioUseAC3DTSAmp && (codec == 3 || codec == 4)) {
      if (AudioAC3DTSAmp != FOldAC3DTSAmp) {
        FOldAC3DTSAmp = AudioAC3DTSAmp;
        // The setting is in tenths of a decibel and 10000 is unity gain: 60 gives 10000 * 10^0.3 =
        // 19953. The power is worked out again when the setting changes.
        AC3DTSAmp = int(std::llrint(10000.0 * std::pow(10.0, AudioAC3DTSAmp / 200.0)));
      }
      FAudioFilter.dsp_Amplify(buffer, size, std::uint32_t(AC3DTSAmp), bps, nch, isFloat);
    }
    // Here 1000 is unity, and times ten it is on the same scale as above.
    if (AudioAmp != 1000) FAudioFilter.dsp_Amplify(buffer, size, std::uint32_t(AudioAmp * 10), bps, nch, isFloat);
    if (AudioUsingSepaAmp) {
      std::int32_t volumes[6];
      for (int i = 0; i < 6; ++i) volumes[i] = AudioAmpSepa[i] * 10;
      FAudioFilter.dsp_Amplify2(buffer, size, volumes, FSpeakerMask, bps, nch, isFloat);
    }
    if (AudioUseBandPass && AudioLowPassCutoff < 10000)
      FAudioFilter.dsp_LowPass(buffer, size, nch, std::uint16_t(std::clamp(AudioLowPassCutoff, 0, 65535)), srate, bps, false,
                               isFloat);
    if (AudioUseBandPass && AudioHighPassCutoff > 1)
      FAudioFilter.dsp_HighPass(buffer, size, nch, std::uint16_t(std::clamp(AudioHighPassCutoff, 0, 65535)), srate, bps,
                                false, isFloat);
    if (Audio3DEffect) FAudioFilter.dsp_3D(buffer, size, nch, bps, std::uint16_t(std::clamp(Audio3DVolume.load(), 0, 65535)), isFloat);
    if (AduioPhaseInvert) FAudioFilter.dsp_PhaseInvert(buffer, size, nch, bps, true, isFloat);
    if (AudioAmpVoice && !isFloat) FAudioFilter.VoicePassFilter(buffer, srate, size, nch, bps);
    if (AudioUseDynCompress)
      FAudioFilter.dsp_Compress(buffer, size, srate, bps, nch, isFloat, AudioDynAttack2 / 1000.0f, AudioDynDecay2 / 1000.0f,
                                AudioDynThreshold2 / 100.0f, AudioDynRatio2 / 10.0f, AudioDynGain2 / 10.0f);
    const bool plugIns = UseAudioPlugIn && host.IsAudioDSPUsing();
    // These stages take 16-bit samples. Wider sound is brought down just when one of them is in
    // use, so otherwise it keeps its full width.
    const bool to16 = bps != 16 && (AudioUseAutoGain_2 || AudioXtalUse || AudioRemoveVoice || plugIns || AudioRmLeft ||
                                    AudioRmRight || AudioSwapRL);
    // The width the block has at the moment; bps stays the width it came in with and is valid
    // again after the conversion back.
    int bits = bps;
    if (to16) {
      FBpsCvt.SetBitRate(br16BitInteger);
      size = FBpsCvt.Process(buffer, size, bps, isFloat);
      bits = 16;
    }
    if (AudioRmLeft) FAudioFilter.DeleteSound(true, buffer, size, nch, bits);
    if (AudioRmRight) FAudioFilter.DeleteSound(false, buffer, size, nch, bits);
    if (AudioSwapRL) FAudioFilter.ChangeLR(buffer, size, nch, bits);
    int frames = size / (nch * 2);
    if (bits == 16) {
      // The 16-bit stages work on aligned samples: a block at an odd address is worked on in a copy.
      const bool odd = (reinterpret_cast<std::uintptr_t>(buffer) & 1) != 0;
      if (odd) FAligned16.assign(buffer, buffer + size);
      std::uint8_t* work = odd ? FAligned16.data() : buffer;
      auto* samples = reinterpret_cast<std::int16_t*>(work);
      try {
        if (AudioUseAutoGain_2)
          FAudioFilter.dsp_AutoGain(samples, frames, 16, nch, AudioAGSmooth, AudioAutoGain, AudioAutoGainType, AudioAGUseHQMix,
                                    AudioAGUseBoost);
        if (AudioXtalUse)
          FAudioFilter.dsp_Crystality(nch, samples, frames, AudioXtalfilter_level, AudioXtalbext_level, AudioXtalecho_level,
                                      AudioXtalstereo_level, AudioXtalfeedback_level, AudioXtalharmonics_level);
        if (AudioUseDeNoise) FAudioFilter.dsp_DeNoise(nch, samples, frames, AudioDeNoiseVal);
        // The plug-ins below work on the buffer itself, so the aligned copy has to be back in it
        // first. If a stage above throws, an odd-addressed block stays as it was before them.
        if (odd) std::memcpy(buffer, work, std::size_t(size));
        if (plugIns) frames = host.ModifyAudio(buffer, frames, 16, nch, srate);
      } catch (...) {
      }
      if (AudioRemoveVoice) FAudioFilter.RemoveVoice(buffer, frames, nch, 16);
      // A plug-in may return a different number of frames, so the size is taken from the count.
      size = frames * nch * 2;
    }
    // With one side of a stereo pair removed, merging means copying the other side over it; mixing
    // both would halve nothing but silence into it. The removal has already forced 16 bits, hence
    // the fixed width. In all other cases the merge is done by dsp_Mono after the equaliser.
    const bool oneSilenced = nch == 2 && (AudioRmLeft != AudioRmRight);
    if (AudioMergeRL && oneSilenced) FAudioFilter.CopySound(AudioRmLeft, buffer, size, nch, 16);
    if (to16) {
      FBpsCvt.SetBitRate(BitRateForBits(FPcmBitsSample));
      size = FBpsCvt.Process(buffer, size, 16, false);
    }
    Reverb(buffer, size, bps, nch, isFloat);
    if (AudioUseTrueBass) FAudioFilter.dsp_TrueBass(buffer, size, srate, bps, nch, AudioTrueBass, isFloat);
    if (AudioUseTrebleEnhance) FAudioFilter.dsp_TrebleEnhance(buffer, size, srate, bps, nch, AudioTrebleEnhance, isFloat);
    // 1000 is normal speed, and values of 100 or less are ignored. dsp_PitchScale keeps the
    // block's size, while the other two return a new one and are told how far it may grow.
    if (AudioPitch > 100 && AudioPitch != 1000) {
      try {
        const int capacity = std::max(FProcessCapacity, size);
        if (FAudioUsePitch)
          FAudioFilter.dsp_PitchScale(buffer, size, AudioPitch, bps, nch, isFloat);
        else if (AudioUseDSPTempo)
          size = FAudioFilter.dsp_Tempo(AudioUseOldTempo, buffer, size, capacity, bps, nch, AudioPitch, isFloat);
        else
          size = FAudioFilter.dsp_PitchShift(buffer, size, capacity, AudioPitch, bps, nch, isFloat);
        // The window was filled at the old speed, so its positions no longer match the times; it
        // starts again.
        if (AudioPitch != foldPitch) {
          std::lock_guard<std::mutex> l(FVisLock);
          ResetVisBuffer();
          foldPitch = AudioPitch;
        }
      } catch (...) {
      }
    }
    if (UseEqulizer) {
      try {
        // The parametric objects need 16 bits and at most two channels. Where a mode's conditions
        // are not met, the sound goes to dsp_Equalizer in the last branch instead.
        if (EqulizerMode == 2 && bps == 16 && nch <= 2 && FEQObject[0]) {
          ParametricEqualizer(buffer, size);
        } else if (EqulizerMode == 1 && bps == 16) {
          FAudioFilter.FTimeEq_FCal = EQCoefsChanged;
          if (FAudioFilter.FTimeEq_FCal)
            for (int i = 0; i < 10; ++i) FAudioFilter.FTimeEq_FEQDB[i] = int(std::lrint(EqualizerBands[i] * 0.6)) + 100;
          FAudioFilter.TimeEQ_Process(buffer, size / (nch * bps / 8), srate, nch, bps);
          EQCoefsChanged = FAudioFilter.FTimeEq_FCal;
        } else {
          bool update = EQCoefsChanged;
          FAudioFilter.dsp_Equalizer(buffer, size, nch, bps, EqualizerBands12, &update, false, isFloat);
          EQCoefsChanged = update;
        }
      } catch (...) {
      }
    }
    if (AudioMergeRL && !oneSilenced) FAudioFilter.dsp_Mono(buffer, size, nch, bps, isFloat);
  }
  // Not tied to the effects being on, so the visualisations and the late capture still get sound
  // when IgnoreAudioFilter is set.
  if (mode == 1 || isFloat) {
    try {
      if (FVideoSource || visCount > 0) {
        {
          // The scope ends before GetVisSamples, which takes the same lock.
          std::lock_guard<std::mutex> l(FVisLock);
          StoreVisSamples(buffer, size);
        }
        const std::uint8_t* p = nullptr;
        int len = 0;
        GetVisSamples(p, len);
        if (p) {
          // The window found may be longer than the block, but no more than a block's worth is
          // handed out.
          len = std::min(len, size);
          {
            std::lock_guard<std::mutex> l(FVisLock);
            // Called under the lock on purpose: SetVideoSource takes it too and so cannot return
            // while this call is running.
            if (IAudioSoundConsumer* source = FVideoSource.load()) source->UpdateSoundData(p, len, bps, nch, srate, isFloat);
          }
          if (visCount > 0) host.VisualAudio(p, len, bps, nch, srate, isFloat);
        }
      }
      host.VisualPluginsProcess(buffer, size);
    } catch (...) {
    }
    if (capture && afterEffects) {
      try {
        host.CompressAudio(buffer, size, bps, nch, srate, isFloat);
      } catch (...) {
      }
    }
  }
  return size;
}

// ---- the visual buffer ----

void TAudioTransform::AllocVisBuffer() {
  FVisBufferCount = 0;
  FVisBufferStartTime = 0;
  const int bytes = std::max(1, FPcmBitsSample / 8);
  const int channels = std::max(1, FPcmNumCH);
  FVisBufferDivider = FPcmSampleRate ? 10000000.0 / FPcmSampleRate / channels / bytes : 0;
  FVisBufferMaxBytes = int(FPcmSampleRate) * channels * bytes * 4;
  fVisBufferSwap = channels * bytes * 65536;
  FVisModBytes = channels * bytes;
  FVisBuffer.assign(size_t(FVisBufferMaxBytes) + 2 * size_t(fVisBufferSwap), 0);
}

void TAudioTransform::ResetVisBuffer() {
  FVisBufferCount = 0;
  // Tells TransformSample to take the start from the next sample. The buffer stays allocated, and
  // a count of 0 makes StoreVisSamples fill it from the front. The caller holds FVisLock.
  FVisBufferStartTime = -1;
  FVisBufferDelay = 0;
  FVisBufferWrap = 0;
}

// Fills the buffer from the front until the count passes the maximum, then treats it as a ring,
// overwriting the oldest sound at FVisBufferWrap. The caller holds FVisLock.
void TAudioTransform::StoreVisSamples(const std::uint8_t* p, int len) {
  if (FVisBuffer.empty() || len <= 0) return;
  // Blocks longer than the slack behind the window go in pieces.
  if (len > fVisBufferSwap) {
    for (int at = 0; at < len; at += fVisBufferSwap) StoreVisSamples(p + at, std::min(fVisBufferSwap, len - at));
    return;
  }
  // Tested before adding, so the count can end up to one swap length beyond the maximum; the slack
  // behind the window takes that.
  if (FVisBufferCount <= FVisBufferMaxBytes) {
    std::memcpy(FVisBuffer.data() + FVisBufferCount, p, size_t(len));
    FVisBufferCount += len;
    FVisBufferWrap = 0;
    fCanRollOver = false;
    fVisBufferRollOver = fVisBufferRollOverPos = 0;
    return;
  }
  // From here on each block replaces equally old sound, so the window's start moves on by the
  // block's duration.
  FVisBufferStartTime += std::int64_t(len * FVisBufferDivider);
  // After a wrap, new sound is also appended behind the old end, for up to one swap length. A
  // reader near the end then finds what follows in one stretch instead of having to jump to the
  // front.
  if (fCanRollOver && fVisBufferRollOver + len < fVisBufferSwap &&
      size_t(fVisBufferRollOverPos) + size_t(len) <= FVisBuffer.size()) {
    std::memcpy(FVisBuffer.data() + fVisBufferRollOverPos, p, size_t(len));
    fVisBufferRollOverPos += len;
    fVisBufferRollOver += len;
  } else {
    fCanRollOver = false;
  }
  // The block goes both to the front and behind the end. With a wrap position of 770000 and 4096
  // bytes, the next write is at 4096 and the roll-over continues at 774096.
  if (FVisBufferWrap > FVisBufferMaxBytes) {
    fCanRollOver = true;
    fVisBufferRollOver = len;
    fVisBufferRollOverPos = FVisBufferWrap + len;
    std::memcpy(FVisBuffer.data(), p, size_t(len));
    std::memcpy(FVisBuffer.data() + FVisBufferWrap, p, size_t(len));
    FVisBufferWrap = len;
  } else {
    std::memcpy(FVisBuffer.data() + FVisBufferWrap, p, size_t(len));
    FVisBufferWrap += len;
  }
}

// Turns a stream time into a place in the ring: the time since the window's start divided by the
// time per byte, counted from the oldest byte at FVisBufferWrap. 100 ms into 16-bit stereo at
// 48000 is about 19200 bytes. A time before the window or past its end gives null and a length of
// 0. The caller holds FVisLock.
const std::uint8_t* TAudioTransform::FindVisSamples(std::int64_t t, int& len) const {
  len = 0;
  if (FVisBuffer.empty() || FVisBufferStartTime > t || FVisBufferDivider <= 0 || FVisModBytes <= 0) return nullptr;
  const std::int64_t offset = std::int64_t(double(t - FVisBufferStartTime) / FVisBufferDivider);
  std::int64_t pos = offset + FVisBufferWrap;
  if (pos > FVisBufferCount) pos -= FVisBufferCount;
  // Steps back to the start of a frame; otherwise the reader would take one channel, or half a
  // sample, for another.
  pos -= pos % FVisModBytes;
  if (pos > FVisBufferCount || pos < 0) return nullptr;
  // The window never reaches past the buffer.
  len = int(std::min<std::int64_t>(std::int64_t(FVisModBytes) * 16384, std::int64_t(FVisBuffer.size()) - pos));
  return FVisBuffer.data() + pos;
}

HRESULT TAudioTransform::GetVisSamples(const std::uint8_t*& p, int& len) {
  REFERENCE_TIME now = 0;
  // The streaming thread holds the receive lock here: while a state change holds the filter lock
  // (and waits for that receive lock) there are no samples, rather than a deadlock.
  bool timed = false;
  if (!FFlushing && FPlaying && FilterLock()->TryLock()) {
    timed = SUCCEEDED(StreamTime(now));
    FilterLock()->Unlock();
  }
  // The filter lock is already released here, so it is not held together with FVisLock. The
  // pointer found is used after the lock is gone, which works because a reset does not move the
  // buffer; AllocVisBuffer does.
  if (timed) {
    std::lock_guard<std::mutex> l(FVisLock);
    p = FindVisSamples(now, len);
    if (p) {
      FOldVisClock = GetTickCount();
      return S_OK;
    }
  }
  p = nullptr;
  len = 0;
  // After more than two seconds without a match the window is taken to be out of step with the
  // clock and starts again at the next sample. The unsigned difference stays right when the tick
  // count wraps.
  if (GetTickCount() - FOldVisClock > 2000) {
    std::lock_guard<std::mutex> l(FVisLock);
    ResetVisBuffer();
    FOldVisClock = GetTickCount();
  }
  return S_FALSE;
}
