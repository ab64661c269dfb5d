/*
 * Keeps the results of the latest read, and the getters only hand them out. A read replaces the
 * former results, including those of the three tag objects, so one object can serve several files
 * in turn.
 */
#pragma once
// AAC in ADIF or ADTS streams: header type, profile, channels, sample rate and bit rate, with the
// tags that may surround the stream.
#include <QString>
#include <cstdint>
#include <memory>
#include "playlist/tags/ApeTag.h"
#include "playlist/tags/Id3v1.h"
#include "playlist/tags/Id3v2.h"

class TAACfile {
 public:
  explicit TAACfile(UINT codePage);
  // True means the reading went through, not that AAC was found: a stream without a known header
  // also returns true. Ask Valid() before using the values.
  bool ReadFromStream(TStream& stream);
  bool ReadFromFile(const QString& fileName);  // the open error reaches the caller

  std::int32_t FileSize() const { return FFileSize; }
  std::uint8_t HeaderTypeID() const { return FHeaderTypeID; }
  QString HeaderType() const;
  std::uint8_t MPEGVersionID() const { return FMPEGVersionID; }
  QString MPEGVersion() const;
  std::uint8_t ProfileID() const { return FProfileID; }
  QString Profile() const;
  std::uint8_t Channels() const { return FChannels; }
  std::int32_t SampleRate() const { return FSampleRate; }
  std::int32_t BitRate() const { return FBitRate; }
  std::uint8_t BitRateTypeID() const { return FBitRateTypeID; }
  QString BitRateType() const;
  double Duration() const;
  bool Valid() const;
  double Ratio() const;
  std::int32_t TotalFrames() const { return FTotalFrames; }
  // The reference points into an object owned here, so it must not outlive this one.
  TID3v1& ID3v1() { return *FID3v1; }
  TID3v2& ID3v2() { return *FID3v2; }
  TAPEtag& APEtag() { return *FAPEtag; }

 private:
  void reset();
  std::int32_t FFileSize = 0;
  // Zero stands for unknown in each of the type codes.
  std::uint8_t FHeaderTypeID = 0, FMPEGVersionID = 0, FProfileID = 0, FChannels = 0;
  std::int32_t FSampleRate = 0, FBitRate = 0;
  std::uint8_t FBitRateTypeID = 0;
  std::int32_t FTotalFrames = 0;
  std::unique_ptr<TID3v1> FID3v1;
  std::unique_ptr<TID3v2> FID3v2;
  std::unique_ptr<TAPEtag> FAPEtag;
};
