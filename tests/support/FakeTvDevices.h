/*
 * Provides two DirectShow source filters and the registration that lets device enumeration find
 * them. For the tuner, a test maps frequencies to files with SetFile; the host sets a frequency on
 * the shared node object, CommitChanges makes it current, and the output pin's FillBuffer then
 * opens the matching file. For the capture device, ProgramStream decides both the media type and
 * the data its pin sends, so it must not change while a device exists. Both pins read files
 * through TFilePieces. The file map and ProgramStream are static, and the destructor of
 * TFakeTvRegistration clears them.
 */
#pragma once
// Stand-ins for TV hardware in graph and player tests, registered in their device categories
// while a TFakeTvRegistration lives:
// - a BDA tuner ("Fake DVB Tuner") whose antenna input takes a network provider and whose
//   transport-stream output sends the file given for the frequency its frequency-filter node was
//   committed to (once, then the end of the stream); its statistics node reports strength 10000,
//   no quality, and a signal where a file is given;
// - a capture device ("Fake Capture") with a tuner, a crossbar and an analogue decoder of its
//   own, whose capture pin sends 50 YUY2 pictures (320 x 240, 25 per second) or, with
//   ProgramStream set, the bytes of an MPEG-2 program-stream file.
#include <QFile>
#include <QString>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BdaInterfaces.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/TunerInterfaces.h"
#include "platform/win32/Guid.h"
#include "platform/win32/registry/RegistryApi.h"

namespace faketv {

// These ids name the class factories and are also written to the registry entries, which is how an
// enumerated device leads to its class.
inline constexpr GUID CLSID_FakeBdaTuner = "{5A1F0C11-7E2B-4C3D-9A10-11223344AA01}"_guid;
inline constexpr GUID CLSID_FakeCapture = "{5A1F0C11-7E2B-4C3D-9A10-11223344AA02}"_guid;

// Sends a file's bytes in pieces, then ends the stream.
class TFilePieces {
 public:
  // Reads the whole file and starts at its beginning. A file that cannot be opened counts as
  // empty, so the first Fill reports the end.
  void Open(const QString& path) {
    QFile f(path);
    FBytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    FAt = 0;
  }
  // S_FALSE at the end.
  HRESULT Fill(IMediaSample* s) {
    if (FAt >= FBytes.size()) return S_FALSE;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    // The last piece may be short. With samples of 12032 bytes, a file of 30000 goes out as 12032,
    // 12032 and 5936, and the next call returns S_FALSE.
    const qsizetype n = std::min<qsizetype>(s->GetSize(), FBytes.size() - FAt);
    std::memcpy(p, FBytes.constData() + FAt, std::size_t(n));
    s->SetActualDataLength(LONG(n));
    FAt += n;
    return S_OK;
  }

 private:
  QByteArray FBytes;
  // Offset of the next unsent byte, from 0 up to the size of FBytes.
  qsizetype FAt = 0;
};

// The nodes and the transport pin refer to the tuner before it is defined, so the bodies that use
// its members come after the class.
class TFakeBdaTuner;

// The tuner's control nodes: frequency filter, demodulator and signal statistics in one.
class TFakeTunerNodes final
    : public TComObject<TBCUnknown, IBDA_FrequencyFilter, IBDA_DigitalDemodulator, IBDA_SignalStatistics> {
 public:
  // Only noted: signal and stream follow Frequency, which CommitChanges copies from here.
  // Polarity, bandwidth and symbol rate are stored at once.
  HRESULT put_Frequency(ULONG f) override {
    Pending = f;
    return S_OK;
  }
  HRESULT put_Polarity(Polarisation p) override {
    Polarity = p;
    return S_OK;
  }
  HRESULT put_Bandwidth(ULONG b) override {
    Bandwidth = b;
    return S_OK;
  }
  HRESULT put_FrequencyMultiplier(ULONG) override { return S_OK; }
  HRESULT put_ModulationType(ModulationType*) override { return S_OK; }
  HRESULT put_SymbolRate(ULONG* rate) override {
    // A null pointer is recorded as rate 0.
    SymbolRate = rate ? *rate : 0;
    return S_OK;
  }
  HRESULT get_SignalStrength(LONG* s) override {
    *s = 10000;
    return S_OK;
  }
  // No quality: the player works it out of the strength.
  HRESULT get_SignalQuality(LONG* q) override {
    *q = 0;
    return S_OK;
  }
  HRESULT get_SignalPresent(BOOLEAN* p) override;
  // Lock and presence are one and the same here: a file exists for the committed frequency.
  HRESULT get_SignalLocked(BOOLEAN* l) override { return get_SignalPresent(l); }

  // Atomic because the pin's streaming thread reads Frequency while another thread may be tuning.
  std::atomic<ULONG> Pending{0}, Frequency{0}, Bandwidth{0}, SymbolRate{0};
  std::atomic<Polarisation> Polarity{BDA_POLARISATION_NOT_SET};
};

class TAntennaInPin final : public TBCBaseInputPin {
 public:
  TAntennaInPin(TBCBaseFilter* f, TBCCritSec* lock, HRESULT* phr)
      : TBCBaseInputPin("Antenna In", f, lock, phr, QStringLiteral("Antenna In")) {}
  // The major type alone decides; the subtype and format are not examined.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    return pmt && pmt->majortype == KSDATAFORMAT_TYPE_BDA_ANTENNA ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
};

class TFakeTransportPin final : public TBCSourceStream {
 public:
  // Source and tuner are the same object; the second pointer keeps the tuner's own type, through
  // which FillBuffer reaches Nodes.
  TFakeTransportPin(HRESULT* phr, TBCSource* f, TFakeBdaTuner* tuner)
      : TBCSourceStream("Fake TS", phr, f, QStringLiteral("MPEG2 Transport")), FTuner(tuner) {}
  HRESULT GetMediaType(TBCMediaType* mt) override {
    *mt = TBCMediaType(MEDIATYPE_Stream);
    mt->SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) override {
    // A buffer holds 64 transport packets of 188 bytes, 12032 in all, so full pieces end on a
    // packet boundary if the file starts on one.
    p->cBuffers = 8, p->cbBuffer = 188 * 64, p->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    return a->SetProperties(p, &actual);
  }
  HRESULT FillBuffer(IMediaSample* s) override;

 private:
  // Not owned: the pin belongs to this tuner.
  TFakeBdaTuner* FTuner;
  // The frequency whose file is open. It starts at 0 like the node's Frequency, so before a first
  // commit nothing is opened and the stream ends at once.
  ULONG FPlaying = 0;
  TFilePieces FPieces;
};

class TFakeBdaTuner final : public TBCSource, public IBDA_Topology, public IBDA_DeviceControl {
 public:
  TFakeBdaTuner() : TBCSource("Fake DVB Tuner", nullptr, CLSID_FakeBdaTuner) {
    HRESULT hr = S_OK;
    FAntenna = std::make_unique<TAntennaInPin>(this, &FStateLock, &hr);
    // No pointer is kept: as in the DirectShow base classes, the pin adds itself to its source,
    // which then owns it.
    new TFakeTransportPin(&hr, this, this);
  }
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IBDA_Topology::iid) return GetInterface(static_cast<IBDA_Topology*>(this), ppv);
    if (riid == IBDA_DeviceControl::iid) return GetInterface(static_cast<IBDA_DeviceControl*>(this), ppv);
    return TBCSource::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 1 + TBCSource::GetPinCount(); }
  // Pin 0 is the antenna, so pin 1 is the base class's pin 0, the transport output.
  TBCBasePin* GetPin(int n) override { return n == 0 ? FAntenna.get() : TBCSource::GetPin(n - 1); }
  // Node types: 1 the RF tuner (frequency filter, statistics), 2 the demodulator.
  HRESULT GetNodeTypes(ULONG* count, ULONG max, ULONG* types) override {
    // The caller must offer room for both types; with less, nothing is written.
    if (max < 2) return E_INVALIDARG;
    *count = 2, types[0] = 1, types[1] = 2;
    return S_OK;
  }
  HRESULT GetNodeInterfaces(ULONG type, ULONG* count, ULONG max, GUID* interfaces) override {
    // Room for two is demanded even for the demodulator, which fills one. Types other than 1 are
    // answered as the demodulator.
    if (max < 2) return E_INVALIDARG;
    if (type == 1) {
      *count = 2, interfaces[0] = IBDA_FrequencyFilter::iid, interfaces[1] = IBDA_SignalStatistics::iid;
    } else {
      *count = 1, interfaces[0] = IBDA_DigitalDemodulator::iid;
    }
    return S_OK;
  }
  HRESULT GetControlNode(ULONG, ULONG, ULONG type, IUnknown** node) override {
    // Both node types lead to the same object, so a caller reaches the filter, statistics or
    // demodulator by querying what it gets. The reference added below is the caller's to release.
    if (type != 1 && type != 2) return E_INVALIDARG;
    *node = static_cast<IBDA_FrequencyFilter*>(Nodes.Get());
    (*node)->AddRef();
    return S_OK;
  }
  HRESULT StartChanges() override { return S_OK; }
  HRESULT CheckChanges() override { return S_OK; }
  // The one place where a pending frequency takes effect. Committing the same frequency again
  // raises Commits but does not restart its file.
  HRESULT CommitChanges() override {
    Nodes->Frequency = Nodes->Pending.load();
    ++Commits;
    return S_OK;
  }
  // Returns a copy made under the lock, since the streaming thread asks while a test may be
  // changing the map. An unknown frequency gives an empty name, which counts as no signal.
  static QString FileOf(ULONG frequency) {
    std::lock_guard lock(FFilesLock);
    auto it = FFiles.find(frequency);
    return it == FFiles.end() ? QString() : it->second;
  }
  // The stream each frequency (kHz) carries.
  static void SetFile(ULONG frequency, const QString& path) {
    std::lock_guard lock(FFilesLock);
    // A second file for the same frequency replaces the first; a pin that has already read the old
    // one keeps sending it.
    FFiles[frequency] = path;
  }
  static void ClearFiles() {
    std::lock_guard lock(FFilesLock);
    FFiles.clear();
  }

  ComPtr<TFakeTunerNodes> Nodes{new TFakeTunerNodes};
  // Lets a test see how many times the host committed.
  std::atomic<int> Commits{0};

 private:
  std::unique_ptr<TAntennaInPin> FAntenna;
  // Static along with the map, so files can be set before a tuner exists and the nodes can look
  // them up without a pointer to one.
  static inline std::mutex FFilesLock;
  static inline std::map<ULONG, QString> FFiles;
};

// Judged by the committed frequency: with a file set for 474000, put_Frequency(474000) alone
// changes nothing here until CommitChanges has run.
inline HRESULT TFakeTunerNodes::get_SignalPresent(BOOLEAN* p) {
  *p = TFakeBdaTuner::FileOf(Frequency).isEmpty() ? 0 : 1;
  return S_OK;
}

inline HRESULT TFakeTransportPin::FillBuffer(IMediaSample* s) {
  // A newly committed frequency starts its own stream.
  const ULONG now = FTuner->Nodes->Frequency;
  // Compared for each buffer, so retuning takes effect at the next one. FPlaying survives a stop
  // of the graph, so running again on the same frequency goes on where the file was left.
  if (now != FPlaying) {
    FPlaying = now;
    // A frequency without a file opens as empty, and Fill below then ends the stream.
    FPieces.Open(TFakeBdaTuner::FileOf(now));
    // Tells the receiver that these bytes do not continue the previous stream.
    s->SetDiscontinuity(TRUE);
  }
  return FPieces.Fill(s);
}

class TFakeCapture;

class TFakeCapturePin final : public TBCSourceStream {
 public:
  TFakeCapturePin(HRESULT* phr, TBCSource* f) : TBCSourceStream("Fake capture", phr, f, QStringLiteral("Capture")) {}
  HRESULT GetMediaType(TBCMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) override {
    // A YUY2 picture needs 320 x 240 x 2 = 153600 bytes, which exceeds the lower limit of 65536,
    // so buffers have that size for program streams too.
    p->cBuffers = 4, p->cbBuffer = std::max<long>(kWidth * kHeight * 2, 65536), p->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    return a->SetProperties(p, &actual);
  }
  HRESULT OnThreadStartPlay() override;
  HRESULT FillBuffer(IMediaSample* s) override;
  static constexpr int kWidth = 320, kHeight = 240, kPictures = 50;

 private:
  // Index of the next picture, from 0 to kPictures.
  int FPicture = 0;
  TFilePieces FPieces;
};

// One device with its own tuner, crossbar (inputs: tuner 1, composite 2, S-video 3, audio tuner
// 0x1000, audio line 0x1001; outputs: video decoder 12, audio decoder 0x1009) and decoder.
class TFakeCapture final : public TBCSource, public IAMTVTuner, public IAMCrossbar, public IAMAnalogVideoDecoder {
 public:
  TFakeCapture() : TBCSource("Fake Capture", nullptr, CLSID_FakeCapture) {
    HRESULT hr = S_OK;
    new TFakeCapturePin(&hr, this);
  }
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The tuner interface is offered under its own id and that of its base, as callers may ask for
    // either.
    if (riid == IAMTVTuner::iid) return GetInterface(static_cast<IAMTVTuner*>(this), ppv);
    if (riid == IAMTuner::iid) return GetInterface(static_cast<IAMTuner*>(this), ppv);
    if (riid == IAMCrossbar::iid) return GetInterface(static_cast<IAMCrossbar*>(this), ppv);
    if (riid == IAMAnalogVideoDecoder::iid) return GetInterface(static_cast<IAMAnalogVideoDecoder*>(this), ppv);
    return TBCSource::NonDelegatingQueryInterface(riid, ppv);
  }
  // IAMTuner: channels 1 to 12; 4 and 7 carry a signal.
  HRESULT put_Channel(long c, long, long) override {
    // A refused channel leaves the current one in place.
    if (c < 1 || c > 12) return E_INVALIDARG;
    Channel = c;
    return S_OK;
  }
  HRESULT get_Channel(long* c, long* v, long* a) override {
    *c = Channel, *v = -1, *a = -1;
    return S_OK;
  }
  HRESULT ChannelMinMax(long* low, long* high) override {
    *low = 1, *high = 12;
    return S_OK;
  }
  HRESULT SignalPresent(long* strength) override {
    *strength = Channel == 4 || Channel == 7 ? 1 : 0;
    // S_FALSE is also a success code, so a caller has to look at the strength or compare with
    // S_OK, not just test for failure.
    return *strength ? S_OK : S_FALSE;
  }
  HRESULT GetAvailableModes(long* modes) override {
    *modes = 1 | 2;
    return S_OK;
  }
  HRESULT put_Mode(long m) override {
    // The whole history is kept for the test; the last entry is the current mode, and get_Mode
    // reports 1 before there is any.
    Modes.push_back(m);
    return S_OK;
  }
  HRESULT get_Mode(long* m) override {
    *m = Modes.empty() ? 1 : Modes.back();
    return S_OK;
  }
  HRESULT put_InputType(long, TunerInputType t) override {
    InputType = t;
    return S_OK;
  }
  HRESULT get_InputType(long, TunerInputType* t) override {
    *t = InputType;
    return S_OK;
  }
  HRESULT get_NumInputConnections(long* n) override {
    *n = 1;
    return S_OK;
  }
  HRESULT put_ConnectInput(long i) override {
    ConnectInput = i;
    return S_OK;
  }
  HRESULT get_ConnectInput(long* i) override {
    *i = ConnectInput;
    return S_OK;
  }
  HRESULT get_PinCounts(long* outputs, long* inputs) override {
    *outputs = 2, *inputs = 5;
    return S_OK;
  }
  // Checks the index ranges alone: any input may go to either output, even a video input to the
  // audio decoder.
  HRESULT CanRoute(long out, long in) override { return out >= 0 && out < 2 && in >= 0 && in < 5 ? S_OK : S_FALSE; }
  HRESULT Route(long out, long in) override {
    if (CanRoute(out, in) != S_OK) return E_INVALIDARG;
    // An output has one source, so a new route replaces its old one; an input may feed both
    // outputs.
    Routes[out] = in;
    return S_OK;
  }
  // Looks for the entry before reading it, so asking about an unrouted output gives -1 and does
  // not add it to Routes.
  HRESULT get_IsRoutedTo(long out, long* in) override {
    *in = Routes.count(out) ? Routes[out] : -1;
    return S_OK;
  }
  // Translates a pin's index to its type: input 3 is 0x1000 and output 1 is 0x1009. The bounds
  // must stay in step with the two arrays, get_PinCounts and CanRoute.
  HRESULT get_CrossbarPinInfo(BOOL isInput, long index, long* related, long* type) override {
    static const long inputs[] = {1, 2, 3, 0x1000, 0x1001}, outputs[] = {12, 0x1009};
    if (index < 0 || index >= (isInput ? 5 : 2)) return E_INVALIDARG;
    *related = -1;
    *type = isInput ? inputs[index] : outputs[index];
    return S_OK;
  }
  HRESULT get_AvailableTVFormats(long* f) override {
    *f = 0x1 | 0x10;
    return S_OK;
  }
  // Takes any value, including formats that get_AvailableTVFormats does not list.
  HRESULT put_TVFormat(long f) override {
    TVFormat = f;
    return S_OK;
  }
  HRESULT get_TVFormat(long* f) override {
    *f = TVFormat;
    return S_OK;
  }

  // Set before the device is created.
  static inline QString ProgramStream;
  long Channel = 1, ConnectInput = 0, TVFormat = 1;
  TunerInputType InputType = TunerInputCable;
  std::vector<long> Modes;
  std::map<long, long> Routes;
};

inline HRESULT TFakeCapturePin::GetMediaType(TBCMediaType* mt) {
  if (!TFakeCapture::ProgramStream.isEmpty()) {
    *mt = TBCMediaType(MEDIATYPE_Stream);
    mt->SetSubtype(&MEDIASUBTYPE_MPEG2_PROGRAM);
    return S_OK;
  }
  *mt = TBCMediaType(MEDIATYPE_Video);
  mt->SetSubtype(&MEDIASUBTYPE_YUY2);
  mt->SetFormatType(&FORMAT_VideoInfo);
  auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  // Fields not set below, such as the rectangles, must read as zero.
  std::memset(vi, 0, sizeof(VIDEOINFOHEADER));
  // In units of 100 ns: 400000 is 40 ms, or 25 pictures a second. FillBuffer stamps its samples
  // with the same step.
  vi->AvgTimePerFrame = 400000;
  vi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vi->bmiHeader.biWidth = kWidth;
  vi->bmiHeader.biHeight = kHeight;
  vi->bmiHeader.biPlanes = 1;
  vi->bmiHeader.biBitCount = 16;
  vi->bmiHeader.biCompression = MAKEFOURCC('Y', 'U', 'Y', '2');
  vi->bmiHeader.biSizeImage = kWidth * kHeight * 2;
  mt->SetSampleSize(kWidth * kHeight * 2);
  return S_OK;
}

// Runs when the streaming thread begins to play, so a graph that is stopped and run again gets the
// pictures or the file from the start.
inline HRESULT TFakeCapturePin::OnThreadStartPlay() {
  FPicture = 0;
  if (!TFakeCapture::ProgramStream.isEmpty()) FPieces.Open(TFakeCapture::ProgramStream);
  return S_OK;
}

inline HRESULT TFakeCapturePin::FillBuffer(IMediaSample* s) {
  if (!TFakeCapture::ProgramStream.isEmpty()) return FPieces.Fill(s);
  // After 50 pictures, two seconds of video, the stream ends.
  if (FPicture >= kPictures) return S_FALSE;
  BYTE* p = nullptr;
  s->GetPointer(&p);
  // Grey that brightens picture by picture: Y U Y V.
  const BYTE y = BYTE(40 + FPicture * 3);
  // Four bytes carry two pixels, hence half as many steps as pixels: 38400 steps fill 153600
  // bytes. Chroma at 128 means no colour.
  for (int i = 0; i < kWidth * kHeight / 2; ++i) p[4 * i] = y, p[4 * i + 1] = 128, p[4 * i + 2] = y, p[4 * i + 3] = 128;
  s->SetActualDataLength(kWidth * kHeight * 2);
  // Each picture starts where the one before stops: picture 10 covers 4000000 to 4400000.
  REFERENCE_TIME start = REFERENCE_TIME(FPicture) * 400000, stop = start + 400000;
  s->SetTime(&start, &stop);
  // Uncompressed pictures do not depend on one another, so decoding may start at any of them.
  s->SetSyncPoint(TRUE);
  ++FPicture;
  return S_OK;
}

// One factory function for both devices; aggregation is refused because the classes are created
// without an outer object.
template <class T>
HRESULT CreateFake(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<T>(riid, ppv);
}

// The two devices in their categories of the registry, and their classes, while this lives.
class TFakeTvRegistration {
 public:
  explicit TFakeTvRegistration(REFGUID videoCategory) {
    // The classes are registered before the devices are listed, so a listed device can be created
    // right away.
    FCookies = {RegisterClassFactory(CLSID_FakeBdaTuner, &CreateFake<TFakeBdaTuner>),
                RegisterClassFactory(CLSID_FakeCapture, &CreateFake<TFakeCapture>)};
    add(KSCATEGORY_BDA_NETWORK_TUNER, CLSID_FakeBdaTuner, QStringLiteral("Fake DVB Tuner"));
    add(videoCategory, CLSID_FakeCapture, QStringLiteral("Fake Capture"));
  }
  ~TFakeTvRegistration() {
    for (DWORD c : FCookies) RevokeClassFactory(c);
    // Deletes the instance keys made here and leaves the category keys above them.
    for (const QString& key : FKeys) RegDeleteKey(HKEY_CLASSES_ROOT, key);
    TFakeBdaTuner::ClearFiles();
    TFakeCapture::ProgramStream.clear();
  }

 private:
  // Writes the device under its category's Instance key, with the name to show and the class to
  // create.
  void add(REFGUID category, REFCLSID clsid, const QString& name) {
    const QString key = QStringLiteral("CLSID\\%1\\Instance\\%2").arg(GuidToString(category).toUpper(), GuidToString(clsid).toUpper());
    HKEY h = nullptr;
    // On failure the key is not remembered in FKeys, so the destructor does not try to delete it.
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key, 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) return;
    auto text = [&](const QString& value, const QString& data) {
      const std::u16string d = data.toStdU16String();
      // The size counts bytes with the terminating null: "Fake Capture" has 12 characters and
      // takes 26 bytes.
      RegSetValueEx(h, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(d.c_str()), DWORD((d.size() + 1) * sizeof(char16_t)));
    };
    text(QStringLiteral("FriendlyName"), name);
    text(QStringLiteral("CLSID"), GuidToString(clsid).toUpper());
    RegCloseKey(h);
    FKeys.push_back(key);
  }
  std::vector<DWORD> FCookies;
  std::vector<QString> FKeys;
};

}  // namespace faketv
