#pragma once
// The video format of a graph's first connected video pin with a frame time, and the output line
// of the playback information picture.
#include <QString>
#include <cstdint>
#include "platform/dshow/FilterInterfaces.h"

// The average frame time (100 ns) of the first connected video pin that has one, 0 when none;
// bih (may be nil) gets the header of every video pin met on the way.
std::int64_t VideoFormatOfGraph(IFilterGraph* graph, BITMAPINFOHEADER* bih);
// "Output : RGB32, 1920(1920)x-1080..." from a header and the bit-rate text.
QString PlaybackInfoOutputLine(const BITMAPINFOHEADER& header, const QString& bitRate);
