#pragma once
// subdump FILE --picture MS --png OUT: the picture subtitle shown at MS, decoded and drawn 1:1
// at the subtitle's own frame size onto transparent black, written as straight RGBA; prints
// {"mode", "size":[w,h], "box":[left,top,right,bottom]} (the box of its visible pixels).
#include <QString>
#include <cstdint>

class TSmiAnalysis;

int RenderPicturePng(TSmiAnalysis& model, std::int64_t ms, const QString& png);
