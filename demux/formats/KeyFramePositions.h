#pragma once
// The key-frame times of a local file without a filter: the file opened by the AVI (and AMV),
// Matroska and MP4 parsers in turn, and the key-frame list of the first that opens it.
#include "foundation/streams/Int64List.h"

class TStream;

// Times in 100 ns; false when no parser opens the file or it lists no key frame. The stream
// stays the caller's.
bool GetKeyFramePositions(TStream* stream, TInt64List& list);
