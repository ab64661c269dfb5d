#pragma once
// What the analysers hand to their consumers: up to ten rows (channels) of up to 8192 values.
#include <cstdint>
#include <functional>

inline constexpr int VisualRows = 10;
inline constexpr int VisualPoints = 8192;
using TVisualBuffer = std::int32_t[VisualRows][VisualPoints];
using PVisualBuffer = TVisualBuffer*;

// Sender, data (valid during the call only), MinY, MaxY, points computed, rows delivered.
using TDCVisualNotifyEvent = std::function<void(void* Sender, PVisualBuffer Data, int MinY, int MaxY, int NumSamples, int Channels)>;

// One interleaved sample of an analysed block as signed 16-bit; the widths are 8, 16, 24 (packed)
// and 32 bits (integer, or float when Float is set). False for other widths.
bool VisualSampleWidthKnown(int Bits);
std::int32_t VisualSample16(const std::uint8_t* Buffer, std::int64_t Index, int Bits, bool Float);
