#pragma once
// Vorbis through libogg/libvorbis in each packaging we meet: Ogg pages, bare packets with the
// three headers in the media type or in-band, and the ACM formats that carry no headers (they
// are regenerated with the encoder). Also the encoder, into Ogg pages or length-prefixed packets.
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vector>
#include "codecs/audio/BaseAudioCodec.h"

class TVorbisCodecAudio : public TBaseAudioCodec {
 public:
  ~TVorbisCodecAudio() override;
  int maxOutputSize() override { return 307200; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override {
    return decodesub(src, srcLength, dst, dstLength, actualDstLength, false);
  }
  bool drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override;
  // 16-bit output in WAVE order, or (is32) float samples in Vorbis order.
  bool decodesub(const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst, std::uint32_t dstLength,
                 std::int32_t& actualDstLength, bool is32);

  // The library must have been bound by init (a call without a media type does that).
  // header: room for the header pages (64 KB is plenty), header_len their length.
  bool InitEnc(int sample, int ch, int bitrate, float quality, std::uint8_t* header, int& header_len, bool cbs,
               bool use_raw);
  // Interleaved 16-bit PCM in; Ogg pages or raw records (ispack) at dst; bytes written.
  int encode(const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst, bool& ispack);

  bool FInitHeader = false;  // the three headers are in and synthesis is open
  bool FIsOggS = false;      // the input is an Ogg page stream
  int FHeaderCnt = 0;
  int FFormatTag = 0;
  int FOggCh = 0;
  bool FUseRaw = false;

  struct TEntries {
    char* (*ogg_sync_buffer)(ogg_sync_state*, long);
    int (*ogg_sync_wrote)(ogg_sync_state*, long);
    int (*ogg_sync_init)(ogg_sync_state*);
    int (*ogg_sync_clear)(ogg_sync_state*);
    int (*ogg_sync_pageout)(ogg_sync_state*, ogg_page*);
    int (*ogg_stream_init)(ogg_stream_state*, int);
    int (*ogg_page_serialno)(const ogg_page*);
    int (*ogg_stream_pagein)(ogg_stream_state*, ogg_page*);
    int (*ogg_stream_packetout)(ogg_stream_state*, ogg_packet*);
    int (*ogg_stream_clear)(ogg_stream_state*);
    int (*ogg_stream_packetin)(ogg_stream_state*, ogg_packet*);
    int (*ogg_stream_flush)(ogg_stream_state*, ogg_page*);
    int (*ogg_stream_pageout)(ogg_stream_state*, ogg_page*);
    void (*vorbis_info_init)(vorbis_info*);
    void (*vorbis_comment_init)(vorbis_comment*);
    int (*vorbis_synthesis_headerin)(vorbis_info*, vorbis_comment*, ogg_packet*);
    int (*vorbis_synthesis_init)(vorbis_dsp_state*, vorbis_info*);
    int (*vorbis_block_init)(vorbis_dsp_state*, vorbis_block*);
    int (*vorbis_synthesis)(vorbis_block*, ogg_packet*);
    int (*vorbis_synthesis_blockin)(vorbis_dsp_state*, vorbis_block*);
    int (*vorbis_synthesis_pcmout)(vorbis_dsp_state*, float***);
    int (*vorbis_synthesis_read)(vorbis_dsp_state*, int);
    int (*vorbis_block_clear)(vorbis_block*);
    void (*vorbis_dsp_clear)(vorbis_dsp_state*);
    void (*vorbis_comment_clear)(vorbis_comment*);
    void (*vorbis_comment_add_tag)(vorbis_comment*, const char*, const char*);
    void (*vorbis_info_clear)(vorbis_info*);
    int (*vorbis_encode_init_vbr)(vorbis_info*, long, long, float);
    int (*vorbis_encode_init)(vorbis_info*, long, long, long, long, long);
    int (*vorbis_encode_setup_managed)(vorbis_info*, long, long, long, long, long);
    int (*vorbis_encode_ctl)(vorbis_info*, int, void*);
    int (*vorbis_encode_setup_init)(vorbis_info*);
    int (*vorbis_analysis_init)(vorbis_dsp_state*, vorbis_info*);
    int (*vorbis_analysis_headerout)(vorbis_dsp_state*, vorbis_comment*, ogg_packet*, ogg_packet*, ogg_packet*);
    float** (*vorbis_analysis_buffer)(vorbis_dsp_state*, int);
    int (*vorbis_analysis_wrote)(vorbis_dsp_state*, int);
    int (*vorbis_analysis_blockout)(vorbis_dsp_state*, vorbis_block*);
    int (*vorbis_analysis)(vorbis_block*, ogg_packet*);
    int (*vorbis_bitrate_addblock)(vorbis_block*);
    int (*vorbis_bitrate_flushpacket)(vorbis_dsp_state*, ogg_packet*);
  };

 private:
  // Where decoded samples go: the caller's area, then what did not fit, kept for the next call.
  struct TSink {
    std::uint8_t* dst;
    std::uint32_t room;
    std::int32_t written = 0;
  };
  bool BindAll();
  bool RegenerateHeaders(int rate, int channels, int avgBytes, std::vector<std::uint8_t>& pages);
  bool ReadHeaderPages(const std::uint8_t* data, size_t length);
  void ReadOggHeaders(const std::uint8_t* data, size_t length);
  void FeedHeaderBlob(const std::uint8_t* data, size_t length);
  bool HeaderPacket(ogg_packet& op);
  void ResetHeaders(int serial);
  bool PumpPages(const std::uint8_t* src, size_t length, TSink& sink, bool is32);
  bool Synthesize(ogg_packet& op, TSink& sink, bool is32);
  void Put(const std::uint8_t* p, size_t n, TSink& sink);
  void ClearDecoder();

  TEntries e{};
  ogg_sync_state Foy{};
  ogg_stream_state Fos{};
  ogg_page Fog{};
  ogg_packet Fop{};
  vorbis_info Fvi{};
  vorbis_comment Fvc{};
  vorbis_dsp_state Fvd{};
  vorbis_block Fvb{};
  bool FSyncOpen = false, FStreamOpen = false, FInfoOpen = false, FSynthOpen = false, FEncOpen = false;
  std::vector<std::uint8_t> FPending;  // decoded bytes the caller had no room for
  std::int64_t FSamplesOut = 0;        // per channel since the stream's start; -1 after a seek
  std::int64_t FLastGranule = 0;       // of the encoder's last raw packet
  int FEncRate = 0;
};
