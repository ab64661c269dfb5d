#pragma once
// The 44-byte header of a PCM (or float) WAVE file of the format with that many data bytes;
// RIFF sizes are 32-bit, so a longer recording keeps the largest size the header can say.
#include <QByteArray>
#include <cstdint>
#include "platform/audio/AudioSink.h"

QByteArray PcmWaveHeader(const TAudioFormat& fmt, uint64_t dataBytes);
