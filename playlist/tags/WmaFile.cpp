/*
 * Walks the objects inside a WMA header, each a 16-byte GUID, an 8-byte size and its data, and
 * gathers facts and texts in locals. ReadFromStream moves them into the members once bit rate,
 * channels, sample rate and byte rate all lie in range. Its true result does not mean that a
 * header was found; Valid() tells whether the facts were accepted. A string length that runs past
 * the stream raises EReadError.
 */
#include "playlist/tags/WmaFile.h"
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/TagCursor.h"
#include "platform/vcl/SysUtils.h"
#include "playlist/tags/TagText.h"

namespace {
// GUIDs as they stand in the file (the first three fields little-endian).
const QByteArray kHeader = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
const QByteArray kFileProperties = QByteArray::fromHex("a1dcab8c47a9cf118ee400c00c205365");
const QByteArray kStreamProperties = QByteArray::fromHex("9107dcb7b7a9cf118ee600c00c205365");
const QByteArray kContentDescription = QByteArray::fromHex("3326b2758e66cf11a6d900aa0062ce6c");
const QByteArray kExtendedContent = QByteArray::fromHex("40a4d0d207e3d21197f000a0c95ea850");
const char* const kExtendedNames[7] = {"WM/TITLE", "WM/AUTHOR", "WM/ALBUMTITLE", "WM/TRACK", "WM/YEAR", "WM/GENRE", "WM/DESCRIPTION"};
constexpr int kTextCap = 250;

// A UTF-16 string of byteLength bytes, of which at most 250 characters are kept.
QString readString(TTagCursor& in, std::int64_t byteLength) {
  if (byteLength > in.Left()) throw EReadError(QStringLiteral("Stream read error"));
  const QByteArray bytes = in.Read(std::min<std::int64_t>(byteLength, kTextCap * 2));
  // The cursor must end after the whole string: of 600 bytes, 500 are read and 100 skipped.
  in.Skip(byteLength - bytes.size());
  return Utf16LittleEndian(bytes, 0);
}
}  // namespace

void TWMAfile::reset() {
  FValid = false;
  FFileSize = 0;
  FChannelModeID = 0;
  FSampleRate = 0;
  FDuration = 0;
  FBitRate = 0;
  FTrack = 0;
  for (QString* s : {&FTitle, &FArtist, &FAlbum, &FYear, &FGenre, &FComment}) s->clear();
}

bool TWMAfile::ReadFromStream(TStream& stream) {
  reset();
  TTagCursor in(stream);
  // The cursor starts at 0, so the stream's own position is carried over; the header is expected
  // there.
  in.Seek(std::clamp<std::int64_t>(stream.GetPosition(), 0, in.Size()));
  const std::int64_t size = in.Size();
  if (size <= 10) return false;
  std::uint32_t maxBitRate = 0, sampleRate = 0, byteRate = 0;
  std::uint16_t channels = 0;
  QString texts[7];
  QByteArray picture;
  const std::int64_t headerAt = in.Position();
  if (in.Read(16) == kHeader) {
    const std::int64_t headerEnd = std::min<std::int64_t>(headerAt + std::int64_t(in.U64LE()), size);
    const std::uint32_t count = in.U32LE();
    // The fixed part takes 16 + 8 + 4 bytes and 2 more that are passed over.
    std::int64_t p = headerAt + 30;
    // Every object must lie inside the header object; one that does not ends the visit.
    for (std::uint32_t i = 0; i < count && p + 24 <= headerEnd; ++i) {
      in.Seek(p);
      const QByteArray guid = in.Read(16);
      const std::uint32_t objectSize = std::uint32_t(in.U64LE());
      // A size below 24 cannot cover the object's own GUID and size, and 0 would visit the same
      // object again.
      if (objectSize < 24 || p + objectSize > headerEnd) break;
      const std::int64_t end = p + objectSize;
      // Offsets count from the object's start: inside(100, 4) needs an object of at least 104
      // bytes.
      auto inside = [&](std::int64_t offset, int width) { return p + offset + width <= end; };
      if (guid == kFileProperties && inside(100, 4)) {
        in.Seek(p + 100);
        maxBitRate = in.U32LE();
      } else if (guid == kStreamProperties && inside(90, 0)) {
        // Ten bytes are read from 80, hence the test for 90. A value outside 1..9 keeps what an
        // earlier object gave.
        in.Seek(p + 80);
        const std::uint16_t value = in.U16LE();
        if (value >= 1 && value <= 9) {
          channels = value;
          sampleRate = in.U32LE();
          byteRate = in.U32LE();
        }
      } else if (guid == kContentDescription && inside(34, 0)) {
        in.Seek(p + 24);
        // The five lengths stand before the strings, up to 24 + 5 * 2 = 34. String 2 is unused but
        // has to be read to reach string 3.
        std::uint16_t lengths[5];
        for (auto& l : lengths) l = in.U16LE();
        QString strings[5];
        for (int k = 0; k < 5; ++k) {
          if (in.Position() + lengths[k] > end) break;
          strings[k] = readString(in, lengths[k]);
        }
        // The slots follow kExtendedNames, so both kinds of object fill the same texts and the
        // later one in the file wins.
        texts[0] = strings[0];
        texts[1] = strings[1];
        texts[6] = strings[3];
      } else if (guid == kExtendedContent && inside(26, 0)) {
        in.Seek(p + 24);
        const std::uint16_t descriptors = in.U16LE();
        for (int d = 0; d < descriptors && in.Position() + 6 <= end; ++d) {
          const std::uint16_t nameLength = in.U16LE();
          if (in.Position() + nameLength + 4 > end) break;
          const QString name = Trim(readString(in, nameLength)).toUpper();
          const std::uint16_t type = in.U16LE();
          const std::uint16_t valueLength = in.U16LE();
          // Kept so that the next descriptor is found however much of this value is read.
          const std::int64_t valueEnd = in.Position() + valueLength;
          if (valueEnd > end) break;
          if (type == 0) {
            const QString value = readString(in, valueLength);
            for (int k = 0; k < 7; ++k)
              if (name == QLatin1String(kExtendedNames[k])) texts[k] = value;
          } else if (type == 1 && name == u"WM/PICTURE" && valueLength >= 5) {
            if (in.U8() == 3) {
              const std::uint32_t dataLength = in.U32LE();
              if (std::int64_t(dataLength) <= std::int64_t(valueLength) - 5) {
                // The picture data stands at the value's end. With valueLength 1000 and dataLength
                // 900, 95 bytes are skipped after the 5 already read.
                in.Skip(std::int64_t(valueLength) - dataLength - 5);
                picture = in.ReadExact(dataLength);
              }
            }
          }
          in.Seek(valueEnd);
        }
      }
      p = end;
    }
  }
  // maxBitRate is the divisor below, so it must not be 0. When a test fails the texts stay empty
  // as well.
  if (maxBitRate > 0 && maxBitRate < 6400000 && channels >= 1 && channels <= 6 && sampleRate >= 8000 &&
      sampleRate <= 96000 && byteRate > 0 && byteRate < 80000) {
    FValid = true;
    FFileSize = std::int32_t(std::min<std::int64_t>(size, INT32_MAX));
    FChannelModeID = std::uint8_t(channels);
    FSampleRate = std::int32_t(sampleRate);
    // 4000000 bytes at 128000 bits per second give 250 seconds.
    FDuration = double(FFileSize) * 8 / maxBitRate;
    // 16000 bytes per second give 128; byteRate below 80000 keeps the product far from overflow.
    FBitRate = std::int32_t(byteRate * 8 / 1000);
    FTitle = Trim(texts[0]);
    FArtist = Trim(texts[1]);
    FAlbum = Trim(texts[2]);
    FTrack = StrToIntDef(Trim(texts[3]), 0);
    FYear = Trim(texts[4]);
    FGenre = Trim(texts[5]);
    FComment = Trim(texts[6]);
  }
  // Stored outside the test, so a cover is kept even when Valid() is false.
  FPicture = picture;
  return true;
}

bool TWMAfile::ReadFromFile(const QString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  return ReadFromStream(file);
}

QString TWMAfile::ChannelMode() const {
  static const char* const names[7] = {"Unknown", "Mono", "Stereo", "3Ch", "4Ch", "5Ch", "5.1Ch"};
  return QString::fromLatin1(names[FChannelModeID < 7 ? FChannelModeID : 0]);
}
