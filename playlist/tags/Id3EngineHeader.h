#pragma once
// The header records of the ID3v2 frame engine: tag restrictions, the extended header and the
// tag header with its flags.
#include <QByteArray>
#include <cstdint>
#include "platform/vcl/Stream.h"

enum TID3ImageSizeRestrictions { irNone, ir256x256max, ir64x64max, ir64x64fixed };
enum TID3TagSizeRestrictions { sr128Frames_1MB, sr64Frames_128KB, sr32Frames_40KB, sr32Frames_4KB };
enum TID3TextSizeRestrictions { trNone, tr1024max, tr128max, tr30max };
using TCRCData = std::uint64_t;

class TID3TagRestrictions {
 public:
  virtual ~TID3TagRestrictions() = default;
  virtual void Clear();
  void LoadFromByte(std::uint8_t Value);
  void SaveToByte(std::uint8_t& Value) const;

  bool ImageEncodingRestrictions = false;
  TID3ImageSizeRestrictions ImageSize = irNone;
  TID3TagSizeRestrictions TagSize = sr128Frames_1MB;
  bool TextEncodingRestrictions = false;
  TID3TextSizeRestrictions TextSize = trNone;
};

class TID3ExtendedHeader {
 public:
  virtual ~TID3ExtendedHeader() = default;
  virtual void Clear();
  TCRCData CRCData() const { return FCRCData; }
  void SetCRCData(TCRCData value) {
    FCRCData = value;
    CRCDataPresent = true;
  }
  void SetTagRestrictions(const TID3TagRestrictions& value) { TagRestrictions = value; }

  bool CRCDataPresent = false, TagIsAnUpdate = false, TagRestricted = false;
  TID3TagRestrictions TagRestrictions;

 private:
  TCRCData FCRCData = 0;
};

class TID3Header {
 public:
  virtual ~TID3Header() = default;
  virtual void Clear();
  // Reads "ID3", version, flags, size and the extended header; false when no tag starts here.
  virtual bool LoadFromStream(TStream& Stream);
  // Writes the header with a size placeholder; returns the placeholder's position.
  virtual std::int64_t SaveToStream(TStream& Stream, bool WriteFooter);

  bool Experimental = false, ExtendedHeaderPresent = false, FooterPresent = false, Unsynchronisation = false;
  std::uint8_t VersionNumber = 4, VersionRevision = 0;
  TID3ExtendedHeader ExtendedHeader;
  std::int32_t TagSize = 0;  // the size field: the tag without header and footer
  std::int32_t ExtendedHeaderSize = 0;  // the bytes the extended header took when read
  std::uint8_t Flags() const;
};
