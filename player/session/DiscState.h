#pragma once
// The bookmark file's stream of one disc.
#include <QString>
#include "platform/win32/WinTypes.h"

// The stream name of a disc: its 64-bit identifier read as a double.
QString DiscStreamName(ULONGLONG id);
