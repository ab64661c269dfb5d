#pragma once
// The bookmark file's stream of one disc.
#include <QString>
#include <cstdint>
#include "platform/win32/WinTypes.h"

// The stream name of a disc: its 64-bit identifier read as a double.
QString DiscStreamName(ULONGLONG id);
// A packed hours-minutes-seconds-frames code (each byte 0..99) as the BCD time code of DVD
// navigation.
std::uint32_t IntToBCD(std::uint32_t value);
