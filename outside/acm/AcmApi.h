#pragma once
// The audio compression manager's calls and records as the program binds them from
// "msacm32.dll" (native pointer sizes). The module here is a fixed set of drivers over FFmpeg's
// encoders: A-law, µ-law, MS and IMA ADPCM, MPEG layer 2 and layer 3, and the PCM converter.
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/WinTypes.h"

using HACMDRIVERID = void*;
using HACMDRIVER = void*;
using HACMSTREAM = void*;
using HACMOBJ = void*;
using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0, MMSYSERR_ERROR = 1, MMSYSERR_INVALHANDLE = 5, MMSYSERR_NOMEM = 7,
                   MMSYSERR_INVALFLAG = 10, MMSYSERR_INVALPARAM = 11, ACMERR_NOTPOSSIBLE = 512, ACMERR_UNPREPARED = 514,
                   ACMERR_CANCELED = 515;
constexpr DWORD ACM_STREAMOPENF_QUERY_ONLY = 0x1, ACM_STREAMCONVERTF_BLOCKALIGN = 0x4, ACM_STREAMCONVERTF_START = 0x10,
                ACM_STREAMCONVERTF_END = 0x20, ACM_FORMATDETAILSF_INDEX = 0x0, ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT = 0x40,
                ACMDRIVERDETAILS_SUPPORT_CODEC = 0x1, ACMDRIVERDETAILS_SUPPORT_CONVERTER = 0x2,
                ACMSTREAMHEADER_STATUSF_DONE = 0x10000, ACMSTREAMHEADER_STATUSF_PREPARED = 0x20000;

struct ACMDRIVERDETAILSA {
  DWORD cbStruct;
  DWORD fccType;
  DWORD fccComp;
  WORD wMid;
  WORD wPid;
  DWORD vdwACM;
  DWORD vdwDriver;
  DWORD fdwSupport;
  DWORD cFormatTags;
  DWORD cFilterTags;
  void* hicon;
  char szShortName[32];
  char szLongName[128];
  char szCopyright[80];
  char szLicensing[128];
  char szFeatures[512];
};

struct ACMFORMATTAGDETAILSA {
  DWORD cbStruct;
  DWORD dwFormatTagIndex;
  DWORD dwFormatTag;
  DWORD cbFormatSize;
  DWORD fdwSupport;
  DWORD cStandardFormats;
  char szFormatTag[48];
};

struct ACMFORMATDETAILSA {
  DWORD cbStruct;
  DWORD dwFormatIndex;
  DWORD dwFormatTag;
  DWORD fdwSupport;
  WAVEFORMATEX* pwfx;
  DWORD cbwfx;
  char szFormat[128];
};

struct ACMSTREAMHEADER {
  DWORD cbStruct;
  DWORD fdwStatus;
  DWORD_PTR dwUser;
  BYTE* pbSrc;
  DWORD cbSrcLength;
  DWORD cbSrcLengthUsed;
  DWORD_PTR dwSrcUser;
  BYTE* pbDst;
  DWORD cbDstLength;
  DWORD cbDstLengthUsed;
  DWORD_PTR dwDstUser;
  DWORD dwReservedDriver[10];
};

struct ACMFORMATCHOOSEA {
  DWORD cbStruct;
  DWORD fdwStyle;
  HWND hwndOwner;
  WAVEFORMATEX* pwfx;
  DWORD cbwfx;
  const char* pszTitle;
  char szFormatTag[48];
  char szFormat[128];
  char* pszName;
  DWORD cchName;
  DWORD fdwEnum;
  WAVEFORMATEX* pwfxEnum;
  HINSTANCE hInstance;
  const char* pszTemplateName;
  LPARAM lCustData;
  void* pfnHook;
};

using ACMDRIVERENUMCB = BOOL (*)(HACMDRIVERID hadid, DWORD_PTR dwInstance, DWORD fdwSupport);
using ACMFORMATTAGENUMCBA = BOOL (*)(HACMDRIVERID hadid, ACMFORMATTAGDETAILSA* paftd, DWORD_PTR dwInstance, DWORD fdwSupport);

extern "C" {
MMRESULT acmDriverEnum(ACMDRIVERENUMCB fnCallback, DWORD_PTR dwInstance, DWORD fdwEnum);
MMRESULT acmDriverDetailsA(HACMDRIVERID hadid, ACMDRIVERDETAILSA* padd, DWORD fdwDetails);
MMRESULT acmDriverOpen(HACMDRIVER* phad, HACMDRIVERID hadid, DWORD fdwOpen);
MMRESULT acmDriverClose(HACMDRIVER had, DWORD fdwClose);
MMRESULT acmDriverID(HACMOBJ hao, HACMDRIVERID* phadid, DWORD fdwDriverID);
MMRESULT acmFormatTagEnumA(HACMDRIVER had, ACMFORMATTAGDETAILSA* paftd, ACMFORMATTAGENUMCBA fnCallback, DWORD_PTR dwInstance,
                           DWORD fdwEnum);
MMRESULT acmFormatDetailsA(HACMDRIVER had, ACMFORMATDETAILSA* pafd, DWORD fdwDetails);
MMRESULT acmFormatSuggest(HACMDRIVER had, WAVEFORMATEX* pwfxSrc, WAVEFORMATEX* pwfxDst, DWORD cbwfxDst, DWORD fdwSuggest);
MMRESULT acmFormatChooseA(ACMFORMATCHOOSEA* pafmtc);
MMRESULT acmStreamOpen(HACMSTREAM* phas, HACMDRIVER had, WAVEFORMATEX* pwfxSrc, WAVEFORMATEX* pwfxDst, void* pwfltr,
                       DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT acmStreamClose(HACMSTREAM has, DWORD fdwClose);
MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, DWORD* pdwOutputBytes, DWORD fdwSize);
MMRESULT acmStreamPrepareHeader(HACMSTREAM has, ACMSTREAMHEADER* pash, DWORD fdwPrepare);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, ACMSTREAMHEADER* pash, DWORD fdwUnprepare);
MMRESULT acmStreamConvert(HACMSTREAM has, ACMSTREAMHEADER* pash, DWORD fdwConvert);
}

// Lists the module as "msacm32.dll". Safe to call more than once.
void RegisterAcmModule();
