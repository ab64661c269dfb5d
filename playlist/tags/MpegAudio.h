/*
 * Declares the reader for MPEG audio and the two records it fills, one for the first frame and one
 * for its VBR header. A caller constructs TMPEGaudio with a code page for the tags, runs one of
 * the two read methods, and then asks the getters, which work on the stored state and do not touch
 * the file again.
 */
#pragma once
// MPEG-1, -2 and -2.5 audio, Layers I to III: the first frame, the Xing and VBRI headers, the
// encoder guess, and the three tags around the audio.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include "playlist/tags/ApeTag.h"
#include "playlist/tags/Id3v1.h"
#include "playlist/tags/Id3v2.h"

struct VBRData {
  bool Found = false;
  QByteArray ID;  // "Xing" or "VBRI"
  // Taken from the file as they stand, so they may be zero or negative; the getters test Frames
  // before dividing by it.
  std::int32_t Frames = 0, Bytes = 0;
  std::uint8_t Scale = 0;
  QString VendorID;
};

// The defaults describe no frame: VersionID 1 and SampleRateID 3 give a sample rate of 0, and
// ModeID 4 reads as Unknown.
struct FrameData {
  bool Found = false;
  std::int32_t Position = 0;
  std::uint16_t Size = 0;
  bool Xing = false;
  std::uint8_t Data[4] = {};
  std::uint8_t VersionID = 1, LayerID = 0;
  bool ProtectionBit = false;
  std::uint16_t BitRateID = 0, SampleRateID = 3;
  bool PaddingBit = false, PrivateBit = false;
  std::uint8_t ModeID = 4, ModeExtensionID = 4;
  bool CopyrightBit = false, OriginalBit = false;
  std::uint8_t EmphasisID = 2;
};

// The buffer every frame search looks at.
constexpr int MpegSearchBlock = 3458;
// The pointer must have four readable bytes behind it.
bool IsMpegFrameHeader(const std::uint8_t* b);
FrameData DecodeMpegFrameHeader(const std::uint8_t* b);
int MpegFrameLength(const FrameData& frame);

class TMPEGaudio {
 public:
  explicit TMPEGaudio(UINT codePage);
  bool ReadFromStream(TStream& stream);
  bool ReadFromFile(const QString& fileName);

  std::int32_t FileLength() const { return FFileLength; }
  const VBRData& VBR() const { return FVBR; }
  const FrameData& Frame() const { return FFrame; }
  // The tag objects belong to this one, so the references end with it.
  TID3v1& ID3v1() { return *FID3v1; }
  TID3v2& ID3v2() { return *FID3v2; }
  TAPEtag& APEtag() { return *FAPEtag; }
  QString Version() const;
  QString Layer() const;
  std::uint16_t BitRate() const;
  std::int32_t SampleRate() const;
  QString ChannelMode() const;
  QString Emphasis() const;
  std::int32_t Frames() const;
  double Duration() const;
  std::uint8_t EncoderID() const;
  QString Encoder() const;
  bool Valid() const;
  std::int64_t Samples() const;
  double Ratio() const;
  std::int64_t MPEGStart() const { return FMPEGStart; }
  std::int64_t MPEGEnd() const { return FMPEGEnd; }
  std::int64_t AudioSizeTag() const { return FAudioSizeTag; }

 private:
  void resetStream();
  void resetAll();
  int coefficient() const;
  int paddingBytes() const;
  int tableBitRate() const;

  // Cut to the largest 32-bit value for longer files.
  std::int32_t FFileLength = 0;
  QString FVendorID;
  VBRData FVBR;
  FrameData FFrame;
  std::int64_t FMPEGStart = 0, FMPEGEnd = 0, FAudioSizeTag = 0;
  std::unique_ptr<TID3v1> FID3v1;
  std::unique_ptr<TID3v2> FID3v2;
  std::unique_ptr<TAPEtag> FAPEtag;
};
