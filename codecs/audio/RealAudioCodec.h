#pragma once
// RealAudio (14.4, 28.8, Cook, Sipr, ATRAC3, AAC) through the RealAudio codec libraries: the
// stream header from the format block, super-blocks gathered and de-interleaved, blocks decoded.
#include <climits>
#include <vector>
#include "codecs/audio/BaseAudioCodec.h"
#include "outside/real/RealAudioRecords.h"

// The RealAudio stream header behind the wave format (big-endian fields in machine order).
struct Trainfo {
  std::uint32_t fourcc1 = 0;
  std::uint16_t version1 = 0, unknown1 = 0;
  std::uint32_t fourcc2 = 0, unknown2 = 0;
  std::uint16_t version2 = 0;
  std::uint32_t header_size = 0;
  std::uint16_t flavor = 0;
  std::uint32_t coded_frame_size = 0, unknown3 = 0, unknown4 = 0, unknown5 = 0;
  std::uint16_t sub_packet_h = 0, frame_size = 0, sub_packet_size = 0, unknown6 = 0;
};

// What the format block says of the stream: the header, the interleaver id and the codec's
// extra data. header false: the block holds no ".ra" header (the source gives the codec data
// behind the wave format and whole, de-interleaved blocks).
struct TRealAudioFormat {
  bool header = false;
  Trainfo rai;
  std::uint32_t interleaver = 0;  // "Int4", "genr" or "sipr" in memory order, else 0
  std::vector<std::uint8_t> extra;
};

// Reads the format block of a RealAudio type; false when a header is there but is damaged, of a
// version other than 4 or 5, or announces more than the block holds.
bool ReadRealAudioFormat(const AM_MEDIA_TYPE* mt, TRealAudioFormat& format);

// An h x c super-block, read in s-byte pieces in input order, placed as "Int4" (int4) or "genr"
// puts them into copy (capacity bytes); pieces that would land outside it are left out.
void RealDeinterleaveCopy(const std::uint8_t* superBlock, std::uint8_t* copy, std::size_t capacity, std::uint32_t c,
                          std::uint32_t h, std::uint32_t s, bool int4);

class TRealAudioCodec : public TBaseAudioCodec {
 public:
  ~TRealAudioCodec() override;
  int maxOutputSize() override { return 131072; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override {
    FLastSyncStart = kNoSyncTime;
    return true;
  }

 private:
  static constexpr std::int64_t kNoSyncTime = INT64_MIN;
  std::int32_t OpenDecoder(const AM_MEDIA_TYPE* mt);
  void CloseDecoder();
  void decodeBlocks(IAudioDelever* trans, const std::uint8_t* blocks, std::uint32_t count, std::uint32_t c,
                    std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength, bool& timeSet);
  // De-interleaves the completed super-block; where its blocks now are.
  const std::uint8_t* superBlockDone();

  void* FReal = nullptr;
  Trainfo FRai;
  std::vector<std::uint8_t> Fbuff;
  std::uint32_t Fbufflen = 0;
  std::int64_t FrtBuffStart = 0;
  std::int64_t FLastSyncStart = kNoSyncTime;
  QString FDLLPath;
  bool FIsAAC = false;
  GUID FInputGuid{};
  std::uint16_t FBitsPerSample = 16;
  std::uint32_t FAVGByte = 0;
  std::uint32_t FIntrID = 0;
  std::vector<std::uint8_t> FScratch;
  TRAInstanceCall RACloseCodec = nullptr;
  TRADecode RADecode = nullptr;
  TRAInstanceCall RAFlush = nullptr;
  TRAInstanceCall RAFreeDecoder = nullptr;
  TRAGetFlavorProperty RAGetFlavorProperty = nullptr;
  TRAInitDecoder RAInitDecoder = nullptr;
  TRAOpenCodec RAOpenCodec = nullptr;
  TRAOpenCodec2 RAOpenCodec2 = nullptr;
  TRASetFlavor RASetFlavor = nullptr;
  TRASetDLLAccessPath RASetDLLAccessPath = nullptr;
};
