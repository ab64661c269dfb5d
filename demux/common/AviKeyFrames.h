#pragma once
// The key-frame times of an AVI file's first video stream, read from its idx1 index.
#include "foundation/streams/Int64List.h"
#include "platform/vcl/Stream.h"

// Times in 100 ns: entry n of the stream lies at n × the frame time (10^7 × scale ÷ rate,
// rounded, then up to an even number); the first entry is always listed. False when the file
// has no usable video stream or index.
bool GetAVIKeyFrameTimes(TStream& stream, TInt64List& list);
