#pragma once
// The transport-stream parser's state and the routines its files share.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "demux/common/Demuxer.h"
#include "demux/common/EsFormats.h"

constexpr std::int32_t TsPacket = 188;
constexpr std::int32_t TsPidCount = 8192;
constexpr std::int32_t TsNoPid = 8192;
constexpr std::int32_t TsSectionBytes = 4352;

struct TTsSection {
  std::vector<std::uint8_t> bytes;  // allocated on the first unit start
  std::int32_t len = 0;
};

// An MPEG-4 elementary stream descriptor: decoder configuration and SL packet layout.
struct Tts_mp4_es {
  std::int32_t es_id = 0;
  std::uint32_t format = EsUnknown;
  std::int32_t stream_type = 0;
  std::vector<std::uint8_t> dsi;  // decoder-specific information
  struct TSl {
    std::int32_t predefined = 0;
    std::uint8_t flags = 0;
    bool au_start = false, au_end = false, rap = false, rap_only = false, padding = false, use_ts = false,
         idle = false, duration = false;
    std::uint32_t ts_res = 0, ocr_res = 0;
    std::int32_t ts_len = 0, ocr_len = 0, au_len = 0, inst_bitrate_len = 0, degr_len = 0, au_seq_len = 0,
                 packet_seq_len = 0;
    std::uint32_t timescale = 0;
    std::int32_t au_duration = 0, cts_duration = 0;
  } sl;
};

struct Tts_pid_stream {
  std::int32_t payload_left = 0;  // bytes of the current PES still expected; -1 when unbounded
  std::uint32_t format = EsUnknown, subtype = EsUnknown;
  double pts = 0, last_pts = 0;  // seconds
  std::int32_t pid = 0;
  char lang[4] = {};
  std::int32_t last_cc = -1;
  bool synced = false;
  bool started = false;  // a PES start of a stream kind was met on it
  std::vector<std::uint8_t> extra;  // an MPEG-4 decoder configuration's specific information
  TTsSection sl_section;
  bool last_au_end = true;  // of the SL packet before, when the stream signals neither
};

struct Tts_pmt_es {
  std::int32_t pid = 0;
  std::uint32_t format = EsUnknown;
  std::int32_t es_info_len = 0;
  char format_id[5] = {};
  char lang[4] = {};
  std::int32_t mp4_es_id = -1;  // from an FMC descriptor
};

struct Tts_pmt {
  std::int32_t progid = 0;
  std::int32_t table_id = 0, section_len = 0, version = 0, pcr_pid = 0, prog_info_len = 0;
  TTsSection section;
  std::vector<Tts_pmt_es> es;
  std::int32_t od_id = -1;  // the initial object descriptor's id
  std::vector<Tts_mp4_es> mp4es;
};

// One packet being assembled for a demux stream.
struct TTsSlot {
  Tdemux_stream* ds = nullptr;
  Tdemux_packet* pack = nullptr;
  std::int32_t offset = 0;
  std::int32_t alloc = 0;
};

struct TTsStats {
  std::int64_t bytes = 0;
  double duration = 0;  // of the finished runs
  double first = 0, last = 0;  // of the current run
};

// What one PES start says.
struct TTsPes {
  std::int32_t start = 0, size = 0;  // payload within the packet's payload bytes
  std::uint32_t format = EsUnknown;
  double pts = 0;
  std::int32_t pid = 0;
  std::int32_t expected = 0;
  bool unbounded = false;
};

struct Tts_priv {
  std::int32_t packet_size = TsPacket;
  std::array<std::unique_ptr<Tts_pid_stream>, TsPidCount> pids;
  std::int32_t last_pid = TsNoPid;
  TTsSlot assembling[3];  // audio, video, subtitles
  TTsSection pat_section;
  std::vector<std::pair<std::int32_t, std::int32_t>> programs;  // (program number, PMT PID)
  std::vector<Tts_pmt> pmts;
  std::int32_t prog = 0;
  std::int32_t video_byte_rate = 0;
  bool keep_broken = true;
  std::uint8_t packet[204] = {};
  TTsStats vstats, astats;
  double first_pts = 0, last_pts = 0, end_pts = 0, duration = 0;
  bool opened = false;
  bool random_access = false;  // the packet being read had its random access indicator set
  bool mp4_systems = false;  // some program map carries MPEG-4 descriptors
  // The first 90 kHz time stamp read: later ones far below it come after a 2^33 wrap.
  std::int64_t ref_raw = -1;
};

inline Tts_priv* TsState(Tdemuxer* d) { return static_cast<Tts_priv*>(d->priv); }
constexpr int TsSlotAudio = 0, TsSlotVideo = 1, TsSlotSub = 2;

// The PID record of the PID a demux stream plays, or nil.
inline Tts_pid_stream* TsRecordOf(Tdemuxer* d, const Tdemux_stream* ds) {
  if (!ds || ds->id < 0 || ds->id >= TsPidCount) return nullptr;
  return TsState(d)->pids[std::size_t(ds->id)].get();
}

inline bool TsIsVideo(const Tts_pid_stream& p) {
  return IsEsVideo(p.format) || (p.format == EsMpeg4SLStream && IsEsVideo(p.subtype));
}
inline bool TsIsAudio(const Tts_pid_stream& p) {
  return IsEsAudio(p.format) || p.format == EsPrivateStream1 || (p.format == EsMpeg4SLStream && IsEsAudio(p.subtype));
}
inline bool TsIsSub(const Tts_pid_stream& p) { return IsEsSubtitle(p.format); }

// Transport layer.
std::int32_t TsCheckFile(Tdemuxer* d);
// Reads packets until something is reported: 1 in probe mode with pes filled, else the byte
// count of the delivery that ended the run; 0 at the end.
std::int32_t TsParse(Tdemuxer* d, TTsPes* pes, bool probe);
Tts_pid_stream* TsPidRecord(Tts_priv* st, std::int32_t pid);

// Tables.
void TsCollectSection(TTsSection& s, bool unitStart, const std::uint8_t* data, std::int32_t len);
// The offset of the complete section's table id, or -1.
std::int32_t TsSectionStart(const TTsSection& s);
void TsParsePat(Tts_priv* st);
void TsParsePmt(Tts_priv* st, TTsSection& section);
std::int32_t TsProgramOfPmtPid(const Tts_priv* st, std::int32_t pid);
std::uint32_t TsPmtFormat(const Tts_priv* st, std::int32_t pid);
const char* TsPmtLanguage(const Tts_priv* st, std::int32_t pid);
std::int32_t TsProgramOfPid(const Tts_priv* st, std::int32_t pid, std::int32_t prog);

// The MPEG-4 systems layer: descriptors of IOD and object descriptor sections, the descriptor of a
// PID's stream, and the SL packet header.
void TsParseMp4Descriptors(Tts_pmt& map, const std::uint8_t* p, std::int32_t len);
void TsParseSlSection(Tts_pmt& map, const TTsSection& section);
const Tts_mp4_es* TsMp4EsOfPid(const Tts_priv* st, std::int32_t pid);
// The SL header's size in bytes, or -1 when it is refused; cts gets the composition time stamp
// in seconds (when sent) and auLength the access unit's length (0 when not sent).
std::int32_t TsParseSlHeader(const Tts_mp4_es& es, Tts_pid_stream& rec, const std::uint8_t* p, std::int32_t len,
                             double& cts, std::int32_t& auLength, bool& auStart);

// PES.
bool TsParsePes(const std::uint8_t* p, std::int32_t len, std::uint32_t pmtFormat, TTsPes& pes, std::int64_t& rawPts,
                const Tts_mp4_es* mp4 = nullptr, Tts_pid_stream* rec = nullptr);

// Delivery.
std::int32_t TsFillPacket(Tdemuxer* d, Tts_priv* st, int slot);
void TsFlushStreams(Tdemuxer* d, Tts_priv* st);
void TsFreeSlots(Tts_priv* st, bool audio, bool video, bool sub);

// Probing of the chosen streams' headers.
// False only for VC-1 without its sequence header or entry point (no further video is probed).
bool TsProbeVideoHeader(Tdemuxer* d, Tdemux_video_header* sh);
void TsProbeAudio(Tdemuxer* d, Tdemux_audio_header* sh);

double TsSeek(Tdemuxer* d, std::int32_t flags, std::uint8_t reserved, double pos);
