/*
 * Reads an APE tag by way of its footer at the end of the stream. The footer gives the version,
 * size and item count, from which the start of the items is worked out. The items are then read
 * forwards into a local array, and the setters run once at the end. An error among the items
 * therefore keeps what was read before it.
 */
#include "playlist/tags/ApeTag.h"
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/TagText.h"

namespace {
// The order is fixed: the index of a key is its index in fields, which the setter calls rely on.
const char* const kKeys[] = {"Title", "Artist", "Album", "Track", "Year", "Genre", "Comment", "Copyright"};
constexpr int kValueCap = 250;
}  // namespace

void TAPEtag::ResetData() {
  FExists = false;
  FVersion = FSize = 0;
  FTrack = 0;
  for (QString* s : {&FTitle, &FArtist, &FAlbum, &FYear, &FGenre, &FComment, &FCopyright}) s->clear();
}

bool TAPEtag::ReadFromStream(TStream& stream) {
  ResetData();
  QString fields[8];
  std::int64_t footerAt = 0;
  QByteArray footer;
  TTagCursor in(stream);
  try {
    const std::int64_t size = in.Size();
    // An ID3v1 tag fills the last 128 bytes, and the footer then stands in front of it.
    const int shift = size >= 128 && in.ReadAt(size - 128, 3) == "TAG" ? 128 : 0;
    footerAt = size - shift - 32;
    if (footerAt < 0) return false;
    footer = in.ReadAt(footerAt, 32);
    if (footer.size() < 32) return false;
  } catch (const Exception&) {
    return false;
  }
  // A stream without a tag is still a successful read.
  if (!footer.startsWith("APETAGEX")) return true;
  FExists = true;
  FVersion = std::int32_t(LittleEndian32(footer, 8));
  FSize = std::int32_t(LittleEndian32(footer, 12));
  const std::uint32_t count = LittleEndian32(footer, 16);
  try {
    // The size counts the items and the 32-byte footer: with the footer at 968 and a size of 200,
    // the items start at 800.
    const std::int64_t first = footerAt + 32 - std::int64_t(FSize);
    if (FSize < 32 || first < 0) return true;
    in.Seek(first);
    // Items lie between the first item and the footer; a count past that ends with the bytes.
    for (std::uint32_t i = 0; i < count && in.Position() + 8 <= footerAt; ++i) {
      const std::uint32_t length = in.U32LE();
      in.U32LE();  // item flags
      QByteArray key;
      while (in.Left() > 0) {
        const char c = char(in.U8());
        if (c == '\0') break;
        key.append(c);
      }
      if (std::int64_t(length) > in.Left()) break;
      const QByteArray value = TrimTagBytes(in.Read(std::min<std::int64_t>(length, kValueCap)));
      // Skips the rest of a long value so the next item is met at its start: of 400 bytes, 250 are
      // read and 150 skipped.
      in.Seek(in.Position() + std::int64_t(length) - std::min<std::int64_t>(length, kValueCap));
      const QString name = QString::fromLatin1(TrimTagBytes(key));
      // Key case is ignored, and a repeated key overwrites the earlier value.
      for (int k = 0; k < 8; ++k)
        if (name.compare(QLatin1String(kKeys[k]), Qt::CaseInsensitive) == 0)
          fields[k] = FVersion > 1000 ? QString::fromUtf8(value) : AnsiToTagText(FCodePage, value);
    }
  } catch (const Exception&) {
  }
  SetTitle(fields[0]);
  SetArtist(fields[1]);
  SetAlbum(fields[2]);
  SetTrack(std::uint8_t(TrackNumberOf(fields[3])));
  SetYear(fields[4]);
  SetGenre(fields[5]);
  SetComment(fields[6]);
  SetCopyright(fields[7]);
  return true;
}

bool TAPEtag::ReadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  return ReadFromStream(file);
}
