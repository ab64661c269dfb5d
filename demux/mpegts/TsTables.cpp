// Program association and program map tables with their descriptors.
#include <algorithm>
#include <cstring>
#include "demux/mpegts/TsInternal.h"

namespace {
std::uint32_t formatOfRegistration(const char* id) {
  if (!std::memcmp(id, "AC-3", 4)) return EsAC3Audio;
  if (!std::memcmp(id, "DTS1", 4) || !std::memcmp(id, "DTS2", 4)) return EsDTSAudio;
  if (!std::memcmp(id, "VC-1", 4)) return EsVC1Video;
  if (!std::memcmp(id, "drac", 4)) return EsDiracVideo;
  if (!std::memcmp(id, "HEVC", 4)) return EsHevcVideo;
  return EsUnknown;
}

// A listed stream type wins over the descriptors, which decide only for type 0x06 and for types
// not listed.
std::uint32_t formatOfStreamType(std::int32_t type, std::uint32_t fromDescriptors) {
  switch (type) {
    case 0x01: return EsMpeg1Video;
    case 0x02: return EsMpeg2Video;
    case 0x03: case 0x04: return EsMpegAudio;
    // A 6 coming back is the start value TsParsePmt handed in, so no descriptor named a format.
    case 0x06: return fromDescriptors == 6 ? EsUnknown : fromDescriptors;
    case 0x0F: return EsAacAudio;
    case 0x10: return EsMpeg4Video;
    case 0x11: return EsLatmAudio;
    case 0x12: return EsMpeg4SLStream;
    case 0x13: return EsMpeg4SLSection;
    case 0x1B: return EsH264Video;
    case 0x24: return EsHevcVideo;
    case 0x81: return EsAC3Audio;
    case 0x82: case 0x85: case 0x86: case 0x8A: return EsDTSAudio;
    case 0x90: return EsPgsSubtitle;
    case 0xD1: return EsDiracVideo;
    case 0xEA: return EsVC1Video;
    default: return fromDescriptors;
  }
}

// Copies exactly three letters, so each caller first checks that the descriptor is long enough.
void setLang(char* dst, const std::uint8_t* src) {
  std::memcpy(dst, src, 3);
  dst[3] = 0;
}

// The elementary-stream descriptors of one entry; the format they give (starting at format).
std::uint32_t parseEsDescriptors(Tts_pmt_es& es, const std::uint8_t* p, std::int32_t len, std::uint32_t format) {
  // A descriptor claiming more bytes than remain ends the walk, and the format found so far
  // stands.
  while (len >= 3) {
    const std::int32_t tag = p[0], dlen = p[1];
    if (dlen > len - 2) break;
    const std::uint8_t* c = p + 2;
    switch (tag) {
      // These tags count only while the format is still the private-data start value, so they
      // never replace one already settled.
      case 0x6A: case 0x7A: if (format == 6) format = EsAC3Audio; break;
      case 0x7B: if (format == 6) format = EsDTSAudio; break;
      case 0x56:
        if (dlen > 4) setLang(es.lang, c);
        format = EsTeletext;
        break;
      case 0x59:
        if (dlen > 7) {
          setLang(es.lang, c);
          const std::int32_t type = c[3];
          // The subtitling type decides, whatever an earlier descriptor gave: 0x10 makes
          // EsDvbSubtitle, 0x01 makes EsUnknown.
          format = ((type >= 0x10 && type <= 0x13) || (type >= 0x20 && type <= 0x23)) ? EsDvbSubtitle : EsUnknown;
        }
        break;
      // The language follows three other bytes, hence the minimum of six.
      case 0x50: if (dlen >= 6) setLang(es.lang, c + 3); break;
      case 0x1E: if (dlen >= 2) es.mp4_es_id = (c[0] << 8) | c[1]; break;
      case 0x0A: if (dlen >= 3) setLang(es.lang, c); break;
      case 0x05:
        if (dlen > 3) {
          std::memcpy(es.format_id, c, 4);
          es.format_id[4] = 0;
          format = formatOfRegistration(es.format_id);
        }
        break;
      default: break;
    }
    p += 2 + dlen;
    len -= 2 + dlen;
  }
  return format;
}
}  // namespace

// Gathers a section from packet payloads. The buffer is allocated at the first unit start and
// kept, so an empty one also means that no start was seen and the data is dropped.
void TsCollectSection(TTsSection& s, bool unitStart, const std::uint8_t* data, std::int32_t len) {
  if (unitStart) {
    if (s.bytes.empty()) s.bytes.resize(TsSectionBytes);
    s.len = 0;
  }
  if (s.bytes.empty() || len <= 0) return;
  if (s.len + len > TsSectionBytes) return;  // too long: the section stays incomplete
  std::memcpy(s.bytes.data() + s.len, data, std::size_t(len));
  s.len += len;
}

// Gives the offset of the table id, or -1 while the section is incomplete, so the parsers can be
// called after each piece. The first byte is the pointer field: with 0 there and a section length
// of 13, the start is 1 and 1 + 13 + 3 = 17 bytes must be present.
std::int32_t TsSectionStart(const TTsSection& s) {
  if (s.len <= 2) return -1;
  const std::int32_t start = 1 + s.bytes[0];
  if (start + 3 > s.len) return -1;
  const std::int32_t length = ((s.bytes[std::size_t(start) + 1] & 0x0F) << 8) | s.bytes[std::size_t(start) + 2];
  return s.len >= start + length + 3 ? start : -1;
}

void TsParsePat(Tts_priv* st) {
  const std::int32_t at = TsSectionStart(st->pat_section);
  if (at < 0) return;
  const std::uint8_t* p = st->pat_section.bytes.data() + at;
  if (p[0] != 0) return;
  const std::int32_t length = ((p[1] & 0x0F) << 8) | p[2];
  // The length covers five header bytes and four of CRC besides the entries: 13 gives (13 - 9) / 4
  // = 1 program. For lengths up to 8 the count is zero or negative and the loop does not run.
  const std::int32_t count = length > 8 ? (length - 9) / 4 : (length - 6) / 4;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = p + 8 + 4 * i;
    const std::int32_t prog = (e[0] << 8) | e[1], pid = ((e[2] & 0x1F) << 8) | e[3];
    auto it = std::find_if(st->programs.begin(), st->programs.end(), [&](const auto& x) { return x.first == prog; });
    // A repeated program gets its new PID; programs absent from this section stay in the list.
    if (it != st->programs.end()) it->second = pid;
    else st->programs.emplace_back(prog, pid);
  }
}

// Merges a program map into st->pmts by program number and PID. Repeated sections update entries
// in place, and streams no longer listed are kept.
void TsParsePmt(Tts_priv* st, TTsSection& collected) {
  const std::int32_t at = TsSectionStart(collected);
  if (at < 0) return;
  // A copy: the section may name a program whose map is made now, moving the maps.
  const TTsSection section = collected;
  const std::uint8_t* p = section.bytes.data() + at;
  if (p[0] != 2) return;
  const std::int32_t length = ((p[1] & 0x0F) << 8) | p[2];
  const std::int32_t prog = (p[3] << 8) | p[4];
  auto map = std::find_if(st->pmts.begin(), st->pmts.end(), [&](const Tts_pmt& m) { return m.progid == prog; });
  if (map == st->pmts.end()) {
    st->pmts.emplace_back();
    // Adding a map can move the vector's storage, so the iterator is taken afresh.
    map = st->pmts.end() - 1;
    map->progid = prog;
  }
  map->table_id = p[0];
  map->section_len = length;
  map->version = (p[5] >> 1) & 0x1F;
  map->pcr_pid = ((p[8] & 0x1F) << 8) | p[9];
  map->prog_info_len = ((p[10] & 0x0F) << 8) | p[11];
  // Nine of the bytes counted by length precede the program descriptors.
  if (map->prog_info_len > length - 9) return;
  // The program's descriptors: an initial object descriptor brings the MPEG-4 systems layer.
  {
    const std::uint8_t* d = p + 12;
    std::int32_t left = std::min(map->prog_info_len, section.len - at - 12);
    while (left >= 3) {
      const std::int32_t tag = d[0], dlen = d[1];
      if (dlen > left - 2) break;
      if (tag == 0x1D && dlen >= 3) {
        // The MPEG-4 descriptor normally begins after two bytes, as in 1D, length, 10 01 02, so at
        // d[4]; a 2 already at d[3] is taken as its tag instead.
        const std::int32_t from = d[3] == 2 ? 3 : 4;
        if (from < dlen + 2) TsParseMp4Descriptors(*map, d + from, dlen + 2 - from);
        st->mp4_systems |= !map->mp4es.empty();
      }
      d += 2 + dlen;
      left -= 2 + dlen;
    }
  }
  // The stream loop lies between the program descriptors and the CRC, inside the section.
  std::int32_t left = std::min(length - 13 - map->prog_info_len, section.len - at - 12 - map->prog_info_len);
  // With a section length of 18 and no program descriptors, 18 - 13 - 0 leaves 5 bytes: one stream
  // entry without descriptors.
  const std::uint8_t* e = p + 12 + map->prog_info_len;
  while (left >= 5) {
    const std::int32_t type = e[0], pid = ((e[1] & 0x1F) << 8) | e[2], infoLen = ((e[3] & 0x0F) << 8) | e[4];
    // An entry that overruns the loop ends the parse; those before it are already stored.
    if (infoLen > left - 5) return;
    auto es = std::find_if(map->es.begin(), map->es.end(), [&](const Tts_pmt_es& x) { return x.pid == pid; });
    if (es == map->es.end()) {
      map->es.emplace_back();
      es = map->es.end() - 1;
      es->pid = pid;
    }
    es->es_info_len = infoLen;
    const std::uint32_t start = type == 6 ? 6 : EsUnknown;
    es->format = formatOfStreamType(type, parseEsDescriptors(*es, e + 5, infoLen, start));
    Tts_pid_stream* rec = TsPidRecord(st, pid);
    // The table fills only a gap: a record whose format is already set keeps it.
    if (rec && rec->format == EsUnknown) rec->format = es->format;
    e += 5 + infoLen;
    left -= 5 + infoLen;
  }
}

// Program 0 in the association table points to network information, not to a program map, so it is
// skipped.
std::int32_t TsProgramOfPmtPid(const Tts_priv* st, std::int32_t pid) {
  for (const auto& [prog, pmtPid] : st->programs)
    if (pmtPid == pid && prog != 0) return prog;
  return -1;
}

namespace {
// Looks in the chosen program first and then in all maps, as several programs may list the same
// PID. The pointer leads into the vectors of st->pmts and may dangle once TsParsePmt adds an
// entry.
const Tts_pmt_es* entryOf(const Tts_priv* st, std::int32_t pid) {
  for (int pass = 0; pass < 2; ++pass)
    for (const Tts_pmt& m : st->pmts) {
      if (pass == 0 && m.progid != st->prog) continue;
      for (const Tts_pmt_es& es : m.es)
        if (es.pid == pid) return &es;
    }
  return nullptr;
}
}  // namespace

// EsUnknown means either that no map lists the PID or that its entry was not recognised.
std::uint32_t TsPmtFormat(const Tts_priv* st, std::int32_t pid) {
  const Tts_pmt_es* es = entryOf(st, pid);
  return es ? es->format : EsUnknown;
}

// The text belongs to the map entry, so it lasts no longer than that entry stays in place.
const char* TsPmtLanguage(const Tts_priv* st, std::int32_t pid) {
  const Tts_pmt_es* es = entryOf(st, pid);
  return es && es->lang[0] ? es->lang : nullptr;
}

// With prog at 0 or below, all programs are searched and the first map listing the PID wins.
std::int32_t TsProgramOfPid(const Tts_priv* st, std::int32_t pid, std::int32_t prog) {
  for (const Tts_pmt& m : st->pmts) {
    if (prog > 0 && m.progid != prog) continue;
    for (const Tts_pmt_es& es : m.es)
      if (es.pid == pid) return m.progid;
  }
  return -1;
}
