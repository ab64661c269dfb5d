/*
 * Declares the message numbers, flags and records through which a host drives a codec module by
 * way of a single entry point of type TDriverProc. The message decides what the two LPARAMs mean,
 * often the address of one of these records, so both sides must agree on the pairing. The records
 * use native alignment and pointer width, which makes field order and field size part of the
 * contract.
 */
#pragma once
// Installable codec drivers: a module exporting "DriverProc", driven with the driver messages,
// the video-decompression messages and the audio-compression-manager messages and records, in
// the form our modules are built with (native pointer sizes). Header-only, for drivers too.
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/WinTypes.h"

using HDRVR = void*;
// (driver id, driver handle, message, parameter 1, parameter 2)
using TDriverProc = LRESULT (*)(DWORD_PTR dwDriverId, HDRVR hdrvr, UINT msg, LPARAM lParam1, LPARAM lParam2);

// A session runs DRV_LOAD, DRV_ENABLE and DRV_OPEN, then the codec's own messages, and unwinds
// through DRV_CLOSE, DRV_DISABLE and DRV_FREE. The value returned for DRV_OPEN comes back as the
// driver id of later messages.
constexpr UINT DRV_LOAD = 1, DRV_ENABLE = 2, DRV_OPEN = 3, DRV_CLOSE = 4, DRV_DISABLE = 5, DRV_FREE = 6;

// Video for Windows decompression.
constexpr DWORD ICTYPE_VIDEO = MAKEFOURCC('v', 'i', 'd', 'c');
constexpr DWORD ICMODE_DECOMPRESS = 2, ICMODE_QUERY = 4;
constexpr UINT ICM_DECOMPRESS_GET_FORMAT = 0x400A, ICM_DECOMPRESS_QUERY = 0x400B, ICM_DECOMPRESS_BEGIN = 0x400C,
               ICM_DECOMPRESS = 0x400D, ICM_DECOMPRESS_END = 0x400E, ICM_GETINFO = 0x5002, ICM_CONFIGURE = 0x500A;
constexpr LRESULT ICERR_OK = 0, ICERR_UNSUPPORTED = -1, ICERR_BADFORMAT = -2, ICERR_ERROR = -100;
constexpr DWORD ICDECOMPRESS_NOTKEYFRAME = 0x08000000, ICDECOMPRESS_PREROLL = 0x20000000;

struct ICOPEN {
  DWORD dwSize;
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwVersion;
  DWORD dwFlags;
  LRESULT dwError;
  void* pV1Reserved;
  void* pV2Reserved;
  DWORD dnDevNode;
};

struct ICINFO {
  DWORD dwSize;
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwVersion;
  DWORD dwVersionICM;
  WCHAR szName[16];
  WCHAR szDescription[128];
  WCHAR szDriver[128];
};

struct ICDECOMPRESS {
  DWORD dwFlags;
  BITMAPINFOHEADER* lpbiInput;
  void* lpInput;
  BITMAPINFOHEADER* lpbiOutput;
  void* lpOutput;
  DWORD ckid;
};

// Audio Compression Manager drivers.
constexpr DWORD ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC = MAKEFOURCC('a', 'u', 'd', 'c');
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_CODEC = 0x1;
constexpr DWORD ACM_STREAMOPENF_QUERY = 0x1;
constexpr DWORD ACM_FORMATTAGDETAILSF_INDEX = 0x0;
constexpr UINT ACMDM_DRIVER_DETAILS = 0x600A, ACMDM_DRIVER_ABOUT = 0x600B, ACMDM_FORMATTAG_DETAILS = 0x6019,
               ACMDM_STREAM_OPEN = 0x604C, ACMDM_STREAM_CLOSE = 0x604D, ACMDM_STREAM_CONVERT = 0x604F,
               ACMDM_STREAM_PREPARE = 0x6051, ACMDM_STREAM_UNPREPARE = 0x6052;

// fccType is the second field here and in ICOPEN, so a driver can tell an audio open from a video
// open before reading further. Past dwFlags the two differ: dwError is a DWORD here and an LRESULT
// there.
struct ACMDRVOPENDESCW {
  DWORD cbStruct;
  DWORD fccType;
  DWORD fccComp;
  DWORD dwVersion;
  DWORD dwFlags;
  DWORD dwError;
  const WCHAR* pszSectionName;
  const WCHAR* pszAliasName;
  DWORD dnDevNode;
};

struct ACMDRVSTREAMINSTANCE {
  DWORD cbStruct;
  WAVEFORMATEX* pwfxSrc;
  WAVEFORMATEX* pwfxDst;
  void* pwfltr;
  DWORD_PTR dwCallback;
  DWORD_PTR dwInstance;
  DWORD fdwOpen;
  DWORD fdwDriver;
  DWORD_PTR dwDriver;
  void* has;
};

// The driver reports its progress in cbSrcLengthUsed and cbDstLengthUsed. The caller must continue
// from those counts, because a conversion may leave part of the source unread.
struct ACMDRVSTREAMHEADER {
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
  DWORD fdwConvert;
  ACMDRVSTREAMHEADER* padshNext;
  DWORD fdwDriver;
  DWORD_PTR dwDriver;
  DWORD fdwPrepared;
  DWORD_PTR dwPrepared;
  BYTE* pbPreparedSrc;
  DWORD cbPreparedSrcLength;
  BYTE* pbPreparedDst;
  DWORD cbPreparedDstLength;
};

struct ACMDRIVERDETAILSW {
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
  WCHAR szShortName[32];
  WCHAR szLongName[128];
  WCHAR szCopyright[80];
  WCHAR szLicensing[128];
  WCHAR szFeatures[512];
};

struct ACMFORMATTAGDETAILSW {
  DWORD cbStruct;
  DWORD dwFormatTagIndex;
  DWORD dwFormatTag;
  DWORD cbFormatSize;
  DWORD fdwSupport;
  DWORD cStandardFormats;
  WCHAR szFormatTag[48];
};

// The floating-point unit's power-on state (every exception masked), which drivers may expect.
inline void ResetFloatingPointState() {
#if defined(__x86_64__) || defined(__i386__)
  // fninit also empties the x87 register stack, so no x87 or MMX value may be live across the
  // call. The SSE control register is left alone, and on other processors the function does
  // nothing.
  __asm__ volatile("fninit");
#endif
}
