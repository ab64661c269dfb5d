/*
 * Holds one FLAC file's metadata between reading and writing. ReadFromFile or ReadFromStream fills
 * the private stream data and the public strings; callers may change those strings and
 * aExtraFields directly, and SaveToFile writes what they hold at that time. The private offsets
 * describe the last read, while SaveToFile works with offsets it reads anew.
 */
#pragma once
// FLAC metadata: stream information, the Vorbis comment with its 28 known names, the first
// picture, and the comment writer that keeps every other block.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <memory>
#include "playlist/tags/Id3v2.h"

// One block kept byte for byte so that a save can put it back; the header holds the last-block
// flag, the type and the length.
struct TMetaData {
  QByteArray MetaDataBlockHeader;  // 4 bytes
  QByteArray Data;
};

class TFLACfile {
 public:
  explicit TFLACfile(UINT codePage);
  bool ReadFromFile(const QString& sFile);
  bool ReadFromStream(TStream& stream);
  bool SaveToFile(const QString& sFile, bool bBasicOnly);
  bool RemoveFromFile(const QString& sFile);
  void AddExtraField(const QString& sID, const QString& sValue) { aExtraFields.append({sID, sValue}); }

  std::uint8_t Channels() const { return FChannels; }
  std::int32_t SampleRate() const { return FSampleRate; }
  std::uint8_t BitsPerSample() const { return FBitsPerSample; }
  std::int64_t FileLength() const { return FFileLength; }
  std::int64_t Samples() const { return FSamples; }
  // Duration() and Ratio() rely on this test to avoid dividing by zero.
  bool Valid() const { return FChannels > 0 && FSamples > 0 && FSampleRate > 0 && FBitsPerSample > 3; }
  double Duration() const { return Valid() ? double(FSamples) / FSampleRate : 0; }
  double Ratio() const;
  std::int32_t Bitrate() const { return FBitrate; }
  QString ChannelMode() const;
  bool Exists() const { return FExists; }
  QString Vendor() const { return QString::fromLatin1(FVendor); }
  QString FileName() const { return FFileName; }
  std::int32_t AudioOffset() const { return FAudioOffset; }
  bool HasLyrics() const { return !Lyrics.trimmed().isEmpty(); }
  TID3v2& ID3v2() { return *FID3v2; }
  // The first picture block's image bytes; empty when there is none.
  const QByteArray& Picture() const { return FPicture; }

  // These are filled through the name table used by reading, reset and saving; an empty one is not
  // written.
  QString TrackString, Title, Artist, Album, Year, Genre, Comment, xTones, xStyles, xMood, xSituation, xRating,
      xQuality, xTempo, xType, Composer, Language, Copyright, Link, Encoder, Lyrics, Performer, License, Organization,
      Description, Location, Contact, ISRC;
  // Reading puts unknown names and repeated known ones here, in file order and with the name in
  // upper case. A basic save leaves them out.
  QList<QPair<QString, QString>> aExtraFields;

 private:
  void resetStream();
  void resetComment();
  bool readStream(TStream& stream, bool fromFile, bool parseFields);
  QString* fieldOf(const QString& upperName);

  QByteArray FHeader;  // the 42 bytes after any ID3v2 tag
  QString FFileName;
  std::int32_t FPaddingIndex = 0;
  bool FPaddingLast = false, FPaddingFragments = false;
  // FVCOffset points at the comment's body, 4 bytes after its block header; FAudioOffset is set
  // only when the stream is valid.
  std::int32_t FVorbisIndex = 0, FPadding = 0, FVCOffset = 0, FAudioOffset = 0;
  std::uint8_t FChannels = 0;
  std::int32_t FSampleRate = 0;
  std::uint8_t FBitsPerSample = 0;
  std::int32_t FBitrate = 0;
  std::int64_t FFileLength = 0, FSamples = 0;
  QByteArray FPicture;
  QList<TMetaData> aMetaBlockOther;
  QByteArray FVendor;
  std::int32_t FTagSize = 0;
  bool FExists = false;
  std::int64_t FStart = 0;  // where "fLaC" stands (after an ID3v2 tag)
  bool FHasComment = false;
  std::unique_ptr<TID3v2> FID3v2;
};
