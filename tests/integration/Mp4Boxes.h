#pragma once
// Finding and patching boxes of an MP4 file in memory, for damaged fixtures.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>

// The offset of the box header at the end of the path of box types (the `trak` at `track` when the
// path passes through "trak"), or -1.
qsizetype FindMp4Box(const QByteArray& file, std::initializer_list<const char*> path, int track = 0);

// Adds `delta` to entry `index` of the sample-size table of the track; false when there is none.
bool GrowMp4SampleSize(QByteArray& file, int track, int index, std::uint32_t delta);
