/*
 * Copies what libdvdnav knows about a disc and the current place into a TDvdFacts, so that later
 * queries need no library call. ReadDiscFacts fills the title and chapter counts once per opened
 * disc; ReadPlaceFacts refreshes the rest as the machine moves. Both use the library handle
 * directly, so the caller must keep other threads off it. Language codes pass through one small
 * table, which works in both directions.
 */
#include "platform/dshow/dvd/DvdFacts.h"

#include <cstdlib>
#include <utility>
#include "platform/dshow/dvd/DvdNavLibrary.h"

using namespace dvdlib;

namespace {
// ISO 639-1 codes and the primary language of their locale ids (sub-language 1).
const std::pair<const char*, LCID> kLanguages[] = {
      {"en", 0x09}, {"ko", 0x12}, {"ja", 0x11}, {"zh", 0x04}, {"fr", 0x0C}, {"de", 0x07}, {"es", 0x0A}, {"it", 0x10},
      {"nl", 0x13}, {"pt", 0x16}, {"ru", 0x19}, {"sv", 0x1D}, {"da", 0x06}, {"fi", 0x0B}, {"no", 0x14}, {"pl", 0x15},
      {"cs", 0x05}, {"hu", 0x0E}, {"el", 0x08}, {"tr", 0x1F}, {"he", 0x0D}, {"ar", 0x01}, {"th", 0x1E}, {"hi", 0x39}};

// Turns the disc's packed fields into the interface's values. Channels are stored less one (5
// means 6), and quantization 0, 1, 2 becomes 16, 20, 24 bits. The mask keeps the index inside the
// eight-entry table.
DVD_AudioAttributes audioAttributes(const audio_attr_t& a) {
  static const int formats[] = {0, 8, 1, 3, 5, 8, 6, 7};
  DVD_AudioAttributes out;
  out.AudioFormat = formats[a.audio_format & 7];
  out.bNumberOfChannels = BYTE(a.channels + 1);
  out.LanguageExtension = a.code_extension;
  out.dwFrequency = a.sample_frequency == 1 ? 96000 : 48000;
  out.bQuantization = BYTE(16 + 4 * a.quantization);
  return out;
}
}  // namespace

// The first letter is in the high byte: 0x656E is "en" and gives 0x09 | 0x0400 = 0x0409. The
// library's 0xFFFF for no language matches no entry and gives 0.
LCID LcidOfLanguage(std::uint16_t code) {
  const char c[2] = {char(code >> 8), char(code & 0xFF)};
  for (const auto& [iso, primary] : kLanguages)
    if (iso[0] == c[0] && iso[1] == c[1]) return primary | 0x0400;
  return 0;
}

// Compares only the low ten bits, so a regional variant finds its language: 0x0C0C gives 0x0C,
// "fr". The result points to a constant string and must not be freed.
const char* LanguageOfLcid(LCID lcid) {
  for (const auto& [iso, primary] : kLanguages)
    if ((lcid & 0x3FF) == (primary & 0x3FF)) return iso;
  return nullptr;
}

// Title t is stored at index t - 1. If the title count cannot be read the list stays empty and
// titlesKnown tells why.
void ReadDiscFacts(dvdnav_s* nav, TDvdFacts& facts) {
  int32_t titles = 0;
  facts.open = true;
  facts.chapters.clear();
  facts.titlesKnown = dvdnav_get_number_of_titles(nav, &titles) == DVDNAV_STATUS_OK;
  for (int32_t t = 1; facts.titlesKnown && t <= titles; ++t) {
    int32_t parts = 0;
    facts.chapters.push_back(dvdnav_get_number_of_parts(nav, t, &parts) == DVDNAV_STATUS_OK ? parts : -1);
  }
}

void ReadPlaceFacts(dvdnav_s* nav, TDvdFacts& facts) {
  int32_t title = 0, part = 0;
  facts.placed = dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK;
  facts.title = facts.placed ? title : 0;
  facts.part = facts.placed ? part : 0;
  facts.time = std::int64_t(dvdnav_get_current_time(nav));
  // The length is zeroed first, so a failed read leaves 0 for unknown. lengthTitle is set in
  // either case, so the disc is not asked again until the title changes.
  if (facts.title >= 1 && facts.title != facts.lengthTitle) {
    std::uint64_t* times = nullptr;
    facts.titleLength = 0;
    dvdnav_describe_title_chapters(nav, facts.title, &times, &facts.titleLength);
    // The library allocates the chapter times and leaves them to the caller; freeing null is
    // harmless if it gave none.
    std::free(times);
    facts.lengthTitle = facts.title;
  }
  // libdvdnav reports 3 for a 16:9 picture and 0 for 4:3.
  facts.wide = dvdnav_get_video_aspect(nav) == 3;

  pci_t* pci = dvdnav_get_current_nav_pci(nav);
  int32_t button = 0;
  facts.buttons.reset();
  // libdvdnav keeps a highlight of 1 where there are no buttons (a title): no button is current.
  if (pci && dvdnav_get_current_highlight(nav, &button) == DVDNAV_STATUS_OK)
    facts.buttons = {ULONG(pci->hli.hl_gi.btn_ns), pci->hli.hl_gi.btn_ns > 0 ? ULONG(button) : 0};
  int32_t angle = 1, angles = 1;
  facts.angles.reset();
  if (dvdnav_get_angle_info(nav, &angle, &angles) == DVDNAV_STATUS_OK) facts.angles = {ULONG(angles), ULONG(angle)};

  facts.audioStreams = 0;
  while (facts.audioStreams < 8 && dvdnav_audio_stream_format(nav, std::uint8_t(facts.audioStreams)) != 0xFFFF) ++facts.audioStreams;
  // All eight slots are rewritten, whatever the count above, so no attribute of an earlier place
  // stays behind.
  for (std::uint8_t s = 0; s < 8; ++s) {
    facts.audioLanguages[s] = LcidOfLanguage(dvdnav_audio_stream_to_lang(nav, s));
    audio_attr_t a{};
    facts.audio[s].reset();
    if (dvdnav_get_audio_attr(nav, s, &a) == DVDNAV_STATUS_OK) facts.audio[s] = audioAttributes(a);
  }
  facts.subpictureStreams = 0;
  while (facts.subpictureStreams < 32 && dvdnav_spu_stream_to_lang(nav, std::uint8_t(facts.subpictureStreams)) != 0xFFFF)
    ++facts.subpictureStreams;
  for (std::uint8_t s = 0; s < 32; ++s) {
    facts.subpictureLanguages[s] = LcidOfLanguage(dvdnav_spu_stream_to_lang(nav, s));
    subp_attr_t a{};
    facts.subpictures[s].reset();
    if (dvdnav_get_spu_attr(nav, s, &a) == DVDNAV_STATUS_OK) {
      DVD_SubpictureAttributes out;
      out.LanguageExtension = a.code_extension;
      facts.subpictures[s] = out;
    }
  }
}
