#pragma once
// The four WinINet calls the splitter's HTTP stream makes, over libcurl: a session, an address
// opened for reading (http and https only; certificates are always verified, whatever the
// flags; redirects are followed up to 10 times, to http and https only), pulled chunk by chunk.
#include <QString>
#include "platform/win32/WinTypes.h"

using HINTERNET = void*;

constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;

HINTERNET InternetOpenW(const QString& agent, DWORD accessType, const QString& proxy, const QString& proxyBypass, DWORD flags);
// Nil (GetLastError set) when the address cannot be fetched or its server answers an error.
HINTERNET InternetOpenUrlW(HINTERNET session, const QString& url, const char* headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// Waits for data; *read = 0 at the end. FALSE when the transfer failed.
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD count, DWORD* read);
BOOL InternetCloseHandle(HINTERNET handle);
// Not a WinINet call: ends a transfer that another thread may be reading (its InternetReadFile
// returns at once), so the handle can be closed after that thread is done.
void InternetCancelTransfer(HINTERNET file);
