/*
 * Decodes compressed audio to 16-bit PCM through QuickTime's sound converter. init checks the wave
 * format, has LoadQuickTime load and bind the libraries, then opens, configures and starts one
 * converter, in that order. decode queues its input in FOldBuf, converts the whole packets held
 * and leaves the rest for the next call. The packet size it cuts by is InFrameSize, which init
 * derives from the converter's own figures.
 */
#include "codecs/audio/QTAudioCodec.h"

#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

TQTAudioCodec::~TQTAudioCodec() {
  // The converter is ended and closed through pointers into qtml_dll, so both calls have to come
  // before the libraries are freed.
  if (myConverter) {
    GuardedOutsideCall([&] {
      std::uint32_t frames = 0, bytes = 0;
      SoundConverterEndConversion(myConverter, nullptr, &frames, &bytes);
      SoundConverterClose(myConverter);
    });
  }
  if (qtml_dll && qtml_dll != qtime_qts) FreeLibrary(qtml_dll);
  if (qtime_qts) FreeLibrary(qtime_qts);
}

bool TQTAudioCodec::LoadQuickTime(const QString& dllName) {
  qtime_qts = LoadAppLibrary(QStringLiteral("QuickTime.qts"));
  if (!qtime_qts) return false;
  qtml_dll = LoadAppLibrary(QStringLiteral("qtmlClient.dll"));
  if (!qtml_dll) qtml_dll = LoadAppLibrary(dllName);
  if (!qtml_dll) return false;
  // A single & instead of && makes each BindProc run even after one has failed; the result is true
  // only if every entry point was found.
  return BindProc(qtml_dll, InitializeQTML, "InitializeQTML") & BindProc(qtml_dll, SoundConverterOpen, "SoundConverterOpen") &
         BindProc(qtml_dll, SoundConverterClose, "SoundConverterClose") & BindProc(qtml_dll, TerminateQTML, "TerminateQTML") &
         BindProc(qtml_dll, SoundConverterSetInfo, "SoundConverterSetInfo") &
         BindProc(qtml_dll, SoundConverterGetBufferSizes, "SoundConverterGetBufferSizes") &
         BindProc(qtml_dll, SoundConverterConvertBuffer, "SoundConverterConvertBuffer") &
         BindProc(qtml_dll, SoundConverterEndConversion, "SoundConverterEndConversion") &
         BindProc(qtml_dll, SoundConverterBeginConversion, "SoundConverterBeginConversion");
}

bool TQTAudioCodec::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  FDLLName = dllName;
  FOldBuf.clear();
  myConverter = nullptr;
  if (!mt || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat || mt->cbFormat < sizeof(WAVEFORMATEX)) return false;
  FCodecID = std::int32_t(codecId);
  WAVEFORMATEX wf;
  std::memcpy(&wf, mt->pbFormat, sizeof wf);
  FChannel = wf.nChannels;
  FSampleRate = std::int32_t(wf.nSamplesPerSec);
  std::uint32_t format;
  switch (wf.wFormatTag) {
    case 0x4451: format = QTFourCC("QDM2"); break;
    case 0x5F51: format = QTFourCC("QDMC"); break;
    case 0x6351: format = QTFourCC("Qclp"); break;
    case 0x4C41: format = QTFourCC("ALAC"); break;
    default: format = __builtin_bswap32(wf.wFormatTag); break;
  }
  if (!LoadQuickTime(dllName)) return false;
  // Starting from -1 makes a call that never gets to assign err count as a failure; the later
  // calls reset it for the same reason.
  std::int32_t err = -1;
  GuardedOutsideCall([&] { err = InitializeQTML(22); });
  if (err != 0) return false;
  InputFormatInfo = {0, format, wf.nChannels, wf.wBitsPerSample, wf.nSamplesPerSec, 0, nullptr, 0};
  OutputFormatInfo = {0, QTFourCC("NONE"), wf.nChannels, 16, wf.nSamplesPerSec, 0, nullptr, 0};
  err = -1;
  GuardedOutsideCall([&] { err = SoundConverterOpen(&InputFormatInfo, &OutputFormatInfo, &myConverter); });
  if (err != 0) {
    myConverter = nullptr;
    return false;
  }
  if (mt->cbFormat > 18) {
    // The converter walks the atoms up to an empty one: the copy ends with one.
    std::vector<std::uint8_t> atoms(mt->pbFormat + 18, mt->pbFormat + mt->cbFormat);
    atoms.insert(atoms.end(), 8, 0);
    GuardedOutsideCall([&] { SoundConverterSetInfo(myConverter, QTFourCC("wave"), atoms.data()); });
  }
  // The sizes are asked for one second of 16-bit output: stereo at 44100 Hz makes a target of
  // 176400 bytes.
  std::uint32_t frames = 0, inBytes = 0, outBytes = 0;
  err = -1;
  GuardedOutsideCall([&] {
    err = SoundConverterGetBufferSizes(myConverter, std::uint32_t(wf.nChannels) * wf.nSamplesPerSec * 2, &frames,
                                       &inBytes, &outBytes);
  });
  if (err != 0 || frames == 0) return false;
  // Rounded up so that a packet is not cut short: 1000 input bytes for 3 frames give 334. decode
  // divides by this value, hence the test for zero below.
  InFrameSize = (inBytes + frames - 1) / frames;
  OutFrameSize = outBytes / frames;
  if (InFrameSize == 0) return false;
  err = -1;
  GuardedOutsideCall([&] { err = SoundConverterBeginConversion(myConverter); });
  return err == 0;
}

bool TQTAudioCodec::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                           std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!myConverter) return false;
  if (src && srcLength) FOldBuf.insert(FOldBuf.end(), src, src + srcLength);
  // Less than one packet is no error: the bytes stay queued and the call reports no output.
  if (FOldBuf.size() < InFrameSize) return true;
  // With InFrameSize 334 and 1000 bytes held, n is 2: 668 bytes are converted and then erased, and
  // 332 wait for more input.
  const std::uint32_t n = std::uint32_t(FOldBuf.size() / InFrameSize);
  // The converter's output is bounded by what the decoder's buffer takes.
  if (dstLength < kQTMaxConvertOutput) return false;
  std::uint32_t outFrames = 0, outBytes = 0;
  // The call is given no size for dst, so the room has to be checked before it. If it sets
  // nothing, outBytes stays 0 and no output is reported.
  GuardedOutsideCall([&] { SoundConverterConvertBuffer(myConverter, FOldBuf.data(), n, dst, &outFrames, &outBytes); });
  actualDstLength = std::int32_t(std::min<std::uint32_t>(outBytes, dstLength));
  FOldBuf.erase(FOldBuf.begin(), FOldBuf.begin() + std::ptrdiff_t(std::size_t(n) * InFrameSize));
  return true;
}
