#pragma once
// What the URL reader and its one-shot reads take from an http answer through the WinINet layer.
#include <QString>
#include <cstdint>
#include "platform/net/WinInet.h"

// The answer's header lines (empty when they cannot be had).
QString UrlAnswerHeader(HINTERNET request);
// The numeric status, 400 when it cannot be read.
DWORD UrlAnswerStatus(HINTERNET request);
// From the header: the Content-Length and the Content-Range total, -1 where absent.
void UrlAnswerSizes(const QString& header, std::int64_t& length, std::int64_t& total);
