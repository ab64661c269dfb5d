#pragma once
// Conversions between UTF-16 text and 8-bit text in Windows code pages.
//
// Two process-wide values: the system ANSI code page (what GetACP answers; 949 unless configured)
// and the process default code page, used by conversions that name no page. Worker threads should
// pass the page explicitly. Bytes that do not decode become U+FFFD; characters a page cannot hold
// become '?' (or the given default character). No conversion ever fails on bad input unless the
// strict flags ask for it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include "platform/win32/LastError.h"
#include "platform/win32/WinTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

UINT GetACP();
UINT GetOEMCP();
// Configures what GetACP answers (tests, and a setting of the program). FALSE for an unknown page.
BOOL SetSystemAnsiCodePage(UINT codePage);

// The process default code page, as last set (it may be one of the placeholders 0 to 3, which
// stand for the system pages). FALSE and no change for an unknown page.
UINT GetDefaultCodePage();
BOOL SetDefaultCodePage(UINT codePage);

// Placeholders 0 to 3 resolved to a real page.
UINT ResolveCodePage(UINT codePage);
BOOL IsValidCodePage(UINT codePage);

// The Windows calls. A length of -1 means NUL-terminated (the NUL is converted and counted); an
// output size of 0 asks for the size needed. 0 on failure with GetLastError():
// ERROR_INVALID_PARAMETER (unknown page, bad pointers or lengths), ERROR_INSUFFICIENT_BUFFER,
// ERROR_NO_UNICODE_TRANSLATION (only with MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, WCHAR* dst, int dstLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLength, char* dst, int dstLength,
                        const char* defaultChar, BOOL* usedDefaultChar);

// The code page of a GDI character set (what TranslateCharsetInfo answers); the system ANSI page
// for DEFAULT_CHARSET and unknown sets.
UINT CodePageOfCharset(int charset);

// Convenient forms; an unknown page converts as the system ANSI page.
QString DecodeCodePage(UINT codePage, QByteArrayView bytes);
QByteArray EncodeCodePage(UINT codePage, QStringView text);
// With the process default code page.
QString DecodeDefaultCodePage(QByteArrayView bytes);
QByteArray EncodeDefaultCodePage(QStringView text);
