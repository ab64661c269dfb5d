/*
 * Converts the ID3v2 tag header and its extended header between stream bytes and fields. Loading
 * clears the old values first, picks one of two extended layouts by version and leaves the stream
 * just behind what it read. Saving gathers the bytes in memory, writes them in one call and leaves
 * the size field zero for the caller to fill in.
 */
#include "playlist/tags/Id3EngineHeader.h"
#include "playlist/tags/TagCursor.h"

void TID3TagRestrictions::Clear() {
  ImageEncodingRestrictions = TextEncodingRestrictions = false;
  ImageSize = irNone;
  TagSize = sr128Frames_1MB;
  TextSize = trNone;
}

// The casts rely on the enumerators standing in the order of their bit values. For example 0x5D
// gives sr64Frames_128KB, no text encoding limit, tr30max, an image encoding limit and
// ir256x256max.
void TID3TagRestrictions::LoadFromByte(std::uint8_t v) {
  TagSize = TID3TagSizeRestrictions(v >> 6);
  TextEncodingRestrictions = v & 0x20;
  TextSize = TID3TextSizeRestrictions((v >> 3) & 3);
  ImageEncodingRestrictions = v & 0x04;
  ImageSize = TID3ImageSizeRestrictions(v & 3);
}

void TID3TagRestrictions::SaveToByte(std::uint8_t& v) const {
  v = std::uint8_t(TagSize << 6 | (TextEncodingRestrictions ? 0x20 : 0) | TextSize << 3 |
                   (ImageEncodingRestrictions ? 0x04 : 0) | ImageSize);
}

void TID3ExtendedHeader::Clear() {
  CRCDataPresent = TagIsAnUpdate = TagRestricted = false;
  FCRCData = 0;
  TagRestrictions.Clear();
}

void TID3Header::Clear() {
  Experimental = ExtendedHeaderPresent = FooterPresent = Unsynchronisation = false;
  ExtendedHeader.Clear();
  VersionNumber = 4;
  VersionRevision = 0;
  TagSize = 0;
  ExtendedHeaderSize = 0;
}

std::uint8_t TID3Header::Flags() const {
  return std::uint8_t((Unsynchronisation ? 0x80 : 0) | (ExtendedHeaderPresent ? 0x40 : 0) | (Experimental ? 0x20 : 0) |
                      (FooterPresent ? 0x10 : 0));
}

bool TID3Header::LoadFromStream(TStream& Stream) {
  Clear();
  // Stays -1 when no tag is found, which tells a failed load from an empty tag of size 0.
  TagSize = -1;
  TTagCursor in(Stream);
  in.Seek(Stream.GetPosition());
  const QByteArray head = in.Read(6);
  // The length test must come first, as it guards the access to head[3].
  if (head.size() < 6 || !head.startsWith("ID3") || std::uint8_t(head[3]) > 4) return false;
  VersionNumber = std::uint8_t(head[3]);
  VersionRevision = std::uint8_t(head[4]);
  const std::uint8_t flags = std::uint8_t(head[5]);
  Unsynchronisation = flags & 0x80;
  ExtendedHeaderPresent = flags & 0x40;
  Experimental = flags & 0x20;
  FooterPresent = flags & 0x10;
  // Seven bits count in each byte: 00 00 02 01 means 257.
  TagSize = std::int32_t(SyncSafe32(in.ReadExact(4), 0));
  if (ExtendedHeaderPresent) {
    const std::int64_t start = in.Position();
    if (VersionNumber == 3) {
      // Version 2.3: plain size without itself, two flag bytes (CRC 0x8000), padding size, CRC.
      const std::uint32_t size = in.U32BE();
      const std::uint16_t extFlags = in.U16BE();
      // The padding size is dropped, but reading it moves the cursor on to the CRC.
      in.U32BE();
      if (extFlags & 0x8000) ExtendedHeader.SetCRCData(in.U32BE());
      in.Seek(std::min<std::int64_t>(start + 4 + std::int64_t(size), in.Size()));
    } else {
      const std::uint32_t size = SyncSafe32(in.ReadExact(4), 0);
      in.U8();
      const std::uint8_t extFlags = in.U8();
      ExtendedHeader.TagIsAnUpdate = extFlags & 0x40;
      if (extFlags & 0x20) {
        const QByteArray crc = in.ReadExact(5);
        TCRCData value = 0;
        // Five groups of seven bits, highest first, make up to 35 bits, which is why the value
        // needs a 64-bit type.
        for (char c : crc) value = value << 7 | (std::uint8_t(c) & 0x7F);
        ExtendedHeader.SetCRCData(value);
      }
      if (extFlags & 0x10) {
        ExtendedHeader.TagRestricted = true;
        ExtendedHeader.TagRestrictions.LoadFromByte(in.U8());
      }
      // Here the size counts its own four bytes. The seek skips unknown trailing bytes, never goes
      // back behind data already read and, for an oversized value, does not aim past the end: from
      // start 10 with 12 bytes read, size 20 leads to 30 and size 0 stays at 22.
      in.Seek(std::max<std::int64_t>(in.Position(), std::min<std::int64_t>(start + size, in.Size())));
    }
    ExtendedHeaderSize = std::int32_t(in.Position() - start);
  }
  Stream.Seek(in.Position(), soBeginning);
  return true;
}

std::int64_t TID3Header::SaveToStream(TStream& Stream, bool WriteFooter) {
  (void)WriteFooter;
  QByteArray h("ID3");
  h += char(VersionNumber);
  h += char(VersionRevision);
  h += char(Flags());
  // Must be taken while h holds just the six bytes before the size; a header written at position 0
  // returns 6.
  const std::int64_t sizeAt = Stream.GetPosition() + h.size();
  h += QByteArray(4, '\0');
  if (ExtendedHeaderPresent) {
    if (VersionNumber == 3) {
      const bool crc = ExtendedHeader.CRCDataPresent;
      // The size leaves out its own four bytes, so 6 stands for 10 bytes written and 10 for 14.
      h += BigEndianBytes(crc ? 10 : 6, 4) + BigEndianBytes(crc ? 0x8000 : 0, 2) + BigEndianBytes(0, 4);
      if (crc) h += BigEndianBytes(std::uint32_t(ExtendedHeader.CRCData()), 4);
    } else {
      const std::uint32_t size = 6 + (ExtendedHeader.CRCDataPresent ? 5 : 0) + (ExtendedHeader.TagRestricted ? 1 : 0);
      h += SyncSafeBytes(size);
      h += '\1';
      h += char((ExtendedHeader.TagIsAnUpdate ? 0x40 : 0) | (ExtendedHeader.CRCDataPresent ? 0x20 : 0) |
                (ExtendedHeader.TagRestricted ? 0x10 : 0));
      if (ExtendedHeader.CRCDataPresent) {
        const TCRCData v = ExtendedHeader.CRCData();
        for (int i = 4; i >= 0; --i) h += char((v >> (7 * i)) & 0x7F);
      }
      if (ExtendedHeader.TagRestricted) {
        std::uint8_t r = 0;
        ExtendedHeader.TagRestrictions.SaveToByte(r);
        h += char(r);
      }
    }
  }
  Stream.WriteBuffer(h.constData(), std::int32_t(h.size()));
  return sizeAt;
}
