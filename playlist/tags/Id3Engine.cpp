/*
 * Edits the ID3v2 tag of an open file in memory and writes it back on request. SetActive opens the
 * file, and readTag finds the tag, loads its header and has the frame collection parse the frames;
 * without an ID3v2 tag the fields come from an ID3v1 record. Getters and setters then work on the
 * frames alone, and nothing reaches the file before Commit or Erase. Commit overwrites the old tag
 * or rebuilds the file when the new one is larger. FTagPosition and FTotalTagSize mark the old tag
 * in the file, so they must be updated after a write.
 */
#include "playlist/tags/Id3Engine.h"
#include <zlib.h>
#include <QFile>
#include <thread>
#include "playlist/tags/Id3v2Frames.h"
#include "playlist/tags/TagCursor.h"
#include "playlist/tags/TagFiles.h"
#include "platform/vcl/SysUtils.h"
#include "playlist/tags/TagText.h"

namespace {
// A compressed frame never inflates beyond this (a frame of a few bytes can claim gigabytes).
constexpr qsizetype kMaxInflatedFrame = 16 << 20;
// Nor do a tag's frames together beyond a few times the tag's own size (a tag of many small
// frames could otherwise claim the per-frame limit for each), and never beyond this.
constexpr std::int64_t kInflatedPerTagByte = 4;
// The product is held between 1 MiB and 48 MiB: a 100 KiB tag may inflate to 1 MiB in all, a 5 MiB
// one to 20 MiB and a 20 MiB one to 48 MiB.
constexpr std::int64_t kMinInflatedTag = 1 << 20, kMaxInflatedTag = 48 << 20;

// Inflates in steps of 16 KiB and gives up once the output passes limit, so it holds at most one
// step more than that. After false, out may contain a partial result that the caller must drop.
bool inflateCapped(const QByteArray& in, QByteArray& out, qsizetype limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
  z.avail_in = uInt(in.size());
  out.clear();
  char buffer[1 << 14];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    if (out.size() > limit || (result == Z_BUF_ERROR && z.avail_in == 0)) break;
  }
  inflateEnd(&z);
  // Only data that reached the end of its zlib stream counts; a truncated frame stops earlier and
  // fails.
  return result == Z_STREAM_END && out.size() <= limit;
}

QByteArray deflateBest(const QByteArray& in) {
  // compressBound gives the largest possible result, so one call has room enough; the array is
  // then cut to the real size.
  uLongf size = compressBound(uLong(in.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.constData()),
                uLong(in.size()), Z_BEST_COMPRESSION) != Z_OK)
    return in;
  out.resize(qsizetype(size));
  return out;
}

// A zero byte fails here, which is how LoadFromStream recognises the padding after the last frame.
bool frameIdChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Fills a shorter id with zeros: TT2 is held as these three letters and a zero byte, and
// UpToZeroName gives TT2 back.
QByteArray fourCharacters(const QByteArray& name) {
  QByteArray id = name.left(4);
  id.resize(4, '\0');
  return id;
}

// Text to the next zero from pos (which moves past the zero); empty when the first byte is zero.
QByteArray toZero(const QByteArray& b, qsizetype& pos) {
  // Without a zero the rest is taken and pos ends at the size, so further calls give empty texts.
  const qsizetype end = b.indexOf('\0', pos);
  const qsizetype stop = end < 0 ? b.size() : end;
  const QByteArray text = b.mid(pos, stop - pos);
  pos = std::min(stop + 1, b.size());
  return text;
}

// Takes the stream from its start, wherever the caller left it, and leaves it at the end.
QByteArray allBytes(TStream& stream) {
  const std::int64_t size = stream.GetSize();
  QByteArray bytes(qsizetype(std::max<std::int64_t>(size, 0)), Qt::Uninitialized);
  stream.SetPosition(0);
  if (!bytes.isEmpty()) stream.ReadBuffer(bytes.data(), std::int32_t(bytes.size()));
  return bytes;
}

// Replaces the content and rewinds, so the caller can read from the first byte at once.
void setStream(TMemoryStream& stream, const QByteArray& bytes) {
  stream.Clear();
  if (!bytes.isEmpty()) stream.WriteBuffer(bytes.constData(), std::int32_t(bytes.size()));
  stream.SetPosition(0);
}
}  // namespace

// ---- frame items ----

QByteArray TID3Frames_Item::UpToZeroName() const { return UpToZero(FName); }

void TID3Frames_Item::SetName(const QString& value) {
  // A name of fewer than four characters is ignored, and a longer one is cut to four.
  if (value.size() > 3) FName = value.toLatin1().left(4);
}

void TID3Frames_Item::Assign(const TID3Frames_Item& s) {
  FCompress = s.FCompress;
  FDLI = s.FDLI;
  FEncrypted = s.FEncrypted;
  FGrouping = s.FGrouping;
  FEncryptionID = s.FEncryptionID;
  FGroupID = s.FGroupID;
  FName = s.FName;
  FData = s.FData;
  FileAlterDiscardable = s.FileAlterDiscardable;
  ReadOnly = s.ReadOnly;
  TagAlterDiscardable = s.TagAlterDiscardable;
  UnSynchronisation = s.UnSynchronisation;
}

QString TID3Frames_Item::GetDisplayName() const {
  const QByteArray id = UpToZeroName();
  // An item without a name shows the class name, and one with an id not in the list shows the id
  // itself.
  if (id.isEmpty()) return QStringLiteral("TID3Frames_Item");
  for (const auto& [name, description] : ID3FrameDescriptions())
    if (name == id) return description;
  return QString::fromLatin1(id);
}

// The first data byte is the text encoding and is skipped; the text ends at the first zero after
// it.
QString TID3Frames_Item::AsText(UINT codePage) const { return Trim(AnsiToTagText(codePage, UpToZero(FData.mid(1)))); }

void TID3Frames_Item::SetAsText(UINT codePage, const QString& text) { FData = '\0' + TagTextToAnsi(codePage, text); }

// ---- frame collection ----

TID3Frames_Item& TID3Frames::Add() {
  // Each item is a heap object of its own, so a reference handed out stays valid while more items
  // are added.
  FItems.push_back(std::make_unique<TID3Frames_Item>(this));
  return *FItems.back();
}

// Gives the first frame of that id, or null. Ids that may repeat, such as COMM, are therefore
// searched by index in the engine's own loops.
TID3Frames_Item* TID3Frames::Frame(const QByteArray& FrameName) {
  for (auto& item : FItems)
    if (item->UpToZeroName() == FrameName) return item.get();
  return nullptr;
}

void TID3Frames::Assign(const TID3Frames& source) {
  FItems.clear();
  for (const auto& item : source.FItems) Add().Assign(*item);
}

// The argument remaining is the size of the frame area. The result is what is left of it after the
// last frame, which readTag takes as the padding.
std::int64_t TID3Frames::LoadFromStream(TStream& Stream, std::int64_t remaining) {
  Clear();
  const int version = FOwner->FHeader.VersionNumber;
  TTagCursor in(Stream);
  in.Seek(std::clamp<std::int64_t>(Stream.GetPosition(), 0, in.Size()));
  std::int64_t inflateBudget = std::clamp(remaining * kInflatedPerTagByte, kMinInflatedTag, kMaxInflatedTag);
  while (remaining > 0) {
    const int idLength = version <= 2 ? 3 : 4;
    // Version 2.2 headers have a 3-byte id and a 3-byte size; later ones have 4 and 4 and two flag
    // bytes.
    const int headerLength = version <= 2 ? 6 : 10;
    if (remaining < headerLength || in.Left() < headerLength) break;
    const QByteArray header = in.ReadExact(headerLength);
    const QByteArray id = header.left(idLength);
    bool valid = true;
    for (char c : id) valid = valid && frameIdChar(c);
    if (!valid) {
      // These bytes are no frame, so the cursor goes back to where they start.
      in.Seek(in.Position() - headerLength);
      break;
    }
    TID3Frames_Item& item = Add();
    item.FName = fourCharacters(id);
    std::int64_t size = 0;
    int extra = 0;
    if (version <= 2) {
      size = BigEndian24(header, 3);
    } else {
      // Version 2.4 sizes are syncsafe, 2.3 sizes plain.
      size = version == 4 ? SyncSafe32(header, 4) : BigEndian32(header, 4);
      const std::uint8_t status = std::uint8_t(header[8]), format = std::uint8_t(header[9]);
      if (version == 3) {
        item.TagAlterDiscardable = status & 0x80;
        item.FileAlterDiscardable = status & 0x40;
        item.ReadOnly = status & 0x20;
        // In version 2.3 a compressed frame also carries its inflated size in 4 bytes, so one flag
        // sets both members.
        item.FCompress = item.FDLI = format & 0x80;
        item.FEncrypted = format & 0x40;
        item.FGrouping = format & 0x20;
        if (item.FCompress) extra += 4;
        if (item.FEncrypted) item.FEncryptionID = 0, extra += 1;
        if (item.FGrouping) extra += 1;
        // The read is bounded by the stated size, so a frame too short for its flags gives fewer
        // bytes, and the missing ids become 0.
        const QByteArray extras = in.Read(std::min<std::int64_t>(extra, size));
        // Steps over the stated inflated size. It is not relied on: the limit for inflating comes
        // from the constants and the budget.
        int at = item.FCompress ? 4 : 0;
        if (item.FEncrypted) item.FEncryptionID = std::uint8_t(at < extras.size() ? extras[at++] : 0);
        if (item.FGrouping) item.FGroupID = std::uint8_t(at < extras.size() ? extras[at++] : 0);
      } else {
        item.TagAlterDiscardable = status & 0x40;
        item.FileAlterDiscardable = status & 0x20;
        item.ReadOnly = status & 0x10;
        item.FGrouping = format & 0x40;
        item.FCompress = format & 0x08;
        item.FEncrypted = format & 0x04;
        item.UnSynchronisation = format & 0x02;
        item.FDLI = format & 0x01;
        // Version 2.4 has a separate flag for the length field and puts the ids before it. The 4
        // length bytes are read past but not used.
        extra = (item.FGrouping ? 1 : 0) + (item.FEncrypted ? 1 : 0) + (item.FDLI ? 4 : 0);
        const QByteArray extras = in.Read(std::min<std::int64_t>(extra, size));
        int at = 0;
        if (item.FGrouping) item.FGroupID = std::uint8_t(at < extras.size() ? extras[at++] : 0);
        if (item.FEncrypted) item.FEncryptionID = std::uint8_t(at < extras.size() ? extras[at++] : 0);
      }
    }
    // The group, method and length bytes are part of the stated size.
    const std::int64_t body = std::clamp<std::int64_t>(size - extra, 0, std::min(in.Left(), remaining));
    // A frame that claims more than the stream or tag has left gets the bytes that are there. With
    // a size of 200 and 5 extra bytes, 195 are read.
    item.FData = in.ReadExact(body);
    // Decryption comes before inflating, the reverse of the order in SaveToStream. A frame still
    // marked as encrypted afterwards is left compressed.
    if (item.FEncrypted && FOwner->OnFrameDecrypt) FOwner->OnFrameDecrypt(item, item.FData);
    if (item.FCompress && !item.FEncrypted) {
      QByteArray inflated;
      if (inflateCapped(item.FData, inflated, qsizetype(std::min<std::int64_t>(kMaxInflatedFrame, inflateBudget)))) {
        // Each inflated frame uses up the tag's budget, so later frames may get a lower limit than
        // the per-frame one.
        inflateBudget -= inflated.size();
        item.FData = inflated;
      } else {
        // This destroys the object that item refers to, so nothing after it in this round may use
        // item.
        FItems.pop_back();  // an unreadable or oversized compressed frame is dropped
      }
    }
    // Counts the size the header stated, so a dropped frame is accounted for too: 1000 left, less
    // 10 and 200, gives 790. An overlong size takes the value below 0, which ends the loop and is
    // returned as 0.
    remaining -= headerLength + std::max<std::int64_t>(size, extra);
    if (in.Left() == 0) break;
  }
  Stream.Seek(in.Position(), soBeginning);
  return std::max<std::int64_t>(remaining, 0);
}

// Writes the frames alone, in collection order and in the layout of the header's version; the
// tag's size, padding and footer are added by Commit.
void TID3Frames::SaveToStream(TStream& Stream) {
  const int version = FOwner->FHeader.VersionNumber;
  for (auto& itemPtr : FItems) {
    TID3Frames_Item& item = *itemPtr;
    QByteArray buffer = item.FData;
    // Works on a copy, so FData stays uncompressed in memory and the tag can be edited and saved
    // again.
    if (item.FCompress) buffer = deflateBest(buffer);
    if (item.FEncrypted && FOwner->OnFrameEncrypt) FOwner->OnFrameEncrypt(item, buffer);
    QByteArray out;
    if (version <= 2) {
      out = item.FName.left(3) + BigEndianBytes(std::uint32_t(buffer.size()), 3) + buffer;
    } else {
      QByteArray extras;
      std::uint8_t status = 0, format = 0;
      if (version == 3) {
        status = std::uint8_t((item.TagAlterDiscardable ? 0x80 : 0) | (item.FileAlterDiscardable ? 0x40 : 0) |
                              (item.ReadOnly ? 0x20 : 0));
        format = std::uint8_t((item.FCompress ? 0x80 : 0) | (item.FEncrypted ? 0x40 : 0) | (item.FGrouping ? 0x20 : 0));
        // This is the size before compression, so it comes from FData and not from buffer.
        if (item.FCompress) extras += BigEndianBytes(std::uint32_t(item.FData.size()), 4);
        if (item.FEncrypted) extras += char(item.FEncryptionID);
        if (item.FGrouping) extras += char(item.FGroupID);
      } else {
        status = std::uint8_t((item.TagAlterDiscardable ? 0x40 : 0) | (item.FileAlterDiscardable ? 0x20 : 0) |
                              (item.ReadOnly ? 0x10 : 0));
        format = std::uint8_t((item.FGrouping ? 0x40 : 0) | (item.FCompress ? 0x08 : 0) | (item.FEncrypted ? 0x04 : 0) |
                              (item.UnSynchronisation ? 0x02 : 0) | (item.FDLI ? 0x01 : 0));
        // The group id stands before the encryption id here and after it in version 2.3;
        // LoadFromStream reads them in the same two orders.
        if (item.FGrouping) extras += char(item.FGroupID);
        if (item.FEncrypted) extras += char(item.FEncryptionID);
        if (item.FDLI) extras += SyncSafeBytes(std::uint32_t(item.FData.size()));
      }
      // Includes the extra bytes, which LoadFromStream subtracts again. A size of 200 is written
      // as 00 00 01 48 in version 2.4, with 7 bits to a byte, and as 00 00 00 C8 in 2.3.
      const std::uint32_t size = std::uint32_t(extras.size() + buffer.size());
      out = fourCharacters(item.FName) + (version == 4 ? SyncSafeBytes(size) : BigEndianBytes(size, 4)) + char(status) +
            char(format) + extras + buffer;
    }
    Stream.WriteBuffer(out.constData(), std::int32_t(out.size()));
  }
}

// ---- engine ----

TID3Engine::TID3Engine(UINT codePage) : FCodePage(codePage), FFrames(this) {}

TID3Engine::~TID3Engine() = default;

QByteArray TID3Engine::ansi(const QString& text) const { return TagTextToAnsi(FCodePage, text); }
QString TID3Engine::fromAnsi(const QByteArray& bytes) const { return AnsiToTagText(FCodePage, bytes); }

// Leaves the file name and the stream alone, because readTag calls this on an open file.
void TID3Engine::clearState() {
  FHeader.Clear();
  FFrames.Clear();
  FPadding = 0;
  FTotalTagSize = 0;
  FTagPosition = 0;
}

// Asking for the present state does nothing. A missing file leaves the engine inactive without an
// error, so a caller has to check Active() afterwards; an error on opening an existing file
// reaches the caller.
void TID3Engine::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    if (!QFile::exists(FFilename)) return;
    FFileStream = std::make_unique<TFileStream>(FFilename, fmOpenReadWrite | fmShareDenyNone);
    readTag();
    // Called after readTag, so the handler finds the frames already loaded.
    if (OnFileOpen) OnFileOpen();
  } else {
    FFileStream.reset();
    clearState();
    if (OnFileClose) OnFileClose();
  }
}

// Leaves FTagPosition at the 0 set by clearState unless the search, which runs only with
// FullID3TagSeek, finds a header further on.
void TID3Engine::findTag() {
  TTagCursor in(*FFileStream);
  const QByteArray head = in.ReadAt(0, 4);
  if (head.size() == 4 && head.startsWith("ID3") && std::uint8_t(head[3]) <= 4) return;
  if (!FullID3TagSeek) return;
  // Blocks overlap by three bytes so that a header across two blocks is found.
  for (std::int64_t at = 0; at < in.Size(); at += 4096 - 3) {
    // An "ID3" in the last three bytes has no version byte in view and is left to the next block:
    // one at offset 4093 is found as the first bytes of the block that starts there.
    const QByteArray block = in.ReadAt(at, 4096);
    for (qsizetype i = block.indexOf("ID3"); i >= 0; i = block.indexOf("ID3", i + 1))
      if (i + 3 < block.size() && std::uint8_t(block[i + 3]) <= 4) {
        FTagPosition = std::uint32_t(at + i);
        return;
      }
    if (block.size() < 4096) break;
  }
}

// The steps depend on each other: the position must be known before the header is loaded, and the
// frame parser needs the header's version and size.
void TID3Engine::readTag() {
  clearState();
  findTag();
  FFileStream->Seek(FTagPosition, soBeginning);
  if (FHeader.LoadFromStream(*FFileStream)) {
    FPadding = std::int32_t(FFrames.LoadFromStream(*FFileStream, std::int64_t(FHeader.TagSize) - FHeader.ExtendedHeaderSize));
    // The format allows no padding in a tag with a footer.
    if (FHeader.FooterPresent) FPadding = 0;
    // The stated size leaves out the 10-byte header and footer, so 1250 means 1260 bytes, or 1270
    // with a footer. The sum is then cut at the end of the file, so that a rewrite does not skip
    // past it.
    const std::int64_t total = 10 + std::int64_t(FHeader.TagSize) + (FHeader.FooterPresent ? 10 : 0);
    FTotalTagSize = std::uint32_t(std::min<std::int64_t>(total, FFileStream->GetSize() - FTagPosition));
  } else {
    FHeader.Clear();
    importID3v1();
    // A size of 0 tells Commit that there is no old tag to replace, so the new one is inserted
    // before the file's content.
    FTotalTagSize = 0;
  }
  if (OnReadTag) OnReadTag();
}

// Fills the frames from the 128-byte record at the file's end, in memory only. A shorter file or
// one without "TAG" there leaves the tag empty.
void TID3Engine::importID3v1() {
  TTagCursor in(*FFileStream);
  if (in.Size() < 128) return;
  const QByteArray tag = in.ReadAt(in.Size() - 128, 128);
  if (!tag.startsWith("TAG")) return;
  auto field = [&](int offset, int width) { return Trim(fromAnsi(UpToZero(tag.mid(offset, width)))); };
  SetTitle(field(3, 30));
  SetArtist(field(33, 30));
  SetAlbum(field(63, 30));
  SetYear(field(93, 4));
  // The comment is read with 29 bytes, from 97 to 125, because byte 126 is taken as the track.
  AddComment("ENG", QStringLiteral("MAIN"), field(97, 29));
  SetTrack(QString::number(std::uint8_t(tag[126])));
  // Numbers from 80 up, among them the 255 that stands for no genre, leave the genre unset.
  if (std::uint8_t(tag[127]) < 80) SetGenre(ID3EngineGenre(std::uint8_t(tag[127])));
  FHeader.ExtendedHeaderPresent = true;
  FHeader.ExtendedHeader.TagIsAnUpdate = true;
  // Commit will leave this much room behind the frames of the new tag.
  FPadding = 250;
}

// Drops unsaved changes by reading the tag from the file again.
void TID3Engine::Rollback() {
  if (Active()) readTag();
}

void TID3Engine::reopen() { FFileStream = std::make_unique<TFileStream>(FFilename, fmOpenReadWrite | fmShareDenyNone); }

// The file rebuilt through "~" as prefix + its bytes outside [skipFrom, skipTo).
bool TID3Engine::rewriteFile(const QByteArray& prefix, std::int64_t skipFrom, std::int64_t skipTo) {
  const QString temp = FFilename + QLatin1Char('~');
  auto target = CreateExclusiveTagFile(temp);
  if (!target) return false;
  bool ok = false;
  try {
    // The original is only read while the copy is being built, so a failure up to that point costs
    // just the temporary file.
    target->WriteBuffer(prefix.constData(), std::int32_t(prefix.size()));
    TTagCursor in(*FFileStream);
    CopyTagBytes(in, 0, skipFrom, *target);
    CopyTagBytes(in, skipTo, in.Size(), *target);
    target.reset();
    // Both streams are closed before the replacement, since an open handle can block it on
    // Windows.
    FFileStream.reset();
    ClearTagFileAttributes(FFilename);
    ok = ReplaceTagFile(FFilename, temp);
  } catch (const Exception&) {
  }
  if (!ok) {
    target.reset();
    RemoveTagFile(temp);
  }
  // Runs after success and failure alike, so the engine has an open stream again for the next
  // call.
  if (!FFileStream) reopen();
  return ok;
}

void TID3Engine::Commit() {
  if (!Active()) return;
  // The new tag is built in memory; no temporary file is needed for it.
  TMemoryStream tag;
  // sizeAt is where the header's size field stands; the value is patched in below, once padding
  // and footer are part of the tag.
  const std::int64_t sizeAt = FHeader.SaveToStream(tag, false);
  const std::int64_t framesAt = tag.GetPosition();
  FFrames.SaveToStream(tag);
  FHeader.TagSize = std::int32_t(tag.GetPosition() - framesAt);
  std::int64_t padding = FPadding;
  // A smaller tag fills the old one's place with padding, so no stale bytes stay behind it.
  if (!FHeader.FooterPresent && FTotalTagSize > 0) padding = std::max<std::int64_t>(padding, FTotalTagSize - tag.GetPosition());
  if (FHeader.FooterPresent) {
    // The footer repeats the header with "3DI" in front. Its size comes last, so the 4 zero bytes
    // hold the place until the total is known.
    QByteArray footer("3DI");
    footer += char(FHeader.VersionNumber);
    footer += char(FHeader.VersionRevision);
    footer += char(FHeader.Flags());
    footer += QByteArray(4, '\0');
    tag.WriteBuffer(footer.constData(), std::int32_t(footer.size()));
  } else if (padding > 0) {
    const QByteArray zeros(qsizetype(padding), '\0');
    tag.WriteBuffer(zeros.constData(), std::int32_t(zeros.size()));
  }
  const std::int64_t total = tag.GetSize();
  // Header and footer are left out of the stated size: a tag of 1260 bytes without a footer states
  // 1250, stored as 00 00 09 62 with 7 bits to a byte.
  const QByteArray size = SyncSafeBytes(std::uint32_t(total - 10 - (FHeader.FooterPresent ? 10 : 0)));
  QByteArray bytes = allBytes(tag);
  bytes.replace(qsizetype(sizeAt), 4, size);
  if (FHeader.FooterPresent) bytes.replace(bytes.size() - 4, 4, size);
  // A tag that fits is written over the old one; a larger one needs the file rebuilt without the
  // old range. With no old tag that range is empty and the whole file is kept behind the new tag.
  if (total > std::int64_t(FTotalTagSize)) {
    // On failure FTotalTagSize still describes the old tag, and neither the ID3v1 record nor
    // OnWriteTag follows.
    if (!rewriteFile(bytes, FTagPosition, std::int64_t(FTagPosition) + FTotalTagSize)) return;
    // rewriteFile puts the prefix first, so a tag that was found further inside the file now
    // stands at its start.
    FTagPosition = 0;
  } else {
    ClearTagFileAttributes(FFilename);
    FFileStream->Seek(FTagPosition, soBeginning);
    FFileStream->WriteBuffer(bytes.constData(), std::int32_t(bytes.size()));
  }
  FTotalTagSize = std::uint32_t(total);
  if (WriteID3V1) writeID3v1();
  if (OnWriteTag) OnWriteTag();
}

void TID3Engine::Erase() {
  if (!Active()) return;
  // An empty prefix takes the tag's range out and puts nothing in. Position and size are reset
  // only after success, as they must go on matching the file.
  if (FHeader.TagSize > 0 && FTotalTagSize > 0 &&
      rewriteFile(QByteArray(), FTagPosition, std::int64_t(FTagPosition) + FTotalTagSize)) {
    FTagPosition = 0;
    FTotalTagSize = 0;
  }
  if (OnEraseTag) OnEraseTag();
}

// Overwrites the record at the file's end when there is one, else appends a new one.
void TID3Engine::writeID3v1() {
  TTagCursor in(*FFileStream);
  const bool replace = in.Size() >= 128 && in.ReadAt(in.Size() - 128, 3) == "TAG";
  // Cuts a long text and fills a short one with zeros, so each field has its exact width.
  auto fixed = [&](const QString& text, int width) {
    QByteArray f = ansi(text).left(width);
    f.resize(width, '\0');
    return f;
  };
  // The parts make 3 + 30 + 30 + 30 + 4 + 29 = 126 bytes, and track and genre complete the 128.
  // The widths must hold, because readers find the fields by offset.
  QByteArray record = "TAG" + fixed(Title(), 30) + fixed(Artist(), 30) + fixed(Album(), 30) + fixed(Year(), 4) +
                      QByteArray(29, '\0');
  record += char(std::uint8_t(StrToIntDef(Track(), 0)));
  // The number in the genre's parentheses; none means no genre (255), not "Blues".
  const QString genre = Genre();
  const qsizetype open = genre.indexOf(u'('), close = genre.indexOf(u')');
  int genreId = 255;
  // A genre of (17)Rock gives 17; Rock without a number keeps 255.
  if (open >= 0 && close > open) genreId = StrToIntDef(QStringView(genre).mid(open + 1, close - open - 1), 255);
  record += char(std::uint8_t(genreId));
  FFileStream->Seek(replace ? in.Size() - 128 : in.Size(), soBeginning);
  FFileStream->WriteBuffer(record.constData(), std::int32_t(record.size()));
}

QString TID3Engine::text(const QByteArray& id) const {
  if (!Active()) return {};
  // Frame is not a const method but only looks the item up, so the cast changes nothing.
  TID3Frames_Item* item = const_cast<TID3Frames&>(FFrames).Frame(id);
  return item ? item->AsText(FCodePage) : QString();
}

void TID3Engine::setText(const QByteArray& id, const QString& value) {
  if (!Active()) return;
  TID3Frames_Item* item = FFrames.Frame(id);
  // A missing frame is created, so setters also work on an empty tag; an existing one is
  // overwritten and not doubled.
  if (!item) item = &newFrame(id, {});
  item->SetAsText(FCodePage, value);
}

TID3Frames_Item& TID3Engine::newFrame(const QByteArray& id, const QByteArray& body) {
  TID3Frames_Item& item = FFrames.Add();
  item.FName = fourCharacters(id);
  item.FData = body;
  return item;
}

// The Add methods take this count before adding, which makes it the new frame's index among those
// of its id.
int TID3Engine::CountFrames(const QByteArray& FrameName) {
  int count = 0;
  for (int i = 0; i < FFrames.Count(); ++i)
    if (FFrames.Items(i).UpToZeroName() == FrameName.left(4)) ++count;
  return count;
}

// Returns the index to pass to GetComment, or -1 when the engine is not active.
int TID3Engine::AddComment(const TLanguageID& Language, const QString& Description, const QString& Comment) {
  if (!Active()) return -1;
  const int before = CountFrames("COMM");
  QByteArray language = Language.left(3);
  language.resize(3, ' ');
  // The body is the encoding byte, three language letters, the description, a zero, the text and a
  // zero: ENG, MAIN and Hi give 00 ENG MAIN 00 Hi 00.
  newFrame("COMM", '\0' + language + ansi(Description) + '\0' + ansi(Comment) + '\0');
  return before;
}

bool TID3Engine::GetComment(TLanguageID& Language, QString& Description, QString& Comment, int index) {
  Language.clear();
  Description.clear();
  Comment.clear();
  int n = 0;
  for (int i = 0; i < FFrames.Count(); ++i) {
    const TID3Frames_Item& item = FFrames.Items(i);
    // The name is tested first, so n goes up at COMM frames only and index counts comments, not
    // frames.
    if (item.UpToZeroName() != "COMM" || n++ != index) continue;
    const QByteArray& b = item.Data();
    Language = b.mid(1, 3);
    // Steps over the encoding byte and the language, but not past the end of a short frame.
    qsizetype pos = std::min<qsizetype>(4, b.size());
    Description = fromAnsi(toZero(b, pos));
    if (pos < b.size() && b[pos] == '\0') ++pos;
    Comment = fromAnsi(UpToZero(b.mid(pos)));
    return true;
  }
  return false;
}

int TID3Engine::AddPicture(const QString& MIME, const QString& Description, std::uint8_t PType, TStream& ImageData) {
  if (!Active()) return -1;
  const int before = CountFrames("APIC");
  // The image comes last and runs to the end of the frame, so it needs neither a length nor a
  // terminator. The stream is taken from its start, whatever its position.
  newFrame("APIC", '\0' + MIME.toLatin1() + '\0' + char(PType) + ansi(Description) + '\0' + allBytes(ImageData));
  return before;
}

bool TID3Engine::GetPicture(QString& MIME, QString& Description, std::uint8_t& PType, TMemoryStream& ImageData, int Index) {
  if (!Active()) return false;
  // Version 2.2 names the frame PIC and gives a three-letter image format instead of a MIME type,
  // so SplitId3Picture is told which layout it gets.
  const bool old = FHeader.VersionNumber <= 2;
  int n = 0;
  bool found = false;
  for (int i = 0; i < FFrames.Count() && !found; ++i) {
    const TID3Frames_Item& item = FFrames.Items(i);
    const QByteArray id = item.UpToZeroName();
    const bool pic = old && id == "PIC";
    if (id != "APIC" && !pic) continue;
    MIME.clear();
    // Index counts the picture frames only, starting at 0.
    if (n++ != Index) continue;
    const TId3PictureParts parts = SplitId3Picture(item.Data(), pic);
    MIME = QString::fromLatin1(parts.Mime).toLower();
    PType = parts.Type;
    Description = Trim(DecodeId3String(FCodePage, parts.Encoding, parts.Description));
    setStream(ImageData, item.Data().mid(parts.DataAt));
    found = true;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return found;
}

int TID3Engine::AddURL(const QString& Description, const QString& URL) {
  if (!Active()) return -1;
  const int before = CountFrames("WXXX");
  // Two zeros part the description from the address; GetURL steps over the second one when it is
  // there.
  newFrame("WXXX", '\0' + ansi(Description) + QByteArray(2, '\0') + ansi(URL));
  return before;
}

bool TID3Engine::GetURL(QString& Description, QString& URL, int Index) {
  Description.clear();
  URL.clear();
  int n = 0;
  for (int i = 0; i < FFrames.Count(); ++i) {
    const TID3Frames_Item& item = FFrames.Items(i);
    if (item.UpToZeroName() != "WXXX" || n++ != Index) continue;
    const QByteArray& b = item.Data();
    qsizetype pos = std::min<qsizetype>(1, b.size());
    Description = fromAnsi(toZero(b, pos));
    if (pos < b.size() && b[pos] == '\0') ++pos;
    URL = fromAnsi(UpToZero(b.mid(pos)));
    return true;
  }
  return false;
}

// Keeps a single OWNE frame: the first one found is overwritten, and a new one is added only when
// there is none.
void TID3Engine::SetOwnership(const QString& PricePaid, const TISODate& Date, const QString& Seller) {
  if (!Active()) return;
  TID3Frames_Item* item = FFrames.Frame("OWNE");
  if (!item) item = &newFrame("OWNE", {});
  QByteArray date = Date.left(8);
  // The date has no terminator and must fill 8 characters, or GetOwnership would cut the seller's
  // name in the wrong place. A date of 4 characters gets four '0' characters added.
  date.resize(8, '0');
  item->SetData('\0' + ansi(PricePaid) + '\0' + date + ansi(Seller) + '\0');
}

void TID3Engine::GetOwnership(QString& PricePaid, TISODate& Date, QString& Seller) {
  PricePaid.clear();
  Date.clear();
  Seller.clear();
  TID3Frames_Item* item = Active() ? FFrames.Frame("OWNE") : nullptr;
  if (!item) return;
  const QByteArray& b = item->Data();
  qsizetype pos = std::min<qsizetype>(1, b.size());
  PricePaid = fromAnsi(toZero(b, pos));
  // Taken by length, not up to a zero; a frame that ends early gives a shorter or empty date.
  Date = b.mid(pos, 8);
  Seller = fromAnsi(UpToZero(b.mid(pos + 8)));
}

// Replaces the first COMR frame or adds one. The texts each end in a zero, the date and ReceivedAs
// have fixed widths of 8 and 1, and the logo runs to the end; GetCommercialInfo reads the parts in
// this same order.
void TID3Engine::SetCommercialInfo(const QString& Price, const TISODate& ValidUntil, const QString& ContactURL,
                                   std::uint8_t ReceivedAs, const QString& SellerName, const QString& Description,
                                   const QString& MIME, TStream& SellerLogoData) {
  if (!Active()) return;
  TID3Frames_Item* item = FFrames.Frame("COMR");
  if (!item) item = &newFrame("COMR", {});
  QByteArray date = ValidUntil.left(8);
  date.resize(8, '0');
  item->SetData('\0' + ansi(Price) + '\0' + date + ansi(ContactURL) + '\0' + char(ReceivedAs) + ansi(SellerName) + '\0' +
                ansi(Description) + '\0' + MIME.toLower().toLatin1() + '\0' + allBytes(SellerLogoData));
}

void TID3Engine::GetCommercialInfo(QString& Price, TISODate& ValidUntil, QString& ContactURL, std::uint8_t& ReceivedAs,
                                   QString& SellerName, QString& Description, QString& MIME,
                                   TMemoryStream& SellerLogoData) {
  Price.clear();
  ContactURL.clear();
  SellerName.clear();
  Description.clear();
  MIME.clear();
  ReceivedAs = 0;
  // The outputs get their defaults before the lookup, so without a frame the caller sees this
  // date, empty texts and an empty logo.
  ValidUntil = "00000000";
  setStream(SellerLogoData, {});
  TID3Frames_Item* item = Active() ? FFrames.Frame("COMR") : nullptr;
  if (!item) return;
  const QByteArray& b = item->Data();
  qsizetype pos = std::min<qsizetype>(1, b.size());
  Price = fromAnsi(toZero(b, pos));
  ValidUntil = b.mid(pos, 8);
  // The date has a fixed width, so pos is bounded by hand here; for the texts toZero does it.
  pos = std::min<qsizetype>(pos + 8, b.size());
  ContactURL = fromAnsi(toZero(b, pos));
  ReceivedAs = pos < b.size() ? std::uint8_t(b[pos++]) : 0;
  SellerName = fromAnsi(toZero(b, pos));
  Description = fromAnsi(toZero(b, pos));
  MIME = QString::fromLatin1(toZero(b, pos)).toLower();
  setStream(SellerLogoData, b.mid(pos));
}

// A grouped frame carries just a one-byte id; this frame ties that id to an owner and its data,
// for GetGroupingID to look up.
void TID3Engine::RegisterGroupingID(const QString& Owner, std::uint8_t MethodID, TStream& BinData) {
  if (Active()) newFrame("GRID", ansi(Owner) + '\0' + char(MethodID) + allBytes(BinData));
}

void TID3Engine::RegisterEncryptionMethod(const QString& Owner, std::uint8_t MethodID, TStream& BinData) {
  if (Active()) newFrame("ENCR", ansi(Owner) + '\0' + char(MethodID) + allBytes(BinData));
}

namespace {
// Serves both lookups, because GRID and ENCR share one layout: owner, zero, symbol byte, data. The
// outputs are cleared first, so a search that finds nothing leaves them empty.
bool registered(TID3Frames& frames, UINT codePage, const QByteArray& id, std::uint8_t symbol, QString& Owner,
                TMemoryStream& BinData) {
  Owner.clear();
  setStream(BinData, {});
  for (int i = 0; i < frames.Count(); ++i) {
    const TID3Frames_Item& item = frames.Items(i);
    if (item.Name() != QLatin1String(id)) continue;
    const QByteArray& b = item.Data();
    qsizetype pos = 0;
    const QByteArray owner = toZero(b, pos);
    // A frame that ends before its symbol is passed over like one with another symbol, and the
    // search goes on.
    if (pos >= b.size() || std::uint8_t(b[pos]) != symbol) continue;
    Owner = AnsiToTagText(codePage, owner);
    setStream(BinData, b.mid(pos + 1));
    return true;
  }
  return false;
}
}  // namespace

bool TID3Engine::GetGroupingID(std::uint8_t AGroupID, QString& Owner, TMemoryStream& BinData) {
  return registered(FFrames, FCodePage, "GRID", AGroupID, Owner, BinData);
}

// Expects the method id that an encrypted frame keeps in FEncryptionID, and finds the first ENCR
// frame registered for it.
bool TID3Engine::GetEncryptionMethod(std::uint8_t AMethodID, QString& Owner, TMemoryStream& BinData) {
  return registered(FFrames, FCodePage, "ENCR", AMethodID, Owner, BinData);
}
