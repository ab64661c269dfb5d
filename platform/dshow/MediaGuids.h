/*
 * Gives names to the GUIDs that describe media streams, time units and system filters, as
 * compile-time constants. Some are built by FourCCGuid from a four-character code or a wave format
 * tag, and the rest are written out in full. A media type combines a major type, a subtype and a
 * format type that are compared as whole GUIDs, so one wrong digit makes a type fail to match
 * without a compile error. Inline constexpr gives each constant one definition across the program
 * and leaves no start-up order to respect.
 */
#pragma once
// Media major types, subtypes, format types, time formats and the class ids of the
// system filters and categories, by their published values.
#include "platform/win32/Guid.h"
#include "platform/com/SystemClassIds.h"

// {XXXXXXXX-0000-0010-8000-00AA00389B71}: the subtype derived from a FourCC or a wave format tag.
constexpr GUID FourCCGuid(DWORD fourcc) {
  // The code goes into the first field unchanged and the rest is fixed. FourCCGuid("YUY2") packs
  // 0x59, 0x55, 0x59, 0x32 with the first character in the lowest byte, giving
  // {32595559-0000-0010-8000-00AA00389B71}; the wave tag 0x0001 gives
  // {00000001-0000-0010-8000-00AA00389B71}.
  return GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
// The reference to five chars takes a literal of exactly four characters plus its terminator. A
// shorter code must be padded with spaces, as in "smc ", or the call does not compile.
constexpr GUID FourCCGuid(const char (&s)[5]) { return FourCCGuid(MAKEFOURCC(s[0], s[1], s[2], s[3])); }
// True for a GUID of the FourCC form (any first field).
constexpr bool IsFourCCGuid(REFGUID g) {
  // Data1 is not looked at, so the answer is the same for a video code, a wave tag and a major
  // type such as MEDIATYPE_Video; a caller that cares must judge the first field itself.
  // MEDIASUBTYPE_RGB24 fails at the first test, because its Data2 is 0x524F.
  return g.Data2 == 0 && g.Data3 == 0x10 && g.Data4[0] == 0x80 && g.Data4[1] == 0 && g.Data4[2] == 0 &&
         g.Data4[3] == 0xAA && g.Data4[4] == 0 && g.Data4[5] == 0x38 && g.Data4[6] == 0x9B && g.Data4[7] == 0x71;
}

// Major types.
inline constexpr GUID MEDIATYPE_Video = FourCCGuid("vids");
inline constexpr GUID MEDIATYPE_Audio = FourCCGuid("auds");
inline constexpr GUID MEDIATYPE_Text = FourCCGuid("txts");
inline constexpr GUID MEDIATYPE_Midi = FourCCGuid("mids");
inline constexpr GUID MEDIATYPE_Interleaved = FourCCGuid("iavs");
inline constexpr GUID MEDIATYPE_File = FourCCGuid("file");
// The number must stay a number: its lowest byte is 0x64, whereas FourCCGuid("scmd") would put
// 0x73 there and yield 0x646D6373, a different GUID.
inline constexpr GUID MEDIATYPE_ScriptCommand = FourCCGuid(0x73636D64);
inline constexpr GUID MEDIATYPE_LMRT = FourCCGuid(0x74726C6D);
inline constexpr GUID MEDIATYPE_URL_STREAM = FourCCGuid(0x736C7275);
// From here on the major types are not of the FourCC form. This value and the next one, ending
// their first field in 83 and 82, lie inside the run from 80 to 8D that the MPEG-1 and file
// subtypes use, so a major type and a subtype can differ in a single digit.
inline constexpr GUID MEDIATYPE_Stream = "{E436EB83-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIATYPE_MPEG1SystemStream = "{E436EB82-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIATYPE_AnalogVideo = "{0482DDE1-7817-11CF-8A03-00AA006ECB65}"_guid;
// The third pair of digits is DE here and in MEDIATYPE_Timecode but DD in MEDIATYPE_AnalogVideo,
// while the later fields are identical. Compare the first field with care when editing these.
inline constexpr GUID MEDIATYPE_AnalogAudio = "{0482DEE1-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIATYPE_Timecode = "{0482DEE3-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIATYPE_AUXLine21Data = "{670AEA80-3A82-11D0-B79B-00AA003767A7}"_guid;
inline constexpr GUID MEDIATYPE_VBI = "{F72A76E1-EB0A-11D0-ACE4-0000C0CC16BA}"_guid;
inline constexpr GUID MEDIATYPE_MPEG2_PES = "{E06D8020-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIATYPE_MPEG2_PACK = "{36523B13-8EE5-11D1-8CA3-0060B057664A}"_guid;
inline constexpr GUID MEDIATYPE_DVD_ENCRYPTED_PACK = "{ED0B916A-044D-11D1-AA78-00C04FC31D60}"_guid;
inline constexpr GUID MEDIATYPE_Subtitle = "{E487EB08-6B26-4BE9-9DD3-993434D313FD}"_guid;

// Uncompressed video.
inline constexpr GUID MEDIASUBTYPE_RGB1 = "{E436EB78-524F-11CE-9F53-0020AF0BA770}"_guid;
// RGB has a GUID for each depth because bitmap headers of several depths carry the same
// compression value 0 (BI_RGB), so a GUID derived from that field could not tell them apart.
inline constexpr GUID MEDIASUBTYPE_RGB4 = "{E436EB79-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_RGB8 = "{E436EB7A-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_RGB565 = "{E436EB7B-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_RGB555 = "{E436EB7C-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_RGB24 = "{E436EB7D-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_RGB32 = "{E436EB7E-524F-11CE-9F53-0020AF0BA770}"_guid;
// Same 32-bit pixel size as MEDIASUBTYPE_RGB32, but the fourth byte holds alpha. The GUIDs are
// unrelated, so code that accepts both must test for both.
inline constexpr GUID MEDIASUBTYPE_ARGB32 = "{773C9AC0-3274-11D0-B724-00AA006C1A01}"_guid;
inline constexpr GUID MEDIASUBTYPE_Overlay = "{E436EB7F-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_CLPL = FourCCGuid("CLPL");
inline constexpr GUID MEDIASUBTYPE_YUYV = FourCCGuid("YUYV");
inline constexpr GUID MEDIASUBTYPE_IYUV = FourCCGuid("IYUV");
// I420 and IYUV name the same planar layout, Y then U then V, yet give different GUIDs. A
// comparison with one does not accept the other.
inline constexpr GUID MEDIASUBTYPE_I420 = FourCCGuid("I420");
inline constexpr GUID MEDIASUBTYPE_YVU9 = FourCCGuid("YVU9");
inline constexpr GUID MEDIASUBTYPE_Y411 = FourCCGuid("Y411");
inline constexpr GUID MEDIASUBTYPE_Y41P = FourCCGuid("Y41P");
// YUY2 and YUYV likewise describe the same byte order, Y U Y V, under two GUIDs. UYVY and YVYU
// below and above are truly different orders.
inline constexpr GUID MEDIASUBTYPE_YUY2 = FourCCGuid("YUY2");
inline constexpr GUID MEDIASUBTYPE_YVYU = FourCCGuid("YVYU");
inline constexpr GUID MEDIASUBTYPE_UYVY = FourCCGuid("UYVY");
inline constexpr GUID MEDIASUBTYPE_Y211 = FourCCGuid("Y211");
// Planar 4:2:0 like I420 but with the V plane before the U plane; treating one as the other swaps
// the colours. NV12 keeps the Y plane and interleaves U and V in a second one.
inline constexpr GUID MEDIASUBTYPE_YV12 = FourCCGuid("YV12");
inline constexpr GUID MEDIASUBTYPE_NV12 = FourCCGuid("NV12");
inline constexpr GUID MEDIASUBTYPE_CLJR = FourCCGuid("CLJR");
inline constexpr GUID MEDIASUBTYPE_IF09 = FourCCGuid("IF09");
inline constexpr GUID MEDIASUBTYPE_CPLA = FourCCGuid("CPLA");
inline constexpr GUID MEDIASUBTYPE_MJPG = FourCCGuid("MJPG");
inline constexpr GUID MEDIASUBTYPE_TVMJ = FourCCGuid("TVMJ");
inline constexpr GUID MEDIASUBTYPE_WAKE = FourCCGuid("WAKE");
inline constexpr GUID MEDIASUBTYPE_CFCC = FourCCGuid("CFCC");
inline constexpr GUID MEDIASUBTYPE_IJPG = FourCCGuid("IJPG");
inline constexpr GUID MEDIASUBTYPE_Plum = FourCCGuid("Plum");
inline constexpr GUID MEDIASUBTYPE_DVCS = FourCCGuid("DVCS");
// Codes are case-sensitive: "DVSD" gives the first field 0x44535644 and "dvsd" gives 0x64737664.
// Both spellings therefore need their own constant, and a test for one misses the other.
inline constexpr GUID MEDIASUBTYPE_DVSD = FourCCGuid("DVSD");
inline constexpr GUID MEDIASUBTYPE_MDVF = FourCCGuid("MDVF");
inline constexpr GUID MEDIASUBTYPE_dvsd = FourCCGuid("dvsd");
inline constexpr GUID MEDIASUBTYPE_dvhd = FourCCGuid("dvhd");
inline constexpr GUID MEDIASUBTYPE_dvsl = FourCCGuid("dvsl");
inline constexpr GUID MEDIASUBTYPE_MP42 = FourCCGuid("MP42");  // the "MS-MPEG4" subtype
inline constexpr GUID MEDIASUBTYPE_DIVX = FourCCGuid("DIVX");
// Base of the DXVA decoding-mode subtypes (they differ only in the first 32 bits).
inline constexpr GUID DXVA_ModeNone = "{1B81BE00-A0C7-11D3-B984-00C04F2E73C5}"_guid;

// MPEG-1, file types and QuickTime.
inline constexpr GUID MEDIASUBTYPE_MPEG1Packet = "{E436EB80-524F-11CE-9F53-0020AF0BA770}"_guid;
// A payload sample holds the stream data alone, whereas the MPEG1Packet subtype above includes the
// packet headers. A parser must know which one was agreed before it looks for start codes.
inline constexpr GUID MEDIASUBTYPE_MPEG1Payload = "{E436EB81-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_MPEG1System = "{E436EB84-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_MPEG1VideoCD = "{E436EB85-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_MPEG1Video = "{E436EB86-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_MPEG1Audio = "{E436EB87-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_Avi = "{E436EB88-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_QTMovie = "{E436EB89-524F-11CE-9F53-0020AF0BA770}"_guid;
// Not the value that MEDIASUBTYPE_PCM has: that one is derived from wave format tag 1 and is of
// the FourCC form, this one is not.
inline constexpr GUID MEDIASUBTYPE_PCMAudio_Obsolete = "{E436EB8A-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_WAVE = "{E436EB8B-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_AU = "{E436EB8C-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_AIFF = "{E436EB8D-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID MEDIASUBTYPE_Asf = "{3DB80F90-9412-11D1-ADED-0000F8754B99}"_guid;
inline constexpr GUID MEDIASUBTYPE_QTRpza = FourCCGuid("rpza");
inline constexpr GUID MEDIASUBTYPE_QTSmc = FourCCGuid("smc ");
inline constexpr GUID MEDIASUBTYPE_QTRle = FourCCGuid("rle ");
inline constexpr GUID MEDIASUBTYPE_QTJpeg = FourCCGuid("jpeg");

// Audio by wave format tag.
inline constexpr GUID MEDIASUBTYPE_PCM = FourCCGuid(0x0001);
// The first field is the tag itself, so a wFormatTag of 3 becomes this subtype through FourCCGuid,
// and Data1 of the subtype gives the tag back.
inline constexpr GUID MEDIASUBTYPE_IEEE_FLOAT = FourCCGuid(0x0003);
inline constexpr GUID MEDIASUBTYPE_DRM_Audio = FourCCGuid(0x0009);
inline constexpr GUID MEDIASUBTYPE_MPEG1AudioPayload = FourCCGuid(0x0050);
inline constexpr GUID MEDIASUBTYPE_VOXWARE_MetaSound = FourCCGuid(0x0075);
// AC-3 wrapped for transport over S/PDIF, as opposed to MEDIASUBTYPE_DOLBY_AC3, which is the bare
// bitstream. The tags 0x0240 and 0x0241 below are further names in use for S/PDIF data, so a check
// for this one alone can miss such a stream.
inline constexpr GUID MEDIASUBTYPE_DOLBY_AC3_SPDIF = FourCCGuid(0x0092);
inline constexpr GUID MEDIASUBTYPE_RAW_SPORT = FourCCGuid(0x0240);
inline constexpr GUID MEDIASUBTYPE_SPDIF_TAG_241h = FourCCGuid(0x0241);
// Aliases with equal values, not new formats. The SubFormat of a WAVEFORMATEXTENSIBLE can thus be
// compared directly with the audio subtypes.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = MEDIASUBTYPE_PCM;
inline constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = MEDIASUBTYPE_IEEE_FLOAT;

// Line 21, DSS, video port.
inline constexpr GUID MEDIASUBTYPE_Line21_BytePair = "{6E8D4A22-310C-11D0-B79A-00AA003767A7}"_guid;
inline constexpr GUID MEDIASUBTYPE_Line21_GOPPacket = "{6E8D4A23-310C-11D0-B79A-00AA003767A7}"_guid;
inline constexpr GUID MEDIASUBTYPE_Line21_VBIRawData = "{6E8D4A24-310C-11D0-B79A-00AA003767A7}"_guid;
inline constexpr GUID MEDIASUBTYPE_DssVideo = "{A0AF4F81-E163-11D0-BAD9-00609744111A}"_guid;
inline constexpr GUID MEDIASUBTYPE_DssAudio = "{A0AF4F82-E163-11D0-BAD9-00609744111A}"_guid;
inline constexpr GUID MEDIASUBTYPE_VPVideo = "{5A9B6A40-1A22-11D1-BAD9-00609744111A}"_guid;
inline constexpr GUID MEDIASUBTYPE_VPVBI = "{5A9B6A41-1A22-11D1-BAD9-00609744111A}"_guid;

// Analog video standards.
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_NTSC_M = "{0482DDE2-7817-11CF-8A03-00AA006ECB65}"_guid;
// The numbering has gaps: NTSC_M is DDE2, PAL_B is DDE5, and SECAM_B starts again at DDF0 after
// PAL_N_COMBO at DDEC. A standard's GUID therefore cannot be computed from its position in this
// list.
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_B = "{0482DDE5-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_D = "{0482DDE6-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_G = "{0482DDE7-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_H = "{0482DDE8-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_I = "{0482DDE9-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_M = "{0482DDEA-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_N = "{0482DDEB-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_PAL_N_COMBO = "{0482DDEC-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_SECAM_B = "{0482DDF0-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_SECAM_D = "{0482DDF1-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_SECAM_G = "{0482DDF2-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_SECAM_H = "{0482DDF3-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_SECAM_K = "{0482DDF4-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_SECAM_K1 = "{0482DDF5-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID MEDIASUBTYPE_AnalogVideo_SECAM_L = "{0482DDF6-7817-11CF-8A03-00AA006ECB65}"_guid;

// MPEG-2 and DVD.
inline constexpr GUID MEDIASUBTYPE_MPEG2_PROGRAM = "{E06D8022-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
// The E06D80xx values share their later fields with MEDIATYPE_MPEG2_PES and several format types;
// the first field alone separates major type, subtype and format.
inline constexpr GUID MEDIASUBTYPE_MPEG2_TRANSPORT = "{E06D8023-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_MPEG2_VIDEO = "{E06D8026-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_MPEG2_AUDIO = "{E06D802B-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_DOLBY_AC3 = "{E06D802C-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_DVD_SUBPICTURE = "{E06D802D-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_PCI = "{E06D802F-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_DSI = "{E06D8030-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_PROVIDER = "{E06D8031-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
// DVD linear PCM is packed differently from wave PCM, with big-endian samples, so it cannot be
// handed on as MEDIASUBTYPE_PCM without conversion.
inline constexpr GUID MEDIASUBTYPE_DVD_LPCM_AUDIO = "{E06D8032-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_DTS = "{E06D8033-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID MEDIASUBTYPE_DOLBY_DDPLUS = "{A7FB87AF-2D02-42FB-A4D4-05CD93843BDD}"_guid;
inline constexpr GUID MEDIASUBTYPE_SDDS = "{E06D8034-DB46-11CF-B4D1-00805F6CBBEA}"_guid;

// Format types.
inline constexpr GUID FORMAT_None = "{0F6417D6-C318-11D0-A43F-00A0C9223196}"_guid;
// The format type says which structure pbFormat points at, so check it and cbFormat before
// casting. FORMAT_None above is a real value, not GUID_NULL: TBCMediaType::MatchesPartial treats
// GUID_NULL as a wildcard but compares FORMAT_None exactly.
inline constexpr GUID FORMAT_VideoInfo = "{05589F80-C356-11CE-BF01-00AA0055595A}"_guid;
inline constexpr GUID FORMAT_WaveFormatEx = "{05589F81-C356-11CE-BF01-00AA0055595A}"_guid;
// The MPEG-1 block begins with a VIDEOINFOHEADER, the one FORMAT_VideoInfo uses, and the sequence
// header follows it.
inline constexpr GUID FORMAT_MPEGVideo = "{05589F82-C356-11CE-BF01-00AA0055595A}"_guid;
inline constexpr GUID FORMAT_MPEGStreams = "{05589F83-C356-11CE-BF01-00AA0055595A}"_guid;
inline constexpr GUID FORMAT_DvInfo = "{05589F84-C356-11CE-BF01-00AA0055595A}"_guid;
// VIDEOINFOHEADER2 adds interlace and aspect-ratio fields before the bitmap header, which moves
// from offset 48 to offset 72. Reading the block as a plain VIDEOINFOHEADER would take the wrong
// bytes for the picture size.
inline constexpr GUID FORMAT_VideoInfo2 = "{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}"_guid;
inline constexpr GUID FORMAT_AnalogVideo = "{0482DDE0-7817-11CF-8A03-00AA006ECB65}"_guid;
inline constexpr GUID FORMAT_MPEG2Video = "{E06D80E3-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
// Second spelling of the same GUID, so testing for both names adds nothing. The block starts with
// a VIDEOINFOHEADER2.
inline constexpr GUID FORMAT_MPEG2_VIDEO = FORMAT_MPEG2Video;
inline constexpr GUID FORMAT_DolbyAC3 = "{E06D80E4-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID FORMAT_MPEG2Audio = "{E06D80E5-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID FORMAT_DVD_LPCMAudio = "{E06D80E6-DB46-11CF-B4D1-00805F6CBBEA}"_guid;
inline constexpr GUID FORMAT_VorbisFormat = "{6BDDFA7E-9F22-46A9-AB5E-884EFF294D9F}"_guid;
inline constexpr GUID FORMAT_SubtitleInfo = "{A33D2F7D-96BC-4337-B23B-A8B9FBC295E9}"_guid;

// Time formats (TIME_FORMAT_NONE is GUID_NULL).
inline constexpr GUID TIME_FORMAT_NONE = GUID_NULL;
// These five differ only in the last digit of the first field, 0 to 4, and state the unit in which
// seek positions are counted.
inline constexpr GUID TIME_FORMAT_FRAME = "{7B785570-8C82-11CF-BC0C-00AA00AC74F6}"_guid;
inline constexpr GUID TIME_FORMAT_FIELD = "{7B785571-8C82-11CF-BC0C-00AA00AC74F6}"_guid;
inline constexpr GUID TIME_FORMAT_BYTE = "{7B785572-8C82-11CF-BC0C-00AA00AC74F6}"_guid;
inline constexpr GUID TIME_FORMAT_SAMPLE = "{7B785573-8C82-11CF-BC0C-00AA00AC74F6}"_guid;
// Units of 100 ns, so one second is 10000000.
inline constexpr GUID TIME_FORMAT_MEDIA_TIME = "{7B785574-8C82-11CF-BC0C-00AA00AC74F6}"_guid;

// System objects and filters.
inline constexpr GUID CLSID_FilterGraph = "{E436EBB3-524F-11CE-9F53-0020AF0BA770}"_guid;
// Same graph manager, but created on the caller's thread instead of a worker thread of its own.
// That thread must then keep dispatching messages.
inline constexpr GUID CLSID_FilterGraphNoThread = "{E436EBB8-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID CLSID_FilterMapper = "{E436EBB2-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID CLSID_FilterMapper2 = "{CDA42200-BD88-11D0-BD4E-00A0C911CE86}"_guid;
inline constexpr GUID CLSID_SystemClock = "{E436EBB1-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID CLSID_AsyncReader = "{E436EBB5-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID CLSID_URLReader = "{E436EBB6-524F-11CE-9F53-0020AF0BA770}"_guid;
inline constexpr GUID CLSID_MemoryAllocator = "{1E651CC0-B199-11D0-8212-00C04FC32C45}"_guid;
inline constexpr GUID CLSID_MediaDet = "{65BD0711-24D2-4FF7-9324-ED2E5D3ABAFA}"_guid;
// Renders through DirectSound, while CLSID_AudioRender below uses the waveOut devices.
inline constexpr GUID CLSID_DSoundRender = "{79376820-07D0-11CF-A24D-0020AFD79767}"_guid;
inline constexpr GUID CLSID_AudioRender = "{E30629D1-27E5-11CE-875D-00608CB78066}"_guid;
inline constexpr GUID CLSID_VideoRenderer = "{70E102B0-5556-11CE-97C0-00AA0055595A}"_guid;
inline constexpr GUID CLSID_VideoRendererDefault = "{6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50}"_guid;
inline constexpr GUID CLSID_VideoMixingRenderer = "{B87BEB7B-8D29-423F-AE4D-6582C10175AC}"_guid;
inline constexpr GUID CLSID_VideoMixingRenderer9 = "{51B4ABF3-748F-4E3B-A276-C828330E926A}"_guid;
inline constexpr GUID CLSID_EnhancedVideoRenderer = "{FA10746C-9B63-4B6C-BC49-FC300EA5F256}"_guid;
inline constexpr GUID CLSID_NullRenderer = "{C1F400A4-3F08-11D3-9F0B-006008039E37}"_guid;
inline constexpr GUID CLSID_OverlayMixer = "{CD8743A1-3736-11D0-9E69-00C04FD7C15B}"_guid;
inline constexpr GUID CLSID_AviSplitter = "{1B544C20-FD0B-11CE-8C63-00AA0044B51E}"_guid;
inline constexpr GUID CLSID_AVIDec = "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}"_guid;
inline constexpr GUID CLSID_ACMWrapper = "{6A08CF80-0E18-11CF-A24D-0020AFD79767}"_guid;
inline constexpr GUID CLSID_MPEG1Splitter = "{336475D0-942A-11CE-A870-00AA002FEAB5}"_guid;
inline constexpr GUID CLSID_CMpegAudioCodec = "{4A2286E0-7BEF-11CE-9BD9-0000E202599C}"_guid;
inline constexpr GUID CLSID_CMpegVideoCodec = "{FEB50740-7BEF-11CE-9BD9-0000E202599C}"_guid;
inline constexpr GUID CLSID_WAVEParser = "{D51BD5A1-7548-11CF-A520-0080C77EF58A}"_guid;
inline constexpr GUID CLSID_DVDNavigator = "{9B8C4620-2C1A-11D0-8493-00A02438AD48}"_guid;
inline constexpr GUID CLSID_Line21Decoder = "{6E8D4A20-310C-11D0-B79A-00AA003767A7}"_guid;
inline constexpr GUID CLSID_Line21Decoder2 = "{E4206432-01A1-4BEE-B3E1-3702C8EDC574}"_guid;
inline constexpr GUID CLSID_FileWriter = "{8596E5F0-0DA5-11D0-BD21-00A0C911CE86}"_guid;
// The infinite tee adds an output pin whenever its last free one is connected; the smart tee has a
// fixed capture pin and preview pin.
inline constexpr GUID CLSID_InfTee = "{F8388A40-D5BB-11D0-BE5A-0080C706568E}"_guid;
inline constexpr GUID CLSID_SmartTee = "{CC58E280-8AA1-11D1-B3F1-00AA003761C5}"_guid;
inline constexpr GUID CLSID_MPEG2Demultiplexer = "{AFB6C280-2C41-11D3-8A60-0000F81E0E4A}"_guid;

// Filter categories.
inline constexpr GUID CLSID_LegacyAmFilterCategory = "{083863F1-70DE-11D0-BD40-00A0C911CE86}"_guid;
// The category whose entries are themselves filter categories; enumerate it to find the others.
inline constexpr GUID CLSID_ActiveMovieCategories = "{DA4E3DA0-D07D-11D0-BD50-00A0C911CE86}"_guid;
inline constexpr GUID CLSID_AudioRendererCategory = "{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}"_guid;
inline constexpr GUID CLSID_VideoInputDeviceCategory = "{860BB310-5D01-11D0-BD3B-00A0C911CE86}"_guid;
inline constexpr GUID CLSID_AudioInputDeviceCategory = "{33D9A762-90C8-11D0-BD43-00A0C911CE86}"_guid;
// The compressor categories for video and audio end their first field in 60 and 61, and the audio
// input category above is 62 with the same later fields.
inline constexpr GUID CLSID_VideoCompressorCategory = "{33D9A760-90C8-11D0-BD43-00A0C911CE86}"_guid;
inline constexpr GUID CLSID_AudioCompressorCategory = "{33D9A761-90C8-11D0-BD43-00A0C911CE86}"_guid;
inline constexpr GUID CLSID_MidiRendererCategory = "{4EFE2452-168A-11D1-BC76-00C04FB9453B}"_guid;
