#pragma once
// The stand-in's drivers: one per FFmpeg encoder, and the PCM converter; the formats each
// accepts (the rate and channel pairs its encoder opens with), with their wave-format records.
#include <QByteArray>
#include <QString>
#include <vector>
#include "outside/acm/AcmApi.h"

struct TAcmCodec {
  WORD tag;             // 1: the PCM converter
  const char* encoder;  // FFmpeg's encoder name
  const char* shortName;
  const char* longName;
};

struct TAcmFormat {
  QByteArray wfx;  // WAVEFORMATEX and the bytes behind it
  QString description;
  const WAVEFORMATEX& Format() const { return *reinterpret_cast<const WAVEFORMATEX*>(wfx.constData()); }
};

const std::vector<TAcmCodec>& AcmCodecs();
// The driver id of a codec and back (nullptr for an unknown id).
HACMDRIVERID AcmDriverId(const TAcmCodec& codec);
const TAcmCodec* AcmCodecOf(void* driver);
const TAcmCodec* AcmCodecForTag(WORD tag);
// The formats the codec's encoder opens with (worked out once).
const std::vector<TAcmFormat>& AcmFormats(const TAcmCodec& codec);
