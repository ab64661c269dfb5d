#pragma once
// The playback information panel and the time display drawn over the video: the medium's file,
// time, codecs, renderer, input and output formats, frame rate, aspect and the audio chain's
// formats, line by line, and the time text at the top right.
#include <QString>
#include <cstdint>
#include "foundation/graphics/FastDIB.h"
#include "platform/dshow/FilterInterfaces.h"

// What the main window knows of the medium.
struct TMediaInfoOSDSource {
  bool Panel = false, TimeDisplay = false;  // the two information switches
  QString FileName;                         // a seamless playlist's item comes with "*" first
  QString VideoCodec, VideoCodecNameEX, RendererName, AudioCodec;
  IPin* AudioCodecInPin = nullptr;  // not held; nil without
  IPin* AudioCodecOutPin = nullptr;
  bool HasAudioTransform = false, HasAutoGain = false;
  double AutoGainLevel = 0;  // the normaliser's level, in hundredths of a percent
  std::int32_t VideoWidth = 0, VideoHeight = 0, VideoPixWidth = 0, VideoPixHeight = 0;
  std::int32_t CustomWidth = 0, CustomHeight = 0, PersistScreen = 0;
  bool UseRepeat = false;
  std::int64_t RepeatStart = 0, RepeatEnd = 0;  // 100-ns units
  std::int32_t RepeatIndex = 0, RepeatCount = 0;
  std::int64_t Current = 0, Total = 0;  // 100-ns units
};

// What the video path measured.
struct TMediaInfoOSDVideo {
  QString OutInfo, PlayInfo;  // the output and play lines
  QString InputName;          // the input type
  std::int32_t InputWidth = 0, InputHeight = 0;
  QString BitRates;  // the input's bit-rate texts, joined
  double Aspect = 0; // the picture's width to height
};

// Draws into dib (width x the panel's or time display's height); the background is transparent
// black (0xFF000000 in every pixel) when transparent, else the colour (-1: the caption key
// colour). False when neither switch is on or the size is empty.
bool DrawMediaInfoOSD(TFastDIB& dib, int width, int height, bool transparent, std::int64_t colour,
                      const TMediaInfoOSDSource& source, const TMediaInfoOSDVideo& video, IPin* soundPin);

// "%s, Sr-%.0n, Ch-%d, %d Bits, Bitrate:%.0nK" of a pin's connection (the message text of
// format), or the unknown text when the pin has no wave format.
QString AudioPinInfoLine(IPin* pin, const QString& format, const QString& unknown);
