// The chapter table: every EditionEntry's chapter atoms, nested atoms titled with "+" marks.
#include "demux/mkv/MkvInternal.h"
#include <QString>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The title of a ChapterDisplay's bytes: the ChapString's text (its id and size bytes passed
// over) up to the ChapLanguage that follows it.
QString displayTitle(const std::vector<std::uint8_t>& display) {
  const std::string bytes(display.begin(), display.end());
  std::size_t cut = bytes.find("C|");
  if (cut == std::string::npos) cut = bytes.find('|');
  if (cut == std::string::npos) cut = bytes.size();
  // The first two bytes are the id and size, so a cut at 2 or before leaves no text. For two such
  // bytes followed by Intro and the language mark, the cut is 7 and five characters are taken.
  if (cut <= 2) return {};
  const std::string text = bytes.substr(2, cut - 2);
  // Going through c_str ends the text at its first zero byte, which drops any zero padding.
  const std::string zeroCut(text.c_str());
  QString title = QString::fromUtf8(zeroCut.data(), qsizetype(zeroCut.size()));
  if (title.isEmpty()) title = QString::fromLocal8Bit(zeroCut.data(), qsizetype(zeroCut.size()));
  return title;
}

// The display must hold a value, as it is read without a test. It is emptied at the end so that
// the same title is not added twice.
void add_mkv_chapter(Tdemuxer* demuxer, std::int64_t start, std::int64_t end, std::optional<std::vector<std::uint8_t>>& display,
                     const QString& prefix) {
  QString title = displayTitle(*display);
  if (!prefix.isEmpty()) title = prefix + QLatin1Char(' ') + title;
  // With its closing zero the title takes at most 256 UTF-16 units of c.title.
  title.truncate(255);
  Tmkv_chapter c{};
  c.start = start;
  c._end = end;
  std::copy_n(title.utf16(), title.size(), c.title);
  c.title[title.size()] = 0;
  if (demuxer->chapters.size() % 32 == 0) demuxer->chapters.reserve(demuxer->chapters.size() + 32);
  demuxer->chapters.push_back(c);
  demuxer->num_chapters = std::int32_t(demuxer->chapters.size());
  display.reset();
}

// Atoms nest only so deep; deeper ones are passed over.
constexpr int kMaxAtomDepth = 32;

// Each level adds one mark to the prefix: a title two levels below the top atom reads "++ Title".
void parse_mkv_chapter_atom(Tdemuxer* demuxer, std::int64_t end, const QString& prefix, int depth) {
  TStream* s = demuxer->stream;
  std::int64_t start = 0, stop = 0;
  std::optional<std::vector<std::uint8_t>> display;
  EbmlForEachChild(s, end, [&](const TEbmlElement& c) {
    std::uint64_t v = 0;
    switch (c.id) {
      case 0x91:
        // Chapter times come in nanoseconds and are kept in 100 ns units, so one second,
        // 1000000000, becomes 10000000.
        if (EbmlUint(s, c.size, v)) start = std::int64_t(v / 100);
        return true;
      case 0x92:
        if (EbmlUint(s, c.size, v)) stop = std::int64_t(v / 100);
        return true;
      case 0x80: {
        std::vector<std::uint8_t> bytes;
        if (EbmlBytes(s, c.size, bytes)) display = std::move(bytes);
        return true;
      }
      case 0xB6:
        // The atom's own chapter is added before its nested ones, so a parent precedes its
        // children in the list. It takes the start and end read so far.
        if (display) add_mkv_chapter(demuxer, start, stop, display, prefix);
        if (depth < kMaxAtomDepth) parse_mkv_chapter_atom(demuxer, c.end(), prefix + QLatin1Char('+'), depth + 1);
        return true;
      default: return true;
    }
  });
  // Adds the chapter of an atom without nested atoms, or one whose display came after them.
  if (display) add_mkv_chapter(demuxer, start, stop, display, prefix);
}

}  // namespace

void parse_mkv_chapters(Tdemuxer* demuxer, std::int64_t end) {
  // A table that is already filled is kept, so a second chapter element adds no duplicates.
  if (!demuxer->chapters.empty()) return;
  TStream* s = demuxer->stream;
  EbmlForEachChild(s, end, [&](const TEbmlElement& edition) {
    if (edition.id != 0x45B9) return true;
    EbmlForEachChild(s, edition.end(), [&](const TEbmlElement& atom) {
      if (atom.id == 0xB6) parse_mkv_chapter_atom(demuxer, atom.end(), QString(), 0);
      return true;
    });
    return true;
  });
}
