#pragma once
// The WinINet calls the network sources make, over libcurl: a session, an address opened for
// reading (http, https and ftp; certificates are always verified, whatever the flags; redirects
// are followed up to 10 times, to http and https only), pulled chunk by chunk, and the answer's
// status and header. As with WinINet, a connection whose transfer ran to its end (or whose
// answer of failure was short) stays alive for the process's next request to that server. The headers given to InternetOpenUrlW may hold "Range: bytes=N-": for ftp
// that is the position the transfer resumes at (REST N). A transfer that brings nothing for the
// session's receive time-out fails. The environment variable ZUV_CA_FILE names a file of
// further trusted certificates (a test hook, as ZUV_AUDIO_SINK).
#include <QString>
#include "platform/win32/WinTypes.h"

using HINTERNET = void*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the user's proxy settings
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000;
constexpr DWORD INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;

HINTERNET InternetOpenW(const QString& agent, DWORD accessType, const QString& proxy, const QString& proxyBypass, DWORD flags);
// Nil (GetLastError set) when the address cannot be fetched or its server answers an error.
HINTERNET InternetOpenUrlW(HINTERNET session, const QString& url, const char* headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// Waits for data; *read = 0 at the end. FALSE when the transfer failed: GetLastError is
// ERROR_INTERNET_CONNECTION_ABORTED when the server closed before the length it announced,
// ERROR_INTERNET_TIMEOUT when nothing came for the receive time-out, else
// ERROR_INTERNET_CONNECTION_RESET (or ERROR_INTERNET_OPERATION_CANCELLED once cancelled).
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD count, DWORD* read);

constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
// The final answer's status (as a DWORD with HTTP_QUERY_FLAG_NUMBER, else as text), its header
// lines, or the value of its Content-Type or Content-Length header (ERROR_HTTP_HEADER_NOT_FOUND
// when it sent none); *length in bytes. FALSE (ERROR_INSUFFICIENT_BUFFER, *length the size
// needed) when the buffer is too small.
BOOL HttpQueryInfoW(HINTERNET file, DWORD level, void* buffer, DWORD* length, DWORD* index);
// The size of an ftp transfer's file, from the server's answer.
DWORD FtpGetFileSize(HINTERNET file, DWORD* high);
BOOL InternetCloseHandle(HINTERNET handle);

constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
// Not a WinINet option: on a session, a DWORD 1 makes its transfers secure only: an address
// that is not https is refused, and a redirect must stay on the same scheme, host and port.
constexpr DWORD INTERNET_OPTION_SECURE_SAME_ORIGIN = 0x10001;
// On a session: how long (ms) its transfers wait for an answer or for more data before they
// fail (30000 unless set); or the option above.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, const void* buffer, DWORD length);
// Not a WinINet call: ends a transfer that another thread may be reading (its InternetReadFile
// returns at once), so the handle can be closed after that thread is done.
void InternetCancelTransfer(HINTERNET file);
