// The running half of the audio decoder: each input sample decoded (or framed and decoded, or
// converted), mixed to the output layout and delivered in pieces with running time stamps.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include "audio/decoder/AudioFrameHeaders.h"
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/options/OptionVariables.h"
#include "audio/transform/AudioMemAllocator.h"
#include "codecs/audio/LibAVCodecAudio.h"
#include "codecs/table/CodecTable.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/dshow/MediaGuids.h"

namespace {

constexpr GUID MEDIASUBTYPE_MPEG1Packet_ = "{E436EB80-524F-11CE-9F53-0020AF0BA770}"_guid;

// Bytes of MPEG system-layer headers in front of an audio payload; -1: nothing is left.
int systemHeaderSkip(const BYTE* p, int length, REFGUID subtype) {
  int pos = 0;
  auto code = [&](BYTE id) { return length - pos >= 4 && p[pos] == 0 && p[pos + 1] == 0 && p[pos + 2] == 1 && p[pos + 3] == id; };
  if (code(0xBA)) {
    if (length - pos < 14) return -1;
    pos += 14 + (p[pos + 13] & 7);
  }
  if (code(0xBB)) {
    if (length - pos < 6) return -1;
    pos += 6 + (p[pos + 4] << 8 | p[pos + 5]);
  }
  if (length - pos >= 4 && p[pos] == 0 && p[pos + 1] == 0 && p[pos + 2] == 1 &&
      ((p[pos + 3] >= 0xC0 && p[pos + 3] <= 0xDF) || p[pos + 3] == 0xBD)) {
    if (subtype == MEDIASUBTYPE_MPEG1Packet_) {
      pos += 13;
    } else {
      if (length - pos < 9) return -1;
      int skip = 9 + p[pos + 8];
      if (subtype == MEDIASUBTYPE_DVD_LPCM_AUDIO) skip += 7;
      else if (subtype == MEDIASUBTYPE_DOLBY_AC3 || subtype == MEDIASUBTYPE_DTS || subtype == FourCCGuid(DWORD(0x2000)) ||
               subtype == FourCCGuid(DWORD(0x2001)))
        skip += 4;
      pos += skip;
    }
  }
  return pos >= length ? -1 : pos;
}

// The words of length bytes from src byte-swapped into dst (which may be src).
void swapWords(BYTE* dst, const std::uint8_t* src, int length) {
  for (int i = 0; i < length; i += 2) {
    const std::uint8_t a = src[i], b = i + 1 < length ? src[i + 1] : 0;
    dst[i] = b;
    dst[i + 1] = a;
  }
}

// An IEC 61937 burst's preamble (Pa, Pb, Pc = data type, Pd = payload bits) in front of a
// payload whose 16-bit words are byte-swapped in place (an odd last byte pairs with a zero).
void writeBurst(BYTE* dst, int dataType, const std::uint8_t* payload, int length) {
  const std::uint16_t header[4] = {0xF872, 0x4E1F, std::uint16_t(dataType), std::uint16_t(length * 8)};
  for (int i = 0; i < 4; ++i) dst[2 * i] = std::uint8_t(header[i]), dst[2 * i + 1] = std::uint8_t(header[i] >> 8);
  swapWords(dst + 8, payload, length);
}

bool isBitstreamCodec(std::uint32_t c) {
  return c == kAudioIdAC3 || c == kAudioIdEAC3 || c == kAudioIdTrueHD || c == kAudioIdMLP || c == kAudioIdDTS;
}

// The speaker order in which the output channels are listed.
constexpr std::uint32_t kSpeakerOrder[18] = {0x1,   0x2,   0x4,   0x8,    0x10,   0x20,   0x100,   0x200,  0x400,
                                             0x40,  0x80,  0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000};

}  // namespace

HRESULT TFFAudioCodec::Receive(IMediaSample* pSample) {
  AM_SAMPLE2_PROPERTIES* props = FInput->SampleProps();
  if (props->dwStreamId != AM_STREAM_MEDIA) return FOutput->Deliver(pSample);
  if ((props->dwSampleFlags & AM_SAMPLE_TYPECHANGED) && props->pMediaType && props->pMediaType->cbFormat) {
    FInput->SetMediaType(props->pMediaType);
    TBCAutoLock l(&FDecLock);
    if (FDecoder) FDecoder->ReInit(props->pMediaType);
  }
  FmsIn = pSample;
  const HRESULT hr = Transform(pSample);
  FmsIn = nullptr;
  return hr;
}

HRESULT TFFAudioCodec::Transform(IMediaSample* msIn) {
  if (FClearMemory) {
    FMemStream.clear();
    FClearMemory = false;
  }
  const LONG length = msIn->GetActualDataLength();
  // 16 MiB at first, as the decoders' worst case wants, made when the first sample comes (a
  // filter tried and dropped while a graph is built never needs it); grown to ten times a larger
  // payload.
  if (FDecode.size() < 0x1000000) FDecode.resize(0x1000000);
  if (length > 0 && FDecode.size() / 10 < size_t(length)) FDecode.resize(size_t(length) * 10);
  TBCAutoLock l(&FDecLock);
  if (FInput->CurrentMediaType().subtype != FConnectSubType) {
    CheckInputType(&FInput->CurrentMediaType());
    FSampleTime = 0;
    FSampleTimeSet = false;
  }
  if (length <= 0) {
    IMediaSample* out = nullptr;
    BYTE* data = nullptr;
    bool checked = false;
    const HRESULT hr = OutputBuffer(out, data, checked);
    if (out) out->Release();
    return FAILED(hr) ? hr : S_OK;
  }
  BYTE* data = nullptr;
  HRESULT hr = msIn->GetPointer(&data);
  if (FAILED(hr)) return hr;
  if (FMyAllocator->FMemory.load() == data) std::memset(data + length, 0, 16);
  FMyAllocator->FMemory = nullptr;
  const int skip = systemHeaderSkip(data, length, FInput->CurrentMediaType().subtype);
  if (skip < 0) return S_OK;
  data += skip;
  const int payload = int(length) - skip;

  if (!FSoundEndAsked) {
    FSoundEndAsked = true;
    FSoundEnd = -1;
    IPin* peer = FInput->GetConnected();
    IZuvSoundEnd* end = nullptr;
    if (peer && SUCCEEDED(peer->QueryInterface(IZuvSoundEnd::iid, reinterpret_cast<void**>(&end))) && end) {
      FSoundEnd = end->SoundEnd();
      end->Release();
    }
  }

  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT t = msIn->GetTime(&start, &stop);
  const bool hasStart = t == S_OK || t == VFW_S_NO_STOP_TIME;
  if (msIn->IsDiscontinuity() == S_OK) {
    FIsDisconnect = true;
    if (hasStart) FSampleTime = start, FSampleTimeSet = true;
  }
  // The first time given holds, 0 too: a first packet that decodes to nothing (Vorbis) must not
  // hand the start to the next packet's time.
  if (!FSampleTimeSet && hasStart) FSampleTime = start, FSampleTimeSet = true;
  if (hasStart && std::llabs(FSampleTime - start) > 1000000) FSampleTime = start;

  const std::uint32_t c = FcodecId & ~kAudioDedicatedBit;
  const AM_MEDIA_TYPE& outType = FOutput->CurrentMediaType();
  WORD outTag = 0;
  if (outType.pbFormat && outType.cbFormat >= 2) std::memcpy(&outTag, outType.pbFormat, 2);
  if (PassesThrough() && outTag == WAVE_FORMAT_DOLBY_AC3_SPDIF) return PassThrough(data, payload);
  int decoded = 0;
  if (c >= kAudioIdLPCM && c <= 0x250006) {
    if (hasStart) FSampleTime = start;
    hr = DecodeRaw(data, payload, decoded);
  } else if (isBitstreamCodec(c)) {
    hr = DecodeBitstream(data, payload, decoded);
  } else if (FDecoder) {
    std::int32_t got = 0;
    const std::uint32_t room = std::uint32_t(FDecode.size() - size_t(FRemainLen));
    if (!FDecoder->decode(this, data, std::uint32_t(payload), FDecode.data() + FRemainLen, room, got)) {
      FDecoder->ReInit(&FInput->CurrentMediaType());
      return S_OK;
    }
    decoded = got;
  }
  if (FAILED(hr)) return hr;
  return MixAndDeliver(FRemainLen + decoded);
}

// DVD LPCM (big-endian, by its width) and the raw PCM family, to 16-bit samples.
HRESULT TFFAudioCodec::DecodeRaw(const BYTE* data, int length, int& decoded) {
  std::uint8_t* out = FDecode.data() + FRemainLen;
  const size_t room = FDecode.size() - size_t(FRemainLen);
  decoded = 0;
  if ((FcodecId & ~kAudioDedicatedBit) == kAudioIdLPCM) {
    // A packet may end inside a group of samples: the rest waits for the next packet.
    const int ch = std::max(1, int(FInNumCh));
    int group = 0, keep = 0;
    switch (FInBPS) {
      case 16: group = keep = 2 * ch; break;
      // Two frames per group: their top 16 bits first, then the low 4 (8) bits of each.
      case 20: group = 5 * ch, keep = 4 * ch; break;
      case 24: group = 6 * ch, keep = 4 * ch; break;
      case 32: group = 4 * ch; break;
      default: return S_OK;
    }
    FMemStream.insert(FMemStream.end(), data, data + length);
    const std::uint8_t* in = FMemStream.data();
    const int total = int(FMemStream.size());
    const int whole = total / group * group;
    auto put = [&](std::int16_t v) {
      if (size_t(decoded) + 2 > room) return;
      out[decoded] = std::uint8_t(v), out[decoded + 1] = std::uint8_t(v >> 8);
      decoded += 2;
    };
    for (int g = 0; g < whole; g += group) {
      if (FInBPS == 32) {
        for (int i = 0; i < group; i += 4)
          put(std::int16_t(std::int32_t(std::uint32_t(in[g + i]) << 24 | in[g + i + 1] << 16 | in[g + i + 2] << 8 |
                                        in[g + i + 3]) /
                           65536));
      } else {
        for (int i = 0; i < keep; i += 2) put(std::int16_t(in[g + i] << 8 | in[g + i + 1]));
      }
    }
    FMemStream.erase(FMemStream.begin(), FMemStream.begin() + whole);
    return S_OK;
  }
  // The raw PCM family: the converter makes 16-bit samples of any width.
  const int bits = FInRawBps == 8 || FInRawBps == 24 || FInRawBps == 32 ? FInRawBps : 16;
  const size_t need = size_t(length) / size_t(bits / 8) * 2;
  if (need > room) return S_OK;
  TDCBitrateConverter conv;
  conv.SetEnabled(true);
  conv.SetBitRate(br16BitInteger);
  decoded = conv.Process(const_cast<BYTE*>(data), out, length - length % (bits / 8), bits, FInRawFloat);
  return S_OK;
}

// AC-3, E-AC-3, TrueHD, MLP and DTS: whole frames cut from the accumulated stream, each decoded.
HRESULT TFFAudioCodec::DecodeBitstream(const BYTE* data, int length, int& decoded) {
  decoded = 0;
  FMemStream.insert(FMemStream.end(), data, data + length);
  const bool general = dynamic_cast<TLibAVCodecAudio*>(FDecoder.get()) != nullptr;
  size_t pos = 0;
  const size_t end = FMemStream.size();
  while (end - pos >= 14) {
    const std::uint8_t* p = FMemStream.data() + pos;
    const size_t rest = end - pos;
    std::uint32_t kind = FcodecId & ~kAudioDedicatedBit;
    int frame = 0;
    if (kind == kAudioIdDTS) {
      FDolbyDigitalMode = 5;
      frame = ParseDTSHeader(p).length;
    } else if (general) {
      const bool ac3Sync = p[0] == 0x0B && p[1] == 0x77;
      if (!ac3Sync && p[4] == 0xF8 && p[5] == 0x72 && p[6] == 0x6F && (p[7] & 0xFE) == 0xBA)
        kind = p[7] == 0xBA ? kAudioIdTrueHD : kAudioIdMLP;
      else if (ac3Sync && p[5] < 88) kind = kAudioIdAC3;
      else if (ac3Sync && p[5] < 136) kind = kAudioIdEAC3;
      if (kind == kAudioIdAC3 || kind == kAudioIdEAC3) {
        frame = ParseAC3Header(p).length;
        if (kind == kAudioIdEAC3 && p[2] >= 0xC0) frame = int(rest);
      } else if (kind == kAudioIdTrueHD || kind == kAudioIdMLP) {
        const int unit = ((p[0] & 0x0F) << 8 | p[1]) * 2;
        const bool majorSync = p[4] == 0xF8 && p[5] == 0x72 && p[6] == 0x6F && (p[7] & 0xFE) == 0xBA;
        if (FDolbyDigitalMode || (majorSync && rest >= size_t(2 * unit))) frame = int(rest);
        else if (majorSync) break;  // wait for more of the access units
      }
    } else {
      frame = ParseAC3Header(p).length;
    }
    if (general && kind != (FcodecId & ~kAudioDedicatedBit) && (kind == kAudioIdAC3 || kind == kAudioIdEAC3 ||
                                                                kind == kAudioIdTrueHD || kind == kAudioIdMLP)) {
      FDecoder->FCodecID = std::int32_t(kind);
      FDecoder->ReInit(&FInput->CurrentMediaType());
      FcodecId = kind;
      FDolbyDigitalMode = 0;
    }
    if (frame < 1) {
      ++pos;  // resynchronise
      continue;
    }
    if (size_t(frame) > rest) break;
    std::int32_t got = 0;
    const size_t at = size_t(FRemainLen) + size_t(decoded);
    if (FDecoder && at < FDecode.size() &&
        !FDecoder->decode(this, p, std::uint32_t(frame), FDecode.data() + at, std::uint32_t(FDecode.size() - at), got))
      got = 0;
    decoded += got;
    if (general) {
      if (got == 0) FDolbyDigitalMode = 0;
      else if (FDolbyDigitalMode == 0)
        FDolbyDigitalMode = kind == kAudioIdAC3 ? 1 : kind == kAudioIdEAC3 ? 2 : kind == kAudioIdTrueHD ? 3 : 4;
    }
    pos += size_t(frame);
  }
  FMemStream.erase(FMemStream.begin(), FMemStream.begin() + std::ptrdiff_t(pos));
  return S_OK;
}

// AC-3 and DTS frames as IEC 61937 bursts, laid out as FFmpeg's S/PDIF muxer lays them out: a
// burst lasts as long as its frame plays (4 bytes a sample), its payload's words byte-swapped.
HRESULT TFFAudioCodec::PassThrough(const BYTE* data, int length) {
  FMemStream.insert(FMemStream.end(), data, data + length);
  const bool dts = (FcodecId & ~kAudioDedicatedBit) == kAudioIdDTS;
  size_t pos = 0;
  IMediaSample* out = nullptr;
  bool typeChecked = false;
  HRESULT hr = S_OK;
  while (FMemStream.size() - pos >= 14) {
    const std::uint8_t* p = FMemStream.data() + pos;
    const TAudioFrameInfo f = dts ? ParseDTSHeader(p) : ParseAC3Header(p);
    if (f.length < 1 || f.samples < 1 || f.sampleRate < 1) {
      ++pos;
      continue;
    }
    if (size_t(f.length) > FMemStream.size() - pos) break;
    const int burst = f.samples * 4;
    const bool raw = f.length == burst;  // a frame as long as its burst goes without a preamble
    if (!raw && f.length + 8 > burst) {
      pos += size_t(f.length);  // cannot be carried
      continue;
    }
    BYTE* dst = nullptr;
    hr = OutputBuffer(out, dst, typeChecked);
    if (FAILED(hr)) break;
    if (out->GetSize() < burst) {
      pos += size_t(f.length);
      continue;
    }
    std::memset(dst, 0, size_t(burst));
    if (raw) swapWords(dst, p, f.length);
    else writeBurst(dst, dts ? (f.samples == 512 ? 11 : f.samples == 1024 ? 12 : 13) : (1 | ((p[5] & 7) << 8)), p, f.length);
    pos += size_t(f.length);
    REFERENCE_TIME start = FSampleTime, stop = start + std::int64_t(f.samples) * 10000000 / f.sampleRate;
    // A burst cannot be cut: one that starts in the priming samples plays from 0, and those
    // after it follow on.
    if (start < 0 && stop > 0) stop -= start, start = 0;
    FSampleTime = stop;
    if (start < 0) continue;
    hr = DeliverOutput(out, burst, start, stop, true);
    if (hr != S_OK) break;
  }
  if (out) out->Release();
  FMemStream.erase(FMemStream.begin(), FMemStream.begin() + std::ptrdiff_t(pos));
  return FAILED(hr) ? hr : S_OK;
}

HRESULT TFFAudioCodec::DeliverOutput(IMediaSample* out, LONG length, REFERENCE_TIME start, REFERENCE_TIME stop,
                                     bool stamp) {
  out->SetActualDataLength(length);
  // A packet that starts before 0 (priming) is preroll; what of it plays from 0 on is not.
  out->SetPreroll(FmsIn && FmsIn->IsPreroll() == S_OK && !(stamp && stop > 0));
  out->SetMediaTime(nullptr, nullptr);
  if (stamp) out->SetTime(&start, &stop);
  out->SetSyncPoint(TRUE);
  out->SetDiscontinuity(FIsDisconnect);
  FIsDisconnect = false;
  // Downstream may block: the decoder lock is not held meanwhile.
  FDecLock.Unlock();
  FNeedMediaTypeSend = false;
  const HRESULT hr = FOutput->Deliver(out);
  FDecLock.Lock();
  return hr;
}

void TFFAudioCodec::FillSpeakerMask() {
  const bool headphone = FOutMode == 20 || FOutMode == 21;
  const AM_MEDIA_TYPE& out = FOutput->CurrentMediaType();
  int n = FOutFmt.nChannels;
  DWORD mask = 0;
  if (out.pbFormat && out.cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
    WAVEFORMATEXTENSIBLE x;
    std::memcpy(&x, out.pbFormat, sizeof x);
    n = x.Format.nChannels;
    if (x.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) mask = x.dwChannelMask;
  }
  if (headphone) n = FInFmt.nChannels;
  if (!mask) mask = ChannelCountMask(n);
  std::memset(FSpeakerMask, 0, sizeof FSpeakerMask);
  int filled = 0;
  for (std::uint32_t bit : kSpeakerOrder)
    if (filled < n && filled < 11 && (mask & bit)) FSpeakerMask[filled++] = bit;
}

HRESULT TFFAudioCodec::OutputBuffer(IMediaSample*& out, BYTE*& data, bool& typeChecked) {
  if (out) {
    out->Release();
    out = nullptr;
  }
  FDecLock.Unlock();
  HRESULT hr = FOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  FDecLock.Lock();
  if (FAILED(hr)) return hr;
  out->SetActualDataLength(0);
  AM_MEDIA_TYPE* carried = nullptr;
  if (out->GetMediaType(&carried) == S_OK && carried) {
    if (carried->cbFormat) FOutput->SetMediaType(carried);
    DeleteMediaType(carried);
  }
  if (!typeChecked && (FOldOutMode != FOutMode || FNeedMediaTypeSend)) {
    typeChecked = true;
    FNeedMediaTypeSend = true;
    const int oldMode = FOldOutMode;
    TBCMediaType mt;
    BuildOutputType(&mt);
    auto acceptable = [&](const TBCMediaType& t) {
      if (t == FOutput->CurrentMediaType()) return true;
      IPin* peer = FOutput->GetConnected();
      if (!peer) return false;
      if (auto dyn = QueryAs<IPinConnection>(peer)) return dyn->DynamicQueryAccept(&t) == S_OK;
      return peer->QueryAccept(&t) == S_OK;
    };
    if (!acceptable(mt)) {
      FOutMode = oldMode < 0 ? 0 : oldMode;
      FOldOutMode = FOutMode;
      BuildOutputType(&mt);
    }
    if (acceptable(mt)) {
      FPcmMixer.reset();
      ResetLayoutStages(true);
      bool taken = true;
      if (!(mt == FOutput->CurrentMediaType())) {
        // Nothing of the old format may stay downstream.
        const bool clear = FClearMemory;
        FDecLock.Unlock();
        FlushDownstream([this] {
          FOutput->DeliverBeginFlush();
          FOutput->DeliverEndFlush();
        });
        FDecLock.Lock();
        FClearMemory = clear;
        // The buffer carries the new type, so downstream switches with its first byte.
        taken = out->SetMediaType(&mt) == S_OK;
        if (taken) {
          FOutput->SetMediaType(&mt);
          SetMediaType(PINDIR_OUTPUT, &mt);
          // A new format starts the resampler afresh; the same one keeps its history.
          FAudioReSampler.reset();
        }
      }
      if (taken) {
        FCalMatrix = true;
        FOldOutMode = FOutMode;
      } else {
        FOldOutMode = -1;
      }
      if (FAC3Encoder) {
        CreateEncoder();
        const int kbps = AC3BitrateKbps(FAC3Bitrate);
        if (FAC3Encoder && !FAC3Encoder->InitEnc(48000, FOutFmt.nChannels, kbps * 1000)) FAC3Encoder.reset();
      }
    } else {
      FOldOutMode = -1;
    }
    FillSpeakerMask();
  }
  return out->GetPointer(&data);
}

// Splits interleaved 16-bit samples into the mixer's channels, mixes, and interleaves the
// output channels back; the output bytes.
int TFFAudioCodec::MixPiece(const std::uint8_t* in, int bytes, int inCh, std::uint8_t* out) {
  return MixInterleaved16(FPcmMixer, Fmixsample, in, bytes, inCh, out);
}

HRESULT TFFAudioCodec::MixAndDeliver(int total) {
  if (total <= 0) return S_OK;
  if (FDecoder) {
    const bool channels = FDecoder->FChannel >= 1 && FDecoder->FChannel != FInFmt.nChannels;
    const bool rate = FDecoder->FSampleRate >= 1 && FDecoder->FSampleRate != FOldSampleRate;
    if (channels || rate) {
      const int ch = std::min(FDecoder->FChannel >= 1 ? FDecoder->FChannel : int(FInFmt.nChannels), 6);
      FPcmMixer.Fin_mode.set_mode(ChannelsToSpeakerMode(ch), 0);
      FInFmt.nChannels = WORD(ch);
      if (FDecoder->FSampleRate >= 1) FInFmt.nSamplesPerSec = DWORD(FDecoder->FSampleRate);
      FInFmt.nBlockAlign = WORD(ch * 2);
      FInFmt.nAvgBytesPerSec = FInFmt.nBlockAlign * FInFmt.nSamplesPerSec;
      if (FOutMode == 0 || int(FInFmt.nSamplesPerSec) != FOldSampleRate) {
        FOutFmt.nChannels = FInFmt.nChannels;
        const int target = ResampleTarget();
        FOutFmt.nSamplesPerSec = target ? DWORD(target) : FInFmt.nSamplesPerSec;
        FOutFmt.nBlockAlign = FInFmt.nBlockAlign;
        FOutFmt.nAvgBytesPerSec = FInFmt.nAvgBytesPerSec;
        FOldOutMode = -1;
      }
      FCalMatrix = true;
      FOldSampleRate = int(FInFmt.nSamplesPerSec);
    }
  }
  // The decoded frame size is what the decoder wrote; seven and eight channels reach the mixer
  // as 5.1, their back and side pairs folded together.
  const int rawChannels = FDecoder && FDecoder->FChannel >= 1 ? FDecoder->FChannel : FInFmt.nChannels;
  const int decodedChannels = std::min(rawChannels, 6);
  if (FCalMatrix) {
    SetOutputLayout();
    FPcmMixer.calc_matrix();
    FCalMatrix = false;
  }
  // The output's channels in a mode (the first output buffer may still fall back to another).
  const int outCh = OutputModeChannels();
  const int inFrame = decodedChannels * 2;
  int outFrame = outCh * 2;
  int chunk = 1024;
  if (outCh * 1024 > chunk || FOutputMode != 0) chunk = outCh * 1024;
  const int unit = inFrame * outFrame;
  chunk = std::max(unit, (chunk + unit / 2) / unit * unit);
  if (FOutputMode == 2 && total < chunk) {
    FRemainLen = total;
    return S_OK;
  }
  FRemainLen = 0;
  // Whole frames only: an odd tail (a decoder that wrote part of a frame) waits for the next call.
  const int rawFrame = rawChannels * 2;
  std::vector<std::uint8_t> tail(FDecode.begin() + total / rawFrame * rawFrame, FDecode.begin() + total);
  const int wholeFrames = total / rawFrame;
  FoldTo51(reinterpret_cast<std::int16_t*>(FDecode.data()), wholeFrames, rawChannels);
  int usable = wholeFrames * inFrame;
  int ratio = (outCh * int(FOutFmt.nSamplesPerSec)) / std::max(1, decodedChannels * int(FInFmt.nSamplesPerSec));
  if (ratio < 1) ratio = 1;
  if (ratio >= 3 && (ratio & 1)) ++ratio;
  const int cap = 0x8000 / ratio / inFrame * inFrame;
  if (cap > 0 && chunk > cap) chunk = cap;
  // The AC-3 encoder takes 48 kHz only.
  const int target = FAC3Encoder ? 48000 : ResampleTarget();
  if (target && target != int(FInFmt.nSamplesPerSec) && usable > 0) {
    if (!FAudioReSampler || FAudioReSampler->FOrgRate != int(FInFmt.nSamplesPerSec) ||
        FAudioReSampler->FNewRate != target || FResamplerMode != FACResampleMode) {
      FAudioReSampler = std::make_unique<TAudioStreamResampler>(int(FInFmt.nSamplesPerSec), target, true);
      FResamplerMode = FACResampleMode;
    }
    const int frames = usable / inFrame;
    const size_t room = (size_t(frames) * size_t(target) / FInFmt.nSamplesPerSec + 1024) * size_t(inFrame);
    if (FDecode.size() < room) FDecode.resize(room);
    auto* pcm = reinterpret_cast<std::int16_t*>(FDecode.data());
    usable = FAudioReSampler->Process(decodedChannels, pcm, frames, pcm, FACResampleMode) * inFrame;
  }

  IMediaSample* out = nullptr;
  bool typeChecked = false;
  HRESULT hr = S_OK;
  int done = 0;
  if (FAC3Encoder) {
    hr = EncodeAndDeliver(FDecode.data(), usable, decodedChannels);
    done = usable;
  }
  while (done < usable) {
    BYTE* dst = nullptr;
    hr = OutputBuffer(out, dst, typeChecked);
    if (FAILED(hr)) break;
    const int piece = std::min(chunk, usable - done);
    const std::uint8_t* src = FDecode.data() + done;
    const int pieceCh = OutputModeChannels();
    outFrame = pieceCh * 2;
    int bytes;
    if (FOutMode == 0 && decodedChannels == pieceCh) {
      std::memcpy(dst, src, size_t(piece));
      bytes = piece;
    } else {
      bytes = LayoutPiece(src, piece, decodedChannels, dst);
    }
    if (AudioLFEUse && pieceCh > 0) {
      if (!FLFECrossover) FLFECrossover = std::make_unique<TAudioLFEcrossover>();
      std::vector<int> speakers(FSpeakerMask, FSpeakerMask + std::min(pieceCh, 11));
      FLFECrossover->process(int(FOutFmt.nSamplesPerSec), pieceCh, reinterpret_cast<std::int16_t*>(dst), bytes / outFrame,
                             AudioLFEfreq, AudioLFEgain, AudioLFEcutLR, speakers);
    }
    const int frames = bytes / outFrame;
    // The remainder is carried so that long streams keep sample-exact times.
    std::int64_t duration = 0;
    if (FOutFmt.nSamplesPerSec) {
      const std::int64_t num = std::int64_t(frames) * 10000000 + FSampleTimeRest;
      duration = num / FOutFmt.nSamplesPerSec;
      FSampleTimeRest = num % FOutFmt.nSamplesPerSec;
    }
    REFERENCE_TIME start = FSampleTime, stop = start + duration;
    FSampleTime = stop;
    done += piece;
    if (FSoundEnd >= 0 && stop > FSoundEnd) {
      // The encoder's padding behind the last sample the source counts is not played.
      const std::int64_t keep =
          start >= FSoundEnd ? 0 : ((FSoundEnd - start) * std::int64_t(FOutFmt.nSamplesPerSec) + 5000000) / 10000000;
      if (keep <= 0) continue;
      if (keep < frames) {
        bytes = int(keep) * outFrame;
        stop = FSoundEnd;
      }
    }
    if (start < 0) {
      // Sound before the start (an edit's priming samples) is cut off at 0, to the nearest
      // sample: a piece that merely rounds below 0 keeps every sample.
      const std::int64_t skip = (-start * std::int64_t(FOutFmt.nSamplesPerSec) + 5000000) / 10000000;
      if (skip >= frames) continue;
      bytes -= int(skip) * outFrame;
      std::memmove(dst, dst + skip * outFrame, size_t(bytes));
      start = 0;
    }
    if (FOutputMode == 2) {
      for (int i = 0; i + 1 < bytes; i += 2) std::swap(dst[i], dst[i + 1]);
    } else if (FOutputBits >= 1 && FOutputBits <= 3) {
      FConverter.SetEnabled(true);
      FConverter.SetBitRate(FOutputBits == 1 ? br24BitInteger : FOutputBits == 2 ? br32BitInteger : br32BitFloat);
      bytes = FConverter.Process(dst, bytes, 16, false);
    }
    hr = DeliverOutput(out, bytes, start, stop, !(FDecoder && FDecoder->NotUseTimeSync() && FOutputMode == 0));
    if (hr != S_OK) {
      if (FAILED(hr)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      break;
    }
  }
  if (out) out->Release();
  // A partial frame stays for the next call.
  if (!tail.empty() && SUCCEEDED(hr)) {
    std::memcpy(FDecode.data(), tail.data(), tail.size());
    FRemainLen = int(tail.size());
  }
  return FAILED(hr) ? hr : S_OK;
}

// The PCM in the output mode's layout gathered into whole AC-3 frames (1536 samples), each
// encoded and sent as an IEC 61937 burst of 32 ms.
HRESULT TFFAudioCodec::EncodeAndDeliver(const std::uint8_t* pcm, int bytes, int inChannels) {
  const bool asIs = FOutMode == 0 || FOutMode == 17;
  if (asIs) {
    FAC3Stream.insert(FAC3Stream.end(), pcm, pcm + bytes);
  } else {
    const size_t at = FAC3Stream.size();
    const int frames = bytes / (inChannels * 2);
    FAC3Stream.resize(at + size_t(frames) * size_t(OutputModeChannels()) * 2);
    const int made = LayoutPiece(pcm, bytes, inChannels, FAC3Stream.data() + at);
    FAC3Stream.resize(at + size_t(made));
  }
  const int channels = asIs ? inChannels : OutputModeChannels();
  const size_t frameBytes = size_t(1536) * size_t(channels) * 2;
  IMediaSample* out = nullptr;
  bool typeChecked = false;
  HRESULT hr = S_OK;
  size_t pos = 0;
  while (FAC3Encoder && FAC3Stream.size() - pos >= frameBytes) {
    BYTE* dst = nullptr;
    hr = OutputBuffer(out, dst, typeChecked);
    if (FAILED(hr) || !FAC3Encoder) break;
    if (out->GetSize() < 6144) break;
    std::memset(dst, 0, 6144);
    const int n = FAC3Encoder->encode(dst + 8, std::uint32_t(frameBytes), FAC3Stream.data() + pos);
    pos += frameBytes;
    if (n <= 0) continue;
    writeBurst(dst, 1 | ((dst[8 + 5] & 7) << 8), dst + 8, n);
    REFERENCE_TIME start = FSampleTime, stop = start + 320000;
    FSampleTime = stop;
    if (start < 0) continue;
    hr = DeliverOutput(out, 6144, start, stop, true);
    if (hr != S_OK) break;
  }
  if (out) out->Release();
  FAC3Stream.erase(FAC3Stream.begin(), FAC3Stream.begin() + std::ptrdiff_t(std::min(pos, FAC3Stream.size())));
  return FAILED(hr) ? hr : S_OK;
}

void TFFAudioCodec::ResetStreamState() {
  FSampleTime = 0;
  FSampleTimeSet = false;
  FRemainLen = 0;
  FDolbyDigitalMode = 0;
}

int TFFAudioCodec::LayoutPiece(const std::uint8_t* src, int bytes, int decodedChannels, std::uint8_t* dst) {
  const int rate = int(FOutFmt.nSamplesPerSec);
  if (FOutMode == 20 || FOutMode == 21) {
    // Headphones take the decoded channels as they are.
    const int frames = bytes / (decodedChannels * 2);
    std::vector<int> speakers(FSpeakerMask, FSpeakerMask + std::min(decodedChannels, 11));
    const auto* in = reinterpret_cast<const std::int16_t*>(src);
    auto* out = reinterpret_cast<std::int16_t*>(dst);
    if (FOutMode == 20) {
      if (!FHeadPhone) FHeadPhone = std::make_unique<TAudioHeadPhone>();
      FHeadPhone->process(rate, decodedChannels, in, out, frames, AudioHeadphoneDim, speakers);
    } else {
      if (!FHeadPhone2) FHeadPhone2 = std::make_unique<TAudioHeadPhone2>();
      FHeadPhone2->process(rate, decodedChannels, in, out, frames, speakers);
    }
    return frames * 4;
  }
  if (FOutMode != 18 && FOutMode != 19) return MixPiece(src, bytes, decodedChannels, dst);
  // The stereo mix, expanded by a matrix decoder.
  FSpkStream.resize(std::size_t(bytes) * 2 + 64);
  const int mixed = MixPiece(src, bytes, decodedChannels, FSpkStream.data());
  const int frames = mixed / 4;
  const auto* in = reinterpret_cast<const std::int16_t*>(FSpkStream.data());
  auto* out = reinterpret_cast<std::int16_t*>(dst);
  if (FOutMode == 18) {
    if (!FDolbyDecoder) FDolbyDecoder = std::make_unique<TDolbyDecoder>();
    FDolbyDecoder->process(rate, 16, 2, in, out, frames, AudioDolbyDecVal);
    return frames * 5 * 2;
  }
  if (!FDolbyDecoder2) FDolbyDecoder2 = std::make_unique<TDolbyDecoder2>();
  FDolbyDecoder2->process(rate, 2, in, out, frames, AudioDolbyDecVal);
  return frames * 6 * 2;
}

void TFFAudioCodec::ResetLayoutStages(bool done) {
  if (done) {
    if (FDolbyDecoder) FDolbyDecoder->done();
    if (FDolbyDecoder2) FDolbyDecoder2->done();
    if (FHeadPhone) FHeadPhone->done();
    if (FHeadPhone2) FHeadPhone2->done();
    if (FLFECrossover) FLFECrossover->done();
    return;
  }
  if (FDolbyDecoder) FDolbyDecoder->flush();
  if (FDolbyDecoder2) FDolbyDecoder2->flush();
  if (FHeadPhone) FHeadPhone->flush();
  if (FLFECrossover) FLFECrossover->flush();
}

HRESULT TFFAudioCodec::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  TBCAutoLock l(&FDecLock);
  const HRESULT hr = TBCTransformFilter::NewSegment(tStart, tStop, dRate);
  FSoundEndAsked = false;
  FClearMemory = true;
  FAC3Stream.clear();
  ResetLayoutStages(false);
  if (FDecoder) FDecoder->OnSeek();
  ResetStreamState();
  return hr;
}

HRESULT TFFAudioCodec::StartStreaming() {
  const HRESULT hr = TBCTransformFilter::StartStreaming();
  FRemainLen = 0;
  TBCAutoLock l(&FDecLock);
  FSoundEndAsked = false;
  FClearMemory = true;
  FAC3Stream.clear();
  return hr;
}

// What the decoder still holds is delivered before the end of the stream goes on.
HRESULT TFFAudioCodec::EndOfStream() {
  TBCAutoLock l(&FDecLock);
  if (FDecoder && FOutput->IsConnected()) {
    std::int32_t got = 0;
    const size_t at = size_t(FRemainLen);
    if (at < FDecode.size() && FDecoder->drain(FDecode.data() + at, std::uint32_t(FDecode.size() - at), got) && got > 0)
      MixAndDeliver(FRemainLen + got);
  }
  return TBCTransformFilter::EndOfStream();
}

HRESULT TFFAudioCodec::EndFlush() {
  HRESULT hr;
  {
    TBCAutoLock l(&FDecLock);
    hr = TBCTransformFilter::EndFlush();
  }
  FClearMemory = true;
  return hr;
}
