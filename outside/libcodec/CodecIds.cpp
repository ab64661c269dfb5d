/*
 * Translates between the program's codec numbers and FFmpeg's by searching constant tables from
 * the top. Towards FFmpeg, the flag bit for dedicated codecs is masked off and tables keyed by
 * FourCC are tried before the plain id tables, because some ids stand for more than one codec. The
 * way back uses the plain tables alone and returns the first row that fits. The functions keep no
 * state, so the order of calls does not matter.
 */
#include "outside/libcodec/CodecIds.h"

#include "codecs/table/CodecTable.h"

namespace {

// One row of an id table, read in both directions. The FFmpeg side is the enum name, so its value
// comes from the FFmpeg headers compiled against, while the program's number stays fixed.
struct TIdPair {
  std::uint32_t id;
  AVCodecID av;
};

// Ids have to be unique, since the first match wins and a second row with the same id would never
// be reached. The same codec may appear twice: 63 and 166 both give PNG, and the way back then
// answers 63, the earlier row. An id must not contain the dedicated bit, which is removed before
// the search.
constexpr TIdPair kVideoIds[] = {
    {1, AV_CODEC_ID_MPEG1VIDEO},   {2, AV_CODEC_ID_MPEG2VIDEO},  {4, AV_CODEC_ID_H261},
    {5, AV_CODEC_ID_H263},         {6, AV_CODEC_ID_RV10},        {7, AV_CODEC_ID_RV20},
    {8, AV_CODEC_ID_MJPEG},        {9, AV_CODEC_ID_MJPEGB},      {10, AV_CODEC_ID_LJPEG},      {11, AV_CODEC_ID_SP5X},
    {12, AV_CODEC_ID_JPEGLS},      {13, AV_CODEC_ID_MPEG4},      {14, AV_CODEC_ID_RAWVIDEO},
    {15, AV_CODEC_ID_MSMPEG4V1},   {16, AV_CODEC_ID_MSMPEG4V2},  {17, AV_CODEC_ID_MSMPEG4V3},
    {18, AV_CODEC_ID_WMV1},        {19, AV_CODEC_ID_WMV2},       {20, AV_CODEC_ID_H263P},
    {21, AV_CODEC_ID_H263I},       {22, AV_CODEC_ID_FLV1},       {23, AV_CODEC_ID_SVQ1},
    {24, AV_CODEC_ID_SVQ3},        {25, AV_CODEC_ID_DVVIDEO},    {26, AV_CODEC_ID_HUFFYUV},
    {27, AV_CODEC_ID_CYUV},        {28, AV_CODEC_ID_H264},       {29, AV_CODEC_ID_INDEO3},
    {30, AV_CODEC_ID_VP3},         {31, AV_CODEC_ID_THEORA},     {32, AV_CODEC_ID_ASV1},
    {33, AV_CODEC_ID_ASV2},        {34, AV_CODEC_ID_FFV1},       {35, AV_CODEC_ID_4XM},
    {36, AV_CODEC_ID_VCR1},        {42, AV_CODEC_ID_XAN_WC4},    {43, AV_CODEC_ID_RPZA},
    {44, AV_CODEC_ID_CINEPAK},     {46, AV_CODEC_ID_MSRLE},      {47, AV_CODEC_ID_MSVIDEO1},
    {49, AV_CODEC_ID_8BPS},        {50, AV_CODEC_ID_SMC},        {52, AV_CODEC_ID_TRUEMOTION1},
    {54, AV_CODEC_ID_MSZH},        {55, AV_CODEC_ID_ZLIB},       {56, AV_CODEC_ID_QTRLE},
    {57, AV_CODEC_ID_SNOW},        {58, AV_CODEC_ID_TSCC},       {59, AV_CODEC_ID_ULTI},
    {61, AV_CODEC_ID_VIXL},        {62, AV_CODEC_ID_QPEG},       {63, AV_CODEC_ID_PNG},
    {69, AV_CODEC_ID_FFVHUFF},     {70, AV_CODEC_ID_RV30},       {71, AV_CODEC_ID_RV40},
    {72, AV_CODEC_ID_VC1},         {73, AV_CODEC_ID_WMV3},       {74, AV_CODEC_ID_LOCO},
    {75, AV_CODEC_ID_WNV1},        {76, AV_CODEC_ID_AASC},       {77, AV_CODEC_ID_INDEO2},
    {78, AV_CODEC_ID_FRAPS},       {79, AV_CODEC_ID_TRUEMOTION2}, {81, AV_CODEC_ID_CSCD},
    {83, AV_CODEC_ID_ZMBV},        {89, AV_CODEC_ID_CAVS},       {92, AV_CODEC_ID_VP5},
    {93, AV_CODEC_ID_VP6},         {94, AV_CODEC_ID_VP6F},       {108, AV_CODEC_ID_VP6A},
    {109, AV_CODEC_ID_AMV},        {114, AV_CODEC_ID_INDEO5},    {142, AV_CODEC_ID_VP8},
    {150, AV_CODEC_ID_PRORES},     {166, AV_CODEC_ID_PNG},       {kCodecIdHEVC, AV_CODEC_ID_HEVC},
    {kCodecIdVP9, AV_CODEC_ID_VP9},     {kCodecIdAV1, AV_CODEC_ID_AV1},     {kCodecIdDNxHD, AV_CODEC_ID_DNXHD},
    // Our numbers for the later AVI and QuickTime codecs.
    {1003, AV_CODEC_ID_012V},
    {1004, AV_CODEC_ID_AGM},
    {1005, AV_CODEC_ID_AIC},
    {1006, AV_CODEC_ID_ARBC},
    {1007, AV_CODEC_ID_AURA},
    {1008, AV_CODEC_ID_AURA2},
    {1009, AV_CODEC_ID_AVRP},
    {1010, AV_CODEC_ID_AVUI},
    {1011, AV_CODEC_ID_AYUV},
    {1012, AV_CODEC_ID_CDTOONS},
    {1013, AV_CODEC_ID_CFHD},
    {1014, AV_CODEC_ID_CLEARVIDEO},
    {1015, AV_CODEC_ID_CLJR},
    {1016, AV_CODEC_ID_CLLC},
    {1017, AV_CODEC_ID_DIRAC},
    {1018, AV_CODEC_ID_DPX},
    {1019, AV_CODEC_ID_DXTORY},
    {1020, AV_CODEC_ID_DXV},
    {1021, AV_CODEC_ID_ESCAPE130},
    {1022, AV_CODEC_ID_EXR},
    {1023, AV_CODEC_ID_FIC},
    {1024, AV_CODEC_ID_FLASHSV},
    {1025, AV_CODEC_ID_FLIC},
    {1026, AV_CODEC_ID_FMVC},
    {1027, AV_CODEC_ID_FRWU},
    {1028, AV_CODEC_ID_G2M},
    {1029, AV_CODEC_ID_GIF},
    {1030, AV_CODEC_ID_HAP},
    {1031, AV_CODEC_ID_HQ_HQA},
    {1032, AV_CODEC_ID_HQX},
    {1033, AV_CODEC_ID_HYMT},
    {1034, AV_CODEC_ID_IMM4},
    {1035, AV_CODEC_ID_IMM5},
    {1036, AV_CODEC_ID_INDEO4},
    {1037, AV_CODEC_ID_JPEG2000},
    {1038, AV_CODEC_ID_KGV1},
    {1039, AV_CODEC_ID_KMVC},
    {1040, AV_CODEC_ID_LAGARITH},
    {1041, AV_CODEC_ID_LSCR},
    {1042, AV_CODEC_ID_M101},
    {1043, AV_CODEC_ID_MAGICYUV},
    {1044, AV_CODEC_ID_MIMIC},
    {1045, AV_CODEC_ID_MSA1},
    {1046, AV_CODEC_ID_MSCC},
        {1048, AV_CODEC_ID_MTS2},
    {1049, AV_CODEC_ID_MV30},
    {1050, AV_CODEC_ID_MVDV},
    {1051, AV_CODEC_ID_MVHA},
    {1052, AV_CODEC_ID_MWSC},
    {1053, AV_CODEC_ID_NOTCHLC},
    {1054, AV_CODEC_ID_PIXLET},
    {1055, AV_CODEC_ID_PROSUMER},
    {1056, AV_CODEC_ID_QDRAW},
    {1057, AV_CODEC_ID_R10K},
    {1058, AV_CODEC_ID_R210},
    {1059, AV_CODEC_ID_RASC},
    {1060, AV_CODEC_ID_RSCC},
    {1061, AV_CODEC_ID_SCPR},
    {1062, AV_CODEC_ID_SCREENPRESSO},
    {1063, AV_CODEC_ID_SGI},
    {1064, AV_CODEC_ID_SGIRLE},
    {1065, AV_CODEC_ID_SHEERVIDEO},
    {1066, AV_CODEC_ID_SPEEDHQ},
    {1067, AV_CODEC_ID_SRGC},
    {1068, AV_CODEC_ID_TARGA},
    {1069, AV_CODEC_ID_TARGA_Y216},
    {1070, AV_CODEC_ID_TDSC},
    {1071, AV_CODEC_ID_TIFF},
    {1072, AV_CODEC_ID_TRUEMOTION2RT},
    {1073, AV_CODEC_ID_TSCC2},
    {1074, AV_CODEC_ID_UTVIDEO},
    {1075, AV_CODEC_ID_V210},
    {1076, AV_CODEC_ID_V308},
    {1077, AV_CODEC_ID_V408},
    {1078, AV_CODEC_ID_V410},
    {1079, AV_CODEC_ID_VBLE},
    {1080, AV_CODEC_ID_VMNC},
    {1081, AV_CODEC_ID_VP4},
    {1082, AV_CODEC_ID_VP7},
    {1083, AV_CODEC_ID_WCMV},
    {1084, AV_CODEC_ID_Y41P},
    {1085, AV_CODEC_ID_YLC},
    {1086, AV_CODEC_ID_YUV4},
    {1087, AV_CODEC_ID_ZEROCODEC},
};

// A FourCC that decides the codec by itself, whatever id comes with it. The key has to be in upper
// case, because the stream's FourCC is upper-cased before the comparison.
struct TFourCCOverride {
  std::uint32_t fourcc;
  AVCodecID av;
};

// MSS1, MSS2 and the two image codecs have no row in kVideoIds, so this table is the only way to
// reach them, and VideoCodecIdFromAV answers 0 for them.
constexpr TFourCCOverride kFourCCOverrides[] = {
    {FourCCKey("MJPG"), AV_CODEC_ID_MJPEG},     {FourCCKey("MSS1"), AV_CODEC_ID_MSS1},
    {FourCCKey("MSS2"), AV_CODEC_ID_MSS2},      {FourCCKey("WMVP"), AV_CODEC_ID_WMV3IMAGE},
    {FourCCKey("WVP2"), AV_CODEC_ID_VC1IMAGE},
};

}  // namespace

// The overrides come first because the id alone would pick the wrong decoder: id 12 means JPEG-LS,
// but with the FourCC MJPG it has to give MJPEG. An id that is in neither table gives
// AV_CODEC_ID_NONE, which callers must check before looking for a decoder.
AVCodecID VideoCodecIdToAV(std::uint32_t codecId, std::uint32_t fourcc) {
  for (const TFourCCOverride& o : kFourCCOverrides)
    if (o.fourcc == UpperFourCC(fourcc)) return o.av;
  // The flag is not part of the number; left in, it would keep every row from matching.
  codecId &= ~kVideoDedicatedBit;
  for (const TIdPair& p : kVideoIds)
    if (p.id == codecId) return p.av;
  return AV_CODEC_ID_NONE;
}

namespace {
// A new id has to lie from 0x10000 up to 0x2FFFFF, or IsAudioCodecId will not take it for audio.
// Ids that need a FourCC to be told apart belong in kAudioPicks instead.
constexpr TIdPair kAudioIds[] = {
    {0x10006, AV_CODEC_ID_PCM_MULAW},     {0x10007, AV_CODEC_ID_PCM_ALAW},      {0x11000, AV_CODEC_ID_ADPCM_IMA_QT},
    {0x11001, AV_CODEC_ID_ADPCM_IMA_WAV}, {0x11002, AV_CODEC_ID_ADPCM_IMA_DK3}, {0x11003, AV_CODEC_ID_ADPCM_IMA_DK4},
    {0x11006, AV_CODEC_ID_ADPCM_MS},      {0x1100B, AV_CODEC_ID_ADPCM_G726},    {0x1100C, AV_CODEC_ID_ADPCM_CT},
    {0x1100D, AV_CODEC_ID_ADPCM_SWF},     {0x1100E, AV_CODEC_ID_ADPCM_YAMAHA},  {0x11013, AV_CODEC_ID_ADPCM_IMA_AMV},
    {0x12000, AV_CODEC_ID_AMR_NB},        {0x12001, AV_CODEC_ID_AMR_WB},        {0x13000, AV_CODEC_ID_RA_144},
    {0x13001, AV_CODEC_ID_RA_288},        {0x15000, AV_CODEC_ID_MP2},           {0x15001, AV_CODEC_ID_MP3},
    {0x15002, AV_CODEC_ID_AAC},           {0x15003, AV_CODEC_ID_AC3},           {0x15004, AV_CODEC_ID_DTS},
    {0x15005, AV_CODEC_ID_VORBIS},        {0x15007, AV_CODEC_ID_WMAV1},         {0x15008, AV_CODEC_ID_WMAV2},
    {0x15009, AV_CODEC_ID_MACE3},         {0x1500A, AV_CODEC_ID_MACE6},         {0x1500C, AV_CODEC_ID_FLAC},
    {0x15010, AV_CODEC_ID_ALAC},          {0x15012, AV_CODEC_ID_GSM},           {0x15013, AV_CODEC_ID_QDM2},
    {0x15014, AV_CODEC_ID_COOK},          {0x15015, AV_CODEC_ID_TRUESPEECH},    {0x15016, AV_CODEC_ID_TTA},
    {0x15019, AV_CODEC_ID_WAVPACK},       {0x1501B, AV_CODEC_ID_IMC},           {0x1501D, AV_CODEC_ID_MLP},
    {0x1501E, AV_CODEC_ID_GSM_MS},        {0x1501F, AV_CODEC_ID_ATRAC3},        {0x15022, AV_CODEC_ID_NELLYMOSER},
    {0x15024, AV_CODEC_ID_SPEEX},         {0x15029, AV_CODEC_ID_EAC3},          {0x1502A, AV_CODEC_ID_SIPR},
    {0x1502D, AV_CODEC_ID_TRUEHD},        {0x15032, AV_CODEC_ID_AAC_LATM},      {0x250008, AV_CODEC_ID_QCELP},
    {0x250009, AV_CODEC_ID_EVRC},         {kCodecIdOpus, AV_CODEC_ID_OPUS},
    // Later codecs keep FFmpeg's own numbers where ours leave them free.
    {0x1506C, AV_CODEC_ID_ACELP_KELVIN},
    {0x11020, AV_CODEC_ID_ADPCM_IMA_OKI},
    {0x15060, AV_CODEC_ID_DFPWM},
    {0x15006, AV_CODEC_ID_DVAUDIO},
    {0x1101C, AV_CODEC_ID_ADPCM_G722},
    {0x15034, AV_CODEC_ID_G723_1},
    {0x15035, AV_CODEC_ID_G729},
    {0x1503A, AV_CODEC_ID_IAC},
    {0x1503B, AV_CODEC_ID_ILBC},
    {0x1503F, AV_CODEC_ID_METASOUND},
    {0x260001, AV_CODEC_ID_MP1},
    {0x1505F, AV_CODEC_ID_MSNSIREN},
    {0x15041, AV_CODEC_ID_ON2AVC},
    {0x260002, AV_CODEC_ID_QDMC},
    {0x15026, AV_CODEC_ID_WMALOSSLESS},
    {0x15025, AV_CODEC_ID_WMAPRO},
    {0x260003, AV_CODEC_ID_WMAVOICE},
    {0x14002, AV_CODEC_ID_XAN_DPCM},
    {0x1504F, AV_CODEC_ID_XMA1},
    {0x15050, AV_CODEC_ID_XMA2},
};

// The private ids of outside players' codecs: which codec by the subtype's FourCC.
struct TFourCCPick {
  // Both have to match for a row to count; the same codecId is repeated once for each variant it
  // stands for.
  std::uint32_t codecId, fourcc;
  // The codec chosen for this pair. Several pairs may share one: RAAC and RACP both give AAC.
  AVCodecID av;
};
// Neither 0x250007 nor 0x25000A has a row in kAudioIds, so an unlisted FourCC under them ends in
// AV_CODEC_ID_NONE rather than in some default codec. The keys given as plain numbers are wave
// format tags, not text.
constexpr TFourCCPick kAudioPicks[] = {
    {0x250007, FourCCKey("ALAC"), AV_CODEC_ID_ALAC}, {0x250007, FourCCKey("QDM2"), AV_CODEC_ID_QDM2},
    {0x250007, FourCCKey("QDMC"), AV_CODEC_ID_QDMC}, {0x250007, 0x4451, AV_CODEC_ID_QDM2},  // the tags of a
    {0x250007, 0x5F51, AV_CODEC_ID_QDMC},            {0x250007, 0x1261, AV_CODEC_ID_ALAC},  // wave subtype
    {0x25000A, FourCCKey("COOK"), AV_CODEC_ID_COOK},
    {0x25000A, FourCCKey("SIPR"), AV_CODEC_ID_SIPR}, {0x25000A, FourCCKey("ATRC"), AV_CODEC_ID_ATRAC3},
    {0x25000A, FourCCKey("RAAC"), AV_CODEC_ID_AAC},  {0x25000A, FourCCKey("RACP"), AV_CODEC_ID_AAC},
    {0x25000A, FourCCKey("28_8"), AV_CODEC_ID_RA_288}, {0x25000A, FourCCKey("14_4"), AV_CODEC_ID_RA_144},
};
}  // namespace

// TLibAudioDecoder passes the first field of the media subtype as fourcc, which holds either a
// FourCC or a wave tag. TLibAudioEncoder passes 0, which is no key in kAudioPicks, so its ids are
// settled by kAudioIds.
AVCodecID AudioCodecIdToAV(std::uint32_t codecId, std::uint32_t fourcc) {
  codecId &= ~kAudioDedicatedBit;
  // The value is compared as given and in upper case. Letters thus match in either case, while a
  // tag such as 0x1261, whose low byte is also the letter a, still matches unchanged.
  for (const TFourCCPick& p : kAudioPicks)
    if (p.codecId == codecId && (p.fourcc == fourcc || p.fourcc == UpperFourCC(fourcc))) return p.av;
  // Reached for the ids that mean one codec, where the FourCC plays no part.
  for (const TIdPair& p : kAudioIds)
    if (p.id == codecId) return p.av;
  return AV_CODEC_ID_NONE;
}

// Tests the number range, not the tables, so true does not promise a decoder: 0x10000 is an audio
// id here, yet AudioCodecIdToAV has no row for it. The upper limit 0x300000 is itself outside.
bool IsAudioCodecId(std::uint32_t codecId) {
  codecId &= ~kAudioDedicatedBit;
  return codecId >= 0x10000 && codecId < 0x300000;
}

// The overrides are not searched, and the id comes back without the dedicated bit. The numbered
// rows start at 1, which leaves 0 free to mean that no row fits.
std::uint32_t VideoCodecIdFromAV(AVCodecID av) {
  for (const TIdPair& p : kVideoIds)
    if (p.av == av && av != AV_CODEC_ID_NONE) return p.id;
  return 0;
}

// Answers with the plain id and never with a private one: ALAC gives 0x15010, not 0x250007,
// because kAudioPicks is not searched. The caller therefore needs no FourCC to turn the result
// back into the same codec.
std::uint32_t AudioCodecIdFromAV(AVCodecID av) {
  for (const TIdPair& p : kAudioIds)
    if (p.av == av && av != AV_CODEC_ID_NONE) return p.id;
  return 0;
}
