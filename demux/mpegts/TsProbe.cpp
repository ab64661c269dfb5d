// What the chosen streams of a transport stream are: their headers read from their first
// packets.
#include <cstdlib>
#include "demux/common/AudioWaveFormats.h"
#include "demux/common/VideoHeaderProbe.h"
#include "demux/common/VideoStartCodes.h"
#include "demux/mpegts/TsInternal.h"

namespace {
constexpr std::int32_t kH264Packets = 11;
constexpr std::int32_t kMpegAudioPackets = 101;

// Reading headers consumes packets, so each search that must see the first ones goes back to the
// start and loads a video packet again.
void rewind(Tdemuxer* d) {
  TsSeek(d, SeekAbsolute, 0, 0);
  FillStreamBuffer(d->video);
}

// Works in two passes: the first finds the picture size in an SPS, the second rewinds and gathers
// the parameter sets for a complete configuration.
void probeH264(Tdemuxer* d, Tdemux_video_header* sh) {
  Tdemux_stream* ds = d->video;
  sh->format = EsH264Video;
  rewind(d);
  std::free(sh->bih);
  // Cleared at once, because the return below leaves the header without a bih and a stale pointer
  // would be freed again later.
  sh->bih = nullptr;
  if (ReadFirstH264Sps(ds, sh) < 6 + 4) return;
  const std::int32_t width = sh->seq_info.width, height = sh->seq_info.height;
  rewind(d);
  TAvcParameterSets ps;
  if (FindAvcParameterSets(ds, kH264Packets, 100, true, ps) && SetAvcConfigBih(sh, ps)) return;
  // Parameter sets only later in the stream: the decoder finds them in band.
  if (width >= 1 && height >= 1) SetVideoBih(sh, 40, 40, width, height, EsFourCC("H264"));
}
}  // namespace

// Only VC-1 can report failure; the other formats return true even when no header was found.
bool TsProbeVideoHeader(Tdemuxer* d, Tdemux_video_header* sh) {
  Tdemux_stream* ds = d->video;
  switch (sh->format) {
    case EsVC1Video:
      return ProbeVC1Video(ds, sh);
    case EsMpeg4Video:
      ProbeMpeg4Video(ds, sh);
      return true;
    case EsMpeg1Video:
    case EsMpeg2Video:
      d->telecine = 0;
      d->telecine_cnt = -2.5;
      // A stream that no table describes is taken for MPEG-2 first.
      if (!ProbeMpeg12Video(ds, sh)) probeH264(d, sh);
      // By now probeH264 may have changed sh->format to H.264, even without finding an SPS.
      return true;
    case EsH264Video:
    case EsAvc1Video:
      probeH264(d, sh);
      return true;
    case EsHevcVideo:
      rewind(d);
      std::free(sh->bih);
      sh->bih = nullptr;
      ProbeHevcVideo(ds, sh, kH264Packets);
      return true;
    default:
      return true;
  }
}

// Works from data already at hand, except for MPEG audio, which seeks the whole demuxer back to
// the start.
void TsProbeAudio(Tdemuxer* d, Tdemux_audio_header* sh) {
  Tdemux_stream* ds = d->audio;
  const Tdemux_packet* dp = ds->current;
  const bool usable = dp && dp->buffer && dp->len > 0;
  switch (sh->format) {
    case EsAC3Audio:
    case EsDTSAudio:
      SetAc3DtsWave(sh, usable ? dp->buffer : nullptr, usable ? dp->len : 0, sh->format == EsDTSAudio,
                    {48000, 384000, 1536, 6});
      break;
    case EsAacAudio: {
      // An SL stream's decoder configuration is the AudioSpecificConfig itself.
      const Tts_pid_stream* rec = TsRecordOf(d, ds);
      // Two bytes are the least that hold object type, rate and channels: 12 10 reads as type 2,
      // rate index 4 (44100 Hz) and 2 channels.
      if (rec && rec->format == EsMpeg4SLStream && rec->extra.size() >= 2) {
        SetAacWaveFromConfig(sh, rec->extra.data(), std::int32_t(rec->extra.size()));
        break;
      }
      if (!ds->codecdata || !SetAacWaveFromAdts(sh, ds->codecdata, ds->codeclen)) SetWaveFormat(sh, 18, 0);
      break;
    }
    case EsLpcmAudio:
      SetLpcmWave(sh, sh->codec_header_len == 3 ? sh->codec_header : nullptr, false);
      break;
    case EsMpegAudio: {
      TsSeek(d, SeekAbsolute, 0, 0);
      // Packets without a valid frame header are passed over until the limit or the end of the
      // stream; if none has one, sh keeps the wave format it came with.
      for (std::int32_t i = 0; i < kMpegAudioPackets && FillStreamBuffer(ds); ++i) {
        TMpaFrameHeader h;
        if (ds->current->buffer && ParseMpegAudioHeader(ds->current->buffer, ds->current->len, &h) > 0) {
          SetMpegAudioWave(sh, h);
          break;
        }
      }
      break;
    }
    default:
      break;
  }
}
