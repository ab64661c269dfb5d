/*
 * Reads, writes and removes the tag data at the end of an audio file: a 128-byte ID3v1 record and,
 * in front of it, an optional Lyrics3 block. Reading goes from the file's end backwards, because
 * each part is found by its distance from the end. Saving first cuts off what is there and then
 * appends block and record from the object's fields. Texts are held twice when they are too long
 * for the record, and the getters prefer the long form. FExists, FExists2 and FLyrics2Size
 * describe what was last found or written, and removal relies on them for the number of bytes to
 * cut.
 */
#include "playlist/tags/Id3v1.h"
#include <QStringList>
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/TagFiles.h"
#include "platform/vcl/SysUtils.h"
#include "playlist/tags/TagText.h"

namespace {
// The position in this table is the genre byte stored in files, so entries must not be moved or
// removed. SetGenre compares against these exact spellings, apart from case.
const char* const kGenres[ID3v1GenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
    "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
    "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
    "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
    "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
    "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson",
    "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror",
    "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal",
    "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Thrash Metal", "Anime", "JPop",
    "Synthpop"};

constexpr std::int64_t kTwoGiB = std::int64_t(1) << 31;

// Needed before toInt, which would also take a sign or leading blanks: "-0001" must not become a
// length. An empty array is refused too.
bool allDigits(const QByteArray& bytes) {
  if (bytes.isEmpty()) return false;
  for (char c : bytes)
    if (c < '0' || c > '9') return false;
  return true;
}

// Cuts or zero-pads to exactly width bytes, which keeps the later fields at their fixed offsets.
// The cut counts bytes, not characters.
QByteArray fixedField(const QByteArray& text, int width) {
  QByteArray field = text.left(width);
  field.resize(width, '\0');
  return field;
}
}  // namespace

QString ID3v1GenreName(int index) {
  return index >= 0 && index < ID3v1GenreCount ? QString::fromLatin1(kGenres[index]) : QString();
}

TID3v1::TID3v1(UINT codePage) : FCodePage(codePage) { ResetData(); }

void TID3v1::ResetData() {
  FExists = false;
  FVersionID = 1;
  FTitle.clear(); FArtist.clear(); FAlbum.clear(); FComment.clear();
  FTitle2.clear(); FArtist2.clear(); FAlbum2.clear(); FComment2.clear();
  FIMG.clear(); Writer.clear(); Lyrics.clear();
  FYear.clear();
  FTrack = 0;
  FGenreID = 255;
  FExists2 = false;
  FLyrics2Size = 0;
}

// The extended text is kept when the 8-bit form does not fit the 30-byte field, so nothing is cut.
void TID3v1::setText(QString& basic, QString& extended, const QString& value) {
  // Both forms hold the full text; the cut to 30 bytes happens in record(). A value of 30 bytes
  // leaves extended empty, one of 31 fills it. Clearing it matters because the getters would
  // otherwise go on returning the earlier long text.
  basic = TrimTagTextRight(value);
  if (TagTextToAnsi(FCodePage, basic).size() > 30) extended = basic;
  else extended.clear();
}

QString TID3v1::Year() const { return AnsiToTagText(FCodePage, FYear); }

// The limit of 4 applies to encoded bytes: "2004-05-01" is stored as "2004".
void TID3v1::SetYear(const QString& value) { FYear = TagTextToAnsi(FCodePage, TrimTagTextRight(value)).left(4); }

// Ignores case and takes the first match, so "hip-hop" gives 7. An unknown name leaves 255, for
// which Genre() is empty.
void TID3v1::SetGenre(const QString& value) {
  const QString wanted = value.toUpper();
  FGenreID = 255;
  for (int i = 0; i < ID3v1GenreCount; ++i)
    if (ID3v1GenreName(i).toUpper() == wanted) {
      FGenreID = std::uint8_t(i);
      return;
    }
}

// With parseFields false only the flags and the block size are set and the texts stay as they are;
// RemoveFromFile needs this so that SaveToFile still has its values to write. The flags are only
// raised for what is found, so the caller must clear them first. True means the stream could be
// read, not that a tag exists.
bool TID3v1::readTags(TStream& stream, bool parseFields) {
  try {
    TTagCursor in(stream);
    const std::int64_t size = in.Size();
    if (size >= kTwoGiB) return false;
    if (size >= 128) {
      const QByteArray tag = in.ReadAt(size - 128, 128);
      if (tag.startsWith("TAG")) {
        FExists = true;
        if (parseFields) {
          const char b28 = tag[97 + 28], b29 = tag[97 + 29];
          // A zero in byte 28 of the comment with a non-zero byte after it marks version 1.1:
          // bytes 0 and 5 mean track 5 and a comment of 28 bytes. The second test accepts comments
          // padded with blanks instead of zeros.
          FVersionID = ((b28 == 0 && b29 != 0) || (b28 == ' ' && b29 != ' ')) ? 2 : 1;
          auto field = [&](int offset, int width) {
            return TrimTagTextRight(AnsiToTagText(FCodePage, UpToZero(tag.mid(offset, width))));
          };
          SetTitle(field(3, 30));
          SetArtist(field(33, 30));
          SetAlbum(field(63, 30));
          SetYear(field(93, 4));
          if (FVersionID == 2) {
            SetComment(field(97, 28));
            FTrack = static_cast<std::uint8_t>(tag[97 + 29]);
          } else {
            SetComment(field(97, 30));
          }
          FGenreID = static_cast<std::uint8_t>(tag[127]);
        }
      }
    }
    // The block ends where the ID3v1 record begins, or at the end of the file when there is none.
    const std::int64_t trailerEnd = size - (FExists ? 128 : 0);
    if (trailerEnd < 15) return true;
    const QByteArray trailer = in.ReadAt(trailerEnd - 15, 15);
    // The trailer is six digits and "LYRICS200", 15 bytes that the number itself does not count.
    if (trailer.mid(6, 9) == "LYRICS200") FLyrics2Size = allDigits(trailer.left(6)) ? trailer.left(6).toInt() : 0;
    if (FLyrics2Size <= 0) return true;
    const std::int64_t begin = trailerEnd - 15 - FLyrics2Size;
    // The start must carry its own mark, or the size is not believed. In a file of 10000 bytes
    // with a record and size 1000, trailerEnd is 9872 and begin is 8857.
    if (begin < 0 || in.ReadAt(begin, 11) != "LYRICSBEGIN") {
      FExists2 = false;
      FLyrics2Size = 0;
      return true;
    }
    FExists2 = true;
    if (!parseFields) return true;
    const std::int64_t fieldsEnd = trailerEnd - 15;
    in.Seek(begin + 11);
    // Each field has an 8-byte header, three letters and five digits of length. The fields come
    // after the record was parsed, so their texts replace its shorter ones.
    while (in.Position() + 8 <= fieldsEnd) {
      const QByteArray header = in.ReadExact(8);
      const QByteArray digits = header.mid(3, 5);
      if (!allDigits(digits)) break;
      const int length = digits.toInt();
      if (in.Position() + length > fieldsEnd) break;  // a field past the block ends the walk
      const QString text = AnsiToTagText(FCodePage, in.ReadExact(length));
      const QByteArray id = header.left(3);
      // The empty branch lets the walk pass over this field; without it, IND would reach the final
      // else and end the loop.
      if (id == "IND") {
      } else if (id == "LYR") {
        QString lyrics = text.trimmed();
        // Two steps bring CR and CR LF to CR LF: the first turns an existing CR LF into CR LF LF,
        // which the second repairs. A lone LF stays.
        lyrics.replace(QLatin1String("\r"), QLatin1String("\r\n"));
        lyrics.replace(QLatin1String("\r\n\n"), QLatin1String("\r\n"));
        Lyrics = lyrics;
      } else if (id == "INF") {
        SetComment(Trim(text));
      } else if (id == "AUT") {
        Writer = Trim(text);
      } else if (id == "EAL") {
        SetAlbum(Trim(text));
      } else if (id == "EAR") {
        SetArtist(Trim(text));
      } else if (id == "ETT") {
        SetTitle(Trim(text));
      } else if (id == "IMG") {
        FIMG = text;
      } else {
        break;
      }
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TID3v1::ReadFromStream(TStream& stream) {
  ResetData();
  return readTags(stream, true);
}

bool TID3v1::ReadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  return ReadFromStream(file);
}

// Empty fields are left out, and 99999 is the most that five length digits can express. The final
// number counts from "LYRICSBEGIN" to the last field: with IND and an album of 35 bytes it is 11 +
// 10 + 43 = 64, written as "000064".
QByteArray TID3v1::lyricsBlock() const {
  QByteArray block("LYRICSBEGIN");
  block += Lyrics.isEmpty() ? "IND0000200" : "IND0000210";
  const std::pair<const char*, const QString*> fields[] = {{"EAL", &FAlbum2},   {"EAR", &FArtist2}, {"ETT", &FTitle2},
                                                           {"INF", &FComment2}, {"AUT", &Writer},   {"LYR", &Lyrics},
                                                           {"IMG", &FIMG}};
  for (const auto& [id, text] : fields) {
    if (Trim(*text).isEmpty()) continue;
    const QByteArray bytes = TagTextToAnsi(FCodePage, *text).left(99999);
    block += id + QByteArray::number(bytes.size()).rightJustified(5, '0') + bytes;
  }
  return block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray TID3v1::record() const {
  QByteArray tag("TAG");
  auto text = [&](const QString& value) { return fixedField(TagTextToAnsi(FCodePage, TrimTagTextRight(value)), 30); };
  tag += text(Title()) + text(Artist()) + text(Album()) + fixedField(FYear, 4);
  QByteArray comment = text(Comment());
  if (FTrack != 0) {
    // A track takes the last two comment bytes, which cuts the comment to 28 and gives the pattern
    // readTags recognises as version 1.1. Track 0 leaves all 30 to the comment.
    comment[28] = 0;
    comment[29] = char(FTrack);
  }
  tag += comment;
  tag += char(FGenreID);
  return tag;
}

// Appends at the end of the file, so old tags must be gone already or the new ones would follow
// them.
bool TID3v1::writeBlocks(const QString& fileName, bool withLyrics) {
  try {
    ClearTagFileAttributes(fileName);
    TFileStream file(fileName, fmOpenReadWrite | fmShareDenyWrite);
    file.Seek(0, soEnd);
    QByteArray bytes;
    // Together the two conditions ask for lyrics or a writer, or for an image link along with an
    // extended text. A long title alone brings no block and is stored cut to 30 bytes.
    const bool anyLink = !Lyrics.isEmpty() || !Writer.isEmpty() || !FIMG.isEmpty();
    const bool anyText = !Lyrics.isEmpty() || !Writer.isEmpty() || !FTitle2.isEmpty() || !FArtist2.isEmpty() ||
                         !FAlbum2.isEmpty() || !FComment2.isEmpty();
    if (withLyrics && anyLink && anyText) {
      const QByteArray block = lyricsBlock();
      bytes += block;
      // Stored without the 15 trailer bytes, as when read, because Lyrics2Size() adds them again.
      FLyrics2Size = static_cast<std::int32_t>(block.size()) - 15;
      FExists2 = true;
    }
    bytes += record();
    file.WriteBuffer(bytes.constData(), static_cast<std::int32_t>(bytes.size()));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TID3v1::RemoveFromFile(const QString& fileName, bool bLyr2Only) {
  try {
    {
      TFileStream probe(fileName, fmOpenReadWrite | fmShareDenyWrite);
      // The inner scope closes the probe before the file is opened again for cutting.
      FExists = FExists2 = false;
      FLyrics2Size = 0;
      if (!readTags(probe, false)) return false;
    }
    if (FExists || FExists2) {
      ClearTagFileAttributes(fileName);
      TFileStream file(fileName, fmOpenReadWrite | fmShareDenyWrite);
      std::int64_t size = file.GetSize();
      if (FExists) {
        // The record goes first because it is last in the file. With 10000 bytes and a block of
        // 1015 in all, the size drops to 9872 and then to 8857.
        size -= 128;
        file.SetSize(size);
        FExists = false;
      }
      if (FExists2) {
        size -= Lyrics2Size();
        file.SetSize(size);
        FExists2 = false;
        FLyrics2Size = 0;
      }
    }
  } catch (const Exception&) {
    return false;
  }
  // Both parts were cut off above, so the record is written back from this object's fields; they
  // must be loaded beforehand.
  if (bLyr2Only) FExists = writeBlocks(fileName, false);
  return true;
}

// A failed removal ends the save before anything is appended.
bool TID3v1::SaveToFile(const QString& fileName) {
  if (!RemoveFromFile(fileName, false)) return false;
  const bool ok = writeBlocks(fileName, true);
  if (ok) FExists = true;
  return ok;
}
