/*
 * Turns a DirectShow media type into readable report lines. DescribeMediaType writes the common
 * fields, then lets the format type choose between the video and the wave description of the
 * format block. Both read the block through TBlock at fixed byte offsets, so a field that a short
 * block does not hold drops its line instead of being read past the end. GUIDs are named from
 * three constant tables. Besides the lines, the caller gets back the kind, the subtype and the
 * codec texts.
 */
#include "pipeline/diagnostics/MediaTypeDump.h"
#include <cstring>
#include "foundation/utils/ZuvUtils.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/MediaGuids.h"

namespace {

struct TGuidName {
  GUID guid;
  const char* name;
};

// Takes exactly four characters, so shorter codes carry a blank, as in "smc ". The first character
// lands in the lowest byte: "vids" gives Data1 0x73646976.
constexpr GUID fcc(const char (&s)[5]) { return FourCCGuid(s); }
// The same GUID family from a number, for wave format tags such as 0x1 for PCM and for codes
// written as a value.
constexpr GUID tag(DWORD t) { return FourCCGuid(t); }

// The published values, grouped as the report names them.
constexpr TGuidName kMajorTypes[] = {
    {"{0482DEE1-7817-11CF-8A03-00AA006ECB65}"_guid, "AnalogAudio"},
    {"{0482DDE1-7817-11CF-8A03-00AA006ECB65}"_guid, "Analogvideo"},
    {fcc("auds"), "Audio"},
    {"{670AEA80-3A82-11D0-B79B-00AA003767A7}"_guid, "AUXLine21Data"},
    {fcc("file"), "File"},
    {fcc("iavs"), "Interleaved"},
    {tag(0x74726C6D), "LMRT"},
    {fcc("mids"), "Midi"},
    {"{E06D8020-DB46-11CF-B4D1-00805F6CBBEA}"_guid, "MPEG2_PES"},
    {tag(0x73636D64), "ScriptCommand"},
    {"{E436EB83-524F-11CE-9F53-0020AF0BA770}"_guid, "Stream"},
    {fcc("txts"), "Text"},
    {"{0482DEE3-7817-11CF-8A03-00AA006ECB65}"_guid, "Timecode"},
    {tag(0x736C7275), "URL_STREAM"},
    {fcc("vids"), "Video"},
};

constexpr TGuidName kFormatTypes[] = {
    {"{05589F80-C356-11CE-BF01-00AA0055595A}"_guid, "VideoInfo"},
    {"{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}"_guid, "VideoInfo2"},
    {"{05589F81-C356-11CE-BF01-00AA0055595A}"_guid, "WaveFormatEx"},
    {"{05589F82-C356-11CE-BF01-00AA0055595A}"_guid, "MPEGVideo"},
    {"{05589F83-C356-11CE-BF01-00AA0055595A}"_guid, "MPEGStreams"},
    {"{05589F84-C356-11CE-BF01-00AA0055595A}"_guid, "DvInfo"},
    {"{0482DDE0-7817-11CF-8A03-00AA006ECB65}"_guid, "AnalogVideo"},
    {"{E06D80E3-DB46-11CF-B4D1-00805F6CBBEA}"_guid, "MPEG2_VIDEO"},
    {"{E06D80E4-DB46-11CF-B4D1-00805F6CBBEA}"_guid, "DolbyAC3"},
    {"{E06D80E6-DB46-11CF-B4D1-00805F6CBBEA}"_guid, "DVD_LPCMAudio"},
    {"{6BDDFA7E-9F22-46A9-AB5E-884EFF294D9F}"_guid, "VorbisFormat"},
};

// This and the next three build GUID families that differ in their first field alone: 0xE436EB7D
// here gives E436EB7D-524F-11CE-9F53-0020AF0BA770.
constexpr GUID quartz(DWORD first) { return GUID{first, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}; }
constexpr GUID analog(DWORD first) { return GUID{first, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}}; }
constexpr GUID mpeg2(DWORD first) { return GUID{first, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}}; }
constexpr GUID line21(DWORD first) { return GUID{first, 0x310C, 0x11D0, {0xB7, 0x9A, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}}; }

// Four-character codes are compared with their case, so "DVSD" and "dvsd" are separate entries;
// the second is named "dvsd_" to tell them apart in the report.
constexpr TGuidName kSubTypes[] = {
    {fcc("CLPL"), "CLPL"}, {fcc("YUYV"), "YUYV"}, {fcc("IYUV"), "IYUV"}, {fcc("YVU9"), "YVU9"},
    {fcc("Y411"), "Y411"}, {fcc("Y41P"), "Y41P"}, {fcc("YUY2"), "YUY2"}, {fcc("YVYU"), "YVYU"},
    {fcc("UYVY"), "UYVY"}, {fcc("Y211"), "Y211"}, {fcc("YV12"), "YV12"}, {fcc("CLJR"), "CLJR"},
    {fcc("IF09"), "IF09"}, {fcc("CPLA"), "CPLA"}, {fcc("MJPG"), "MJPG"}, {fcc("TVMJ"), "TVMJ"},
    {fcc("WAKE"), "WAKE"}, {fcc("CFCC"), "CFCC"}, {fcc("IJPG"), "IJPG"}, {fcc("Plum"), "Plum"},
    {fcc("DVCS"), "DVCS"}, {fcc("DVSD"), "DVSD"}, {fcc("MDVF"), "MDVF"},
    {quartz(0xE436EB78), "RGB1"}, {quartz(0xE436EB79), "RGB4"}, {quartz(0xE436EB7A), "RGB8"},
    {quartz(0xE436EB7B), "RGB565"}, {quartz(0xE436EB7C), "RGB555"}, {quartz(0xE436EB7D), "RGB24"},
    {quartz(0xE436EB7E), "RGB32"}, {"{773C9AC0-3274-11D0-B724-00AA006C1A01}"_guid, "ARGB32"},
    {quartz(0xE436EB7F), "Overlay"}, {quartz(0xE436EB80), "MPEG1Packet"}, {quartz(0xE436EB81), "MPEG1Payload"},
    {tag(0x50), "MPEG1AudioPayload"}, {quartz(0xE436EB84), "MPEG1System"}, {quartz(0xE436EB85), "MPEG1VideoCD"},
    {quartz(0xE436EB86), "MPEG1Video"}, {quartz(0xE436EB87), "MPEG1Audio"}, {quartz(0xE436EB88), "Avi"},
    {"{3DB80F90-9412-11D1-ADED-0000F8754B99}"_guid, "Asf"}, {quartz(0xE436EB89), "QTMovie"},
    {fcc("rpza"), "QTRpza"}, {fcc("smc "), "QTSmc"}, {fcc("rle "), "QTRle"}, {fcc("jpeg"), "QTJpeg"},
    {quartz(0xE436EB8A), "PCMAudio_Obsolete"}, {tag(0x1), "PCM"}, {quartz(0xE436EB8B), "WAVE"},
    {quartz(0xE436EB8C), "AU"}, {quartz(0xE436EB8D), "AIFF"}, {fcc("dvsd"), "dvsd_"}, {fcc("dvhd"), "dvhd"},
    {fcc("dvsl"), "dvsl"}, {line21(0x6E8D4A22), "Line21_BytePair"}, {line21(0x6E8D4A23), "Line21_GOPPacket"},
    {line21(0x6E8D4A24), "Line21_VBIRawData"}, {tag(0x9), "DRM_Audio"}, {tag(0x3), "IEEE_FLOAT"},
    {tag(0x92), "DOLBY_AC3_SPDIF"}, {tag(0x240), "RAW_SPORT"}, {tag(0x241), "SPDIF_TAG_241h"},
    {"{A0AF4F81-E163-11D0-BAD9-00609744111A}"_guid, "DssVideo"}, {"{A0AF4F82-E163-11D0-BAD9-00609744111A}"_guid, "DssAudio"},
    {"{5A9B6A40-1A22-11D1-BAD9-00609744111A}"_guid, "VPVideo"}, {"{5A9B6A41-1A22-11D1-BAD9-00609744111A}"_guid, "VPVBI"},
    {analog(0x0482DDE2), "AnalogVideo_NTSC_M"}, {analog(0x0482DDE5), "AnalogVideo_PAL_B"},
    {analog(0x0482DDE6), "AnalogVideo_PAL_D"}, {analog(0x0482DDE7), "AnalogVideo_PAL_G"},
    {analog(0x0482DDE8), "AnalogVideo_PAL_H"}, {analog(0x0482DDE9), "AnalogVideo_PAL_I"},
    {analog(0x0482DDEA), "AnalogVideo_PAL_M"}, {analog(0x0482DDEB), "AnalogVideo_PAL_N"},
    {analog(0x0482DDEC), "AnalogVideo_PAL_N_COMBO"}, {analog(0x0482DDF0), "AnalogVideo_SECAM_B"},
    {analog(0x0482DDF1), "AnalogVideo_SECAM_D"}, {analog(0x0482DDF2), "AnalogVideo_SECAM_G"},
    {analog(0x0482DDF3), "AnalogVideo_SECAM_H"}, {analog(0x0482DDF4), "AnalogVideo_SECAM_K"},
    {analog(0x0482DDF5), "AnalogVideo_SECAM_K1"}, {analog(0x0482DDF6), "AnalogVideo_SECAM_L"},
    {mpeg2(0xE06D8026), "MPEG2_VIDEO"}, {mpeg2(0xE06D8022), "MPEG2_PROGRAM"}, {mpeg2(0xE06D8023), "MPEG2_TRANSPORT"},
    {mpeg2(0xE06D802B), "MPEG2_AUDIO"}, {mpeg2(0xE06D802C), "DOLBY_AC3"}, {mpeg2(0xE06D802D), "DVD_SUBPICTURE"},
    {mpeg2(0xE06D8032), "DVD_LPCM_AUDIO"}, {mpeg2(0xE06D8033), "DTS"}, {mpeg2(0xE06D8034), "SDDS"},
    {mpeg2(0xE06D802F), "PCI"}, {mpeg2(0xE06D8030), "DSI"}, {mpeg2(0xE06D8031), "PROVIDER"},
    {fcc("MP42"), "MS-MPEG4"}, {fcc("DIVX"), "DIVX"}, {tag(0x75), "VOXWARE_MetaSound"},
};
// Guards against an entry lost or added by accident; a deliberate change to a table must change
// its count here.
static_assert(std::size(kMajorTypes) == 15 && std::size(kFormatTypes) == 11 && std::size(kSubTypes) == 97);

template <std::size_t N>
const char* find(const TGuidName (&table)[N], REFGUID g) {
  // A linear search in which the first match wins.
  for (const TGuidName& e : table)
    if (e.guid == g) return e.name;
  return nullptr;
}

// The format block, read only where it holds the field.
struct TBlock {
  // Points into the media type's own format block, which must stay alive while the TBlock is used.
  const BYTE* data;
  std::size_t size;
  // Compares by subtraction, since offset + count could wrap for a huge count. The first test
  // keeps size - offset from going below zero. In a block of 88 bytes, 4 bytes at 84 fit, but at
  // 86 only 2 are left.
  bool has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
  template <class T>
  bool read(std::size_t offset, T& out) const {
    // On failure out stays as it was, which is why callers set their variables to 0 first.
    if (!has(offset, sizeof(T))) return false;
    // Copied rather than cast, because the block promises no alignment for the field.
    std::memcpy(&out, data + offset, sizeof(T));
    return true;
  }
  // Up to count bytes from offset, cut at the block's end.
  QString hex(std::size_t offset, std::size_t count) const {
    // Also protects the subtraction below. With 100 bytes, offset 96 and count 12, the last 4
    // bytes are returned.
    if (offset >= size) return QString();
    return BytesToHexText(data + offset, std::min(count, size - offset));
  }
};

QString boolText(BOOL b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
QString hex8(std::uint32_t v) { return QString::asprintf("$%.8X", v); }

// The format must hold exactly one %d. The value is printed as signed, so a field with its top bit
// set appears negative.
void line32(QStringList& lines, const TBlock& b, std::size_t offset, const char* format) {
  std::int32_t v = 0;
  if (b.read(offset, v)) lines << QString::asprintf(format, v);
}

void hexLine(QStringList& lines, const TBlock& b, std::size_t offset, const char* name) {
  std::uint32_t v = 0;
  if (b.read(offset, v)) lines << QString::fromLatin1(name) + QStringLiteral(": ") + hex8(v);
}

void rectLine(QStringList& lines, const TBlock& b, std::size_t offset, const char* name) {
  // Left, top, right and bottom in a row; the 16 bytes are read together, so the line is complete
  // or absent.
  std::int32_t r[4];
  if (b.read(offset, r)) lines << QString::asprintf("%s: (%d,%d)-(%d,%d)", name, r[0], r[1], r[2], r[3]);
}

// The offsets follow the nested headers. The common part takes 48 bytes: two rectangles of 16, two
// 4-byte rates and the 8-byte frame time. The second version adds 24, so the 40-byte bitmap header
// starts at 48 or 72, and the MPEG fields follow it at 88 or 112. The report prints the MPEG
// fields before the bitmap header, although they lie behind it in the block.
void describeVideo(QStringList& lines, const TBlock& b, REFGUID format, QString& videoFcc) {
  const bool info2 = format == FORMAT_VideoInfo2 || format == FORMAT_MPEG2Video;
  lines << QStringLiteral("VIDEOINFOHEADER:");
  rectLine(lines, b, 0, "rcSource");
  rectLine(lines, b, 16, "rcTarget");
  line32(lines, b, 32, "dwBitRate: %d");
  line32(lines, b, 36, "dwBitErrorRate: %d");
  std::int64_t avg = 0;
  if (b.read(40, avg)) lines << QStringLiteral("AvgTimePerFrame: %1").arg(avg);
  if (info2) {
    lines << QString() << QStringLiteral("VIDEOINFOHEADER2:");
    hexLine(lines, b, 48, "dwInterlaceFlags");
    hexLine(lines, b, 52, "dwCopyProtectFlags");
    line32(lines, b, 56, "dwPictAspectRatioX: %d");
    line32(lines, b, 60, "dwPictAspectRatioY: %d");
    hexLine(lines, b, 64, "dwControlFlags");
    hexLine(lines, b, 68, "dwReserved2");
  }
  std::uint32_t sequence = 0;
  if (format == FORMAT_MPEGVideo) {
    lines << QString() << QStringLiteral("MPEG1VIDEOINFO:");
    hexLine(lines, b, 88, "dwStartTimeCode");
    if (b.read(92, sequence)) {
      lines << QStringLiteral("cbSequenceHeader: %1").arg(std::int32_t(sequence));
      // The length comes from the block itself and may exceed what is there; hex cuts it at the
      // end.
      lines << QStringLiteral("bSequenceHeader: ") + b.hex(96, sequence);
    }
  } else if (format == FORMAT_MPEG2Video) {
    lines << QString() << QStringLiteral("MPEG2VIDEOINFO:");
    hexLine(lines, b, 112, "dwStartTimeCode");
    // Remembered because the length stands at 116 while its bytes begin at 132, after the profile,
    // level and flags.
    const bool hasSequence = b.read(116, sequence);
    if (hasSequence) lines << QStringLiteral("cbSequenceHeader: %1").arg(std::int32_t(sequence));
    line32(lines, b, 120, "dwProfile: %d");
    line32(lines, b, 124, "dwLevel: %d");
    line32(lines, b, 128, "dwFlags: %d");
    if (hasSequence) lines << QStringLiteral("bSequenceHeader: $") + b.hex(132, sequence);
  }
  // This must agree with info2: a wrong start would shift each bitmap field by 24 bytes.
  const std::size_t header = info2 ? 72 : 48;
  std::uint32_t compression = 0;
  // The compression field decides whether the section appears at all. A block below 68 bytes, or
  // 92 for the second version, ends the description here and leaves videoFcc unchanged.
  if (!b.read(header + 16, compression)) return;
  videoFcc = GetCompressionName(compression);
  lines << QString() << QStringLiteral("BITMAPINFOHEADER:");
  line32(lines, b, header, "biSize: %d");
  line32(lines, b, header + 4, "biWidth: %d");
  line32(lines, b, header + 8, "biHeight: %d");
  std::uint16_t planes = 0, bits = 0;
  if (b.read(header + 12, planes)) lines << QStringLiteral("biPlanes: %1").arg(planes);
  if (b.read(header + 14, bits)) lines << QStringLiteral("biBitCount: %1").arg(bits);
  lines << QStringLiteral("biCompression: ") + videoFcc;
  line32(lines, b, header + 20, "biSizeImage: %d");
  line32(lines, b, header + 24, "biXPelsPerMeter: %d");
  line32(lines, b, header + 28, "biYPelsPerMeter: %d");
  line32(lines, b, header + 32, "biClrUsed: %d");
  line32(lines, b, header + 36, "biClrImportant: %d");
}

// The fixed part is 18 bytes long, with cbSize at 16; the extra bytes that cbSize counts start at
// 18.
void describeWave(QStringList& lines, const TBlock& b, QString& audioFcc) {
  lines << QStringLiteral("WAVEFORMATEX:");
  std::uint16_t formatTag = 0;
  if (b.read(0, formatTag)) {
    // The tag as text for the caller: 0x55 becomes "0x00000055".
    audioFcc = QString::asprintf("0x%.8X", formatTag);
    lines << QStringLiteral("wFormatTag: ") + WaveFormatTagName(formatTag) + QString::asprintf("($%.4X)", formatTag);
  }
  std::uint16_t channels = 0, blockAlign = 0, bits = 0, cbSize = 0;
  std::uint32_t rate = 0, bytes = 0;
  if (b.read(2, channels)) lines << QStringLiteral("nChannels: %1").arg(channels);
  if (b.read(4, rate)) lines << QStringLiteral("nSamplesPerSec: %1").arg(std::int32_t(rate));
  if (b.read(8, bytes)) lines << QStringLiteral("nAvgBytesPerSec: %1").arg(std::int32_t(bytes));
  if (b.read(12, blockAlign)) lines << QStringLiteral("nBlockAlign: %1").arg(blockAlign);
  if (b.read(14, bits)) lines << QStringLiteral("wBitsPerSample: %1").arg(bits);
  // Plain PCM, tag 1, is described without an extra part, so its cbSize is not even read. For
  // other tags a zero cbSize prints nothing.
  if (formatTag != 1 && b.read(16, cbSize) && cbSize != 0) {
    lines << QStringLiteral("cbSize: %1").arg(cbSize);
    lines << QStringLiteral("extra bytes: $") + b.hex(18, cbSize);
    // The 22 extra bytes are 2 for the sample field, 4 for the channel mask and 16 for the
    // sub-format GUID. Since has confirms them all, a block of at least 40 bytes, the three reads
    // below need no test of their own.
    if (formatTag == 0xFFFE && cbSize == 22 && b.has(18, 22)) {
      std::uint16_t valid = 0;
      std::uint32_t mask = 0;
      GUID subFormat{};
      b.read(18, valid);
      b.read(20, mask);
      b.read(24, subFormat);
      lines << QString() << QStringLiteral("WAVEFORMATEXTENSIBLE:");
      // The same two bytes have two meanings: valid bits when the sample size is set, samples per
      // block when it is 0.
      lines << (bits != 0 ? QStringLiteral("wValidBitsPerSample: %1") : QStringLiteral("wSamplesPerBlock: %1")).arg(valid);
      lines << QStringLiteral("dwChannelMask: ") + hex8(mask);
      lines << QStringLiteral("SubFormat: ") + GuidToString(subFormat);
    } else if (formatTag == 0x2000 && cbSize == 5 && b.has(18, 5)) {
      lines << QString() << QStringLiteral("DOLBYAC3WAVEFORMAT:");
      static const char* const names[] = {"bBigEndian", "bsid", "lfeon", "copyrightb", "nAuxBitsCode"};
      // Direct indexing is within bounds because the condition has checked the 5 bytes from 18.
      for (int i = 0; i < 5; ++i) lines << QStringLiteral("%1: %2").arg(QLatin1String(names[i])).arg(b.data[18 + i]);
    }
  }
  lines << QString();
}

}  // namespace

// The tables are searched in turn, so the prefix tells which table matched, not which field the
// GUID came from: a subtype equal to a major type is shown as MEDIATYPE_.
QString MediaTypeGuidName(REFGUID guid) {
  if (const char* n = find(kMajorTypes, guid)) return QStringLiteral("MEDIATYPE_") + QLatin1String(n);
  if (const char* n = find(kFormatTypes, guid)) return QStringLiteral("FORMAT_") + QLatin1String(n);
  if (const char* n = find(kSubTypes, guid)) return QStringLiteral("MEDIASUBTYPE_") + QLatin1String(n);
  return QStringLiteral("Unknown");
}

// Each byte gives two capital digits and a blank, the last one included: 0A and FF become "0A FF
// ". Callers that align columns have to cut that final blank. A count of 0 gives an empty text
// without touching the buffer.
QString BytesToHexText(const BYTE* buffer, std::size_t count) {
  if (!count) return QString();
  // Wraps the buffer without copying; toHex makes its own array, so nothing refers to the buffer
  // after the return.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(buffer), qsizetype(count));
  return QString::fromLatin1(bytes.toHex(' ').toUpper()) + u' ';
}

// Appends to lines and updates the caller's values. kind is set on each call, while the two codec
// texts change only when the matching format block holds the field, so they can still stem from an
// earlier type.
void DescribeMediaType(QStringList& lines, const AM_MEDIA_TYPE& mt, int& kind, QString& videoFcc, QString& audioFcc,
                       GUID& subType) {
  kind = mt.majortype == MEDIATYPE_Video ? 1 : mt.majortype == MEDIATYPE_Audio ? 2 : 0;
  // Taken while it is still null, so over several calls the first real subtype stays until the
  // caller resets it.
  if (subType == GUID_NULL) subType = mt.subtype;
  // A null pointer counts as an empty block whatever cbFormat says; the cbFormat line below still
  // prints the stored number.
  const TBlock b{mt.pbFormat, mt.pbFormat ? std::size_t(mt.cbFormat) : 0};
  // The GUID follows the name in brackets, so a type shown as Unknown can still be identified.
  const auto guidLine = [&](const char* name, REFGUID g) {
    lines << QString::fromLatin1(name) + QStringLiteral(": ") + MediaTypeGuidName(g) + u'(' + GuidToString(g) + u')';
  };
  lines << QStringLiteral("AM_MEDIA_TYPE:");
  guidLine("majortype", mt.majortype);
  guidLine("subtype", mt.subtype);
  guidLine("formattype", mt.formattype);
  lines << QStringLiteral("bFixedSizeSamples: ") + boolText(mt.bFixedSizeSamples);
  lines << QStringLiteral("bTemporalCompression: ") + boolText(mt.bTemporalCompression);
  lines << QStringLiteral("lSampleSize: %1").arg(std::int32_t(mt.lSampleSize));
  lines << QStringLiteral("cbFormat: %1").arg(std::int32_t(mt.cbFormat));
  lines << QStringLiteral("pbFormat: $") + b.hex(0, b.size);
  lines << QString();
  // The format type, not the major type, selects the description, because it defines the layout of
  // the block. For other formats the report ends with the raw bytes above.
  const GUID& f = mt.formattype;
  if (f == FORMAT_VideoInfo || f == FORMAT_VideoInfo2 || f == FORMAT_MPEGVideo || f == FORMAT_MPEG2Video)
    describeVideo(lines, b, f, videoFcc);
  else if (f == FORMAT_WaveFormatEx)
    describeWave(lines, b, audioFcc);
}
