#pragma once
// AVI files outside the graph, through the header walk: key-frame times for seeking, a quick
// damage test for the source choice, the seamless list's matching files and a recording's
// frame rate rewritten in place.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>
#include "platform/vcl/Stream.h"

// Key-frame times of the video stream in 100 ns units, in file order; false when none.
bool GetAVIKeyFrameTimes(TStream* Stream, std::vector<std::int64_t>* List);
// 0 nothing found, 1 damaged or unusual, 2 or 3 an 'idx1' followed by a further RIFF (3 when its
// first chunk is empty or missing, as at the end of a plain file).
int CheckAVIStructure(const QString& FileName);
// Validates the list whose type follows at the stream's position and whose data ends at EndPos.
bool CheckAVIHeaderList(TStream& Stream, std::int64_t EndPos);
// Keeps the files that can play back to back with the first (and the first always).
void TrimAVISeamlessList(QStringList& Files);
// Writes a new frame rate into the video stream headers and the main header.
void SetAVIFrameRate(const QString& FileName, std::uint32_t Rate, std::uint32_t Scale);
