// The stand-in's driver and format queries, and its registration as "msacm32.dll".
#include <QByteArray>
#include <cstring>
#include "outside/acm/AcmChooser.h"
#include "outside/acm/AcmCodecs.h"
#include "platform/win32/Library.h"

namespace {
// Copies text in the local 8-bit encoding, cut to fit and always terminated. room includes the
// terminator and must be at least 1: with room 8, at most 7 bytes of text are copied.
void copyText(char* to, std::size_t room, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  const std::size_t n = std::min(room - 1, std::size_t(bytes.size()));
  std::memcpy(to, bytes.constData(), n);
  to[n] = 0;
}

void tagDetails(const TAcmCodec& codec, DWORD index, ACMFORMATTAGDETAILSA& d) {
  const std::vector<TAcmFormat>& formats = AcmFormats(codec);
  d.dwFormatTagIndex = index;
  d.dwFormatTag = codec.tag;
  d.cbFormatSize = 0;
  // The largest record of the codec, so a caller can allocate one buffer that fits each of its
  // formats.
  for (const TAcmFormat& f : formats) d.cbFormatSize = std::max<DWORD>(d.cbFormatSize, DWORD(f.wfx.size()));
  // The PCM converter has no format list, so the loop leaves 0 for it and the plain header size is
  // filled in.
  if (codec.tag == 1) d.cbFormatSize = sizeof(WAVEFORMATEX);
  d.fdwSupport = codec.tag == 1 ? ACMDRIVERDETAILS_SUPPORT_CONVERTER : ACMDRIVERDETAILS_SUPPORT_CODEC;
  // This count is also the exclusive upper bound for dwFormatIndex in acmFormatDetailsA.
  d.cStandardFormats = DWORD(formats.size());
  copyText(d.szFormatTag, sizeof d.szFormatTag, QString::fromLatin1(codec.shortName));
}
}  // namespace

extern "C" MMRESULT acmDriverEnum(ACMDRIVERENUMCB fnCallback, DWORD_PTR dwInstance, DWORD) {
  if (!fnCallback) return MMSYSERR_INVALPARAM;
  for (const TAcmCodec& codec : AcmCodecs()) {
    // A driver whose encoder this FFmpeg lacks is not there.
    if (codec.tag != 1 && AcmFormats(codec).empty()) continue;
    const DWORD support = codec.tag == 1 ? ACMDRIVERDETAILS_SUPPORT_CONVERTER : ACMDRIVERDETAILS_SUPPORT_CODEC;
    // A zero return from the callback ends the enumeration early, which still counts as success.
    if (!fnCallback(AcmDriverId(codec), dwInstance, support)) break;
  }
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmDriverDetailsA(HACMDRIVERID hadid, ACMDRIVERDETAILSA* padd, DWORD) {
  const TAcmCodec* codec = AcmCodecOf(hadid);
  if (!codec) return MMSYSERR_INVALHANDLE;
  // The size is checked before the memset, which writes the whole structure and would overrun a
  // smaller one.
  if (!padd || padd->cbStruct < sizeof(ACMDRIVERDETAILSA)) return MMSYSERR_INVALPARAM;
  // Saved because the memset wipes the caller's cbStruct along with the rest.
  const DWORD size = padd->cbStruct;
  std::memset(padd, 0, sizeof *padd);
  padd->cbStruct = size;
  padd->fccType = MAKEFOURCC('a', 'u', 'd', 'c');
  padd->fdwSupport = codec->tag == 1 ? ACMDRIVERDETAILS_SUPPORT_CONVERTER : ACMDRIVERDETAILS_SUPPORT_CODEC;
  padd->cFormatTags = 1;
  copyText(padd->szShortName, sizeof padd->szShortName, QString::fromLatin1(codec->shortName));
  copyText(padd->szLongName, sizeof padd->szLongName, QString::fromLatin1(codec->longName));
  copyText(padd->szFeatures, sizeof padd->szFeatures, QStringLiteral("FFmpeg"));
  return MMSYSERR_NOERROR;
}

// Opening allocates nothing: the handle equals the id, so opening a driver twice gives the same
// handle.
extern "C" MMRESULT acmDriverOpen(HACMDRIVER* phad, HACMDRIVERID hadid, DWORD) {
  if (!phad) return MMSYSERR_INVALPARAM;
  if (!AcmCodecOf(hadid)) return MMSYSERR_INVALHANDLE;
  *phad = hadid;  // a driver is its own open instance here
  return MMSYSERR_NOERROR;
}

// With nothing to release, closing only checks the handle, which stays usable afterwards.
extern "C" MMRESULT acmDriverClose(HACMDRIVER had, DWORD) { return AcmCodecOf(had) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }

// Accepts an id as well as an open handle, as both are the same value.
extern "C" MMRESULT acmDriverID(HACMOBJ hao, HACMDRIVERID* phadid, DWORD) {
  if (!phadid) return MMSYSERR_INVALPARAM;
  if (!AcmCodecOf(hao)) return MMSYSERR_INVALHANDLE;
  *phadid = hao;
  return MMSYSERR_NOERROR;
}

// Each driver has exactly one tag, so the callback runs once, with index 0, and its return value
// has nothing to stop. The details are written into the caller's structure, which is then passed
// to the callback.
extern "C" MMRESULT acmFormatTagEnumA(HACMDRIVER had, ACMFORMATTAGDETAILSA* paftd, ACMFORMATTAGENUMCBA fnCallback, DWORD_PTR dwInstance,
                                      DWORD) {
  const TAcmCodec* codec = AcmCodecOf(had);
  if (!codec) return MMSYSERR_INVALHANDLE;
  if (!paftd || !fnCallback) return MMSYSERR_INVALPARAM;
  tagDetails(*codec, 0, *paftd);
  fnCallback(had, paftd, dwInstance, paftd->fdwSupport);
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmFormatDetailsA(HACMDRIVER had, ACMFORMATDETAILSA* pafd, DWORD fdwDetails) {
  const TAcmCodec* codec = AcmCodecOf(had);
  if (!codec) return MMSYSERR_INVALHANDLE;
  // Only lookup by index is supported; other query kinds are refused.
  if (!pafd || !pafd->pwfx || fdwDetails != ACM_FORMATDETAILSF_INDEX) return MMSYSERR_INVALPARAM;
  const std::vector<TAcmFormat>& formats = AcmFormats(*codec);
  // The PCM converter always ends here, since its list is empty and no index is below 0 entries.
  if (pafd->dwFormatTag != codec->tag || pafd->dwFormatIndex >= formats.size()) return MMSYSERR_INVALPARAM;
  const TAcmFormat& f = formats[pafd->dwFormatIndex];
  // The record includes the extra bytes behind WAVEFORMATEX, so a buffer sized for the bare header
  // is too small for formats that have them.
  if (pafd->cbwfx < DWORD(f.wfx.size())) return MMSYSERR_INVALPARAM;
  std::memcpy(pafd->pwfx, f.wfx.constData(), std::size_t(f.wfx.size()));
  pafd->fdwSupport = ACMDRIVERDETAILS_SUPPORT_CODEC;
  copyText(pafd->szFormat, sizeof pafd->szFormat, f.description);
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmFormatSuggest(HACMDRIVER, WAVEFORMATEX* pwfxSrc, WAVEFORMATEX* pwfxDst, DWORD cbwfxDst, DWORD) {
  // Only the header is written, so that is all the room required. For 44100 Hz stereo the result
  // has 4-byte blocks and 176400 bytes a second. The driver, the flags and whatever the
  // destination held before play no part.
  if (!pwfxSrc || !pwfxDst || cbwfxDst < sizeof(WAVEFORMATEX)) return MMSYSERR_INVALPARAM;
  // The PCM a format decodes to: its rate and channels at 16 bits.
  *pwfxDst = WAVEFORMATEX{1, pwfxSrc->nChannels, pwfxSrc->nSamplesPerSec, DWORD(pwfxSrc->nSamplesPerSec * pwfxSrc->nChannels * 2),
                          WORD(pwfxSrc->nChannels * 2), 16, 0};
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmFormatChooseA(ACMFORMATCHOOSEA* pafmtc) {
  if (!pafmtc || !pafmtc->pwfx) return MMSYSERR_INVALPARAM;
  const TAcmChoice choice = ChooseAcmFormat(pafmtc->hwndOwner, *pafmtc->pwfx);
  // An empty record also comes back when the dialog could not be shown or had no format to offer,
  // so those cases are reported as a cancel too.
  if (choice.wfx.isEmpty()) return ACMERR_CANCELED;
  // Checked before anything is copied: a record that does not fit leaves the caller's buffer, and
  // the start format in it, untouched.
  if (DWORD(choice.wfx.size()) > pafmtc->cbwfx) return MMSYSERR_INVALPARAM;
  std::memcpy(pafmtc->pwfx, choice.wfx.constData(), std::size_t(choice.wfx.size()));
  copyText(pafmtc->szFormatTag, sizeof pafmtc->szFormatTag, choice.tagName);
  copyText(pafmtc->szFormat, sizeof pafmtc->szFormat, choice.formatName);
  return MMSYSERR_NOERROR;
}

void RegisterAcmModule() {
  // The static initialiser runs the registration once, even if several threads arrive together;
  // later calls do nothing. A new export has to be added to this list to be found by name.
  static const bool done = [] {
    RegisterVirtualModule(QStringLiteral("msacm32.dll"),
                          {{"acmDriverEnum", ExportAddress(&acmDriverEnum)},
                           {"acmDriverDetailsA", ExportAddress(&acmDriverDetailsA)},
                           {"acmDriverOpen", ExportAddress(&acmDriverOpen)},
                           {"acmDriverClose", ExportAddress(&acmDriverClose)},
                           {"acmDriverID", ExportAddress(&acmDriverID)},
                           {"acmFormatTagEnumA", ExportAddress(&acmFormatTagEnumA)},
                           {"acmFormatDetailsA", ExportAddress(&acmFormatDetailsA)},
                           {"acmFormatSuggest", ExportAddress(&acmFormatSuggest)},
                           {"acmFormatChooseA", ExportAddress(&acmFormatChooseA)},
                           {"acmStreamOpen", ExportAddress(&acmStreamOpen)},
                           {"acmStreamClose", ExportAddress(&acmStreamClose)},
                           {"acmStreamSize", ExportAddress(&acmStreamSize)},
                           {"acmStreamPrepareHeader", ExportAddress(&acmStreamPrepareHeader)},
                           {"acmStreamUnprepareHeader", ExportAddress(&acmStreamUnprepareHeader)},
                           {"acmStreamConvert", ExportAddress(&acmStreamConvert)}});
    return true;
  }();
  (void)done;
}
