#pragma once
// Small helpers of the main window: time codes of DVD navigation, the time of day in seconds,
// and where the hint of a control shows.
#include <QRect>
#include <QTime>
#include <array>
#include <cstdint>

class QObject;

// A packed hours-minutes-seconds-frames code (each byte 0..99) as the BCD time code of DVD
// navigation.
std::uint32_t IntToBCD(std::uint32_t value);
// The seven low nibbles in order (hour ones, hour tens, minute ones, minute tens, second ones,
// second tens, frame ones), the frame-rate code (top two bits) times 4, then 0.
std::array<int, 9> UnpackDVDTimecode(std::uint32_t value);
int DateTimeToSeconds(const QTime& time);
// A hint near the monitor's right or bottom edge moves 80 pixels in.
QRect PlaceHintRect(QRect rect, const QRect& monitor);
// The application's hints follow PlaceHintRect.
QObject* CreateHintPlacement(QObject* parent);
