/*
 * Reads the properties and comments of an Ogg Vorbis file and writes the comments back. The
 * private read checks the identification header on the first page, takes the comments from the
 * second, and finds the last page for the sample count. SaveTag runs the same read on a second
 * object to learn the page layout, builds one replacement page in memory, and swaps in a temporary
 * copy of the file. The public text fields are thus both the result of reading and the input for
 * saving.
 */
#include "playlist/tags/OggVorbis.h"
#include <array>
#include <cmath>
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/Id3v2Frames.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/TagFiles.h"
#include "platform/vcl/SysUtils.h"
#include "playlist/tags/TagText.h"

namespace {
// The position in this list is the index into fields in read and values in SaveTag, so the order
// must match in all three. PERFORMER and DESCRIPTION serve as substitutes when ARTIST or COMMENT
// is empty.
const char* const kNames[9] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT", "PERFORMER", "DESCRIPTION"};
// Limits the bytes kept of a comment entry, so that a long one, such as an embedded picture, is
// not loaded whole.
constexpr int kFieldCap = 250;

const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      // Works from the highest bit down, as Ogg's checksum requires. Entry 1 shifts its bit to the
      // top in seven rounds and becomes 04C11DB7 in the eighth.
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

const std::pair<const char*, const char*> kEncoders[] = {
    {"Xiphophorus libVorbis I 20000508", "1.0 beta 1 or beta 2"},
    {"Xiphophorus libVorbis I 20001031", "1.0 beta 3"},
    {"Xiphophorus libVorbis I 20010225", "1.0 beta 4"},
    {"Xiphophorus libVorbis I 20010615", "1.0 rc1"},
    {"Xiphophorus libVorbis I 20010813", "1.0 rc2"},
    {"Xiphophorus libVorbis I 20010816 (gtune 1)", "1.0 RC2 GT1"},
    {"Xiphophorus libVorbis I 20011014 (GTune 2)", "1.0 RC2 GT2"},
    {"Xiphophorus libVorbis I 20011217", "1.0 rc3"},
    {"Xiphophorus libVorbis I 20011231", "1.0 rc3"},
    {"Xiph.Org libVorbis I 20020717", "1.0"},
    {"Xiph.Org/Sjeng.Org libVorbis I 20020717 (GTune 3, beta 1)", "1.0 GT3b1"},
    {"Xiph.Org libVorbis I 20030308", "Post 1.0 CVS"},
    {"Xiph.Org libVorbis I 20030909 (1.0.1)", "1.0.1"},
    {"Xiph.Org libVorbis I 20030909", "1.0.1"},
    {"Xiph.Org/Sjeng.Org libVorbis I 20030909 (GTune 3, beta 2) EXPERIMENTAL", "Experimental GT3b2"},
    {"Xiph.Org libVorbis I 20031230 (1.0.1)", "Post 1.0.1 CVS"},
    {"Xiph.Org/Sjeng.Org libVorbis I 20031230 (GTune 3, beta 2)", "GT3b2"},
    {"AO; aoTuV b2 [20040420]  (based on Xiph.Org's 1.0.1)", "1.0.1 aoTuV beta 2"},
    {"Xiph.Org libVorbis I 20040629", "1.1"},
    {"Xiph.Org libVorbis I 20040920", "1.1 with impulse_trigger_profile"},
    {"AO; aoTuV b3 [20041120] (based on Xiph.Org's libVorbis)", "1.1 aoTuV beta 3"}};
}  // namespace

// Starts at zero and does not invert the result, unlike the CRC-32 of zip files. The four checksum
// bytes of the page must be zero on entry.
std::uint32_t OggPageCrc(const QByteArray& page) {
  const auto& table = crcTable();
  std::uint32_t crc = 0;
  for (char c : page) crc = (crc << 8) ^ table[((crc >> 24) ^ std::uint8_t(c)) & 0xFF];
  return crc;
}

void TOggVorbis::reset() {
  FFileSize = 0;
  FChannelModeID = 0;
  FSampleRate = 0;
  FBitRateNominal = 0;
  FSamples = 0;
  FID3v2Size = 0;
  for (QString* s : {&Title, &Artist, &Album, &Date, &Genre, &Comment, &Vendor}) s->clear();
  Track = 0;
}

// Returns false when the signatures do not match. An exception while reading ends the work early,
// but the fields gathered so far are still assigned and the result is true. SaveTag passes a
// layout to learn where the comment page and its parts lie.
bool TOggVorbis::read(TStream& stream, bool roundBitRate, TLayout* layout) {
  reset();
  QString fields[9];
  QString vendor;
  TTagCursor in(stream);
  try {
    const std::int64_t size = in.Size();
    FFileSize = std::int32_t(std::min<std::int64_t>(size, INT32_MAX));
    const QByteArray id3 = in.ReadAt(0, 10);
    std::int64_t tagSize = id3.startsWith("ID3") && id3.size() == 10 ? Id3v2TagSize(id3) : 0;
    // A tag that claims to be larger than the file is ignored, and the search for the first page
    // starts at 0.
    if (tagSize > size) tagSize = 0;
    FID3v2Size = std::int32_t(tagSize);
    const QByteArray first = in.ReadAt(tagSize, 27);
    if (first.size() < 27 || !first.startsWith("OggS")) return false;
    // Byte 26 counts the lacing bytes between page header and data; with one of them the data
    // starts 28 bytes into the page.
    in.Seek(tagSize + 27 + std::uint8_t(first[26]));
    const QByteArray ident = in.ReadExact(30);
    if (ident[0] != '\1' || ident.mid(1, 6) != "vorbis") return false;
    // The identification packet is 30 bytes long and ends its page, so the second page begins
    // here.
    const std::int64_t secondAt = in.Position();
    const QByteArray second = in.Read(27);
    if (second.size() == 27 && second.startsWith("OggS")) {
      const int segments = std::uint8_t(second[26]);
      const QByteArray lacing = in.Read(segments);
      const std::int64_t dataStart = secondAt + 27 + segments;
      if (layout) {
        layout->SPagePos = secondAt;
        layout->DataStart = dataStart;
        layout->SecondPageHeader = second + lacing;
      }
      if (in.ReadAt(dataStart, 7) == QByteArray("\3vorbis", 7)) {
        auto entry = [&]() {
          const std::uint32_t length = in.U32LE();
          // A length beyond the end of the stream stops the reading through the handler below;
          // entries read before it are kept.
          if (length > in.Left()) throw EReadError(QStringLiteral("Stream read error"));
          const QByteArray bytes = in.Read(std::min<std::int64_t>(length, kFieldCap));
          // The next entry starts after the full length: of 1000 bytes 250 are kept and 750
          // skipped.
          in.Skip(std::int64_t(length) - bytes.size());
          return bytes;
        };
        vendor = AnsiToTagText(FCodePage, entry());
        const std::uint32_t count = in.U32LE();
        // The stated count is not relied on alone; the loop also ends when too few bytes are left
        // for another length.
        for (std::uint32_t i = 0; i < count && in.Left() >= 4; ++i) {
          const QByteArray field = TrimTagBytes(entry());
          const qsizetype eq = field.indexOf('=');
          if (eq < 0) {
            if (vendor.isEmpty()) vendor = AnsiToTagText(FCodePage, field);
            continue;
          }
          // Field names ignore case, so Title= matches too. When a name occurs twice, the later
          // value replaces the earlier one.
          const QByteArray name = field.left(eq).toUpper();
          for (int k = 0; k < 9; ++k)
            if (name == kNames[k]) fields[k] = Trim(QString::fromUtf8(field.mid(eq + 1)));
        }
        // Set once all entries have been read; SaveTag refuses to write when it is still 0.
        if (layout) layout->TagEndPos = in.Position();
      }
    }
    // The last page: searched backwards in overlapping windows from the end.
    for (int i = 1; i <= 50; ++i) {
      // Windows of 251 bytes move back by 241, so a mark that crosses a window's edge is seen
      // whole in the next one. Fifty of them cover the last 241 * 50 + 10 = 12,060 bytes.
      const std::int64_t at = size - 241 * i - 10;
      if (at < 0) break;
      const QByteArray window = in.ReadAt(at, 251);
      bool found = false;
      for (int k = std::min<int>(241, int(window.size()) - 4); k >= 0; --k)
        if (window.mid(k, 4) == "OggS") {
          const QByteArray page = in.ReadAt(at + k, 27);
          // The page's granule position, which for Vorbis counts samples; its low 32 bits are
          // used.
          if (page.size() == 27) FSamples = LittleEndian32(page, 6);
          found = true;
          break;
        }
      if (found) break;
    }
    FChannelModeID = std::uint8_t(ident[11]);
    FSampleRate = std::int32_t(LittleEndian32(ident, 12));
    const std::int32_t nominal = std::int32_t(LittleEndian32(ident, 20));
    // 127,999 bit/s becomes 128 when rounded, as for streams, and 127 when cut, as for files.
    FBitRateNominal = std::uint16_t(roundBitRate ? std::lround(nominal / 1000.0) : nominal / 1000);
  } catch (const Exception&) {
  }
  Title = fields[0];
  Artist = fields[1].isEmpty() ? fields[7] : fields[1];
  Album = fields[2];
  Track = std::uint16_t(TrackNumberOf(fields[3]));
  Date = fields[4];
  Genre = fields[5];
  Comment = fields[6].isEmpty() ? fields[8] : fields[6];
  Vendor = vendor;
  return true;
}

bool TOggVorbis::ReadFromFile(const QString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  return read(file, false, nullptr);
}

bool TOggVorbis::ReadFromStream(TStream& stream) { return read(stream, true, nullptr); }

QString TOggVorbis::ChannelMode() const {
  if (FChannelModeID == 0) return QStringLiteral("Unknown");
  return FChannelModeID == 1 ? QStringLiteral("Mono") : FChannelModeID == 2 ? QStringLiteral("Stereo") : QStringLiteral("Multichannel");
}

// The sample count gives the exact length. Without it the nominal rate gives an estimate:
// 1,600,000 bytes at 128 in stereo come to 100 seconds.
double TOggVorbis::Duration() const {
  if (FSamples > 0 && FSampleRate > 0) return double(FSamples) / FSampleRate;
  if (FBitRateNominal != 0 && FChannelModeID != 0)
    return double(FFileSize - FID3v2Size) / FBitRateNominal / FChannelModeID / 125 * 2;
  return 0;
}

std::int32_t TOggVorbis::BitRate() const {
  const double duration = Duration();
  // One kbit/s is 125 bytes a second, so 1,600,000 bytes in 100 seconds are 128.
  return duration <= 0 ? 0 : std::int32_t(std::lround(double(FFileSize - FID3v2Size) / duration / 125));
}

bool TOggVorbis::Valid() const {
  return (FChannelModeID == 1 || FChannelModeID == 2 || FChannelModeID == 6) && FSampleRate >= 1 && Duration() > 0.1 &&
         BitRate() != 0;
}

double TOggVorbis::Ratio() const {
  if (!Valid()) return 0;
  // The size in percent of the same audio as 16-bit PCM with a 44-byte WAV header.
  return double(FFileSize) / (double(FChannelModeID) * 16 / 8 * FSamples + 44) * 100;
}

QString TOggVorbis::Encoder() const {
  // The whole vendor string has to match; an unlisted one is shown as it stands.
  for (const auto& [vendor, name] : kEncoders)
    if (Vendor == QLatin1String(vendor)) return QString::fromLatin1(name);
  return Vendor;
}

// Vendor is kept, and the other fields stay empty in memory even when saving fails.
bool TOggVorbis::ClearTag(const QString& FileName) {
  for (QString* s : {&Title, &Artist, &Album, &Date, &Genre, &Comment}) s->clear();
  Track = 0;
  return SaveTag(FileName);
}

// Everything that can be checked is checked before the disk is written to, so an unsuitable layout
// returns false with the file unchanged. Since one page replaces one page, the following pages
// keep their sequence numbers and checksums and are copied as they are.
bool TOggVorbis::SaveTag(const QString& FileName) {
  TLayout layout;
  QByteArray page;
  std::int64_t pageEnd = 0;
  {
    // Reading resets the public fields, so a separate object does it and the values to be saved
    // survive here.
    TOggVorbis current(FCodePage);
    try {
      TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
      if (!current.read(file, false, &layout) || layout.TagEndPos == 0) return false;
      const QByteArray& header = layout.SecondPageHeader;
      const int segments = std::uint8_t(header[26]);
      if (header.size() != 27 + segments) return false;
      // The comment packet must end on this page; one that runs on cannot be relaced here.
      std::int64_t packet = 0;
      int used = 0;
      // A packet's length is the sum of its lacing values up to the first below 255: 255, 255, 40
      // make 550 bytes.
      while (used < segments) {
        const int value = std::uint8_t(header[27 + used++]);
        packet += value;
        if (value < 255) break;
      }
      // Using up all segments is not enough to refuse, as a packet may end with the page's last
      // segment; a final 255 means that it continues.
      if (used == segments && std::uint8_t(header[27 + segments - 1]) == 255) return false;
      std::int64_t pageData = 0;
      for (int i = 0; i < segments; ++i) pageData += std::uint8_t(header[27 + i]);
      pageEnd = layout.DataStart + pageData;
      // The comments were read without regard to the packet's end, so a list that ran past it is
      // refused here.
      if (layout.TagEndPos > layout.DataStart + packet) return false;

      QByteArray data("\3vorbis", 7);
      const QByteArray vendor = TagTextToAnsi(FCodePage, Vendor.isEmpty() ? current.Vendor : Vendor);
      data += LittleEndianBytes(std::uint32_t(vendor.size()), 4) + vendor;
      // The two empty values at the end keep PERFORMER and DESCRIPTION from being written, because
      // read has already merged them into artist and comment.
      const QString values[9] = {Title.trimmed(), Artist.trimmed(), Album.trimmed(),
                                 Track == 0 ? QString() : QString::number(Track), Date.trimmed(), Genre.trimmed(),
                                 Comment.trimmed(), QString(), QString()};
      QByteArray fields;
      std::uint32_t count = 0;
      for (int k = 0; k < 9; ++k) {
        if (values[k].isEmpty()) continue;
        const QByteArray bytes = QByteArray(kNames[k]) + '=' + values[k].toUtf8();
        fields += LittleEndianBytes(std::uint32_t(bytes.size()), 4) + bytes;
        ++count;
      }
      data += LittleEndianBytes(count, 4) + fields;
      // Bytes behind the comments, such as the framing bit, stay in the packet. With 100 bytes of
      // which 60 were parsed, 90 new ones make 130.
      const std::int64_t newPacket = packet - (layout.TagEndPos - layout.DataStart) + data.size();
      QByteArray lacing(qsizetype(newPacket / 255), '\xFF');
      // The closing value is needed even when it is 0: 510 bytes are laced as 255, 255, 0, since a
      // last 255 would announce a continuation.
      lacing += char(newPacket % 255);
      // The lacing of the packets that share the page, normally the setup header, follows
      // unchanged.
      lacing += header.mid(27 + used);
      // The segment count is a single byte, so a comment list too long for one page is refused.
      if (lacing.size() > 255) return false;
      TTagCursor in(file);
      QByteArray newHeader = header.left(27);
      newHeader[26] = char(lacing.size());
      // The checksum covers the whole page with its own four bytes at zero, so they are cleared
      // before the page is put together and filled in last.
      newHeader.replace(22, 4, QByteArray(4, '\0'));
      page = newHeader + lacing + data + in.ReadAt(layout.TagEndPos, pageEnd - layout.TagEndPos);
      page.replace(22, 4, LittleEndianBytes(OggPageCrc(page), 4));
    } catch (const Exception&) {
      return false;
    }
  }
  const QString temp = FileName + QLatin1Char('~');
  if (!ClearTagFileAttributes(FileName)) return false;
  auto target = CreateExclusiveTagFile(temp);
  // The temporary file was not created by this call, so it is not removed either.
  if (!target) return false;
  bool ok = false;
  try {
    TFileStream source(FileName, fmOpenRead | fmShareDenyWrite);
    TTagCursor in(source);
    CopyTagBytes(in, 0, layout.SPagePos, *target);
    target->WriteBuffer(page.constData(), std::int32_t(page.size()));
    CopyTagBytes(in, pageEnd, in.Size(), *target);
    // Closes the finished copy before it takes the place of the original.
    target.reset();
    ok = ReplaceTagFile(FileName, temp);
  } catch (const Exception&) {
  }
  if (!ok) {
    // After a failure during copying the handle is still open and has to go before the file can be
    // removed.
    target.reset();
    RemoveTagFile(temp);
  }
  return ok;
}
