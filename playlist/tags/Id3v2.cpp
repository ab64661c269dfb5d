/*
 * Reads ID3v2 tags of versions 2.2 to 2.4 from the start of a file into plain text properties, and
 * writes them back as a 2.3 tag. Reading stores raw frame bytes in FFrames by table index, and
 * decodeProperties turns them into texts after the walk. Saving builds new frames from the
 * properties, adds those of the old tag that it does not produce itself, and overwrites the tag in
 * place when the size allows. Otherwise the file is rebuilt through a temporary copy, which is
 * also how a tag is removed.
 */
#include "playlist/tags/Id3v2.h"
#include <QStringDecoder>
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/Id3v2Frames.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/TagFiles.h"
#include "platform/vcl/SysUtils.h"
#include "playlist/tags/TagText.h"

namespace {
constexpr int kTextCap = 5000;
// Both tables run in parallel: one index stands for the same property in the four-letter and the
// three-letter form. These indexes appear as plain numbers in kWritten, decodeProperties,
// keptFrames and SaveToFile, so a moved entry must be followed up in each.
const char* const kIds3[TID3v2::FrameCount] = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM", "TENC",
                                               "TCOP", "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL", "TSIZ", "USLT"};
const char* const kIds2[TID3v2::FrameCount] = {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM", "TEN",
                                               "TCR", "TLA", "WXX", "TOR", "TOA", "TT1", "TOT", "TSI", "ULT"};
// The frames the writer makes from the properties (table indexes).
constexpr int kWritten[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17};

int tableIndex(const QByteArray& id, int version) {
  for (int i = 0; i < TID3v2::FrameCount; ++i)
    if (id == (version <= 2 ? kIds2[i] : kIds3[i])) return i;
  return -1;
}

// Gives 0 past the end, so an empty frame reads as encoding 0. The unsigned type keeps bytes above
// 127 from turning negative in shifts and comparisons; the index itself must not be negative.
std::uint8_t byteAt(const QByteArray& b, qsizetype i) { return i < b.size() ? static_cast<std::uint8_t>(b[i]) : 0; }


// One invalid sequence sends the whole text to the code page, never just a part. The error state
// must be asked after the conversion, which sets it.
QString utf8OrAnsi(UINT codePage, const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(bytes);
  return decoder.hasError() ? AnsiToTagText(codePage, bytes) : text;
}

QByteArray utf16Field(const QString& text) { return QByteArray("\xFF\xFE", 2) + TagTextToUtf16LE(text); }

// A 2.3 frame header: ID, size as a plain big-endian number without the 10 header bytes, and two
// flag bytes. Data of 200 bytes has the size 00 00 00 C8. The flags are zero, so data must be
// neither compressed nor encrypted.
QByteArray frameBytes(const QByteArray& id, const QByteArray& data) {
  return id + BigEndianBytes(std::uint32_t(data.size()), 4) + QByteArray(2, '\0') + data;
}

// A 2.4 text or picture frame in UTF-8 or UTF-16BE becomes UTF-16 with a byte-order mark, which
// version 2.3 knows.
QByteArray asVersion23(UINT codePage, const QByteArray& id, const QByteArray& data) {
  const std::uint8_t enc = byteAt(data, 0);
  // Encodings 0 and 1 exist in 2.3 already and pass unchanged, as does empty data.
  if (enc != 2 && enc != 3) return data;
  if (id.startsWith('T')) {
    const QString text = enc == 3 ? QString::fromUtf8(data.mid(1)) : [&] {
      QString s;
      for (qsizetype i = 1; i + 1 < data.size(); i += 2) s.append(QChar(char16_t(byteAt(data, i) << 8 | byteAt(data, i + 1))));
      return s;
    }();
    QByteArray out(1, '\1');
    // Version 2.4 parts several values with a zero character. Each gets its own byte-order mark
    // here, and an empty part after a closing zero is dropped: "A", zero, "B", zero becomes 01, FF
    // FE 41 00, 00 00, FF FE 42 00.
    const QStringList parts = text.split(QChar(0));
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (i > 0 && parts[i].isEmpty() && i == parts.size() - 1) break;
      if (i > 0) out += QByteArray(2, '\0');
      out += utf16Field(parts[i]);
    }
    return out;
  }
  if (id == "APIC") {
    const qsizetype mimeEnd = data.indexOf('\0', 1);
    // The picture type byte must follow the MIME type; data too short for it, or without an end to
    // the description, is kept as it is.
    if (mimeEnd < 0 || mimeEnd + 1 >= data.size()) return data;
    const qsizetype descStart = mimeEnd + 2;
    const qsizetype descEnd = Id3TerminatorAt(data, descStart, enc);
    if (descEnd < 0) return data;
    const QString desc = DecodeId3String(codePage, enc, data.mid(descStart, descEnd - descStart));
    // mid(1, mimeEnd) takes the closing zero along: "image/png" fills bytes 1 to 9, mimeEnd is 10,
    // and ten bytes are copied. Only the description is recoded; the image bytes follow untouched.
    return QByteArray(1, '\1') + data.mid(1, mimeEnd) + data[mimeEnd + 1] + utf16Field(desc) + QByteArray(2, '\0') +
           data.mid(descEnd + Id3TerminatorLength(enc));
  }
  return data;
}

// The old file's first 10 bytes, its size and its tag (when the tag lies inside the file).
struct TOldTag {
  QByteArray Header, Tag;
  std::int64_t FileSize = 0, TagSize = 0;
  bool StartsWithId3() const { return Header.startsWith("ID3"); }
};

// Errors are swallowed and leave what was gathered so far, so a file that cannot be opened looks
// like one without a tag. The later open for writing then reports the failure.
TOldTag readOldTag(const QString& fileName) {
  TOldTag old;
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    TTagCursor in(file);
    old.FileSize = in.Size();
    old.Header = in.Read(10);
    if (old.StartsWithId3() && old.Header.size() == 10) {
      old.TagSize = Id3v2TagSize(old.Header);
      // A size beyond the end of the file counts as 0, so Tag stays empty and no frames are
      // carried over.
      if (old.TagSize > old.FileSize) old.TagSize = 0;
      old.Tag = in.ReadAt(0, old.TagSize);
    }
  } catch (const Exception&) {
  }
  return old;
}

// Writes tag and then the old file from oldTagSize through "~" and puts it in the file's place.
bool rewriteThroughTemp(const QString& fileName, const QByteArray& tag, std::int64_t oldTagSize) {
  const QString temp = fileName + QLatin1Char('~');
  bool created = false;
  try {
    if (!ClearTagFileAttributes(fileName)) return false;
    TFileStream source(fileName, fmOpenRead | fmShareDenyWrite);
    auto target = CreateExclusiveTagFile(temp);
    if (!target) return false;
    // Set only once the exclusive creation has succeeded, so that the clean-up below never deletes
    // a "~" file that was there before.
    created = true;
    target->WriteBuffer(tag.constData(), std::int32_t(tag.size()));
    TTagCursor in(source);
    CopyTagBytes(in, oldTagSize, in.Size(), *target);
    // Closes the temporary file before it takes the old one's place.
    target.reset();
    if (ReplaceTagFile(fileName, temp)) return true;
  } catch (const Exception&) {
  }
  if (created) RemoveTagFile(temp);
  return false;
}
}  // namespace

TID3v2::TID3v2(UINT codePage) : FCodePage(codePage) { ResetData(); }

void TID3v2::ResetData() {
  FExists = false;
  FVersionID = 0;
  FSize = 0;
  for (QString* s : {&Title, &Artist, &Album, &TrackString, &Year, &Genre, &Comment, &Composer, &Encoder, &Copyright,
                     &Language, &Link, &OrigArtist, &FLyrics, &FGasa})
    s->clear();
  Track = 0;
  FAPIC.clear();
  for (QByteArray& f : FFrames) f.clear();
}

// False means fewer than 10 bytes; a stream without a tag gives true with FExists unset.
bool TID3v2::ReadFromStream(TStream& stream) {
  if (FExists) ResetData();
  try {
    TTagCursor in(stream);
    const QByteArray header = in.ReadAt(0, 10);
    if (header.size() < 10) return false;
    if (!header.startsWith("ID3")) return true;
    FExists = true;
    FVersionID = static_cast<std::uint8_t>(header[3]);
    const std::int64_t size = Id3v2TagSize(header);
    // A tag that claims more than the stream holds is still reported as existing, with its
    // version, but with size 0 and no frames read.
    FSize = size > in.Size() ? 0 : std::int32_t(size);
    FAPIC.clear();
    if ((FVersionID < 2 || FVersionID > 4) || FSize == 0) return true;
    const QByteArray tag = in.ReadAt(0, FSize);
    const int version = FVersionID;
    const QByteArray pictureId = version <= 2 ? "PIC" : "APIC";
    WalkId3v2Frames(
        tag,
        [&](const QByteArray& id) -> qsizetype {
          if (id == pictureId) return FAPIC.isEmpty() ? -1 : 0;
          return tableIndex(id, version) >= 0 ? kTextCap : 0;
        },
        [&](TId3v2RawFrame& f) {
          if (f.Id == pictureId) {
            // The first readable picture wins, whereas for a text frame that occurs more than once
            // the last one read replaces the others.
            if (FAPIC.isEmpty() && !f.Compressed && !f.Encrypted) FAPIC = f.Data;
            return true;
          }
          const int index = tableIndex(f.Id, version);
          if (index >= 0 && !f.Compressed && !f.Encrypted) FFrames[index] = f.Data;
          return true;
        });
    decodeProperties();
  } catch (const Exception&) {
  }
  // Also reached after an exception, so the result alone does not show that the frames were
  // decoded.
  return true;
}

bool TID3v2::ReadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  return ReadFromStream(file);
}

// The first byte names the encoding only from 0 to 3. A higher one is taken as the first character
// of a text without a mark, which is why it is not cut off there.
QString TID3v2::general(const QByteArray& t) const {
  if (t.isEmpty()) return {};
  const std::uint8_t enc = byteAt(t, 0);
  QString text;
  if (enc <= 3) text = DecodeId3String(FCodePage, enc, t.mid(1));
  else text = AnsiToTagText(FCodePage, UpToZero(t));
  return Trim(text);
}

// Texts without an encoding mark: UTF-8 when they are valid UTF-8, else the code page.
QString TID3v2::utf8Text(const QByteArray& t) const {
  if (!t.isEmpty() && byteAt(t, 0) == 0) return Trim(utf8OrAnsi(FCodePage, UpToZero(t.mid(1))));
  return general(t);
}

// The second frame is used when the first is missing or blank, as with TIT1 (14) for a missing
// TIT2 (0).
QString TID3v2::withFallback(int first, int second) const {
  const QString text = general(FFrames[first]);
  return text.isEmpty() ? general(FFrames[second]) : text;
}

QString TID3v2::comment(const QByteArray& t, bool withLanguage) const {
  if (t.isEmpty()) return {};
  const std::uint8_t enc = byteAt(t, 0);
  // Skips the encoding byte and, for comments and lyrics, the three language letters. Then the
  // description goes with its terminator: 00, "eng", 00, "Hi" leaves "Hi".
  QByteArray rest = t.mid(withLanguage ? 4 : 1);
  const qsizetype end = Id3TerminatorAt(rest, 0, enc);
  if (end >= 0) rest = rest.mid(end + Id3TerminatorLength(enc));
  else if (Id3TerminatorLength(enc) == 2) rest = rest.mid(1);
  if (enc == 0) return Trim(AnsiToTagText(FCodePage, UpToZero(rest)));
  // The encoding byte is put back in front because general() expects it there.
  return general(QByteArray(1, char(enc)) + rest);
}

void TID3v2::decodeProperties() {
  Title = withFallback(0, 14);
  Artist = withFallback(1, 13);
  Album = withFallback(2, 15);
  Track = TrackNumberOf(general(FFrames[3]));
  TrackString = utf8Text(FFrames[3]);
  Year = general(FFrames[4]);
  // The fallback frame may hold a full date, of which the year is kept: "2004-05-01" gives "2004".
  if (Year.isEmpty()) Year = general(FFrames[12]).left(4);
  Genre = general(FFrames[5]);
  // Drops everything up to the last bracket: "(17)Rock" becomes "Rock", and a bare "(17)" leaves
  // the genre empty.
  const qsizetype close = Genre.lastIndexOf(u')');
  if (close >= 0) Genre = Trim(QStringView(Genre).mid(close + 1));
  Comment = comment(FFrames[6], true);
  Composer = utf8Text(FFrames[7]);
  Encoder = utf8Text(FFrames[8]);
  Copyright = utf8Text(FFrames[9]);
  Language = utf8Text(FFrames[10]);
  Link = comment(FFrames[11], false);
  OrigArtist = utf8Text(FFrames[13]);
  FLyrics = comment(FFrames[17], true);
  FGasa = utf8Text(FFrames[16]);
}

// Without a picture the output arguments stay untouched. A frame with no image bytes still returns
// true, with ImageData empty.
bool TID3v2::GetPicture(QString& MIME, QString& Description, std::uint8_t& PType, TMemoryStream& ImageData) const {
  if (FAPIC.isEmpty()) return false;
  const TId3PictureParts parts = SplitId3Picture(FAPIC, FVersionID <= 2);
  MIME = QString::fromLatin1(parts.Mime).toLower();
  PType = parts.Type;
  Description = Trim(DecodeId3String(FCodePage, parts.Encoding, parts.Description));
  ImageData.Clear();
  if (parts.DataAt < FAPIC.size())
    ImageData.WriteBuffer(FAPIC.constData() + parts.DataAt, std::int32_t(FAPIC.size() - parts.DataAt));
  // Writing leaves the position at the end; a reader must start at the first byte.
  ImageData.SetPosition(0);
  return true;
}

QByteArray TID3v2::keptFrames(const QByteArray& oldTag) const {
  QByteArray kept;
  if (oldTag.size() < 10) return kept;
  const int version = static_cast<std::uint8_t>(oldTag[3]);
  if (version < 2 || version > 4) return kept;
  WalkId3v2Frames(oldTag, nullptr, [&](TId3v2RawFrame& f) {
    // Such frames are left out, because frameBytes clears the flags that tell a reader how to
    // unpack them.
    if (f.Compressed || f.Encrypted) return true;
    if (version == 2) {
      // Of a 2.2 tag only the picture is carried over, with its image format as a MIME type.
      if (f.Id == "PIC" && f.Data.size() >= 5) {
        // Turns the three format letters into a MIME type, so "JPG" gives "image/jpeg". From the
        // type byte on, at offset 4, both layouts agree and the rest is copied.
        QByteArray format = f.Data.mid(1, 3).toLower();
        if (format == "jpg") format = "jpeg";
        kept += frameBytes("APIC", f.Data.left(1) + "image/" + format + '\0' + f.Data.mid(4));
      }
      return true;
    }
    const int index = tableIndex(f.Id, version);
    // A frame the writer produces is dropped even when its property is empty; this is how clearing
    // Title removes the old TIT2. Every old COMM goes too, leaving the one made from Comment.
    for (int written : kWritten)
      if (index == written) return true;
    if (index == 12 && !Year.isEmpty()) return true;  // TYER holds the year now
    kept += frameBytes(f.Id, version == 4 ? asVersion23(FCodePage, f.Id, f.Data) : f.Data);
    return true;
  });
  return kept;
}

bool TID3v2::SaveToFile(const QString& fileName) {
  // Must come before any writing, since the kept frames come from the old tag.
  const TOldTag old = readOldTag(fileName);
  QByteArray frames;
  auto add = [&](int index, const QByteArray& payload) {
    // Encoding 1 is UTF-16 with a byte-order mark. Only the link frame (11) uses 0, as its address
    // is written in single bytes.
    frames += frameBytes(kIds3[index], QByteArray(1, index == 11 ? '\0' : '\1') + payload);
  };
  const std::pair<int, const QString*> texts[] = {{0, &Title},    {1, &Artist},    {2, &Album},    {3, &TrackString},
                                                  {4, &Year},     {5, &Genre},     {7, &Composer}, {8, &Encoder},
                                                  {9, &Copyright}, {10, &Language}, {13, &OrigArtist}};
  for (int index = 0; index < FrameCount; ++index) {
    for (const auto& [i, text] : texts)
      if (i == index && !text->isEmpty()) add(index, utf16Field(*text));
    // The language and an empty UTF-16 description, which consists of its two-byte terminator
    // alone.
    if (index == 6 && !Comment.isEmpty()) add(6, QByteArray("eng\0\0", 5) + utf16Field(Comment));
    if (index == 17 && !FLyrics.isEmpty()) add(17, QByteArray("eng\0\0", 5) + utf16Field(FLyrics));
    if (index == 11 && !Link.isEmpty()) add(11, QByteArray(1, '\0') + TagTextToAnsi(FCodePage, Link));
  }
  frames += keptFrames(old.Tag);
  std::int64_t total = 10 + frames.size();
  // In place works only if the new tag fits the old space; a tag above 4096 bytes is rebuilt so
  // that it can shrink. An old tag of 4096 and a total of 1500 give 2596 bytes of padding and no
  // move of the audio. An old one of 2048 and a total of 3000 force a rewrite padded to 4096,
  // while a total of 6000 gets no padding.
  const bool rewrite = !old.StartsWithId3() || old.TagSize < total || old.TagSize > 4096;
  const std::int64_t padding = rewrite ? 4096 - total : old.TagSize - total;
  if (padding > 0) total += padding;
  // The header has four size bytes with seven usable bits each, 28 in all.
  if (total - 10 >= (std::int64_t(1) << 28)) return false;
  QByteArray tag("ID3\3\0\0", 6);
  // The size leaves out the 10 header bytes: a tag of 4096 stores 4086 as 00 00 1F 76.
  tag += SyncSafeBytes(std::uint32_t(total - 10));
  tag += frames;
  if (padding > 0) tag += QByteArray(qsizetype(padding), '\0');
  if (rewrite) return rewriteThroughTemp(fileName, tag, old.StartsWithId3() ? old.TagSize : 0);
  try {
    if (!ClearTagFileAttributes(fileName)) return false;
    // Padding has made the tag exactly as long as the old one, so the bytes behind it are not
    // touched.
    TFileStream file(fileName, fmOpenWrite | fmShareDenyWrite);
    file.WriteBuffer(tag.constData(), std::int32_t(tag.size()));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TID3v2::RemoveFromFile(const QString& fileName) {
  const TOldTag old = readOldTag(fileName);
  if (!old.StartsWithId3()) return false;
  // With no new tag bytes, the copy simply starts behind the old tag.
  return rewriteThroughTemp(fileName, QByteArray(), old.TagSize);
}
