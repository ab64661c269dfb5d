/*
 * Locates DTS frames in a WAVE stream and fills in the offset and frame figures of the inherited
 * output pin. A file name reaches the scan through LoadFile, an upstream reader through the input
 * pin's CompleteConnect; both first create the output pin with MakeOutput and end in
 * LoadFormStream. Because the output pin comes and goes, the pin count and the input pin's index
 * change with it.
 */
#include "sources/ac3dts/WavAc3DtsSource.h"

#include <cstring>
#include <vector>
#include "foundation/baseutils/AC3DTSHeaders.h"
#include "platform/dshow/MediaGuids.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/com/ComApi.h"
#include "platform/vcl/HandleStream.h"
#include "foundation/streams/ASyncReaderStream.h"

namespace {

constexpr int kScanBytes = 1 << 20;
constexpr HRESULT kNoFileSource = HRESULT(0x80040400);
constexpr int kFramesNeeded = 5;
constexpr std::int64_t kUnits = 10'000'000;

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

TWavAC3DTSStreamOutput::TWavAC3DTSStreamOutput(TAC3DTSSource* pms)
    : TAC3DTSStreamPin(pms), FMLib(std::make_unique<TLibDTSCodecAudio>()) {
  // Without the library the header parser reads the 16-bit big-endian form only.
  if (FMLib->init(QStringLiteral("LibDTS.dll"), 86020, nullptr) && FMLib->dts_init) FDtsState = FMLib->dts_init(0);
}

TWavAC3DTSStreamOutput::~TWavAC3DTSStreamOutput() {
  // The library object holds the function pointer, so the state is freed here, before the members
  // are destroyed.
  if (FDtsState && FMLib->dts_free) FMLib->dts_free(FDtsState);
}

bool TWavAC3DTSStreamOutput::Load(const QString& FileName) {
  std::unique_ptr<TStream> s;
  try {
    s = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyNone);
  } catch (...) {
    return false;
  }
  return LoadFormStream(std::move(s));
}

bool TWavAC3DTSStreamOutput::LoadFormStream(std::unique_ptr<TStream> Stream) {
  FStream = std::move(Stream);
  if (!FStream) return false;
  std::vector<std::uint8_t> buf(kScanBytes);
  FStream->Seek(0, TSeekOrigin::soBeginning);
  const int n = FStream->Read(buf.data(), kScanBytes);
  // Only the plain 44-byte layout passes: a 16-byte fmt chunk with the data chunk right behind it.
  // A file with another chunk in between is refused.
  if (n < 44 || std::memcmp(buf.data(), "RIFF", 4) || std::memcmp(buf.data() + 8, "WAVEfmt", 7) ||
      std::memcmp(buf.data() + 36, "data", 4))
    return false;
  const std::int32_t waveByteRate = std::int32_t(le32(buf.data() + 28));
  int found = 0;
  for (int i = 0; i < n - 1024;) {
    int flags = 0, rate = 0, bits = 0, length = 0, channels = 0, size = 0;
    if (FDtsState && FMLib->dts_syncinfo) {
      size = FMLib->dts_syncinfo(FDtsState, buf.data() + i, &flags, &rate, &bits, &length);
      channels = DTSArrangementChannels(flags & 0xF) + ((flags & 0x80) ? 1 : 0);
    } else {
      size = ParseDTSHeader(buf.data() + i, rate, bits, channels);
    }
    // Rates under 44.1 kHz are treated like a missing header. A miss moves on by one byte and
    // leaves found as it is, so the counted frames need not be adjacent.
    if (size < 1 || rate < 44100) {
      ++i;
      continue;
    }
    // Each hit overwrites the one before, so the fifth frame's values stay: with 1024-byte frames
    // from offset 144 on, FnFileOffset ends as 4240.
    FnFileOffset = i;
    FFormat.samplesPerSec = rate;
    // Values up to 8 are taken as codes, not rates, and the byte rate of the WAVE header stands
    // in. At 176400 bytes a second a 1024-byte frame lasts 58049 units of 100 ns; without any
    // rate, 512 samples at 48 kHz last 106666.
    FFormat.avgBytesPerSec = bits <= 8 ? waveByteRate : bits / 8;
    FFormat.bytesPerFrame = size;
    // Without any rate the frame's own sample count times it (512 samples when unknown).
    FFormat.avgTimePerFrame = FFormat.avgBytesPerSec > 0 ? kUnits * size / FFormat.avgBytesPerSec
                                                         : kUnits * (length > 0 ? length : 512) / rate;
    FFormat.channels = channels;
    // Only frames with the 16-bit big-endian sync word are offered as DVD DTS; 14-bit and
    // byte-swapped ones go out as wave DTS.
    const bool plain = buf[std::size_t(i)] == 0x7F && buf[std::size_t(i) + 1] == 0xFE && buf[std::size_t(i) + 2] == 0x80 &&
                       buf[std::size_t(i) + 3] == 0x01;
    FFormat.subtype = plain ? MEDIASUBTYPE_DTS : MEDIASUBTYPE_WAVE_DTS;
    FFormat.formatTag = 0x2001;
    FFormat.streamId = 0x88;
    if (++found == kFramesNeeded) {
      SetDurationFromSize();
      return FFormat.avgTimePerFrame > 0;
    }
    i += size;
  }
  return false;
}

TWavAC3DTSStreamInput::TWavAC3DTSStreamInput(TWavAC3DTSSource* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBasePin("WaveDTSAC3In", filter, lock, phr, QStringLiteral("WaveDTSAC3In"), PINDIR_INPUT), FOwner(filter) {}

HRESULT TWavAC3DTSStreamInput::CheckConnect(IPin* pPin) {
  const HRESULT hr = TBCBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  // This only probes for the interface; CompleteConnect fetches the reference that is kept.
  IAsyncReader* r = nullptr;
  if (!pPin || FAILED(pPin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&r))) || !r) return E_NOINTERFACE;
  r->Release();
  return S_OK;
}

HRESULT TWavAC3DTSStreamInput::CompleteConnect(IPin* pReceivePin) {
  IAsyncReader* r = nullptr;
  if (!pReceivePin || FAILED(pReceivePin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&r))) || !r)
    return E_NOINTERFACE;
  if (FpAsyncReader) FpAsyncReader->Release();
  FpAsyncReader = r;
  TWavAC3DTSStreamOutput* out = FOwner->MakeOutput();
  // The scan reads through the reader while the pins connect, so a stream without enough DTS
  // frames makes the connection fail.
  if (!out->LoadFormStream(std::make_unique<TASyncReaderStream>(FpAsyncReader))) {
    FOwner->DropOutput();
    return E_FAIL;
  }
  return TBCBasePin::CompleteConnect(pReceivePin);
}

HRESULT TWavAC3DTSStreamInput::BreakConnect() {
  if (FpAsyncReader) FpAsyncReader->Release();
  // A null reader makes GetAsyncReader answer not connected and ends the refusal of
  // IFileSourceFilter in NonDelegatingQueryInterface.
  FpAsyncReader = nullptr;
  FOwner->DropOutput();
  return TBCBasePin::BreakConnect();
}

HRESULT TWavAC3DTSStreamInput::GetAsyncReader(IAsyncReader** ppAsyncReader) {
  if (!ppAsyncReader) return E_POINTER;
  *ppAsyncReader = FpAsyncReader;
  if (!FpAsyncReader) return VFW_E_NOT_CONNECTED;
  FpAsyncReader->AddRef();
  return S_OK;
}

TWavAC3DTSSource::TWavAC3DTSSource(const QString& pName) : TAC3DTSSource(pName, CLSID_WavAC3DTSSource) {
  HRESULT hr = S_OK;
  FInput = std::make_unique<TWavAC3DTSStreamInput>(this, FilterLock(), &hr);
}

TWavAC3DTSSource::~TWavAC3DTSSource() {
  // The output belongs to the source's pin list, which frees it; the input goes first.
  FInput.reset();
}

TWavAC3DTSStreamOutput* TWavAC3DTSSource::MakeOutput() {
  DropOutput();
  auto* out = new TWavAC3DTSStreamOutput(this);
  FOutput = out;
  return out;
}

void TWavAC3DTSSource::DropOutput() {
  // Pins remove themselves from the source's list when they are destroyed.
  delete FOutput;
  FOutput = nullptr;
}

HRESULT TWavAC3DTSSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // A parser behind a reader is no file source.
  if (riid == IFileSourceFilter::iid && FInput && FInput->FpAsyncReader) return kNoFileSource;
  return TAC3DTSSource::NonDelegatingQueryInterface(riid, ppv);
}

bool TWavAC3DTSSource::LoadFile(const QString& FileName) {
  if (!MakeOutput()->Load(FileName)) return false;
  // Reached only after a successful load, so a failed one leaves the class id as it was.
  SetClassID(NewRandomGuid());
  return true;
}

int TWavAC3DTSSource::GetPinCount() { return FOutput ? 2 : 1; }

// The output pin comes first when it exists, which moves the input from index 0 to 1. The indices
// must agree with GetPinCount; others give null.
TBCBasePin* TWavAC3DTSSource::GetPin(int n) {
  if (FOutput) return n == 0 ? static_cast<TBCBasePin*>(FOutput) : n == 1 ? FInput.get() : nullptr;
  return n == 0 ? FInput.get() : nullptr;
}
