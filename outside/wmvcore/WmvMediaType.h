#pragma once
// A stream's media type as the runtime reports it, from FFmpeg's codec parameters: the record
// with its format block behind it, in one piece.
#include <vector>
#include "platform/wmf/WmfInterfaces.h"

struct AVCodecParameters;

// Empty when the stream is neither picture nor sound.
std::vector<BYTE> WmvMediaTypeOf(const AVCodecParameters& par);
