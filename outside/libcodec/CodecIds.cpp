#include "outside/libcodec/CodecIds.h"

#include "codecs/table/CodecTable.h"

namespace {

struct TIdPair {
  std::uint32_t id;
  AVCodecID av;
};

constexpr TIdPair kVideoIds[] = {
    {1, AV_CODEC_ID_MPEG1VIDEO},   {2, AV_CODEC_ID_MPEG2VIDEO},  {4, AV_CODEC_ID_H261},
    {5, AV_CODEC_ID_H263},         {6, AV_CODEC_ID_RV10},        {7, AV_CODEC_ID_RV20},
    {8, AV_CODEC_ID_MJPEG},        {9, AV_CODEC_ID_MJPEGB},      {11, AV_CODEC_ID_SP5X},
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
    {kCodecIdVP9, AV_CODEC_ID_VP9},
};

struct TFourCCOverride {
  std::uint32_t fourcc;
  AVCodecID av;
};

constexpr TFourCCOverride kFourCCOverrides[] = {
    {FourCCKey("MJPG"), AV_CODEC_ID_MJPEG},     {FourCCKey("MSS1"), AV_CODEC_ID_MSS1},
    {FourCCKey("MSS2"), AV_CODEC_ID_MSS2},      {FourCCKey("WMVP"), AV_CODEC_ID_WMV3IMAGE},
    {FourCCKey("WVP2"), AV_CODEC_ID_VC1IMAGE},
};

}  // namespace

AVCodecID VideoCodecIdToAV(std::uint32_t codecId, std::uint32_t fourcc) {
  for (const TFourCCOverride& o : kFourCCOverrides)
    if (o.fourcc == UpperFourCC(fourcc)) return o.av;
  codecId &= ~kVideoDedicatedBit;
  for (const TIdPair& p : kVideoIds)
    if (p.id == codecId) return p.av;
  return AV_CODEC_ID_NONE;
}
