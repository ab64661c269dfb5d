/*
 * Turns PCM blocks into a compressed stream, through a built-in encoder library or a codec driver
 * of the Windows Audio Compression Manager. SelectType fills the format list, and SelectFormat
 * then fixes the target record in FFormat, whose rate Compress resamples to, except that AC-3 is
 * held at 48000. The Vorbis and AAC encoders are made in SelectFormat, while MP3, AC-3 and the ACM
 * stream open on the first block. Encoded bytes go through put, and what the caller's buffer can't
 * hold waits in FPending for the next call. After the last block Drain is called until it returns
 * 0, then CloseCompress.
 */
#include "audio/capture/AudioCompressor.h"
#include <QLocale>
#include <algorithm>
#include <cstring>
#include "audio/capture/Mp3LameEncoder.h"
#include "audio/transform/AudioMixer.h"
#include "audio/transform/ReSampler.h"
#include "codecs/audio/FAADCodecAudio.h"
#include "codecs/audio/LibAVCodecAudio.h"
#include "codecs/audio/VorbisCodecAudio.h"
#include "platform/win32/Program.h"

namespace {
// Indexed by the TBuiltInAudioType value, as is kFormatNames, so a change in the order of that
// enum must be carried into both tables.
const char16_t* const kTypeNames[] = {u"", u"*내장 LAME MP3 코덱 사용(2채널 이하만)", u"*내장 AC3 코덱(2채널 이상 가능)",
                                      u"*내장 Vorbis 코덱(2채널 이상 가능)", u"*내장 AAC 코덱(2채널 이상 가능)"};
const char16_t* const kFormatNames[] = {u"", u"*PlugIns\\lame_enc.dll, PlugIns\\lamedll.dll 필요", u"*Libcodec.dll 필요",
                                        u"*OggVorbis.dll 필요", u"*libfaac.dll 필요"};
constexpr std::uint32_t kAc3CodecId = 0x15003, kVorbisCodecId = 0x15005;
// Samples per channel in one frame: 16-bit stereo is cut into 1536 * 2 * 2 = 6144 byte pieces.
constexpr int kAc3FrameSamples = 1536;
// Bytes given to the Vorbis encoder per call: a block of 40000 goes in as 16384, 16384 and 7232.
constexpr int kVorbisPiece = 16384;

// The record is FormatRoom bytes long, not just the header, so that codec data can be written
// behind the header in place. cbSize starts at 0, and whoever adds such data must set it.
std::vector<std::uint8_t> formatRecord(WORD tag, int channels, int rate, int bits, int blockAlign, int bytesPerSec) {
  std::vector<std::uint8_t> f(TAudioCompressor::FormatRoom, 0);
  auto* w = reinterpret_cast<WAVEFORMATEX*>(f.data());
  *w = WAVEFORMATEX{tag, WORD(channels), DWORD(rate), DWORD(bytesPerSec), WORD(blockAlign), WORD(bits), 0};
  return f;
}
}  // namespace

QString LameLibraryPath() { return GetProgramFolder() + QStringLiteral("PlugIns\\lame_enc.dll"); }

// A built-in type is listed only if its library loads here and, except for AC-3, also opens an
// encoder at 44100 Hz stereo. Each probe lives in its own block, so it is gone before the next
// starts. Driver types are added later by ScanACMList.
TAudioCompressor::TAudioCompressor() {
  FAudioType.reserve(64);
  auto add = [&](TBuiltInAudioType t, bool front) {
    TTypeEntry e{QString::fromUtf16(kTypeNames[t]), t, {}};
    if (front)
      FAudioType.insert(FAudioType.begin(), e);
    else
      FAudioType.push_back(e);
  };
  {
    TMP3LameEncoder probe;
    // Success is 0 for this encoder, while the other probes return true.
    if (probe.Init(LameLibraryPath(), 44100, 2, FBitRate) == 0) add(batMP3, true);
  }
  {
    TLibAVCodecAudio probe;
    if (probe.init(QStringLiteral("libcodec.dll"), kAc3CodecId, nullptr)) add(batAC3, false);
  }
  {
    TFAADCodecAudio probe;
    if (probe.InitEnc(QStringLiteral("libfaac.dll"), 44100, 2, FBitRate, false)) add(batAAC, false);
  }
  {
    TVorbisCodecAudio probe;
    std::vector<std::uint8_t> header(65536);
    int headerLen = 0;
    // Opened without a media type, the library is bound but no decoder made: init says false.
    probe.init(QStringLiteral("OggVorbis.dll"), kVorbisCodecId, nullptr);
    if (probe.FHan && probe.InitEnc(44100, 2, FBitRate, 0.0f, header.data(), headerLen, false, false))
      add(batVorbis, false);
  }
  setPcmDefault();
}

TAudioCompressor::~TAudioCompressor() { CloseCompress(); }

// 16-bit stereo at 44100 Hz: 4 bytes a frame, 44100 * 4 = 176400 bytes a second. It is also what
// SelectFormat falls back to when the index or type is not valid.
void TAudioCompressor::setPcmDefault() { FFormat = formatRecord(1, 2, 44100, 16, 4, 176400); }

QString TAudioCompressor::TypeName(int index) const {
  return index >= 0 && index < TypeCount() ? FAudioType[std::size_t(index)].name : QString();
}

QString TAudioCompressor::FormatName(int index) const {
  return index >= 0 && index < FormatCount() ? FAudioFormat[std::size_t(index)].name : QString();
}

// Only the used part of the record: the 18-byte header and the cbSize bytes behind it, so a cbSize
// of 30 gives 48 bytes.
QByteArray TAudioCompressor::FormatBytes() const {
  return QByteArray(reinterpret_cast<const char*>(FFormat.data()), int(sizeof(WAVEFORMATEX) + Format().cbSize));
}

// Returns TRUE on each path, so one driver that fails to open doesn't end the enumeration.
// Exceptions stop here because they must not travel through the system code that makes the call.
BOOL TAudioCompressor::driverEnumCallback(HACMDRIVERID hadid, DWORD_PTR instance, DWORD support) {
  auto* self = reinterpret_cast<TAudioCompressor*>(instance);
  if (!(support & ACMDRIVERDETAILS_SUPPORT_CODEC)) return TRUE;
  try {
    ACMDRIVERDETAILSA details{};
    details.cbStruct = sizeof details;
    if (self->FAcm->DriverDetails(hadid, &details, 0) != MMSYSERR_NOERROR || details.cFormatTags == 0) return TRUE;
    HACMDRIVER driver = nullptr;
    if (self->FAcm->DriverOpen(&driver, hadid, 0) != MMSYSERR_NOERROR) return TRUE;
    ACMFORMATTAGDETAILSA tag{};
    tag.cbStruct = sizeof tag;
    self->FAcm->FormatTagEnum(driver, &tag, &formatTagEnumCallback, instance, 0);
    // The type entries keep the driver's id and not this handle, so listAcmFormats opens the
    // driver again.
    self->FAcm->DriverClose(driver, 0);
  } catch (...) {
  }
  return TRUE;
}

// Tag 1 is plain PCM, which is no compression, so it is left out together with tag 0.
BOOL TAudioCompressor::formatTagEnumCallback(HACMDRIVERID hadid, ACMFORMATTAGDETAILSA* details, DWORD_PTR instance, DWORD) {
  auto* self = reinterpret_cast<TAudioCompressor*>(instance);
  if (!details || details->dwFormatTag == 0 || details->dwFormatTag == 1) return TRUE;
  TTypeEntry e;
  e.name = QString::fromLocal8Bit(details->szFormatTag, int(strnlen(details->szFormatTag, sizeof details->szFormatTag)));
  e.rec.hadid = hadid;
  // Copied whole because the system's structure is only good during the callback; listAcmFormats
  // later needs its tag, format count and format size.
  e.rec.paftd = *details;
  self->FAudioType.push_back(e);
  return TRUE;
}

void TAudioCompressor::ScanACMList() {
  // The selected type is kept by its index: entries are only appended.
  const int selected = FTypeIndex;
  if (FAcm->Bound()) FAcm->DriverEnum(&driverEnumCallback, reinterpret_cast<DWORD_PTR>(this), 0);
  // Appending may have moved the vector's storage, which would leave the old FType pointing at
  // freed memory.
  FType = selected >= 0 && selected < TypeCount() ? &FAudioType[std::size_t(selected)] : nullptr;
  FNeedScan = false;
}

// Asks the driver for its standard formats one by one. A format that is refused or throws is
// skipped, and the rest are still tried.
void TAudioCompressor::listAcmFormats(const TTypeEntry& type) {
  if (!FAcm->Bound() || !FAcm->FormatDetails || type.rec.paftd.cStandardFormats == 0) return;
  HACMDRIVER driver = nullptr;
  if (FAcm->DriverOpen(&driver, type.rec.hadid, 0) != MMSYSERR_NOERROR) return;
  for (DWORD i = 0; i < type.rec.paftd.cStandardFormats; ++i) {
    try {
      std::vector<std::uint8_t> record(type.rec.paftd.cbFormatSize + 10, 0);
      ACMFORMATDETAILSA details{};
      details.cbStruct = sizeof details;
      details.pwfx = reinterpret_cast<WAVEFORMATEX*>(record.data());
      details.cbwfx = DWORD(record.size());
      details.dwFormatTag = type.rec.paftd.dwFormatTag;
      details.dwFormatIndex = i;
      if (FAcm->FormatDetails(driver, &details, ACM_FORMATDETAILSF_INDEX) != MMSYSERR_NOERROR) continue;
      const WAVEFORMATEX& w = *details.pwfx;
      // Kept only when 16-bit PCM of its rate and channels converts into it.
      WAVEFORMATEX from{1, w.nChannels, w.nSamplesPerSec, w.nSamplesPerSec * w.nChannels * 2, WORD(w.nChannels * 2), 16, 0};
      HACMSTREAM probe = nullptr;
      // No driver is named, just as in encodeAcm, so the probe makes the same search for a
      // converter that the recording will make. The stream is closed at once.
      if (FAcm->StreamOpen(&probe, nullptr, &from, details.pwfx, nullptr, 0, 0, 0) != MMSYSERR_NOERROR) continue;
      FAcm->StreamClose(probe, 0);
      TFormatEntry e;
      e.name = QLocale::system().toString(int(w.nSamplesPerSec)) + QStringLiteral("hz -> ") +
               QString::fromLocal8Bit(details.szFormat, int(strnlen(details.szFormat, sizeof details.szFormat)));
      // Non-empty bytes here are what tell SelectFormat that this is a driver format; built-in
      // entries leave wfx empty.
      e.wfx = QByteArray(reinterpret_cast<const char*>(record.data()), int(sizeof(WAVEFORMATEX) + w.cbSize));
      FAudioFormat.push_back(std::move(e));
    } catch (...) {
    }
  }
  FAcm->DriverClose(driver, 0);
}

// An index out of range leaves no type and an empty format list. A built-in type gets exactly one
// format. FFormat stays as it was until SelectFormat is called.
void TAudioCompressor::SelectType(int index) {
  FAudioFormat.clear();
  FType = nullptr;
  FTypeIndex = index;
  if (index < 0 || index >= TypeCount()) return;
  FType = &FAudioType[std::size_t(index)];
  if (FType->builtIn != batNone)
    FAudioFormat.push_back({QString::fromUtf16(kFormatNames[FType->builtIn]), {}});
  else
    listAcmFormats(*FType);
}

// A driver format is copied as listed, while a built-in one is built from the source's rate and
// channels. The bits argument is ignored: built-in records are written as 16-bit.
void TAudioCompressor::SelectFormat(int index, int israte, int, int inch, bool cbs) {
  FFormatIndex = index;
  FFormat.assign(FormatRoom, 0);
  if (index < 0 || index >= FormatCount() || !FType) {
    setPcmDefault();
  } else if (!FAudioFormat[std::size_t(index)].wfx.isEmpty()) {
    const QByteArray& wfx = FAudioFormat[std::size_t(index)].wfx;
    std::memcpy(FFormat.data(), wfx.constData(), std::size_t(std::min<qsizetype>(wfx.size(), FormatRoom)));
  } else {
    // FBitRate is in kbit/s: 128 gives 128 * 1000 / 8 = 16000 bytes a second.
    const int bytesPerSec = FBitRate * 1000 / 8;
    switch (FType->builtIn) {
      case batMP3:
        // More than two channels are recorded as stereo here, which matches the downmix in
        // encodeMp3.
        FFormat = formatRecord(0x55, std::min(inch, 2), israte, 16, 1, bytesPerSec);
        break;
      case batVorbis: {
        FFormat = formatRecord(0x6750, inch, israte, 16, 1, bytesPerSec);
        // Made now rather than on the first block, because InitEnc writes the stream headers into
        // the record, straight behind the WAVEFORMATEX.
        FVorbisEncoder = std::make_unique<TVorbisCodecAudio>();
        int headerLen = 0;
        std::uint8_t* behind = FFormat.data() + sizeof(WAVEFORMATEX);
        FVorbisEncoder->init(QStringLiteral("OggVorbis.dll"), kVorbisCodecId, nullptr);
        // A bit rate the encoder has no mode for at this rate (128 kbit/s at 8 kHz) falls back to
        // its middle quality rather than to silence.
        if (FVorbisEncoder->FHan && (FVorbisEncoder->InitEnc(israte, inch, FBitRate, 0.0f, behind, headerLen, cbs, FUseRaw) ||
                                     FVorbisEncoder->InitEnc(israte, inch, 0, 0.4f, behind, headerLen, cbs, FUseRaw)))
          // The headers must fit the record's 16-bit size.
          reinterpret_cast<WAVEFORMATEX*>(FFormat.data())->cbSize = WORD(std::clamp(headerLen, 0, 0xFFFF));
        break;
      }
      case batAC3:
        // Fixed at 48000 Hz and 384 kbit/s, which is 48000 bytes a second. The same values are
        // given to InitEnc in encodeAc3, and Compress resamples to this rate, so the three must
        // change together.
        FFormat = formatRecord(0x2000, inch, 48000, 16, 1, 48000);
        break;
      case batAAC: {
        // Mono is encoded as two channels; encodeAac doubles the samples to match.
        const int channels = std::max(inch, 2);
        FFormat = formatRecord(0xFF, channels, israte, 16, 1, bytesPerSec);
        FAACEncoder = std::make_unique<TFAADCodecAudio>();
        if (FAACEncoder->InitEnc(QStringLiteral("libfaac.dll"), israte, channels, FBitRate, FUseRaw) &&
            FAACEncoder->Fdecoder_specific_buffer) {
          const int n = int(std::min<unsigned long>(FAACEncoder->Fdecoder_specific_len, 0xFFFF));
          std::memcpy(FFormat.data() + sizeof(WAVEFORMATEX), FAACEncoder->Fdecoder_specific_buffer, std::size_t(n));
          reinterpret_cast<WAVEFORMATEX*>(FFormat.data())->cbSize = WORD(n);
        }
        break;
      }
      default:
        setPcmDefault();
        break;
    }
  }
  FInSampleRate = int(Format().nSamplesPerSec);
  FInNumCh = Format().nChannels;
}

void TAudioCompressor::Configure(HWND handle) {
  if (!FAcm->FormatChoose) return;
  ACMFORMATCHOOSEA choose{};
  choose.cbStruct = sizeof choose;
  // The dialog opens on the current record and writes the choice back into it.
  choose.fdwStyle = ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT;
  choose.hwndOwner = handle;
  choose.pwfx = reinterpret_cast<WAVEFORMATEX*>(FFormat.data());
  choose.cbwfx = FormatRoom;
  FAcm->FormatChoose(&choose);
}

// Copies what fits and queues the rest in order: with room for 1000 and 900 used, 250 new bytes
// split into 100 copied and 150 pending. A count of zero or below adds nothing.
void TAudioCompressor::put(const std::uint8_t* data, int n) {
  if (n <= 0) return;
  const int fit = std::min(n, FOutRoom - FOutUsed);
  if (fit > 0) {
    std::memcpy(FOut + FOutUsed, data, std::size_t(fit));
    FOutUsed += fit;
  }
  if (fit < n) FPending.insert(FPending.end(), data + std::max(fit, 0), data + n);
}

// Starts the output of a call with the bytes left from earlier ones. It sets FOutUsed afresh, so
// it must run before the first put: 5000 pending and room for 4096 gives 4096 now and leaves 904.
int TAudioCompressor::takePending() {
  const int n = std::min(int(FPending.size()), FOutRoom);
  if (n > 0) {
    std::memcpy(FOut, FPending.data(), std::size_t(n));
    FPending.erase(FPending.begin(), FPending.begin() + n);
  }
  FOutUsed = n;
  return n;
}

// Takes 16-bit samples. At equal rates the caller's own buffer comes back untouched; otherwise the
// result lies in FCvtBuf until the next call, and ilen becomes its length.
const std::uint8_t* TAudioCompressor::resample(int israte, int inch, int r, const std::uint8_t* ibuf, int& ilen) {
  if (r == israte || israte <= 0 || r <= 0 || inch <= 0) return ibuf;
  if (!FAudioReSample || FAudioReSample->FOrgRate != israte || FAudioReSample->FNewRate != r)
    FAudioReSample = std::make_unique<TAudioStreamResampler>(israte, r, true);
  const int frames = ilen / (inch * 2);
  // Room for what the rate change makes of the block, however much larger.
  const std::size_t room = (std::size_t(frames) * std::size_t(r) / std::size_t(israte) + 64) * std::size_t(inch) * 2;
  if (FCvtBuf.size() < room) FCvtBuf.resize(room);
  const int out = FAudioReSample->Process(inch, reinterpret_cast<const std::int16_t*>(ibuf), frames,
                                          reinterpret_cast<std::int16_t*>(FCvtBuf.data()), 0);
  ilen = out * inch * 2;
  return FCvtBuf.data();
}

void TAudioCompressor::encodeMp3(const std::uint8_t* ibuf, int ilen, int inch, int r) {
  if (!FMP3) {
    FMP3 = std::make_unique<TMP3LameEncoder>();
    FMP3->Init(LameLibraryPath(), r, inch, FBitRate);
  }
  // A failed Init keeps the FMP3 object, so the library isn't tried again for each block. A chunk
  // size of 0 would also keep the loop below from ever advancing.
  if (!FMP3->FhbeStream || FMP3->FdwSamples == 0) return;
  const std::int16_t* samples = reinterpret_cast<const std::int16_t*>(ibuf);
  if (inch > 2) {
    std::int16_t* mixed = nullptr;
    const int bytes = DownMixToStereo16(16, inch, ilen, mixed, samples);
    FDownMix.assign(reinterpret_cast<std::uint8_t*>(mixed), reinterpret_cast<std::uint8_t*>(mixed) + std::max(bytes, 0));
    // The downmix allocated this buffer, and it is ours to free once copied into FDownMix.
    delete[] mixed;
    samples = reinterpret_cast<const std::int16_t*>(FDownMix.data());
    ilen = bytes;
  }
  FScratch.resize(std::max<std::size_t>(FScratch.size(), FMP3->FdwSamplesMP3));
  // The library takes at most a chunk a call, and writes at most a chunk's output.
  for (int at = 0; at < ilen / 2;) {
    // Counted in samples over all channels. With a chunk of 2304, a block of 10000 bytes is 5000
    // samples and goes in as 2304, 2304 and 392.
    const int n = std::min<int>(int(FMP3->FdwSamples), ilen / 2 - at);
    DWORD written = 0;
    if (FMP3->Encode(samples + at, n, FScratch.data(), written) != 0) break;
    put(FScratch.data(), int(written));
    at += n;
  }
}

void TAudioCompressor::encodeAc3(const std::uint8_t* ibuf, int ilen, int inch) {
  if (inch > 6) return;  // AC-3 carries at most 5.1
  if (!FAC3Encoder) {
    FAC3Encoder = std::make_unique<TLibAVCodecAudio>();
    if (FAC3Encoder->init(QStringLiteral("libcodec.dll"), kAc3CodecId, nullptr)) FAC3Encoder->InitEnc(48000, inch, 384000);
    FAC3Channels = inch;
  }
  // The encoder takes whole frames only, so bytes collect here across blocks. For stereo, 10000
  // bytes give one frame of 6144, and 3856 wait for the next block.
  FAC3Stream.insert(FAC3Stream.end(), ibuf, ibuf + ilen);
  // Uses the channel count the encoder was opened with, not that of the current block.
  const std::size_t frame = std::size_t(FAC3Channels) * kAc3FrameSamples * 2;
  FScratch.resize(std::max<std::size_t>(FScratch.size(), 8192));
  std::size_t at = 0;
  while (FAC3Stream.size() - at >= frame) {
    put(FScratch.data(), FAC3Encoder->encode(FScratch.data(), std::uint32_t(frame), FAC3Stream.data() + at));
    at += frame;
  }
  // Removed once after the loop, so the remainder isn't moved for each frame.
  FAC3Stream.erase(FAC3Stream.begin(), FAC3Stream.begin() + std::ptrdiff_t(at));
}

// Collects input in FAC3Stream as encodeAc3 does; the two can share it because one type is active
// at a time and CloseCompress empties it.
void TAudioCompressor::encodeAac(const std::uint8_t* ibuf, int ilen, int inch) {
  if (inch == 1) {
    std::int16_t* stereo = nullptr;
    const int bytes = DownMixToStereo16(16, 1, ilen, stereo, reinterpret_cast<const std::int16_t*>(ibuf));
    FAC3Stream.insert(FAC3Stream.end(), reinterpret_cast<std::uint8_t*>(stereo), reinterpret_cast<std::uint8_t*>(stereo) + std::max(bytes, 0));
    delete[] stereo;
  } else {
    FAC3Stream.insert(FAC3Stream.end(), ibuf, ibuf + ilen);
  }
  // Fsamples_input already covers all channels, so only the 2 bytes a sample are multiplied in. A
  // result of 0 must leave at once, since the loop below would never end.
  const std::size_t frame = std::size_t(FAACEncoder->Fsamples_input) * 2;
  if (frame == 0) return;
  FScratch.resize(std::max<std::size_t>(FScratch.size(), 204800));
  std::size_t at = 0;
  while (FAC3Stream.size() - at >= frame) {
    put(FScratch.data(), FAACEncoder->encode(FAC3Stream.data() + at, std::uint32_t(frame), FScratch.data()));
    at += frame;
  }
  FAC3Stream.erase(FAC3Stream.begin(), FAC3Stream.begin() + std::ptrdiff_t(at));
}

// Returns how many of the given bytes were used. If the manager is not bound, the stream won't
// open or the conversion fails, all of them count as used, so the caller moves on instead of
// offering the same block again.
int TAudioCompressor::encodeAcm(const std::uint8_t* ibuf, int ilen, int ibps, int inch, DWORD flags) {
  if (!FAcm->Bound() || !FAcm->StreamPrepareHeader) return ilen;
  const WAVEFORMATEX& target = Format();
  double ratio = 1.0;
  const int given = ilen;
  if (ilen > 0 && target.nChannels != inch) {
    const std::size_t room = std::size_t(ilen) / std::size_t(std::max(1, inch)) * std::size_t(target.nChannels) + 4096;
    if (FAcmBuf.size() < room) FAcmBuf.resize(room);
    ilen = ConvertPcm(*FAcm, int(target.nSamplesPerSec), ibps, FAcmBuf.data(), int(FAcmBuf.size()), target.nChannels, ibps,
                      int(target.nSamplesPerSec), ibuf, ilen, inch);
    // Turns the stream's count back into the caller's bytes. Stereo into a mono target: 4000 bytes
    // become 2000, the ratio is 2, and 1960 taken are reported as 3920.
    ratio = ilen ? double(given) / ilen : 1.0;
    ibuf = FAcmBuf.data();
  }
  if (!Fphas) {
    // The source side has the target's rate and channels, since the input has been brought to both
    // by now. The stream then stays open until CloseCompress.
    WAVEFORMATEX source{1, target.nChannels, target.nSamplesPerSec, target.nSamplesPerSec * target.nChannels * DWORD(ibps / 8),
                        WORD(target.nChannels * ibps / 8), WORD(ibps), 0};
    if (FAcm->StreamOpen(&Fphas, nullptr, &source, reinterpret_cast<WAVEFORMATEX*>(FFormat.data()), nullptr, 0, 0, 0) !=
        MMSYSERR_NOERROR)
      Fphas = nullptr;
  }
  if (!Fphas) return given;
  // A header of this call's buffers and lengths.
  DWORD room = 0;
  if (!FAcm->StreamSize || FAcm->StreamSize(Fphas, DWORD(std::max(ilen, 0)), &room, 0) != MMSYSERR_NOERROR)
    room = DWORD(std::max(ilen, 0)) * 2 + 65536;
  FScratch.resize(std::max<std::size_t>(FScratch.size(), room + 65536));
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = const_cast<BYTE*>(ibuf);
  header.cbSrcLength = DWORD(std::max(ilen, 0));
  header.pbDst = FScratch.data();
  header.cbDstLength = DWORD(FScratch.size());
  int used = given;
  if (FAcm->StreamPrepareHeader(Fphas, &header, 0) == MMSYSERR_NOERROR) {
    // Block alignment converts whole blocks only. The tail is missing from cbSrcLengthUsed, so the
    // caller has to pass it again with the next input.
    if (FAcm->StreamConvert(Fphas, &header, ACM_STREAMCONVERTF_BLOCKALIGN | flags) == MMSYSERR_NOERROR) {
      put(FScratch.data(), int(header.cbDstLengthUsed));
      used = int(header.cbSrcLengthUsed * ratio);
    }
    // Has to come before the header and its buffers go away.
    FAcm->StreamUnprepareHeader(Fphas, &header, 0);
  }
  return used;
}

// iused tells the caller how much input it may drop; the return value is the number of bytes
// written to obuf. ispack is only ever set by the Vorbis encoder.
int TAudioCompressor::Compress(int israte, int ibps, int inch, int ilen, int& iused, const void* ibuf, int olen, void* obuf, bool& ispack) {
  ispack = false;
  iused = ilen;
  if (!ibuf || !obuf || olen <= 0 || ilen < 0) return 0;
  FOut = static_cast<std::uint8_t*>(obuf);
  FOutRoom = olen;
  // New input makes the next Drain flush the encoder again.
  FDrained = false;
  takePending();
  if (!FPending.empty()) {
    iused = 0;  // the room is full: the input waits
    return FOutUsed;
  }
  const TBuiltInAudioType type = BuiltInType();
  const int r = type == batAC3 ? 48000 : FInSampleRate ? FInSampleRate : israte;
  const int original = ilen;
  const std::uint8_t* in = resample(israte, inch, r, static_cast<const std::uint8_t*>(ibuf), ilen);
  switch (type) {
    case batMP3:
      encodeMp3(in, ilen, inch, r);
      break;
    case batAC3:
      encodeAc3(in, ilen, inch);
      break;
    case batVorbis:
      if (FVorbisEncoder) {
        FScratch.resize(std::max<std::size_t>(FScratch.size(), 1 << 19));
        for (int at = 0; at < ilen; at += kVorbisPiece) {
          bool pack = false;
          put(FScratch.data(), FVorbisEncoder->encode(in + at, std::uint32_t(std::min(kVorbisPiece, ilen - at)), FScratch.data(), pack));
          ispack = ispack || pack;
        }
      }
      break;
    case batAAC:
      if (FAACEncoder) encodeAac(in, ilen, inch);
      break;
    default: {
      // What the stream took, in the caller's bytes.
      const int consumed = encodeAcm(in, ilen, ibps, inch, 0);
      // Scales back over the resampling: if 8820 bytes became 4410 and the stream took 4200, then
      // 4200 * 8820 / 4410 = 8400 are reported.
      iused = ilen > 0 ? int(std::int64_t(consumed) * original / ilen) : original;
      break;
    }
  }
  return FOutUsed;
}

// The first call flushes the encoder, and FDrained keeps later ones from doing so twice; they only
// hand out what is still pending.
int TAudioCompressor::Drain(int olen, void* obuf, bool& ispack) {
  ispack = false;
  if (!obuf || olen <= 0) return 0;
  FOut = static_cast<std::uint8_t*>(obuf);
  FOutRoom = olen;
  takePending();
  if (!FDrained) {
    FDrained = true;
    switch (BuiltInType()) {
      case batMP3:
        if (FMP3 && FMP3->FhbeStream) {
          FScratch.resize(std::max<std::size_t>(FScratch.size(), FMP3->FdwSamplesMP3 + 8192));
          DWORD written = 0;
          FMP3->Encode(nullptr, 0, FScratch.data(), written);
          put(FScratch.data(), int(written));
        }
        break;
      case batAC3:
        // The last frame is filled with silence.
        if (FAC3Encoder && !FAC3Stream.empty()) {
          const std::size_t frame = std::size_t(FAC3Channels) * kAc3FrameSamples * 2;
          // encodeAc3 leaves less than a frame behind, so this only lengthens: 3856 stereo bytes
          // get 2288 zeros to make 6144. The call below then adds no input and encodes that one
          // frame.
          FAC3Stream.resize(frame, 0);
          encodeAc3(nullptr, 0, FAC3Channels);
        }
        break;
      case batVorbis:
        if (FVorbisEncoder) {
          FScratch.resize(std::max<std::size_t>(FScratch.size(), 1 << 19));
          bool pack = false;
          put(FScratch.data(), FVorbisEncoder->encode(nullptr, 0, FScratch.data(), pack));
          ispack = pack;
        }
        break;
      case batAAC:
        if (FAACEncoder) {
          FScratch.resize(std::max<std::size_t>(FScratch.size(), 204800));
          if (!FAC3Stream.empty()) {
            // The short rest goes in unpadded, and empty calls then fetch the frames the encoder
            // still holds until none comes.
            put(FScratch.data(), FAACEncoder->encode(FAC3Stream.data(), std::uint32_t(FAC3Stream.size()), FScratch.data()));
            FAC3Stream.clear();
          }
          for (int n; (n = FAACEncoder->encode(nullptr, 0, FScratch.data())) > 0;) put(FScratch.data(), n);
        }
        break;
      default:
        // Passing the target's own channel count skips the channel conversion. Without an open
        // stream nothing was encoded, so there is nothing to end.
        if (Fphas) encodeAcm(nullptr, 0, 16, Format().nChannels, ACM_STREAMCONVERTF_END);
        break;
    }
  }
  return FOutUsed;
}

// Drops pending output too, so Drain has to be finished first. The selection stays, and MP3, AC-3
// and ACM reopen on the next block, but Vorbis and AAC give nothing until SelectFormat makes their
// encoders again.
void TAudioCompressor::CloseCompress() {
  FCvtBuf.clear();
  if (Fphas) {
    try {
      FAcm->StreamClose(Fphas, 0);
    } catch (...) {
    }
    Fphas = nullptr;
  }
  FAACEncoder.reset();
  FVorbisEncoder.reset();
  FMP3.reset();
  FAC3Encoder.reset();
  FAC3Stream.clear();
  FAudioReSample.reset();
  FPending.clear();
  FDrained = false;
}
