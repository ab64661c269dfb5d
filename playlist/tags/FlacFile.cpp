/*
 * Reads the metadata blocks of a FLAC stream and writes its Vorbis comment back. readStream parses
 * for both read methods: it takes the stream properties from STREAMINFO, then walks the blocks,
 * noting where the comment and the first padding lie and keeping others whole. SaveToFile parses
 * the target file into a second object to get fresh offsets and combines these with the fields of
 * this one. It then patches the comment in place, rebuilds the metadata within its old space, or
 * copies the file through a temporary one, in this order of preference.
 */
#include "playlist/tags/FlacFile.h"
#include <algorithm>
#include <limits>
#include <cmath>
#include "platform/vcl/HandleStream.h"
#include "platform/win32/CodePage.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/TagFiles.h"
#include "playlist/tags/TagText.h"

namespace {
// The known comment names in the order the writer puts them; the last eight are left out by a
// basic save.
struct TFlacName {
  const char* Name;
  QString TFLACfile::*Field;
};
// Reset, lookup and writing all run over this table, so a field added here is handled by all
// three. Names are in upper case because fieldOf compares them with an upper-cased name.
const TFlacName kNames[] = {
    {"TRACKNUMBER", &TFLACfile::TrackString}, {"ARTIST", &TFLACfile::Artist},     {"ALBUM", &TFLACfile::Album},
    {"TITLE", &TFLACfile::Title},             {"DATE", &TFLACfile::Year},         {"GENRE", &TFLACfile::Genre},
    {"COMMENT", &TFLACfile::Comment},         {"COMPOSER", &TFLACfile::Composer}, {"LANGUAGE", &TFLACfile::Language},
    {"COPYRIGHT", &TFLACfile::Copyright},     {"URL", &TFLACfile::Link},          {"ENCODER", &TFLACfile::Encoder},
    {"TONES", &TFLACfile::xTones},            {"STYLES", &TFLACfile::xStyles},    {"MOOD", &TFLACfile::xMood},
    {"SITUATION", &TFLACfile::xSituation},    {"RATING", &TFLACfile::xRating},    {"QUALITY", &TFLACfile::xQuality},
    {"TEMPO", &TFLACfile::xTempo},            {"TYPE", &TFLACfile::xType},        {"PERFORMER", &TFLACfile::Performer},
    {"LICENSE", &TFLACfile::License},         {"ORGANIZATION", &TFLACfile::Organization},
    {"DESCRIPTION", &TFLACfile::Description}, {"LOCATION", &TFLACfile::Location}, {"CONTACT", &TFLACfile::Contact},
    {"ISRC", &TFLACfile::ISRC},               {"LYRICS", &TFLACfile::Lyrics}};
// Counts TRACKNUMBER to TYPE; a name put in before PERFORMER must raise it by one.
constexpr int kBasicNames = 20;
const QByteArray kDefaultVendor("reference libFLAC 1.1.0 20030126");

// The type byte carries the last-block flag in its top bit: type 0x81 with length 4096 gives 81 00
// 10 00.
QByteArray blockHeader(std::uint8_t type, std::uint32_t length) {
  return QByteArray(1, char(type)) + BigEndianBytes(length, 3);
}
}  // namespace

TFLACfile::TFLACfile(UINT codePage) : FID3v2(std::make_unique<TID3v2>(codePage)) {
  resetStream();
  resetComment();
}

void TFLACfile::resetStream() {
  FHeader.clear();
  FFileName.clear();
  FPaddingIndex = FVorbisIndex = FPadding = FVCOffset = FAudioOffset = 0;
  FPaddingLast = FPaddingFragments = false;
  FChannels = FBitsPerSample = 0;
  FSampleRate = FBitrate = 0;
  FFileLength = FSamples = 0;
  FStart = 0;
  FHasComment = false;
  aMetaBlockOther.clear();
  FPicture.clear();
}

void TFLACfile::resetComment() {
  FVendor.clear();
  FTagSize = 0;
  FExists = false;
  for (const TFlacName& n : kNames) (this->*n.Field).clear();
  aExtraFields.clear();
  FPicture.clear();
}

QString* TFLACfile::fieldOf(const QString& upperName) {
  for (const TFlacName& n : kNames)
    if (upperName == QLatin1String(n.Name)) return &(this->*n.Field);
  return nullptr;
}

// With fromFile the ID3v2 tag has already been read from the path and is only stepped over;
// otherwise it is read here, and finding one ends the parse. With parseFields false the fields are
// skipped and just the offsets, blocks and vendor are taken, which is what SaveToFile needs.
bool TFLACfile::readStream(TStream& stream, bool fromFile, bool parseFields) {
  TTagCursor in(stream);
  FFileLength = in.Size();
  if (fromFile) {
    if (FID3v2->Exists()) in.Seek(std::min<std::int64_t>(FID3v2->Size(), in.Size()));
  } else {
    const std::int64_t start = stream.GetPosition();
    FID3v2->ReadFromStream(stream);
    if (FID3v2->Exists()) return false;
    // The ID3v2 reader has moved the stream, so parsing goes back to the position the caller gave.
    in.Seek(std::clamp<std::int64_t>(start, 0, in.Size()));
  }
  FStart = in.Position();
  // These are 4 bytes of signature, 4 of block header and the 34 of STREAMINFO, which the format
  // puts first.
  FHeader = in.Read(42);
  if (FHeader.size() < 42 || !FHeader.startsWith("fLaC")) return false;
  auto b = [&](int i) { return std::uint8_t(FHeader[8 + i]); };
  // The rate has 20 bits, the channel count less one has 3 and the sample size less one has 5,
  // packed without gaps. Bytes 0A C4 42 F0 give 0xAC44 = 44100 Hz, 1 + 1 = 2 channels and 15 + 1 =
  // 16 bits.
  FSampleRate = std::int32_t(b(10)) << 12 | std::int32_t(b(11)) << 4 | b(12) >> 4;
  FChannels = std::uint8_t(((b(12) >> 1) & 7) + 1);
  FBitsPerSample = std::uint8_t(((b(12) & 1) << 4 | b(13) >> 4) + 1);
  FSamples = BigEndian32(FHeader, 8 + 14);
  bool last = std::uint8_t(FHeader[4]) & 0x80;
  // STREAMINFO counts as block 0, so a 0 in FPaddingIndex or FVorbisIndex means that no such block
  // was found.
  for (int index = 1; !last && in.Left() >= 4; ++index) {
    const QByteArray header = in.ReadExact(4);
    const std::uint8_t type = std::uint8_t(header[0]) & 0x7F;
    last = std::uint8_t(header[0]) & 0x80;
    const std::uint32_t length = BigEndian24(header, 1);
    if (length == 0) break;
    if (length > in.Left()) break;  // a block past the end of the file ends the walk
    if (type == 4) {
      FVCOffset = std::int32_t(in.Position());
      FTagSize = std::int32_t(length);
      FVorbisIndex = index;
      FHasComment = true;
      // The whole body is taken first, so a damaged comment throws inside its own cursor, keeps
      // the fields read so far and leaves the outer walk at the next block.
      const QByteArray body = in.ReadExact(length);
      TPointerStream bodyStream(body.constData(), body.size());
      TTagCursor c(bodyStream);
      try {
        FVendor = c.ReadExact(c.U32LE());
        const std::uint32_t count = c.U32LE();
        FExists = count > 0;
        for (std::uint32_t i = 0; i < count && c.Left() >= 4; ++i) {
          const QByteArray field = c.ReadExact(c.U32LE());
          if (!parseFields) continue;
          const qsizetype eq = field.indexOf('=');
          if (eq < 0) continue;
          const QString name = QString::fromLatin1(field.left(eq)).toUpper();
          const QString value = QString::fromUtf8(field.mid(eq + 1));
          QString* known = fieldOf(name);
          // The first value of a name fills its field and repeats go to the extras: ARTIST=A and
          // ARTIST=B give Artist A and an extra B, which a full save writes back.
          if (known && known->isEmpty()) *known = value;
          else aExtraFields.append({name, value});
        }
      } catch (const Exception&) {
      }
    } else if (type == 1 && FPaddingIndex == 0) {
      // Only the first padding block is recorded here; a later one falls to the last branch, sets
      // FPaddingFragments and rules out the in-place patch.
      FPadding = std::int32_t(length);
      FPaddingLast = last;
      FPaddingIndex = index;
      in.Skip(length);
    } else if (type > 6) {
      // With no samples Valid() is false, so a file with a block type above 6 is refused for
      // reading and for saving.
      FSamples = 0;
      break;
    } else {
      if (type == 1) FPaddingFragments = true;
      TMetaData block{header, in.ReadExact(length)};
      if (type == 6 && FPicture.isEmpty()) {
        TPointerStream pictureStream(block.Data.constData(), block.Data.size());
        TTagCursor p(pictureStream);
        try {
          // Picture type, MIME type and description come first, the two texts each after their
          // length; the 16 bytes hold width, height, depth and colour count.
          p.U32BE();
          p.Skip(p.U32BE());
          p.Skip(p.U32BE());
          p.Skip(16);
          FPicture = p.ReadExact(p.U32BE());
        } catch (const Exception&) {
        }
      }
      aMetaBlockOther.append(block);
    }
  }
  if (Valid()) {
    FAudioOffset = std::int32_t(in.Position());
    // A crafted header can claim a length of a few samples for a large file.
    const double rate = std::nearbyint(double(FFileLength - FAudioOffset) / 1000 * 8 / Duration());
    // The rate is in kbit/s: 30000000 audio bytes over 240 seconds give 1000.
    FBitrate = std::int32_t(std::clamp(rate, 0.0, double(std::numeric_limits<std::int32_t>::max())));
  }
  return true;
}

bool TFLACfile::ReadFromFile(const QString& sFile) {
  resetStream();
  resetComment();
  // Comes before readStream, which needs the tag's size to find "fLaC". The file is then opened
  // outside the try, so that error reaches the caller, while a parse error only shows in the
  // result.
  FID3v2->ReadFromFile(sFile);
  TFileStream file(sFile, fmOpenRead | fmShareDenyWrite);
  FFileName = sFile;
  try {
    readStream(file, true, true);
  } catch (const Exception&) {
  }
  FFileName = sFile;
  return Valid();
}

bool TFLACfile::ReadFromStream(TStream& stream) {
  resetStream();
  try {
    readStream(stream, false, true);
  } catch (const Exception&) {
  }
  return Valid() || FID3v2->Exists();
}

double TFLACfile::Ratio() const {
  if (!Valid()) return 0;
  return double(FFileLength) / (double(FSamples) * FChannels * FBitsPerSample / 8) * 100;
}

QString TFLACfile::ChannelMode() const {
  if (!Valid()) return {};
  return FChannels == 1 ? QStringLiteral("Mono") : FChannels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Multi Channel");
}

bool TFLACfile::SaveToFile(const QString& sFile, bool bBasicOnly) {
  // The fields in memory are what is written; the file's blocks and offsets are read anew.
  TFLACfile current(CP_UTF8);
  try {
    current.FID3v2->ReadFromFile(sFile);
    TFileStream file(sFile, fmOpenRead | fmShareDenyWrite);
    current.readStream(file, true, false);
  } catch (const Exception&) {
    return false;
  }
  if (!current.Valid()) return false;

  QByteArray fields;
  std::uint32_t count = 0;
  auto addField = [&](const QString& name, const QString& value) {
    // An empty field leaves no entry, which is how a cleared field vanishes from the file.
    if (value.isEmpty()) return;
    const QByteArray bytes = name.toUtf8() + '=' + value.toUtf8();
    // The length counts the UTF-8 bytes with name and equals sign: TITLE=Abc is stored with length
    // 9.
    fields += LittleEndianBytes(std::uint32_t(bytes.size()), 4) + bytes;
    ++count;
  };
  const int names = bBasicOnly ? kBasicNames : int(std::size(kNames));
  for (int i = 0; i < names; ++i) addField(QLatin1String(kNames[i].Name), this->*kNames[i].Field);
  if (!bBasicOnly)
    for (const auto& [id, value] : aExtraFields)
      if (!id.trimmed().isEmpty()) addField(id, value);
  const QByteArray vendor = FVendor.isEmpty() ? (current.FVendor.isEmpty() ? kDefaultVendor : current.FVendor) : FVendor;
  const QByteArray body = LittleEndianBytes(std::uint32_t(vendor.size()), 4) + vendor + LittleEndianBytes(count, 4) + fields;
  if (body.size() >= (1 << 24)) return false;

  const std::int64_t metaStart = current.FStart + 42;
  const std::int64_t available = current.FAudioOffset - metaStart;  // bytes of all blocks after STREAMINFO
  std::int64_t others = 0, freed = 0;
  QByteArray rebuilt;
  for (const TMetaData& block : current.aMetaBlockOther) {
    if ((std::uint8_t(block.MetaDataBlockHeader[0]) & 0x7F) == 1) {
      freed += 4 + block.Data.size();
      continue;
    }
    QByteArray header = block.MetaDataBlockHeader;
    // The comment and padding are written after these blocks, so none of them may keep the
    // last-block flag.
    header[0] = char(std::uint8_t(header[0]) & 0x7F);
    rebuilt += header + block.Data;
    others += 4 + block.Data.size();
  }
  const bool paddingFollows = current.FPaddingIndex == current.FVorbisIndex + 1 && current.FHasComment &&
                              !current.FPaddingFragments;
  // This is the space left after the kept blocks, the new comment and two 4-byte headers: 8000 -
  // 1000 - 4 - 500 - 4 = 6492. It must be above 0, as readStream ends its walk at a block of
  // length 0.
  const std::int64_t fitPadding = available - others - 4 - body.size() - 4;
  const bool fits = fitPadding > 0 && fitPadding < (1 << 24);
  const bool rebuild = !(paddingFollows && fits);
  bool ok = false;
  try {
    if (!ClearTagFileAttributes(sFile)) return false;
    if (fits) {
      TFileStream file(sFile, fmOpenReadWrite | fmShareDenyWrite);
      QByteArray out;
      std::int64_t at = current.FVCOffset - 4;
      if (rebuild) {
        at = metaStart;
        out += rebuilt;
      }
      // When patching, comment and padding keep their joint size: padding of 4096 and an old
      // comment of 300 with a new one of 350 leave 4046.
      const std::int64_t padding = rebuild ? fitPadding : std::int64_t(current.FPadding) + current.FTagSize - body.size();
      out += blockHeader(4, std::uint32_t(body.size())) + body;
      out += blockHeader((current.FPaddingLast || rebuild) ? 0x81 : 0x01, std::uint32_t(padding));
      // Padding of unchanged size is already in the file, so its header alone is written.
      if (padding != current.FPadding || rebuild) out += QByteArray(qsizetype(padding), '\0');
      file.Seek(at, soBeginning);
      file.WriteBuffer(out.constData(), std::int32_t(out.size()));
      ok = true;
    } else {
      const QString temp = sFile + QLatin1Char('~');
      auto target = CreateExclusiveTagFile(temp);
      if (!target) return false;
      try {
        TFileStream source(sFile, fmOpenRead | fmShareDenyWrite);
        TTagCursor in(source);
        QByteArray head = in.ReadAt(0, metaStart);
        // STREAMINFO may have been the last block, and blocks follow it now. The other branch
        // needs no such step, because having space to fit into means that blocks followed already.
        head[int(current.FStart + 4)] = char(std::uint8_t(head[int(current.FStart + 4)]) & 0x7F);
        // The fresh 4096 bytes of padding let a later, slightly longer comment be written without
        // copying the file.
        QByteArray out = head + rebuilt + blockHeader(4, std::uint32_t(body.size())) + body + blockHeader(0x81, 4096) +
                         QByteArray(4096, '\0');
        target->WriteBuffer(out.constData(), std::int32_t(out.size()));
        CopyTagBytes(in, current.FAudioOffset, in.Size(), *target);
        target.reset();
        ok = ReplaceTagFile(sFile, temp);
      } catch (const Exception&) {
        ok = false;
      }
      if (!ok) {
        target.reset();
        RemoveTagFile(temp);
      }
    }
  } catch (const Exception&) {
    ok = false;
  }
  FExists = ok && count > 0;
  return ok;
}

bool TFLACfile::RemoveFromFile(const QString& sFile) {
  // The file keeps a comment block with the vendor and a count of 0. The fields in memory are gone
  // even when saving fails.
  for (const TFlacName& n : kNames) (this->*n.Field).clear();
  aExtraFields.clear();
  const bool ok = SaveToFile(sFile, false);
  if (ok) FExists = false;
  return ok;
}
