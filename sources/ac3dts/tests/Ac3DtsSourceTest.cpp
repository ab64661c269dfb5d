// The AC-3/DTS sources on files written here: the first frame's numbers (448 kbit/s, DTS frames
// of 2048 bytes, E-AC-3 at 24 kHz, a byte-swapped header, DTS without a bit rate), the offered
// and accepted types, the PES header of a delivered run, and DTS inside WAVE files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "sources/ac3dts/WavAc3DtsSource.h"

namespace {

QByteArray ac3Header(int fscod, int frmsizecod, int bsid) {
  return QByteArray("\x0B\x77\0\0", 4) + char(fscod << 6 | frmsizecod) + char(bsid << 3) + QByteArray(10, '\0');
}

// A DTS core header: NBLKS, FSIZE, SFREQ and RATE in their places.
QByteArray dtsHeader(int nblks, int fsize, int sfreq, int rate) {
  QByteArray h("\x7F\xFE\x80\x01", 4);
  h += char(0x80 | (nblks >> 6));                                  // FTYPE, SHORT, CPF, NBLKS top bit
  h += char((nblks & 0x3F) << 2 | (fsize >> 12));
  h += char((fsize >> 4) & 0xFF);
  h += char((fsize & 0xF) << 4 | 0x2);                             // AMODE high bits (stereo)
  h += char(0x0 << 6 | sfreq << 2 | rate >> 3);
  h += char((rate & 7) << 5);
  return h + QByteArray(6, '\0');
}

TAc3DtsFormat parse(const QByteArray& h) {
  TAc3DtsFormat f;
  EXPECT_TRUE(ParseAc3DtsHeader(reinterpret_cast<const std::uint8_t*>(h.constData()), int(h.size()), f));
  return f;
}

TEST(Ac3DtsFormat, TheFirstFrameGivesTheRuns) {
  const TAc3DtsFormat ac3 = parse(ac3Header(0, 30, 8));
  EXPECT_EQ(ac3.bytesPerFrame, 5376);
  EXPECT_EQ(ac3.avgTimePerFrame, 960000);
  EXPECT_EQ(ac3.samplesPerSec, 48000);
  EXPECT_EQ(ac3.streamId, 0x80);
  const TAc3DtsFormat dts = parse(dtsHeader(15, 2047, 13, 24));
  EXPECT_EQ(dts.bytesPerFrame, 12288);
  EXPECT_EQ(dts.samplesPerSec, 48000);
  EXPECT_EQ(dts.streamId, 0x88);
  EXPECT_EQ(dts.subtype, MEDIASUBTYPE_DTS);
  // An open rate gives no bit rate: six frames of 512 samples at 48 kHz.
  EXPECT_EQ(parse(dtsHeader(15, 2047, 13, 29)).avgTimePerFrame, 640000);
  // E-AC-3 with fscod 3 and fscod2 0: 24 kHz, six blocks a frame.
  QByteArray eac3 = ac3Header(3, 0, 16);
  eac3[2] = 0x00, eac3[3] = char(0xFF);
  const TAc3DtsFormat e = parse(eac3);
  EXPECT_EQ(e.samplesPerSec, 24000);
  EXPECT_EQ(e.avgTimePerFrame, 1920000);
  EXPECT_EQ(e.bytesPerFrame, 6 * 256 * 2);
  EXPECT_EQ(e.streamId, 0xC0);
  // A byte-swapped stream is read from its turned header bytes.
  QByteArray swapped = ac3Header(0, 30, 8);
  for (int i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  const TAc3DtsFormat s = parse(swapped);
  EXPECT_TRUE(s.swapped);
  EXPECT_EQ(s.bytesPerFrame, 5376);
  TAc3DtsFormat none;
  for (const QByteArray& bad : {ac3Header(0, 38, 8), ac3Header(0, 2, 10), QByteArray("RIFF....")})
    EXPECT_FALSE(ParseAc3DtsHeader(reinterpret_cast<const std::uint8_t*>(bad.constData()), int(bad.size()), none));
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return f.fileName();
}

TEST(Ac3DtsSource, LengthTypesAndThePesHeader) {
  QTemporaryDir dir;
  const QString file = write(dir, QStringLiteral("a.ac3"), ac3Header(0, 30, 8) + QByteArray(10'752'000 - 16, '\0'));
  auto* source = new TAC3DTSSource(QStringLiteral("Zuv AC3/DTS Source"));
  source->NonDelegatingAddRef();
  ASSERT_EQ(source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr), S_OK);
  auto* pin = static_cast<TAC3DTSStreamPin*>(source->GetPin(0));
  ASSERT_TRUE(pin);
  LONGLONG duration = 0;
  pin->GetDuration(&duration);
  EXPECT_EQ(duration, 1'920'000'000) << "192 s";
  // Six forms offered; the DVD ones accepted, the plain wave tag of the last refused.
  TBCMediaType mt;
  const GUID majors[6] = {MEDIATYPE_Audio, MEDIATYPE_MPEG2_PES, MEDIATYPE_MPEG2_PES, MEDIATYPE_DVD_ENCRYPTED_PACK,
                          MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIATYPE_Audio};
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(pin->GetMediaType(i, &mt), S_OK);
    EXPECT_EQ(mt.majortype, majors[i]);
    EXPECT_EQ(pin->CheckMediaType(&mt), i < 5 ? S_OK : E_INVALIDARG) << i;
  }
  EXPECT_EQ(pin->GetMediaType(6, &mt), VFW_S_NO_MORE_ITEMS);
  // A run in the PES form: header with the packet length and the sub-stream id, then the run.
  pin->GetMediaType(1, &mt);
  ASSERT_EQ(pin->SetMediaType(&mt), S_OK);
  HRESULT hr = S_OK;
  auto* alloc = new TBCMemAllocator("test", nullptr, &hr);
  alloc->NonDelegatingAddRef();
  ALLOCATOR_PROPERTIES want{1, 5376 + 70, 1, 0}, got{};
  alloc->SetProperties(&want, &got);
  alloc->Commit();
  IMediaSample* sample = nullptr;
  ASSERT_EQ(alloc->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  pin->FPosition = 0;
  pin->FStartPos = 0;
  ASSERT_EQ(pin->FillBuffer(sample), S_OK);
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  EXPECT_EQ(sample->GetActualDataLength(), 21 + 5376);
  EXPECT_EQ((p[4] << 8) | p[5], 5376 + 15);
  EXPECT_EQ(p[17], 0x80);
  EXPECT_EQ(p[21], 0x0B);
  REFERENCE_TIME start = 0, stop = 0;
  sample->GetTime(&start, &stop);
  EXPECT_EQ(stop - start, 960000);
  sample->Release();
  alloc->Decommit();
  alloc->NonDelegatingRelease();
  source->NonDelegatingRelease();
}

// A WAVE file whose data is DTS frames of 1024 bytes after some padding.
QByteArray dtsWave(int sfreq, int frames) {
  QByteArray data(100, '\0');
  for (int i = 0; i < frames; ++i) data += dtsHeader(15, 1023, sfreq, 15) + QByteArray(1024 - 16, '\0');
  QByteArray w("RIFF");
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.append(char((v >> (8 * i)) & 0xFF));
  };
  le(std::uint32_t(36 + data.size()), 4);
  w += "WAVEfmt ";
  le(16, 4), le(1, 2), le(2, 2), le(44100, 4), le(176400, 4), le(4, 2), le(16, 2);
  w += "data";
  le(std::uint32_t(data.size()), 4);
  return w + data;
}

TEST(WavAc3DtsSource, FiveFramesInTheFirstMegabyte) {
  QTemporaryDir dir;
  auto load = [&](const QByteArray& bytes) {
    auto* s = new TWavAC3DTSSource(QStringLiteral("Zuv Wave AC3/DTS Source"));
    s->NonDelegatingAddRef();
    const QString f = write(dir, QStringLiteral("d.wav"), bytes);
    const HRESULT hr = s->Load(reinterpret_cast<LPCOLESTR>(f.utf16()), nullptr);
    GUID subtype{};
    int frame = 0;
    if (hr == S_OK) {
      auto* pin = static_cast<TAC3DTSStreamPin*>(s->GetPin(0));
      subtype = pin->FFormat.subtype;
      frame = pin->FFormat.bytesPerFrame;
      EXPECT_EQ(s->GetPinCount(), 2);
    }
    s->NonDelegatingRelease();
    return std::tuple{hr, subtype, frame};
  };
  const auto [hr, subtype, frame] = load(dtsWave(13, 8));
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(subtype, MEDIASUBTYPE_DTS) << "16-bit big-endian DTS is offered as DVD DTS";
  EXPECT_EQ(frame, 1024) << "one frame a sample";
  EXPECT_NE(std::get<0>(load(dtsWave(3, 8))), S_OK) << "32 kHz is refused";
  EXPECT_NE(std::get<0>(load(dtsWave(13, 4))), S_OK) << "four frames are not enough";
  // 14-bit DTS (as on CDs): each 16-bit word holds 14 bits, sign-extended. Only the DTS
  // library reads that form.
  RegisterAudioLibraryModules();
  TLibDTSCodecAudio probe;
  if (probe.init(QStringLiteral("LibDTS.dll"), 86020, nullptr) && probe.dts_init) {
    const QString dts = dir.filePath(QStringLiteral("d.dts"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2", "-c:a", "dca",
                                            "-strict", "-2", dts});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    QFile in(dts);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bits = in.readAll();
    QByteArray packed = dtsWave(13, 0);
    for (qsizetype bit = 0; bit + 14 <= bits.size() * 8; bit += 14) {
      int v = 0;
      for (int k = 0; k < 14; ++k) v = v << 1 | ((std::uint8_t(bits[(bit + k) / 8]) >> (7 - (bit + k) % 8)) & 1);
      if (v & 0x2000) v |= 0xC000;
      packed += char(v >> 8), packed += char(v & 0xFF);
    }
    const auto [hr14, subtype14, frame14] = load(packed);
    EXPECT_EQ(hr14, S_OK);
    EXPECT_EQ(subtype14, MEDIASUBTYPE_WAVE_DTS) << "offered as wave DTS";
    auto* s = new TWavAC3DTSSource(QStringLiteral("w"));
    s->NonDelegatingAddRef();
    const QString f = write(dir, QStringLiteral("d14.wav"), packed);
    ASSERT_EQ(s->Load(reinterpret_cast<LPCOLESTR>(f.utf16()), nullptr), S_OK);
    TBCMediaType mt;
    ASSERT_EQ(static_cast<TAC3DTSStreamPin*>(s->GetPin(0))->GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat)->wFormatTag, 8);
    s->NonDelegatingRelease();
  } else {
    ADD_FAILURE() << "the DTS library (libdca) is part of the build";
  }
  QByteArray noData = dtsWave(13, 8);
  noData.replace(36, 4, "junk");
  EXPECT_NE(std::get<0>(load(noData)), S_OK);
}

}  // namespace
