#pragma once
// The video decoder filter between a pin the test pushes samples from and a recording renderer,
// with fake decoder wrappers in place of the codec libraries.
#include <initializer_list>
#include <utility>
#include <QTemporaryDir>
#include <deque>
#include <string>
#include <vector>
#include "codecs/video/FFVideoCodec.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/tests/TestFilters.h"
#include "tests/support/EnvGuard.h"

namespace vdtest {

// What the fake wrappers were asked and what they answer.
struct TFakeScript {
  std::vector<std::string> accepts;  // libraries whose Init succeeds
  std::vector<std::pair<std::string, std::uint32_t>> inits;  // (library, codec id) per Init
  // Times handed with the pictures, one pair per decode call; kNoTime when the list runs out.
  std::deque<std::pair<std::int64_t, std::int64_t>> times;
  int width = 32, height = 16;
  int seeks = 0;  // OnSeek calls: each throws away what the decoder holds
  bool deep = false;  // pictures of 10 bits a sample (the deep planes below)
  bool takesDeep = false;  // the filter said it takes them, as of the last decode
};

// The 10-bit planes a deep fake hands out: 32 x 16 luma, 16 x 8 chroma, the last luma sample at
// the top of the range.
inline std::uint16_t FakeDeepSample(int plane, int x, int y) {
  if (plane == 0 && x == 31 && y == 15) return 1023;
  return std::uint16_t(plane == 0 ? (x * 37 + y * 101 + 3) % 1024 : plane == 1 ? (x * 53 + y * 29 + 1) % 1024
                                                                                : 1022 - (x * 61 + y * 17) % 1000);
}

class TFakeVideoCodec : public TBaseVideoCodec {
 public:
  explicit TFakeVideoCodec(TFakeScript& s) : FScript(s) {
    for (int p = 0; p < 3; ++p) {
      FPic.data[p] = FPlanes[p].data();
      FPic.linesize[p] = p ? 16 : 32;
    }
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < (p ? 8 : 16); ++y)
        for (int x = 0; x < (p ? 16 : 32); ++x) FDeep[std::size_t(p)][std::size_t(y * (p ? 16 : 32) + x)] = FakeDeepSample(p, x, y);
  }
  bool Init(const QString& dll, std::uint32_t codecId, std::uint32_t, std::uint32_t, std::uint32_t,
            const std::uint8_t*, std::int32_t, const AM_MEDIA_TYPE*, HWND) override {
    FScript.inits.emplace_back(dll.toStdString(), codecId);
    for (const std::string& a : FScript.accepts)
      if (a == dll.toStdString()) return true;
    return false;
  }
  HRESULT Decode(const std::uint8_t*, std::uint32_t, IVideoDelever* trans, std::int64_t, std::int64_t) override {
    std::pair<std::int64_t, std::int64_t> t{kNoTime, kNoTime};
    if (!FScript.times.empty()) {
      t = FScript.times.front();
      FScript.times.pop_front();
    }
    FScript.takesDeep = FTakesDeep;
    if (FScript.deep)
      for (int p = 0; p < 3; ++p) {
        FPic.data[p] = reinterpret_cast<std::uint8_t*>(FDeep[std::size_t(p)].data());
        FPic.linesize[p] = p ? 32 : 64;
        FPic.pix_fmt = kPixFmtYUV420P10;
      }
    return trans->SendSample(this, &FPic, true, FScript.width, FScript.height, 0, 0, t.first, t.second);
  }
  bool OnSeek() override {
    ++FScript.seeks;
    return true;
  }

 private:
  TFakeScript& FScript;
  std::array<std::array<std::uint8_t, 32 * 16>, 3> FPlanes{};
  std::array<std::array<std::uint16_t, 32 * 16>, 3> FDeep{};
};

// The program's candidate order with every factory making a fake.
inline std::vector<TVideoCodecCandidate> FakeCandidates(TFakeScript& s) {
  std::vector<TVideoCodecCandidate> c = DefaultVideoCodecCandidates();
  for (TVideoCodecCandidate& e : c) e.create = [&s] { return static_cast<TBaseVideoCodec*>(new TFakeVideoCodec(s)); };
  return c;
}

// A compressed video type: a VIDEOINFOHEADER (or VIDEOINFOHEADER2) with the FourCC, or the
// FourCC subtype alone for the subtypes the selection reads.
inline TBCMediaType CompressedType(const char (&fourcc)[5], bool vih2 = false, LONG w = 32, LONG h = 16,
                                   REFERENCE_TIME avg = 400000) {
  TBCMediaType mt(MEDIATYPE_Video);
  const GUID sub = FourCCGuid(fourcc);
  mt.SetSubtype(&sub);
  mt.SetFormatType(vih2 ? &FORMAT_VideoInfo2 : &FORMAT_VideoInfo);
  const ULONG size = vih2 ? sizeof(VIDEOINFOHEADER2) : sizeof(VIDEOINFOHEADER);
  BYTE* p = mt.AllocFormatBuffer(size);
  std::memset(p, 0, size);
  BITMAPINFOHEADER* bih = vih2 ? &reinterpret_cast<VIDEOINFOHEADER2*>(p)->bmiHeader
                               : &reinterpret_cast<VIDEOINFOHEADER*>(p)->bmiHeader;
  if (vih2) reinterpret_cast<VIDEOINFOHEADER2*>(p)->AvgTimePerFrame = avg;
  else reinterpret_cast<VIDEOINFOHEADER*>(p)->AvgTimePerFrame = avg;
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = w;
  bih->biHeight = h;
  bih->biCompression = MAKEFOURCC(fourcc[0], fourcc[1], fourcc[2], fourcc[3]);
  mt.SetSampleSize(1);
  return mt;
}

// MPEG-2 video of 32 x 16 in an MPEG-2 video format block.
inline TBCMediaType Mpeg2VideoType() {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
  mt.SetFormatType(&FORMAT_MPEG2Video);
  auto* vi = reinterpret_cast<MPEG2VIDEOINFO*>(mt.AllocFormatBuffer(sizeof(MPEG2VIDEOINFO)));
  std::memset(vi, 0, sizeof(MPEG2VIDEOINFO));
  vi->hdr.rcSource = {0, 0, 32, 16};
  vi->hdr.AvgTimePerFrame = 400000;
  vi->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vi->hdr.bmiHeader.biWidth = 32;
  vi->hdr.bmiHeader.biHeight = 16;
  mt.SetSampleSize(1);
  return mt;
}

// An output pin that offers one type and delivers what the test hands it.
class TPushPin : public TBCBaseOutputPin {
 public:
  TPushPin(TBCBaseFilter* f, TBCCritSec* lock, const TBCMediaType& mt)
      : TBCBaseOutputPin("Push pin", f, lock, &FHr, QStringLiteral("Out")), FType(mt) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    return pmt->majortype == FType.majortype && pmt->subtype == FType.subtype ? S_OK : S_FALSE;
  }
  HRESULT GetMediaType(int pos, TBCMediaType* mt) override {
    if (pos < 0) return E_INVALIDARG;
    if (pos > 0) return VFW_S_NO_MORE_ITEMS;
    *mt = FType;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override {
    ALLOCATOR_PROPERTIES want{4, 4096, 1, 0}, got{};
    return a->SetProperties(&want, &got);
  }
  // One sample of n bytes with the times given (nullptr: none), a preroll flag, and a new
  // media type carried with it.
  HRESULT Push(int n, const REFERENCE_TIME* start, const REFERENCE_TIME* stop, bool preroll = false,
               const AM_MEDIA_TYPE* changed = nullptr, const std::vector<std::uint8_t>* bytes = nullptr) {
    IMediaSample* s = nullptr;
    HRESULT hr = GetDeliveryBuffer(&s, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* p = nullptr;
    if (bytes && SUCCEEDED(s->GetPointer(&p)) && p && bytes->size() <= std::size_t(s->GetSize())) {
      std::memcpy(p, bytes->data(), bytes->size());
      n = int(bytes->size());
    }
    s->SetActualDataLength(n);
    s->SetTime(const_cast<REFERENCE_TIME*>(start), const_cast<REFERENCE_TIME*>(stop));
    s->SetPreroll(preroll);
    if (changed) s->SetMediaType(const_cast<AM_MEDIA_TYPE*>(changed));
    hr = Deliver(s);
    s->Release();
    return hr;
  }

 private:
  HRESULT FHr = S_OK;
  TBCMediaType FType;
};

class TPushFilter final : public TBCBaseFilter {
 public:
  explicit TPushFilter(const TBCMediaType& mt)
      : TBCBaseFilter("Push filter", nullptr, &lock, dstest::kClsidSource) {
    pin = new TPushPin(this, &lock, mt);
  }
  ~TPushFilter() override { delete pin; }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? pin : nullptr; }
  TBCCritSec lock;
  TPushPin* pin;
};

// A decoder filter whose settings come from an option area holding only the switches given
// (every other value at its default).
class TDecoderUnderTest {
 public:
  explicit TDecoderUnderTest(std::initializer_list<std::pair<const char*, bool>> switches = {})
      : FEnv("ZUV_CONFIG_HOME", FDir.path().toLocal8Bit()) {
    CreateSettingsStore();
    if (SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey, true)) {
      for (const auto& [name, on] : switches) SettingsStore->WriteBool(QString::fromLatin1(name), on);
      SettingsStore->CloseKey();
    }
    codec = new TFFVideoCodec(QStringLiteral("Decoder under test"), false);
    codec->NonDelegatingAddRef();
  }
  ~TDecoderUnderTest() { codec->NonDelegatingRelease(); }
  TFFVideoCodec* codec;

 private:
  QTemporaryDir FDir;
  EnvGuard FEnv;
};

}  // namespace vdtest
