/*
 * Turns a compressed or raw audio input type into an opened decoder and an offered output type, as
 * a DirectShow transform filter. CheckInputType does the central work: LookupKey reduces the media
 * type to a table key, the option switches accept or refuse the codec, and CreateDecoder opens a
 * library for it. The check therefore changes the filter's state, and CheckTransform reaches it as
 * well. BuildOutputType then derives the output from the stored input format, the output mode and
 * the optional AC-3 encoder. The factories at the end build the plain decoder or a variant preset
 * for AC-3 encoding.
 */
#include "audio/decoder/FFAudioCodec.h"

#include <algorithm>
#include <cstring>
#include "audio/transform/AudioMemAllocator.h"
#include "codecs/audio/FAADCodecAudio.h"
#include "codecs/audio/SpeechAudioCodecs.h"
#include "codecs/audio/VorbisCodecAudio.h"
#include "codecs/audio/WMA9CodecAudio.h"
#include "codecs/audio/LibAVCodecAudio.h"
#include "codecs/audio/LibDTSCodecAudio.h"
#include "codecs/audio/LibMadCodecAudio.h"
#include "codecs/audio/MplayerCodecAudio.h"
#include "codecs/audio/QTAudioCodec.h"
#include "codecs/audio/RealAudioCodec.h"
#include "codecs/table/CodecTable.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/MediaGuids.h"
#include "codecs/link/VideoMediaTypes.h"

namespace {

constexpr GUID MEDIASUBTYPE_Vorbis_A = "{CDDCA2D5-6D75-4F98-840E-737BEDD5C63B}"_guid;
constexpr GUID MEDIASUBTYPE_Vorbis_B = "{8D2FD10B-5841-4A6B-8905-588FEC1ADED9}"_guid;
constexpr GUID MEDIASUBTYPE_Vorbis_C = "{8A0566AC-42B3-4AD9-ACA3-93B906DDF98A}"_guid;
constexpr GUID FORMAT_Vorbis_A = "{44E04F43-58B3-4DE1-9BAA-8901F852DAE4}"_guid;
constexpr GUID FORMAT_Vorbis_B = "{B36E107F-A938-4387-93C7-55E966757473}"_guid;
constexpr GUID FORMAT_Vorbis_C = "{6BDDFA7E-9F22-46A9-AB5E-884EFF294D9F}"_guid;
constexpr GUID MEDIASUBTYPE_HDMV_LPCM = "{949F97FD-56F6-4527-B4AE-DDEB375AB80F}"_guid;
constexpr GUID kSubtypeMP4A = "{00000006-0CEA-0010-8000-00AA00389B71}"_guid;
// Several subtypes announce the same codec; LookupKey folds each of these lists into one table
// key.
constexpr GUID kTrueHD[] = {"{EB27CEC4-163E-4CA3-8B74-8E25F91B517E}"_guid, "{1E889BE7-B276-4064-9A39-160A06895B52}"_guid,
                            "{4288B843-610B-4E15-A53B-43007FCFF614}"_guid, "{4094A857-7891-44AC-92B5-C1CFF37AF2E7}"_guid,
                            "{0000000C-0CEA-0010-8000-00AA00389B71}"_guid};
constexpr GUID kEAC3[] = {MEDIASUBTYPE_DOLBY_DDPLUS, "{71CFA727-37E4-404A-AEC0-34842532EFF7}"_guid,
                          "{0000000A-0CEA-0010-8000-00AA00389B71}"_guid};
constexpr GUID kDTSHD[] = {"{A2E58EB7-0FA9-48BB-A40C-FA0E156D0645}"_guid, "{F6498F57-B399-4A43-A6FA-F694AD42B9BE}"_guid,
                           "{0000000B-0CEA-0010-8000-00AA00389B71}"_guid};
constexpr GUID kIEEEFloatSub = MEDIASUBTYPE_IEEE_FLOAT;

template <size_t N>
bool oneOf(REFGUID g, const GUID (&list)[N]) {
  for (const GUID& x : list)
    if (g == x) return true;
  return false;
}

// Compares all four characters exactly, so upper and lower case are different codes and callers
// list both where both occur. Each name must have at least four characters, which is why "raw "
// carries its trailing space.
bool fourccIs(REFGUID g, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (g == FourCCGuid(MAKEFOURCC(n[0], n[1], n[2], n[3]))) return true;
  return false;
}

struct TCodecSwitch {
  // Slot in FOptionCodecs. Slot 16 has no entry here because the constructor copies it from slot
  // 15.
  int index;
  const char16_t* key;
  // Used when the settings hold no value for the key.
  bool def;
};
constexpr TCodecSwitch kSwitches[] = {
    {1, u"CodecOLDWMA", true},    {2, u"CodecWMA789", true},     {3, u"CodecMPG2", true},
    {4, u"CodecMPG3_1", true},    {5, u"CodecA52", true},        {6, u"CodecDTS", true},
    {7, u"CodecAAC", true},       {8, u"CodecFLAC", true},       {9, u"CodecTTA", false},
    {10, u"CodecWavePack", true}, {11, u"CodecADPCM", true},     {12, u"CodecAMR", true},
    {13, u"CodecRealAudio", true}, {14, u"CodecMPEG2LPCM", true}, {15, u"CodecOggVorbis", true},
    {17, u"Codec8PCM", false},    {18, u"Codec16PCM", false},    {19, u"Codec24PCM", false},
    {20, u"Codec32PCM", false},   {21, u"CodecFloatPCM", false}, {22, u"CodecOLDWMADLL", true},
    {23, u"CodecWMA789DLL", true}, {24, u"CodecMPG2MAD", true},   {25, u"CodecMPG3MAD", true},
    {26, u"CodecA52DLL", false},  {27, u"CodecDTSDLL", true},    {28, u"CodecAACReal", false},
    {29, u"CodecOggLibavcodec", true},
};

// The channel mask of an output mode, or of a channel count when the mode has none.
DWORD modeMask(int mode) {
  switch (mode) {
    case 3: return 0x7;
    case 4: return 0x103;
    case 5: return 0x107;
    case 6: return 0x33;
    case 7: return 0x37;
    case 8: return 0xC;
    case 9: return 0xB;
    case 10: return 0xF;
    case 11: return 0x10B;
    case 12: return 0x10F;
    case 13: return 0x3B;
    case 14: return 0x3F;
    case 18: return 0x37;
    case 19: return 0x3F;
    // Zero tells BuildOutputType to take the mask from the channel count instead, as for mode 0,
    // which follows the input.
    default: return 0;
  }
}

}  // namespace

// Gives one default layout per channel count, with one bit per speaker from 1 to 8 channels: 6
// channels give 0x3F, which has six bits set. More than 8 channels give 0, so no speaker is named.
DWORD ChannelCountMask(int channels) {
  switch (channels) {
    case 0: return 0x20000;
    case 1: return 0x4;
    case 2: return 0x3;
    case 3: return 0x103;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0x70F;
    case 8: return 0x63F;
    default: return 0;
  }
}

// Converts the filter's mode numbers to those of TSpeakers. Modes 8 to 14 move up by one, so 14
// becomes set_mode(15, 0). Modes 15 and 16 share layout 2 and differ in the second argument, and 0
// copies the input's layout. Anything else, including 17 to 21, falls back to layout 2.
void OutModeToSpeakers(int outMode, int inputMode, TSpeakers& speakers) {
  if (outMode >= 1 && outMode <= 7) speakers.set_mode(outMode, 0);
  else if (outMode >= 8 && outMode <= 14) speakers.set_mode(outMode + 1, 0);
  else if (outMode == 15) speakers.set_mode(2, 1);
  else if (outMode == 16) speakers.set_mode(2, 3);
  else if (outMode == 0) speakers.set_mode(inputMode, 0);
  else speakers.set_mode(2, 0);
}

// ---- the input pin ----

class TFFAudioCodecInputPin : public TBCTransformInputPin {
 public:
  TFFAudioCodecInputPin(TFFAudioCodec* filter, HRESULT* phr)
      : TBCTransformInputPin("Input", filter, phr, QStringLiteral("Input")), FCodec(filter) {}
  // Offers the filter's own allocator, so that ReceiveConnection can tell it about a new type. The
  // query adds the reference that the caller must release.
  HRESULT GetAllocator(IMemAllocator** ppAllocator) override {
    if (!ppAllocator) return E_POINTER;
    return FCodec->MyAllocator()->NonDelegatingQueryInterface(IMemAllocator::iid, reinterpret_cast<void**>(ppAllocator));
  }
  // Lets the upstream pin change the type while it stays connected. A first connection goes to the
  // base class; a later one is checked under the filter lock, announced to the allocator and then
  // set on the pin. A refused type returns before the allocator hears of it.
  HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override {
    if (!pConnector || !pmt) return E_POINTER;
    if (!IsConnected()) return TBCTransformInputPin::ReceiveConnection(pConnector, pmt);
    TBCAutoLock l(FLock);
    if (CheckMediaType(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    FCodec->MyAllocator()->NotifyMediaType(pmt);
    return FAILED(SetMediaType(pmt)) ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
  }

 private:
  TFFAudioCodec* FCodec;
};

// ---- creation ----

TFFAudioCodec::TFFAudioCodec(const QString& objectName, bool allCodec, REFCLSID clsid, IUnknown* outer)
    : TBCTransformFilter(objectName.toUtf8().constData(), outer, clsid), FAllCodec(allCodec) {
  // The filter holds its own reference to the allocator for its whole life and drops it in the
  // destructor.
  FMyAllocator = new TAudioMemAllocator(nullptr, nullptr);
  FMyAllocator->NonDelegatingAddRef();
  CreatePins();
  FmtIn = TBCMediaType();
  for (int i = 30; i <= 40; ++i) FOptionCodecs[i] = true;
  TOptionAreaKey s;
  s.Open();
  // Mode 0 puts out PCM in the depth chosen by FOutputBits, mode 1 feeds the AC-3 encoder, and
  // mode 2 labels 16-bit PCM as DVD LPCM.
  FOutputMode = s.Integer(QStringLiteral("AudioOutputMode"), 0);
  FOutputBits = s.Integer(QStringLiteral("AudioOutputBits"), 0);
  FAC3Bitrate = s.Integer(QStringLiteral("AudioAC3Encodebps"), 18);
  FOutMode = FOldOutMode = FSetOutMode = s.Integer(QStringLiteral("CodecMPEGOutMode"), 2);
  FACAudioResample = s.Integer(QStringLiteral("ACResampleRate"), 0);
  FACResampleMode = s.Integer(QStringLiteral("ACResampleMode"), 2);
  FACResampleUseLimit = s.Bool(QStringLiteral("ACResampleUseLimit"), false);
  FACResampleLimit = s.Integer(QStringLiteral("ACResampleLimit"), 44100);
  for (const TCodecSwitch& sw : kSwitches) {
    // With FAllCodec set, slots 1 to 21 are forced below, so only the library switches from 22 up
    // are read from the settings.
    if (FAllCodec && sw.index <= 21) continue;
    FOptionCodecs[sw.index] = s.Bool(QString::fromUtf16(sw.key), sw.def);
  }
  FOptionCodecs[16] = FOptionCodecs[15];
  if (FAllCodec) {
    // Slots 17 to 21 are the raw PCM switches. They go off here, yet CheckInputType still accepts
    // their formats, because FAllCodec alone is enough there.
    for (int i = 1; i <= 16; ++i) FOptionCodecs[i] = true;
    for (int i = 17; i <= 21; ++i) FOptionCodecs[i] = false;
  }
  if (FOutputMode == 1) CreateEncoder();
  // Placeholder format, 16-bit stereo at 48 kHz, until CheckInputType stores the one of a real
  // stream.
  FInFmt.nChannels = 2;
  FInFmt.nSamplesPerSec = 48000;
  FInFmt.wBitsPerSample = 16;
  FOutFmt = FInFmt;
}

// Opens the AC-3 encoder, replacing an earlier one. If the library does not open, FAC3Encoder is
// null, and BuildOutputType then offers ordinary PCM or pass-through.
void TFFAudioCodec::CreateEncoder() {
  auto encoder = std::make_unique<TLibAVCodecAudio>();
  if (encoder->init(QStringLiteral("libcodec.dll"), kAudioIdAC3, nullptr)) FAC3Encoder = std::move(encoder);
  else FAC3Encoder.reset();
}

TFFAudioCodec::~TFFAudioCodec() {
  FDecoder.reset();
  FMyAllocator->NonDelegatingRelease();
}

void TFFAudioCodec::CreatePins() {
  // A repeated call keeps the existing pins.
  if (FInput) return;
  HRESULT hr = S_OK;
  FInput = new TFFAudioCodecInputPin(this, &hr);
  FOutput = new TBCTransformOutputPin("Output", this, &hr, QStringLiteral("Output"));
}

HRESULT TFFAudioCodec::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IAudioDelever::iid) return GetInterface(static_cast<IAudioDelever*>(this), ppv);
  if (riid == IZuvAudioCodec::iid) return GetInterface(static_cast<IZuvAudioCodec*>(this), ppv);
  return TBCTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Gives "(codec-library)" while a decoder is open and "+(codec)" without one, as for raw PCM,
// which needs no decoder.
QString TFFAudioCodec::GetCodecInfo() const {
  if (FDecoder) return QStringLiteral("(") + FCodecStr + QLatin1Char('-') + FDecoder->FDLLName + QLatin1Char(')');
  return QStringLiteral("+(") + FCodecStr + QLatin1Char(')');
}

// ---- the input type ----

std::uint32_t TFFAudioCodec::LookupKey(const AM_MEDIA_TYPE* mt) const {
  const GUID& sub = mt->subtype;
  WAVEFORMATEX wf{};
  const bool wave = mt->formattype == FORMAT_WaveFormatEx && mt->cbFormat >= 16;
  // Copies no more than the block holds. A 16-byte block has no cbSize, which then stays 0 from
  // the initialiser.
  if (wave) std::memcpy(&wf, mt->pbFormat, mt->cbFormat < sizeof wf ? mt->cbFormat : sizeof wf);
  if (sub == MEDIASUBTYPE_Vorbis_A || sub == MEDIASUBTYPE_Vorbis_B || sub == MEDIASUBTYPE_Vorbis_C) return 0xCDDCA2D5;
  if (sub == MEDIASUBTYPE_DOLBY_AC3 || sub == FourCCGuid(DWORD(0x2000)) || fourccIs(sub, {"DNET"})) return 0x2000;
  if (sub == MEDIASUBTYPE_DTS || sub == FourCCGuid(DWORD(0x2001))) return 0x2001;
  if (sub == MEDIASUBTYPE_DVD_LPCM_AUDIO || sub == MEDIASUBTYPE_HDMV_LPCM) return FourCCKey("lpcm");
  if (fourccIs(sub, {"MP4A"})) return FourCCKey("MP4A");
  if (fourccIs(sub, {"mp4a"}) || sub == kSubtypeMP4A) return FourCCKey("mp4a");
  if (sub == MEDIASUBTYPE_MPEG2_AUDIO) return 0x50;
  for (const char* f : {"samr", "AMVA", "ASWF", "NELL"})
    if (fourccIs(sub, {f})) {
      char lower[5] = {};
      // Setting bit 0x20 turns capital letters into small ones: "AMVA" is returned as the key
      // "amva", and "samr" stays as it is.
      for (int i = 0; i < 4; ++i) lower[i] = char(f[i] | 0x20);
      return MAKEFOURCC(lower[0], lower[1], lower[2], lower[3]);
    }
  if (oneOf(sub, kTrueHD)) return FourCCKey("truh");
  if (oneOf(sub, kEAC3)) return FourCCKey("eac3");
  if (oneOf(sub, kDTSHD)) return FourCCKey("dtsh");
  if ((sub == FourCCGuid(DWORD(0x50)) || wf.wFormatTag == 0x50) && wave) {
    WORD layer = 0;
    // The layer word follows the 18-byte WAVEFORMATEX, so at least 20 bytes are needed. In a
    // shorter block it stays 0 and the search goes on to the later tests.
    if (mt->cbFormat >= 20) std::memcpy(&layer, mt->pbFormat + 18, 2);
    if (layer == 1 || layer == 2) return 0x50;
    if (layer == 3) return 0x55;
  }
  if (fourccIs(sub, {"MAC3"})) return FourCCKey("MAC3");
  if (fourccIs(sub, {"MAC6"})) return FourCCKey("MAC6");
  if (fourccIs(sub, {"14_4"})) return 0x2002;
  if (fourccIs(sub, {"28_8"})) return 0x2003;
  for (DWORD t : {0x0401u, 0x0270u, 0x5756u})
    if (sub == FourCCGuid(t)) return t;
  if (fourccIs(sub, {"ULAW", "ulaw"})) return 7;
  if (fourccIs(sub, {"ALAW", "alaw"})) return 6;
  if (fourccIs(sub, {"SOWT", "sowt", "TWOS", "twos"})) return 0x9A120016;
  if (fourccIs(sub, {"IN32", "in32"})) return 0x9A120032;
  if (fourccIs(sub, {"IN24", "iN24"})) return 0x9A120024;
  if (fourccIs(sub, {"FL32", "fl32"})) return 0x9A120132;
  if (fourccIs(sub, {"FL64", "fl64"})) return 0x9A120164;
  std::uint32_t key = wf.wFormatTag;
  // These two codes count only when the tag is 0 and extra data follows the header; a non-zero tag
  // is used as the key itself.
  if (wf.wFormatTag == 0 && wf.cbSize > 8) {
    if (fourccIs(sub, {"QDM2", "qdm2"})) key = FourCCKey("qdm2");
    else if (fourccIs(sub, {"ima4"})) key = FourCCKey("ima4");
  }
  // Raw PCM gets a key by sample format. Float, given by tag 3 or by the extensible sub-format, is
  // settled first, because its 32 bits would otherwise pick the integer key. For tag 1, 24 bits
  // give 0x9A120024, 20 bits return the tag itself, and unlisted depths count as 16.
  if (wave && fourccIs(sub, {"raw "}) && (wf.wFormatTag == 1 || wf.wFormatTag == 3 || wf.wFormatTag == 0xFFFE)) {
    if (wf.wFormatTag == 3) return 0x9A120132;
    if (wf.wFormatTag == 0xFFFE && mt->cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
      WAVEFORMATEXTENSIBLE x;
      std::memcpy(&x, mt->pbFormat, sizeof x);
      if (x.SubFormat == kIEEEFloatSub) return 0x9A120132;
    }
    switch (wf.wBitsPerSample) {
      case 8: return 0x9A120008;
      case 24: return 0x9A120024;
      case 32: return 0x9A120032;
      case 20: return key;
      default: return 0x9A120016;
    }
  }
  return key;
}

// Returns the sample rate to convert to, or 0 to keep the input's rate. Choice 2 means 48000. With
// the limit in use at 44100, a 48000 Hz input is left alone, while a 32000 Hz one is converted.
int TFFAudioCodec::ResampleTarget() const {
  static const int kRates[] = {0, 44100, 48000, 96000, 22050, 24000, 11025, 12000, 8000};
  if (FACAudioResample <= 0 || FACAudioResample > 8) return 0;
  if (FACResampleUseLimit && int(FInFmt.nSamplesPerSec) >= FACResampleLimit) return 0;
  return kRates[FACAudioResample];
}

namespace {
// The dedicated libraries, tried first when a codec's dedicated switch is on.
struct TDedicatedAudio {
  // The unused places of a shorter list are zero.
  std::uint32_t ids[4];
  TBaseAudioCodec* (*create)();
  const char16_t* library;
};
template <class T>
TBaseAudioCodec* make() {
  return new T;
}
const TDedicatedAudio kDedicated[] = {
    {{86016, 86017}, &make<TLibMadCodecAudio>, u"libmad.dll"},
    {{86020}, &make<TLibDTSCodecAudio>, u"LibDTS.dll"},
    {{0x25000A, 86036, 77825, 77824}, &make<TRealAudioCodec>, u""},
    {{86018}, &make<TFAADCodecAudio>, u"libfaad2.dll"},
    {{86021}, &make<TVorbisCodecAudio>, u"OggVorbis.dll"},
    {{86019}, &make<TMplayerCodecAudio>, u"libmplay.dll"},
    {{86023, 86024}, &make<TWMA9CodecAudio>, u"wmadmod.dll"},
};

// Takes ownership of the new wrapper and returns it only if init succeeds. A failed init and an
// exception both delete it and give null, so the caller can simply try the next library.
std::unique_ptr<TBaseAudioCodec> tryWrapper(TBaseAudioCodec* made, const QString& library, std::uint32_t id,
                                           const AM_MEDIA_TYPE* mt) {
  std::unique_ptr<TBaseAudioCodec> w(made);
  bool ok = false;
  try {
    ok = w->init(library, id, mt);
  } catch (...) {
    ok = false;
  }
  if (!ok) w.reset();
  return w;
}
}  // namespace

// Tries the libraries in order of preference until one opens. For id 86016 with the dedicated bit
// that is libmad, then libmplay, then libcodec. FDecoder is cleared first, so a caller that wants
// to fall back to the old decoder must move it out beforehand, as CheckInputType does.
bool TFFAudioCodec::CreateDecoder(std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  const std::uint32_t c = codecId & ~kAudioDedicatedBit;
  FDecoder.reset();
  if (codecId & kAudioDedicatedBit)
    for (const TDedicatedAudio& d : kDedicated)
      if (std::find(std::begin(d.ids), std::end(d.ids), c) != std::end(d.ids)) {
        if (d.create) FDecoder = tryWrapper(d.create(), QString::fromUtf16(d.library), c, mt);
        // An id is tried with the first matching entry only; if that does not open, the code below
        // goes on with the others.
        break;
      }
  if (FDecoder) return true;
  if (c == 0x11000 && (FDecoder = tryWrapper(new TADPCMAudioCodec, QStringLiteral("BuiltIn"), c, mt))) return true;
  if (c == 0x250008 && (FDecoder = tryWrapper(new TQSCLAudioCodec, QStringLiteral("PProcDLL.dll"), c, mt)))
    return true;
  if (c == 0x250009 && (FDecoder = tryWrapper(new TEVRCAudioCodec, QStringLiteral("PProcDLL.dll"), c, mt)))
    return true;
  // For 0x250008 this is a second attempt, after TQSCLAudioCodec did not open.
  if ((c == 0x250007 || c == 0x250008) &&
      (FDecoder = tryWrapper(new TQTAudioCodec, QStringLiteral("PProcDLL.dll"), c, mt)))
    return true;
  if (c == 86016 || c == 86017)
    if ((FDecoder = tryWrapper(new TMplayerCodecAudio, QStringLiteral("libmplay.dll"), c, mt))) return true;
  std::uint32_t id = c;
  // These ids do not tell the 28_8 and 14_4 variants apart, so the subtype picks the exact id for
  // libcodec.
  if (c == 0x25000A || c == 86036) {
    if (fourccIs(mt->subtype, {"28_8"})) id = 77825;
    else if (fourccIs(mt->subtype, {"14_4"})) id = 77824;
  }
  FDecoder = tryWrapper(new TLibAVCodecAudio, QStringLiteral("libcodec.dll"), id, mt);
  return FDecoder != nullptr;
}

// Decides whether the input type is accepted and, if so, switches the filter to it: input format,
// speaker layout, decoder and default output format. The early refusals return before the codec id
// or the decoder is touched.
HRESULT TFFAudioCodec::CheckInputType(const AM_MEDIA_TYPE* mt) {
  if (!mt || !mt->pbFormat) return E_POINTER;
  const bool packMajor = mt->majortype == MEDIATYPE_MPEG2_PES || mt->majortype == MEDIATYPE_MPEG2_PACK ||
                         mt->majortype == MEDIATYPE_DVD_ENCRYPTED_PACK;
  const bool packSub = mt->subtype == MEDIASUBTYPE_DTS || mt->subtype == MEDIASUBTYPE_DOLBY_AC3 ||
                       mt->subtype == MEDIASUBTYPE_MPEG2_AUDIO || mt->subtype == MEDIASUBTYPE_DVD_LPCM_AUDIO;
  if (!(mt->majortype == MEDIATYPE_Audio || (packMajor && packSub))) return VFW_E_TYPE_NOT_ACCEPTED;
  if (mt->formattype != FORMAT_WaveFormatEx && mt->formattype != FORMAT_Vorbis_A && mt->formattype != FORMAT_Vorbis_B &&
      mt->formattype != FORMAT_Vorbis_C)
    return VFW_E_TYPE_NOT_ACCEPTED;
  // The same type asked about again must not reopen the decoder. Raw PCM has no decoder, so it
  // runs through the whole function each time.
  if (FDecoder && IsEqualMediaTypeFormat(FmtIn, *mt, FmtInFormat)) return S_OK;
  WAVEFORMATEX wf{};
  if (mt->formattype == FORMAT_WaveFormatEx)
    std::memcpy(&wf, mt->pbFormat, mt->cbFormat < sizeof wf ? mt->cbFormat : sizeof wf);
  if (mt->subtype == MEDIASUBTYPE_DVD_LPCM_AUDIO) {
    // Kept apart because FInFmt is set to 16 bits and at most 6 channels further down, which would
    // lose the stream's real values.
    FInBPS = wf.wBitsPerSample;
    FInNumCh = wf.nChannels;
  }
  FAudioTagStr = QString::number(wf.wFormatTag, 16).toUpper();
  FInRawBps = wf.wBitsPerSample;
  bool floatSub = wf.wFormatTag == 3;
  if (wf.wFormatTag == 0xFFFE && mt->cbFormat >= sizeof(WAVEFORMATEXTENSIBLE)) {
    WAVEFORMATEXTENSIBLE x;
    std::memcpy(&x, mt->pbFormat, sizeof x);
    floatSub = x.SubFormat == kIEEEFloatSub;
  }
  // True only for 32-bit float samples under one of these three subtypes; integer samples of the
  // same width leave it false.
  FInRawFloat = wf.wBitsPerSample == 32 && floatSub &&
                (mt->subtype == MEDIASUBTYPE_PCM || mt->subtype == MEDIASUBTYPE_IEEE_FLOAT ||
                 mt->subtype == MEDIASUBTYPE_DOLBY_AC3_SPDIF);
  const bool connected = FInput->IsConnected();
  std::uint32_t codecId = 0;
  if (const TAudioCodecInfo* r = FindAudioCodecByTag(LookupKey(mt))) {
    // Once the input pin is connected the switches no longer count, so a type change in a running
    // stream is not refused because its codec is off. The test against 44 keeps the table's slot
    // number within bounds.
    const bool accepted = connected || FAllCodec || r->always == 1 || (r->enable < 44 && FOptionCodecs[r->enable]);
    // A codec switched off is refused: no other decoder takes its stream (AAC's tag would go to AC-3).
    if (!accepted) return VFW_E_TYPE_NOT_ACCEPTED;
    {
      codecId = r->codecId;
      // Slot 0 means the codec has no dedicated library. The added bit makes CreateDecoder try
      // that library first, and code that compares ids must mask it off.
      if (r->dedicated && r->dedicated < 44 && FOptionCodecs[r->dedicated]) codecId |= kAudioDedicatedBit;
      FCodecStr = QString::fromUtf16(r->name);
    }
  }
  // Reached with id 0 when the table has no row for the key; these two tags are then taken as AC-3
  // if slot 5 is on.
  if (codecId == 0 && FOptionCodecs[5] && mt->formattype == FORMAT_WaveFormatEx &&
      (mt->subtype == FourCCGuid(DWORD(0x00FF)) || mt->subtype == FourCCGuid(DWORD(0xFFFE))))
    codecId = kAudioIdAC3;
  if (codecId == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  // Replaces whatever id the table gave for this subtype.
  if (mt->subtype == MEDIASUBTYPE_DVD_LPCM_AUDIO && (connected || FOptionCodecs[14])) {
    codecId = kAudioIdLPCM;
    FCodecStr = QStringLiteral("LPCM");
  }
  // Held until the function returns, so that codec id, input format and decoder change together
  // under FDecLock.
  TBCAutoLock l(&FDecLock);
  const std::uint32_t oldCodecId = FcodecId;
  FcodecId = codecId;  // the speaker settings below are the codec's
  const std::uint32_t c = codecId & ~kAudioDedicatedBit;
  WAVEFORMATEX in{};
  // The Vorbis blocks are not WAVEFORMATEX. Both layouts have the rate at offset 4, but the
  // channel count is a 16-bit value in this one and a 32-bit value in the next.
  if (mt->formattype == FORMAT_Vorbis_C && mt->cbFormat >= 8) {
    WORD ch;
    DWORD rate;
    std::memcpy(&ch, mt->pbFormat, 2);
    std::memcpy(&rate, mt->pbFormat + 4, 4);
    in.nChannels = ch, in.nSamplesPerSec = rate;
  } else if (mt->formattype == FORMAT_Vorbis_B && mt->cbFormat >= 8) {
    DWORD ch, rate;
    std::memcpy(&ch, mt->pbFormat, 4);
    std::memcpy(&rate, mt->pbFormat + 4, 4);
    in.nChannels = WORD(ch), in.nSamplesPerSec = rate;
  } else {
    in = wf;
  }
  // AMR narrow band is mono at 8 kHz whatever the block says (our copy of it).
  if (c == 0x12000) in.nChannels = 1, in.nSamplesPerSec = 8000;
  // FInFmt describes 16-bit PCM, not the compressed stream. Six channels at 48 kHz give a block of
  // 12 bytes and 576000 bytes per second.
  in.wBitsPerSample = 16;
  // A missing channel count becomes stereo and anything above six is cut to six, before the
  // speaker mode and block size are derived from it.
  if (in.nChannels == 0) in.nChannels = 2;
  if (in.nChannels > 6) in.nChannels = 6;
  FPcmMixer.Fin_mode.set_mode(ChannelsToSpeakerMode(in.nChannels), 0);
  in.nBlockAlign = WORD(16 * in.nChannels / 8);
  in.nAvgBytesPerSec = in.nBlockAlign * in.nSamplesPerSec;
  FInFmt = in;
  if (!FSwitched) LoadSpeaker();
  // The old decoder is set aside rather than deleted, so that it can be put back if the new one
  // does not open.
  std::unique_ptr<TBaseAudioCodec> old = std::move(FDecoder);
  // Ids in this range are raw PCM and LPCM, which need no library; FDecoder stays null for them.
  const bool selfConverted = c >= kAudioIdLPCM && c <= 0x250006;
  if (!selfConverted && !CreateDecoder(codecId, mt)) {
    FDecoder = std::move(old);
    FcodecId = oldCodecId;
    return E_FAIL;
  }
  FmtIn = *mt;
  // The format block is kept as a copy of at most 1024 bytes for the comparison at the top of this
  // function. Clearing it first removes the tail of a longer earlier block.
  std::memset(FmtInFormat, 0, sizeof FmtInFormat);
  std::memcpy(FmtInFormat, mt->pbFormat, mt->cbFormat < 1024 ? mt->cbFormat : 1024);
  old.reset();
  const int target = ResampleTarget();
  FOutFmt.nSamplesPerSec = target ? DWORD(target) : FInFmt.nSamplesPerSec;
  FOutFmt.wBitsPerSample = 16;
  FOldSampleRate = int(FOutFmt.nSamplesPerSec);
  FOldOutMode = -1;
  FConnectSubType = mt->subtype;
  return S_OK;
}

// ---- the output type ----

void TFFAudioCodec::SetOutputLayout() { OutModeToSpeakers(FOutMode, FPcmMixer.Fin_mode.Fmode, FPcmMixer.Fout_mode); }

// Fout_mode must already match FOutMode, so SetOutputLayout has to run first, as in
// BuildOutputType. Modes 18 to 21 are answered here because OutModeToSpeakers gives them only the
// fallback layout 2.
int TFFAudioCodec::OutputModeChannels() const {
  if (FOutMode == 0) return FInFmt.nChannels;
  if (FOutMode == 18) return 5;
  if (FOutMode == 19) return 6;
  if (FOutMode == 20 || FOutMode == 21) return 2;
  return FPcmMixer.Fout_mode.nchans();
}

// The dedicated bit is masked off, so the answer does not depend on which library was chosen to
// decode.
bool TFFAudioCodec::PassesThrough() const {
  const std::uint32_t c = FcodecId & ~kAudioDedicatedBit;
  return FOutMode == 17 && (c == kAudioIdAC3 || c == kAudioIdDTS);
}

// Builds the single type the output pin offers. With pass-through or an encoder it is a
// two-channel digital carrier; otherwise it is PCM in the chosen mode, rate and depth. With an
// encoder, FOutFmt describes the PCM going into it and so differs from the offered type.
HRESULT TFFAudioCodec::BuildOutputType(TBCMediaType* out) {
  FCalMatrix = true;
  SetOutputLayout();
  // The bitstream itself, in IEC 61937 bursts at the stream's own rate. E-AC-3, TrueHD and MLP
  // have no bursts here: in mode 17 they are decoded to stereo.
  if (FAC3Encoder && FOutMode != 17) {
    // The PCM that feeds the encoder: 48 kHz in the output mode's layout.
    FOutFmt.nSamplesPerSec = 48000;
    FOutFmt.wBitsPerSample = 16;
    FOutFmt.nChannels = WORD(OutputModeChannels());
    FOutFmt.nBlockAlign = WORD(FOutFmt.nChannels * 2);
    FOutFmt.nAvgBytesPerSec = FOutFmt.nBlockAlign * 48000;
  }
  if (PassesThrough() || FAC3Encoder) {
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_DOLBY_AC3_SPDIF;
    wf.nChannels = 2;
    // The encoder runs at 48 kHz only. Pass-through keeps the stream's rate, so 44100 Hz AC-3
    // gives 176400 bytes per second; an unknown rate counts as 48000.
    wf.nSamplesPerSec = FAC3Encoder || !FInFmt.nSamplesPerSec ? 48000 : FInFmt.nSamplesPerSec;
    wf.wBitsPerSample = 16;
    wf.nBlockAlign = 4;
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * 4;
    *out = TBCMediaType(MEDIATYPE_Audio);
    out->SetSubtype(&MEDIASUBTYPE_PCM);
    out->SetFormatType(&FORMAT_WaveFormatEx);
    std::memcpy(out->AllocFormatBuffer(sizeof wf), &wf, sizeof wf);
    // One AC-3 frame covers 1536 samples, and 1536 * 4 bytes per block is 6144.
    out->SetSampleSize(6144);
    out->SetTemporalCompression(FALSE);
    return S_OK;
  }
  const int channels = OutputModeChannels();
  const int target = ResampleTarget();
  const int rate = target ? target : int(FInFmt.nSamplesPerSec);
  // FOutputBits 0, 1, 2 and 3 mean 16, 24, 32 integer and 32 float, but only in output mode 0; the
  // other modes stay at 16 bits. Six channels at 24 bits give a block of 18 bytes, or 864000 bytes
  // per second at 48 kHz.
  const int bits = FOutputMode == 0 && FOutputBits == 1 ? 24 : FOutputMode == 0 && FOutputBits >= 2 ? 32 : 16;
  DWORD mask = modeMask(FOutMode);
  if (!mask) mask = ChannelCountMask(channels);
  WAVEFORMATEXTENSIBLE x{};
  x.Format.nChannels = WORD(channels);
  x.Format.nSamplesPerSec = DWORD(rate);
  x.Format.wBitsPerSample = WORD(bits);
  x.Format.nBlockAlign = WORD(channels * bits / 8);
  x.Format.nAvgBytesPerSec = x.Format.nBlockAlign * DWORD(rate);
  // Plain 16-bit mono or stereo uses the short header; more channels or bits need the mask and
  // sub-format of the long one.
  const bool extensible = channels > 2 || bits > 16;
  if (extensible) {
    x.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    x.Format.cbSize = 22;
    x.Samples.wValidBitsPerSample = WORD(bits);
    x.dwChannelMask = mask;
    x.SubFormat = FOutputMode == 0 && FOutputBits == 3 ? MEDIASUBTYPE_IEEE_FLOAT : MEDIASUBTYPE_PCM;
  } else {
    x.Format.wFormatTag = 1;
  }
  *out = TBCMediaType(MEDIATYPE_Audio);
  out->SetSubtype(FOutputMode == 2 ? &MEDIASUBTYPE_DVD_LPCM_AUDIO : &MEDIASUBTYPE_PCM);
  out->SetFormatType(&FORMAT_WaveFormatEx);
  // Format is the first member of the extensible struct, so copying its first 18 bytes gives a
  // valid short header. CheckTransform accepts just these two sizes, 18 and 40.
  const ULONG size = extensible ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX);
  std::memcpy(out->AllocFormatBuffer(size), &x, size);
  out->SetSampleSize(1);
  out->SetTemporalCompression(FALSE);
  return S_OK;
}

HRESULT TFFAudioCodec::GetMediaType(int position, TBCMediaType* mt) {
  if (!FInput->IsConnected() || !mt) return E_UNEXPECTED;
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return BuildOutputType(mt);
}

// Checks the output type by its own fields, without comparing it to the input's. It then ends in
// CheckInputType, which returns early for the current type but can open another decoder for a new
// one.
HRESULT TFFAudioCodec::CheckTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) {
  if (!in || !out) return E_POINTER;
  if (out->majortype != MEDIATYPE_Audio ||
      (out->subtype != MEDIASUBTYPE_PCM && out->subtype != MEDIASUBTYPE_DVD_LPCM_AUDIO &&
       out->subtype != MEDIASUBTYPE_DOLBY_AC3_SPDIF) ||
      out->formattype != FORMAT_WaveFormatEx || (out->cbFormat != 18 && out->cbFormat != 40) || !out->pbFormat)
    return VFW_E_TYPE_NOT_ACCEPTED;
  WORD tag;
  std::memcpy(&tag, out->pbFormat, 2);
  if (tag != 1 && tag != 0x92 && tag != 0xFFFE) return VFW_E_TYPE_NOT_ACCEPTED;
  return CheckInputType(in);
}

HRESULT TFFAudioCodec::DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* prop) {
  if (!FInput->IsConnected()) return E_UNEXPECTED;
  if (!a || !prop) return E_POINTER;
  prop->cBuffers = 8;
  // 196608 bytes: with six channels of 32-bit samples, 24 bytes a block, that holds 8192 samples
  // per channel.
  prop->cbBuffer = 0x30000;
  prop->cbAlign = 1;
  prop->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = a->SetProperties(prop, &actual);
  if (FAILED(hr)) return hr;
  // An allocator may succeed and still grant less than was asked for, so the actual values are
  // checked too.
  if (actual.cBuffers < prop->cBuffers || actual.cbBuffer < prop->cbBuffer) return E_INVALIDARG;
  return hr;
}

HRESULT TFFAudioCodec::SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // While the encoder is in use, FOutFmt must keep the PCM format set by BuildOutputType; the
  // agreed type describes the encoded carrier instead.
  if (direction == PINDIR_OUTPUT && pmt->pbFormat && pmt->cbFormat >= 16 && !(FAC3Encoder && FOutMode != 17)) {
    WAVEFORMATEX wf{};
    std::memcpy(&wf, pmt->pbFormat, pmt->cbFormat < sizeof wf ? pmt->cbFormat : sizeof wf);
    // Only with both settings at 0 is the whole agreed format taken over. Otherwise FOutFmt keeps
    // its own sample depth, which CheckInputType set to 16, even if the pin carries 24 or 32 bits.
    if (FOutputMode != 0 || FOutputBits != 0) {
      FOutFmt.wFormatTag = wf.wFormatTag;
      FOutFmt.nChannels = wf.nChannels;
      FOutFmt.nSamplesPerSec = wf.nSamplesPerSec;
    } else {
      FOutFmt = wf;
    }
  }
  return TBCTransformFilter::SetMediaType(direction, pmt);
}

// ---- connections ----

HRESULT TFFAudioCodec::CheckConnect(PIN_DIRECTION dir, IPin* pin) {
  if (dir == PINDIR_INPUT) {
    // No decoder of this class above itself.
    ComPtr<IBaseFilter> f = GetFilterFromPin(pin);
    // Walks upstream one filter at a time, starting with the owner of the pin. The limit of 64
    // steps ends the walk even if the graph contains a loop.
    for (int guard = 0; f && guard < 64; ++guard) {
      CLSID k{};
      if (FAILED(f->GetClassID(&k))) return E_FAIL;
      if (k == CLSID_ZuvAudioCodec) return VFW_E_CANNOT_CONNECT;
      f = GetPrevFilter(GetFilterGraph(), f.Get());
    }
  } else {
    ComPtr<IBaseFilter> next = GetFilterFromPin(pin);
    // A filter with IBasicAudio is an audio renderer, which is not to receive the DVD LPCM output
    // of mode 2.
    if (FOutputMode == 2 && next && QueryAs<IBasicAudio>(next.Get())) return VFW_E_CANNOT_CONNECT;
    if (next) {
      CLSID k{};
      if (FAILED(next->GetClassID(&k))) return E_FAIL;
      FILTER_INFO info{};
      QString name;
      if (SUCCEEDED(next->QueryFilterInfo(&info))) {
        name = QString::fromUtf16(reinterpret_cast<const char16_t*>(info.achName));
        // QueryFilterInfo hands out the graph with a reference added, which has to be released
        // here.
        if (info.pGraph) info.pGraph->Release();
      }
      if (name.contains(QLatin1String("InterVideo")) || k == "{9BC1B780-85E3-11D2-98D0-0080C84E9C39}"_guid ||
          k == "{284DC28A-4A7D-442C-BC2E-D7480556E4D8}"_guid)
        return VFW_E_CANNOT_CONNECT;
    }
  }
  return TBCTransformFilter::CheckConnect(dir, pin);
}

// The base class goes first, because the agreed output type can be read from the pin only after
// that. A failure there leaves the encoder and the speaker settings alone.
HRESULT TFFAudioCodec::CompleteConnect(PIN_DIRECTION direction, IPin* pin) {
  const HRESULT hr = TBCTransformFilter::CompleteConnect(direction, pin);
  if (FAILED(hr)) return hr;
  if (direction == PINDIR_OUTPUT && FAC3Encoder) {
    const AM_MEDIA_TYPE& mt = FOutput->CurrentMediaType();
    WORD tag = 0;
    if (mt.pbFormat && mt.cbFormat >= 2) std::memcpy(&tag, mt.pbFormat, 2);
    // Without the encoder, later calls of BuildOutputType offer PCM again.
    if (tag != WAVE_FORMAT_DOLBY_AC3_SPDIF) {
      FAC3Encoder.reset();  // downstream did not take the digital output
      FAC3Stream.clear();
    }
  }
  if (direction == PINDIR_OUTPUT && FOutputMode == 2) {
    ComPtr<IBaseFilter> next = GetFilterFromPin(pin);
    if (next && QueryAs<IBasicAudio>(next.Get())) return E_FAIL;
  }
  // Saved only after the input connection holds; CheckInputType loads these settings again.
  if (direction == PINDIR_INPUT) SaveSpeaker();
  return hr;
}

// ---- factories ----

HRESULT CreateFFAudioCodec(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The filter cannot be part of an outer COM object; the result pointer is already null at this
  // point.
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* f = new TFFAudioCodec(QStringLiteral("Zuv Audio Codec"), false, CLSID_ZuvAudioCodec);
  // The temporary reference keeps the filter alive during the query. If the interface is not
  // supported, the release below drops the last reference and deletes the filter.
  f->NonDelegatingAddRef();
  const HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

// The same filter preset as a PCM-to-AC-3 encoder for the digital output.
class TFFAudioCodec2 : public TFFAudioCodec {
 public:
  explicit TFFAudioCodec2(const QString& name = QStringLiteral("Zuv AC3 Compressor"), bool flag = false)
      : TFFAudioCodec(name, flag, CLSID_ZuvAudioCodec2) {
    FTempConfig = true;
    FOutputMode = 1;
    // The base constructor has already read the user's settings, so the preset overwrites them
    // afterwards. Mode 14 gives the encoder a 5.1 layout with mask 0x3F.
    CreateEncoder();
    FOutMode = FSetOutMode = 14;
    FOldOutMode = -1;
    // Leaves only the raw PCM slots 18 to 21 on. If flag is true, FAllCodec still makes the base
    // class accept any codec in the table.
    for (int i = 1; i <= 17; ++i) FOptionCodecs[i] = false;
    for (int i = 18; i <= 21; ++i) FOptionCodecs[i] = true;
  }
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override {
    const HRESULT hr = TFFAudioCodec::CheckInputType(mtIn);
    // The base check can run LoadSpeaker, so the preset mode is set again afterwards, whether the
    // type was accepted or not.
    FOutMode = FSetOutMode = 14;
    FOldOutMode = -1;
    return hr;
  }
};

// Chooses the filter by class id; any id other than that of the encoder variant gives the plain
// decoder, which then carries that id.
HRESULT CreateBuiltInAudioCodec(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  if (args.clsid == CLSID_ZuvAudioCodec2) return HandOutBuiltInFilter(new TFFAudioCodec2(args.name, args.allCodec), filter);
  return HandOutBuiltInFilter(new TFFAudioCodec(args.name, args.allCodec, args.clsid), filter);
}

HRESULT CreateFFAudioCodec2(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* f = new TFFAudioCodec2;
  // The same temporary reference as in CreateFFAudioCodec, so a failed query frees the new filter.
  f->NonDelegatingAddRef();
  const HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}
