// The capture window's streaming side: each block of the audio transform into 16-bit PCM of the
// recording's layout, then through the system compressor or an encoder plug-in into the file.
#include <QMetaObject>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include "audio/capture/AudioCodecForm.h"
#include "audio/transform/AudioMixer.h"
#include "audio/transform/DspBitrateConverter.h"
#include "audio/transform/ReSampler.h"
#include "platform/vcl/MessageBox.h"

namespace {
constexpr int kPass = 4096;
}

// Opens the chosen file and writes what must stand before the first encoded byte: a WAVE head, the
// Vorbis headers, or nothing. False means the file did not open.
bool TAudioCodecForm::openOutput(TAudioCompressor& compressor, bool wave) {
  if (!FFileStream.Open(FSelectFile)) return false;
  FUseWaveFormat = wave;
  if (wave) {
    // The sizes are completed when the recording stops.
    const QByteArray format = compressor.FormatBytes();
    char len[4];
    qToLittleEndian(quint32(format.size()), len);
    QByteArray head = QByteArray(12, '\0') + "fmt " + QByteArray(len, 4) + format;
    // The data chunk starts here: 12 bytes kept for RIFF and WAVE, 8 for the fmt chunk's name and
    // length, then the format. With an 18-byte format that is 38, and the sound itself begins at
    // 46. endRecording finds the place of the data length from this number.
    FWaveHeaderPosition = head.size();
    head += QByteArray("data") + QByteArray(4, '\0');
    FFileStream.Write(head.constData(), int(head.size()));
  } else if (compressor.BuiltInType() == batVorbis) {
    const QByteArray headers = compressor.FormatBytes().mid(int(sizeof(WAVEFORMATEX)));
    FFileStream.Write(headers.constData(), int(headers.size()));
  }
  return true;
}

void TAudioCodecForm::compressWith(TAudioCompressor& compressor, bool drain, int nch, int srate) {
  if (drain && !FFileStream.IsOpen()) return;  // nothing was recorded
  bool pack = false;
  // 4096-byte passes while they take input; the drain also hands in what is left of a pass.
  int used = 1;
  // Less than a full pass waits for the next block: of 10000 bytes, two passes taken whole leave
  // 1808. A pass of which nothing is taken ends the loop, else it would spin on the same bytes.
  while (used > 0 && (FSrcMemory.size() >= std::size_t(kPass) || (drain && !FSrcMemory.empty()))) {
    const int n = std::min<int>(kPass, int(FSrcMemory.size()));
    const int w = compressor.Compress(srate, 16, nch, n, used, FSrcMemory.data(), int(FCompressedMem.size()), FCompressedMem.data(), pack);
    FSrcMemory.erase(FSrcMemory.begin(), FSrcMemory.begin() + std::clamp(used, 0, n));
    // FInSRate at 0 marks the recording's first pass. The file opens only now, after Compress has
    // run once, and the layout is kept for the drain, which brings no block of its own.
    if (FInSRate == 0) {
      FInSRate = srate;
      FInBps = 16;
      FInNumch = nch;
      const TBuiltInAudioType type = compressor.BuiltInType();
      const bool wave = !FUseSystem || type == batAC3 || type == batNone;
      if (!openOutput(compressor, wave)) return;
    }
    FPCMByte += used;
    if (w <= 0 && used <= 0) break;
    if (w > 0 && FFileStream.IsOpen()) {
      FFileStream.Write(FCompressedMem.data(), w);
      FCompressedByte += w;
    }
  }
  // Then the encoder's own tail.
  if (!drain) return;
  for (int w; FFileStream.IsOpen() && (w = compressor.Drain(int(FCompressedMem.size()), FCompressedMem.data(), pack)) > 0;) {
    FFileStream.Write(FCompressedMem.data(), w);
    FCompressedByte += w;
  }
}

void TAudioCodecForm::encodeWithPlugin(bool drain, int nch, int srate) {
  if (FSelectItem < 1 || FSelectItem - 1 >= int(FWinampAudioCodec.size())) return;
  const TEncoderData& e = FWinampAudioCodec[std::size_t(FSelectItem - 1)];
  if (FInSRate == 0 && !drain) {
    // Set before the coder is created, so a plug-in that fails is tried once and its message shown
    // once per recording, not at every block.
    FInSRate = srate;
    FInBps = 16;
    FInNumch = nch;
    unsigned int outt = e.FourCC;
    const QByteArray ini = (FHost ? FHost->WinampIniFile() : QString()).toUtf8();
    FCodec = e.CreateAudio3 ? e.CreateAudio3(nch, srate, 16, AudioTypePcm, &outt, ini.constData()) : nullptr;
    if (!FCodec) {
      // Queued to the form's thread: a message box shown right here would hold FLock and stall the
      // caller until it is answered.
      QMetaObject::invokeMethod(this, [] { MessageBoxW(nullptr, QStringLiteral("인코더를 초기화할 수 없습니다."), QString(), MB_OK); },
                                Qt::QueuedConnection);
      return;
    }
    FFileStream.Open(FSelectFile);
  }
  if (!FCodec || !FFileStream.IsOpen()) return;
  int used = 1;
  while (used > 0 && (FSrcMemory.size() >= std::size_t(kPass) || (drain && !FSrcMemory.empty()))) {
    const int n = drain ? std::min<int>(kPass, int(FSrcMemory.size())) : kPass;
    used = 0;
    int w = -1;
    try {
      w = FCodec->Encode(int(FCompressedByte), FSrcMemory.data(), n, &used, FCompressedMem.data(), int(FCompressedMem.size()));
    } catch (...) {
      break;
    }
    if (w < 0) break;
    used = std::clamp(used, 0, n);
    FSrcMemory.erase(FSrcMemory.begin(), FSrcMemory.begin() + used);
    w = std::min(w, int(FCompressedMem.size()));
    if (w > 0) FFileStream.Write(FCompressedMem.data(), w);
    FCompressedByte += w;
    FPCMByte += used;
  }
  if (drain) {
    // The coder's own tail: it is asked with no input until it gives nothing more.
    for (int guard = 0; guard < 64; ++guard) {
      // w starts at -1, so a coder that throws ends the tail; the 64 turns bound one that never
      // runs dry.
      int took = 0, w = -1;
      try {
        w = FCodec->Encode(int(FCompressedByte), nullptr, 0, &took, FCompressedMem.data(), int(FCompressedMem.size()));
      } catch (...) {
      }
      if (w <= 0) break;
      w = std::min(w, int(FCompressedMem.size()));
      FFileStream.Write(FCompressedMem.data(), w);
      FCompressedByte += w;
    }
  }
}

// Takes one block, or with a null Pcm drains what the recording still holds. endRecording calls it
// on a thread that already holds FLock, so the lock must allow re-entry.
void TAudioCodecForm::CompressAudio(const void* Pcm, int len, int bps, int nch, int srate, bool IsFloat) {
  std::lock_guard lock(FLock);
  const bool drain = Pcm == nullptr;
  // Blocks count only while recording. The drain passes, as a stop has set FTag to 0 before it
  // drains.
  if (!drain && FTag != 1) return;
  if (!drain && (len <= 0 || nch <= 0 || bps < 8 || srate <= 0)) return;
  std::vector<std::uint8_t> work;
  if (!drain) {
    // 24- and 32-bit or float blocks become 16-bit integers first: the downmix reads 16 bits.
    const auto* in = static_cast<const std::uint8_t*>(Pcm);
    if (bps != 16 || IsFloat) {
      // Room for growth as well as shrinking: 1000 bytes of 8 bits may become 2000, so 3024 are
      // set aside; 6000 bytes of 24 bits shrink to 4000 but get 7024. Afterwards work is cut to
      // what came out.
      work.resize(std::size_t(std::max(len * 16 / bps, len)) + 1024);
      TDCBitrateConverter convert;
      convert.SetEnabled(true);
      convert.SetBitRate(br16BitInteger);
      len = convert.Process(const_cast<std::uint8_t*>(in), work.data(), len, bps, IsFloat);
      work.resize(std::size_t(std::max(len, 0)));
      bps = 16;
    } else {
      work.assign(in, in + len);
    }
    if (FDownSample && nch > 2) {
      std::int16_t* mixed = nullptr;
      const int bytes = DownMixToStereo16(16, nch, int(work.size()), mixed, reinterpret_cast<const std::int16_t*>(work.data()));
      work.assign(reinterpret_cast<std::uint8_t*>(mixed), reinterpret_cast<std::uint8_t*>(mixed) + std::max(bytes, 0));
      delete[] mixed;
      nch = 2;
    }
  }
  const bool compressorFamily = FUseSystem || FSelectAcm;
  if (compressorFamily) {
    TAudioCompressor& compressor = FUseSystem ? FSysCompressor : FAudioCompressor;
    // The source's rate and channels are known only from the first block, so the format is
    // selected here and not at the button.
    if (!drain && FStarting) {
      FStarting = false;
      if (FUseSystem) compressor.SelectFormat(FFormatIndex, srate, 16, nch, false);
    }
    if (!drain) {
      // The target format's rate (the manager item's format may never have been selected).
      const int rate = int(compressor.Format().nSamplesPerSec);
      if (rate > 0 && rate != srate) {
        // One resampler serves all blocks of a source rate; it is built anew when that rate
        // changes.
        if (!FAudioReSample || FAudioReSample->FOrgRate != srate) FAudioReSample = std::make_unique<TAudioStreamResampler>(srate, rate, true);
        const int frames = int(work.size()) / (nch * 2);
        // 480 stereo frames from 48000 to 44100 Hz need 441, and with 64 to spare that makes 505
        // frames or 2020 bytes.
        std::vector<std::uint8_t> out((std::size_t(frames) * std::size_t(rate) / std::size_t(srate) + 64) * std::size_t(nch) * 2);
        const int got = FAudioReSample->Process(nch, reinterpret_cast<const std::int16_t*>(work.data()), frames,
                                                reinterpret_cast<std::int16_t*>(out.data()), 0);
        out.resize(std::size_t(got) * std::size_t(nch) * 2);
        work.swap(out);
        srate = rate;
      }
      FSrcMemory.insert(FSrcMemory.end(), work.begin(), work.end());
    } else if (FInSRate) {
      srate = int(FInSRate);
      nch = int(FInNumch);
    }
    compressWith(compressor, drain, nch, srate);
  } else if (!FWinampAudioCodec.empty()) {
    if (!drain) FSrcMemory.insert(FSrcMemory.end(), work.begin(), work.end());
    encodeWithPlugin(drain, nch, srate);
  }
  // Back to 0, so that the next recording's first block opens its file and coder anew.
  if (drain) {
    FInBps = 0;
    FInSRate = 0;
    FInNumch = 0;
  }
}
