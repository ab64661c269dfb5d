#pragma once
// Small helpers of the main window: the time code of DVD navigation and where the hint of a
// control shows.
#include <QRect>
#include <cstdint>

class QObject;

// A packed hours-minutes-seconds-frames code (each byte 0..99) as the BCD time code of DVD
// navigation.
std::uint32_t IntToBCD(std::uint32_t value);
// A hint near the monitor's right or bottom edge moves 80 pixels in.
QRect PlaceHintRect(QRect rect, const QRect& monitor);
// The application's hints follow PlaceHintRect.
QObject* CreateHintPlacement(QObject* parent);
