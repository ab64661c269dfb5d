#pragma once
// What the navigator's information interfaces answer, read from libdvdnav by the thread that
// holds it and published for the window's queries: a query never waits for the disc's machine,
// which may be busy reading or trying the disc's commands.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include "platform/dshow/DvdInterfaces.h"
#include "platform/dshow/dvd/DvdNavigatorPins.h"

namespace dvdlib {
struct dvdnav_s;
}

struct TDvdFacts {
  bool open = false;
  // The disc, read when it opens: its titles, the chapters of each (-1 where it cannot say),
  // its first title set's picture and sound and its id.
  ULONGLONG discId = 0;
  bool titlesKnown = false;
  std::vector<int> chapters;
  TDvdStreamFormat format;
  // The place, read as the machine goes: the title and chapter (title 0 outside the titles),
  // the machine's own time in the title and the title's length (90 kHz, 0 unknown).
  bool placed = false;
  int title = 0, part = 0;
  std::int64_t time = 0;
  int lengthTitle = 0;  // the title titleLength was read for
  std::uint64_t titleLength = 0;
  bool wide = false;
  std::optional<std::array<ULONG, 2>> buttons;  // available, current
  std::optional<std::array<ULONG, 2>> angles;   // available, current
  // The streams of the place: how many there are, their languages and attributes.
  ULONG audioStreams = 0, subpictureStreams = 0;
  std::array<LCID, 8> audioLanguages{};
  std::array<std::optional<DVD_AudioAttributes>, 8> audio;
  std::array<LCID, 32> subpictureLanguages{};
  std::array<std::optional<DVD_SubpictureAttributes>, 32> subpictures;
};

// The disc's own facts, when it has just opened.
void ReadDiscFacts(dvdlib::dvdnav_s* nav, TDvdFacts& facts);
// The facts of the place the machine is at; the title's length is read again only for a new title.
void ReadPlaceFacts(dvdlib::dvdnav_s* nav, TDvdFacts& facts);

// The locale id of a disc's two-letter language code, 0 for one not known here.
LCID LcidOfLanguage(std::uint16_t code);
// The two-letter code of a locale id's primary language; null when it has none here.
const char* LanguageOfLcid(LCID lcid);
