/*
 * Loads msacm32.dll once for the whole process and hands its entry points to whoever holds a
 * TAcmBinding. The holders share one table under a lock: the first fills it, the last empties it
 * and frees the library. ConvertPcm takes such a table and runs one self-contained PCM conversion
 * through it.
 */
#include "audio/capture/AcmBinding.h"
#include <mutex>
#include "platform/win32/Library.h"

namespace {
std::mutex bindingLock;
int users = 0;
HMODULE library = nullptr;
TAcmCalls calls;

// The block align and byte rate have to agree with the other fields: 2 channels of 16 bits at
// 44100 Hz give an align of 4 and 176400 bytes a second.
WAVEFORMATEX pcm(int channels, int rate, int bits) {
  const WORD align = WORD(channels * bits / 8);
  return WAVEFORMATEX{1, WORD(channels), DWORD(rate), DWORD(rate) * align, align, WORD(bits), 0};
}
}  // namespace

TAcmBinding::TAcmBinding() {
  std::lock_guard lock(bindingLock);
  // Only the step from 0 to 1 loads. A failed load still counts as a user, so the destructor's
  // countdown stays even.
  if (users++ > 0) return;
  SetDllDirectoryW(QString());
  library = SafeLoadLibrary(QStringLiteral("msacm32.dll"), SEM_NOOPENFILEERRORBOX);
  if (!library) return;
  BindProc(library, calls.StreamOpen, "acmStreamOpen");
  BindProc(library, calls.StreamClose, "acmStreamClose");
  BindProc(library, calls.StreamConvert, "acmStreamConvert");
  BindProc(library, calls.FormatChoose, "acmFormatChooseA");
  BindProc(library, calls.StreamPrepareHeader, "acmStreamPrepareHeader");
  BindProc(library, calls.StreamUnprepareHeader, "acmStreamUnprepareHeader");
  BindProc(library, calls.DriverOpen, "acmDriverOpen");
  BindProc(library, calls.DriverClose, "acmDriverClose");
  BindProc(library, calls.DriverID, "acmDriverID");
  BindProc(library, calls.StreamSize, "acmStreamSize");
  BindProc(library, calls.FormatSuggest, "acmFormatSuggest");
  BindProc(library, calls.DriverDetails, "acmDriverDetailsA");
  BindProc(library, calls.DriverEnum, "acmDriverEnum");
  BindProc(library, calls.FormatTagEnum, "acmFormatTagEnumA");
  BindProc(library, calls.FormatDetails, "acmFormatDetailsA");
}

TAcmBinding::~TAcmBinding() {
  std::lock_guard lock(bindingLock);
  if (--users > 0) return;
  // The table is emptied before the library goes, so no pointer into unloaded code is left in it.
  calls = TAcmCalls{};
  if (library) FreeLibrary(library);
  library = nullptr;
}

const TAcmCalls& TAcmBinding::operator*() const { return calls; }

int ConvertPcm(const TAcmCalls& acm, int rate, int bits, std::uint8_t* out, int outMax, int channels, int outBits, int outRate,
               const std::uint8_t* in, int inLength, int inChannels) {
  // Bound() does not look at the prepare, unprepare and close calls, so they are tested here.
  if (!acm.Bound() || !acm.StreamPrepareHeader || !acm.StreamUnprepareHeader || !acm.StreamClose) return 0;
  WAVEFORMATEX from = pcm(inChannels, rate, bits), to = pcm(channels, outRate, outBits);
  HACMSTREAM stream = nullptr;
  if (acm.StreamOpen(&stream, nullptr, &from, &to, nullptr, 0, 0, 0) != MMSYSERR_NOERROR || !stream) return 0;
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = const_cast<BYTE*>(in);
  header.cbSrcLength = DWORD(inLength);
  header.pbDst = out;
  header.cbDstLength = DWORD(outMax);
  int used = 0;
  if (acm.StreamPrepareHeader(stream, &header, 0) == MMSYSERR_NOERROR) {
    // The stream ends with this call, so what the converter holds comes out too.
    if (acm.StreamConvert(stream, &header, ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_END) == MMSYSERR_NOERROR)
      used = int(header.cbDstLengthUsed);
    acm.StreamUnprepareHeader(stream, &header, 0);
  }
  acm.StreamClose(stream, 0);
  return used;
}
