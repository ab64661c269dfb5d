/*
 * Parses the raw bytes of a disc's information files and refuses the disc when a needed table,
 * count, offset or command does not fit the rest. CheckDvdInformation fetches the files through
 * libdvdread and hands their bytes to CheckDvdInformationFiles. That function reads the manager
 * file into a TDisc, then the title sets, then compares the titles with their sets. Commands come
 * last, because a jump may lead into any set and can be judged only when all of them are known.
 * TChecker's steps return false to stop the walk, and the first message recorded is the one
 * reported.
 */
#include "platform/dvdcheck/DvdIfoCheck.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <dvdread/dvd_reader.h>


namespace {

constexpr std::int64_t kSector = 2048;
// Information files of real discs are well under a megabyte; more is no DVD.
constexpr std::int64_t kMaxInfoFile = 16 << 20;
// The fixed head of a program chain ends after the 16-bit offset at 0xEA, so a sub-table offset
// below 0xEC would point back into the head.
constexpr std::int64_t kPgcHeader = 0xEC;

// Bytes of one information file, read big-endian; every read is checked against the file first.
struct TView {
  // Borrowed from the QByteArray, which has to outlive the view.
  const std::uint8_t* p = nullptr;
  std::int64_t n = 0;
  explicit TView(const QByteArray& b) : p(reinterpret_cast<const std::uint8_t*>(b.constData())), n(b.size()) {}
  // Compares len with n - at instead of adding at and len, so large values cannot overflow. An
  // empty range at the very end counts as inside.
  bool has(std::int64_t at, std::int64_t len) const { return at >= 0 && len >= 0 && at <= n && len <= n - at; }
  // The readers do not test bounds themselves; the caller must have proved the range first,
  // through has() or a table's checked end.
  unsigned u8(std::int64_t at) const { return p[at]; }
  unsigned u16(std::int64_t at) const { return unsigned(p[at]) << 8 | p[at + 1]; }
  std::uint32_t u32(std::int64_t at) const { return std::uint32_t(u16(at)) << 16 | u16(at + 2); }
};

// Where a chain lives decides which jumps and calls its commands may make.
enum class TDomain { FirstPlay, ManagerMenu, TitleSetMenu, Title };

using TCommand = std::array<std::uint8_t, 8>;

// A program chain as the navigator's virtual machine sees it.
struct TPgc {
  TDomain domain = TDomain::Title;
  // next, prev and goUp are chain numbers, with 0 for none.
  int programs = 0, cells = 0, next = 0, prev = 0, goUp = 0;
  int chainCount = 0;  // chains in its own table (0 for the first-play chain, which has none)
  std::vector<TCommand> commands;
};

// The menus of the manager or of a title set: the entry ids of each language unit's chains.
struct TMenus {
  std::vector<std::vector<unsigned>> units;
  // The chain count of the smallest language unit: a chain number up to this exists whichever
  // language is chosen.
  int fewestChains = 0;
  // The navigator looks a menu up in the unit of the menu language, the first one when that has
  // none: every unit must have it.
  bool Has(unsigned menu) const {
    // all_of over no units would be true, hence the separate test for empty. An entry chain has
    // the top bit set, so menu 3 is found as 0x83.
    return !units.empty() && std::all_of(units.begin(), units.end(), [&](const std::vector<unsigned>& entries) {
      return std::find(entries.begin(), entries.end(), 0x80 | menu) != entries.end();
    });
  }
};

struct TTitleSet {
  // Set only when the whole file passed; the other fields may be relied on only then.
  bool read = false;
  std::vector<TPgc> chains, menuChains;  // the title chains in table order; every menu chain
  TMenus menus;
  std::vector<int> parts;  // per title of the set
  // A chain does not tell which title is playing, so a link to a part can be held only against the
  // longest title of the set.
  int maxParts = 0;
};

struct TDisc {
  int titleSets = 0;
  std::vector<std::array<int, 3>> titles;  // title set, its title number there, parts
  bool firstPlay = false;
  TMenus menus;
  std::vector<TTitleSet> sets;
};

// The value of count bits ending at bit start of a command, bit 63 being the first byte's highest.
unsigned bitsOf(const TCommand& c, int start, int count) {
  std::uint64_t v = 0;
  for (std::uint8_t b : c) v = v << 8 | b;
  return unsigned((v >> (start - count + 1)) & ((std::uint64_t(1) << count) - 1));
}

class TChecker {
 public:
  QString why;

  // Keeps only the first message, so an outer step cannot replace the precise cause. Returning
  // false lets callers write return fail(...).
  bool fail(const QString& what) {
    if (why.isEmpty()) why = what;
    return false;
  }

  // A table a sector pointer names: its bytes run from start to the end its last byte gives,
  // which lies within the file and holds at least its header.
  bool table(const TView& v, std::uint32_t sector, std::int64_t lastByteAt, std::int64_t header, std::int64_t& start,
             std::int64_t& end, const char* name) {
    // lastByteAt is where the table stores the offset of its last byte, so one is added to get an
    // exclusive end. Sector 1 with a last byte of 99 gives start 2048 and end 2148. The 64-bit
    // product cannot overflow for any 32-bit sector.
    start = std::int64_t(sector) * kSector;
    if (!v.has(start, lastByteAt + 4)) return fail(QStringLiteral("%1 lies past the end of its file").arg(QLatin1String(name)));
    end = start + std::int64_t(v.u32(start + lastByteAt)) + 1;
    if (end - start < header || end > v.n) return fail(QStringLiteral("%1 claims more bytes than its file holds").arg(QLatin1String(name)));
    return true;
  }

  // at and end are absolute offsets in the file, end being exclusive; the offsets stored inside
  // the chain count from at. Once the head is known to fit, its fixed fields can be read without
  // further checks.
  bool chain(const TView& v, std::int64_t at, std::int64_t end, TDomain domain, int chainCount, TPgc& out) {
    if (at < 0 || end > v.n || at + kPgcHeader > end) return fail(QStringLiteral("a program chain lies outside its table"));
    out = {};
    out.domain = domain;
    out.chainCount = chainCount;
    out.programs = int(v.u8(at + 2));
    out.cells = int(v.u8(at + 3));
    out.next = int(v.u16(at + 0x9C));
    out.prev = int(v.u16(at + 0x9E));
    out.goUp = int(v.u16(at + 0xA0));
    const std::int64_t commandAt = v.u16(at + 0xE4), mapAt = v.u16(at + 0xE6), cellAt = v.u16(at + 0xE8), placeAt = v.u16(at + 0xEA);
    // A sub-table has to begin behind the chain's head and finish before the enclosing table does.
    auto inside = [&](std::int64_t offset, std::int64_t bytes) { return offset >= kPgcHeader && at + offset + bytes <= end; };
    // Each program starts at a later cell than the one before, so there cannot be more programs
    // than cells.
    if (out.programs > out.cells) return fail(QStringLiteral("a program chain has more programs than cells"));
    if (out.programs > 0 && !inside(mapAt, out.programs)) return fail(QStringLiteral("a program map lies outside its table"));
    if (out.cells > 0 && (!inside(cellAt, 24 * std::int64_t(out.cells)) || !inside(placeAt, 4 * std::int64_t(out.cells))))
      return fail(QStringLiteral("a cell table lies outside its table"));
    int cellCommands = 0;
    // Offset 0 means no commands. cellCommands then stays 0, and a cell that names a command is
    // refused below.
    if (commandAt != 0) {
      if (!inside(commandAt, 8)) return fail(QStringLiteral("a command table lies outside its table"));
      const std::int64_t t = at + commandAt;
      const int pre = int(v.u16(t)), post = int(v.u16(t + 2));
      cellCommands = int(v.u16(t + 4));
      const std::int64_t count = pre + post + cellCommands, bytes = std::int64_t(v.u16(t + 6)) + 1;
      // The table has an 8-byte head and 8 bytes per command: three commands need 32 bytes, so its
      // last-byte field must be at least 31.
      if (count > 255 || 8 + 8 * count > bytes || t + bytes > end) return fail(QStringLiteral("a command table claims more commands than it holds"));
      // Pre, post and cell commands go into one list, as the later check of their targets treats
      // them alike.
      for (std::int64_t i = 0; i < count; ++i) {
        TCommand c;
        std::copy_n(v.p + t + 8 + 8 * i, 8, c.begin());
        out.commands.push_back(c);
      }
    }
    // Each program starts at a cell of the chain, in order.
    int last = 0;
    // Cell numbers count from 1 and must strictly rise. In a chain of four cells a map of 1, 3
    // passes, while 0, or 1 followed by 1, is refused.
    for (int i = 0; i < out.programs; ++i) {
      const int cell = int(v.u8(at + mapAt + i));
      if (cell <= last || cell > out.cells) return fail(QStringLiteral("a program starts at a cell its chain does not have"));
      last = cell;
    }
    // Cells are plain or in angle blocks (first, middle..., last), each with its sectors in order.
    bool inBlock = false;
    for (int i = 0; i < out.cells; ++i) {
      const std::int64_t c = at + cellAt + 24 * std::int64_t(i);
      const unsigned mode = v.u8(c) >> 6, type = (v.u8(c) >> 4) & 3;
      // Mode 0 is a plain cell and needs type 0; modes 1, 2 and 3 are first, middle and last and
      // need type 1. Middle and last are allowed only inside an open block, plain and first only
      // outside. So 0x50, 0x90, 0xD0 is a good block, while 0x40 has mode 1 with type 0 and is
      // refused.
      if ((mode == 0) != (type == 0) || (mode != 0 && type != 1) || (mode >= 2) != inBlock)
        return fail(QStringLiteral("a cell's angle block is broken"));
      inBlock = mode == 1 || mode == 2;
      // Command numbers count from 1 within the cell commands; 0 passes as no command.
      if (int(v.u8(c + 3)) > cellCommands) return fail(QStringLiteral("a cell names a command its chain does not have"));
      const std::uint32_t first = v.u32(c + 8), lastStart = v.u32(c + 16), lastSector = v.u32(c + 20);
      if (first > lastStart || lastStart > lastSector) return fail(QStringLiteral("a cell's sectors are out of order"));
    }
    // The last cell may not leave a block open.
    if (inBlock) return fail(QStringLiteral("a cell's angle block is broken"));
    return true;
  }

  // A table of program chains at start (its own last byte giving its end), within limit.
  bool chainTable(const TView& v, std::int64_t start, std::int64_t limit, TDomain domain, std::vector<TPgc>& out,
                  std::vector<unsigned>* entries = nullptr) {
    // start may be a table of its own or one language unit nested in the menu table, so the caller
    // passes the limit that encloses it.
    if (start < 0 || start + 8 > limit) return fail(QStringLiteral("a program chain table lies outside its file"));
    const std::int64_t count = v.u16(start), end = start + std::int64_t(v.u32(start + 4)) + 1;
    if (end > limit || 8 + 8 * count > end - start) return fail(QStringLiteral("a program chain table claims more chains than it holds"));
    for (std::int64_t i = 0; i < count; ++i) {
      const unsigned entry = v.u8(start + 8 + 8 * i);
      // A menu chain with a menu number is an entry chain; the navigator asserts it.
      if (entries && (entry & 0x7F) != 0 && !(entry & 0x80)) return fail(QStringLiteral("a menu chain has a number but is no entry"));
      if (entries) entries->push_back(entry);
      TPgc pgc;
      // Chain offsets count from this table's start, and the chain is held to this table's end,
      // not the file's.
      if (!chain(v, start + std::int64_t(v.u32(start + 8 + 8 * i + 4)), end, domain, int(count), pgc)) return false;
      // Chains keep table order, so chain number n is at index n - 1 when out began empty, as it
      // does for a set's title chains.
      out.push_back(std::move(pgc));
    }
    return true;
  }

  // The menus' language units, each a table of chains.
  bool menuUnits(const TView& v, std::uint32_t sector, TDomain domain, std::vector<TPgc>& out, TMenus& menus) {
    // Pointer 0 means there are no menus. The units stay empty, and Has() then answers false for
    // every menu.
    if (sector == 0) return true;
    std::int64_t start = 0, end = 0;
    if (!table(v, sector, 4, 8, start, end, "the menu table")) return false;
    const std::int64_t units = v.u16(start);
    if (units == 0 || units >= 100 || 8 + 8 * units > end - start) return fail(QStringLiteral("the menu table claims more languages than it holds"));
    for (std::int64_t i = 0; i < units; ++i) {
      // out collects the chains of all units, and for the manager perhaps the first-play chain
      // too, so a unit's own count is the growth since here.
      const std::size_t before = out.size();
      menus.units.emplace_back();
      if (!chainTable(v, start + std::int64_t(v.u32(start + 8 + 8 * i + 4)), end, domain, out, &menus.units.back())) return false;
      const int chains = int(out.size() - before);
      // The first unit sets the value, since a minimum with the initial 0 would stay 0. Units of 3
      // and 2 chains give 2.
      menus.fewestChains = i == 0 ? chains : std::min(menus.fewestChains, chains);
    }
    return true;
  }

  // A table whose header is a count and a last byte and whose entries follow it.
  bool countedTable(const TView& v, std::uint32_t sector, std::int64_t entrySize, const char* name) {
    if (sector == 0) return true;
    std::int64_t start = 0, end = 0;
    if (!table(v, sector, 4, 8, start, end, name)) return false;
    // With an entrySize of 0 this test cannot fail, because table() already guaranteed the 8-byte
    // head; then only the table's bounds are checked.
    if (8 + entrySize * std::int64_t(v.u16(start)) > end - start)
      return fail(QStringLiteral("%1 claims more entries than it holds").arg(QLatin1String(name)));
    return true;
  }

  bool timeMaps(const TView& v, std::uint32_t sector) {
    if (sector == 0) return true;
    std::int64_t start = 0, end = 0;
    if (!table(v, sector, 4, 8, start, end, "the time map table")) return false;
    const std::int64_t maps = v.u16(start);
    if (8 + 4 * maps > end - start) return fail(QStringLiteral("the time map table claims more maps than it holds"));
    for (std::int64_t i = 0; i < maps; ++i) {
      const std::int64_t at = start + std::int64_t(v.u32(start + 8 + 4 * i));
      // A map has a 4-byte head, with its entry count at offset 2, and 4 bytes per entry. The head
      // is proved to be inside before the count is read from it.
      if (at < start + 8 || at + 4 > end || at + 4 + 4 * std::int64_t(v.u16(at + 2)) > end)
        return fail(QStringLiteral("a time map lies outside its table"));
    }
    return true;
  }

  // For tables checked by their extent alone. lastByteAt is 0 when the last-byte field opens the
  // table and 16 when 16 bytes come before it.
  bool plainTable(const TView& v, std::uint32_t sector, std::int64_t lastByteAt, const char* name) {
    std::int64_t start = 0, end = 0;
    return sector == 0 || table(v, sector, lastByteAt, lastByteAt + 4, start, end, name);
  }

  // The header of an information file: its identifier, and the file as long as it says.
  bool header(const TView& v, const char* identifier, const char* name) {
    // Requiring a full sector first is what lets the fixed fields of the header be read directly
    // afterwards. The 12 identifier bytes are compared without a terminator.
    if (!v.has(0, kSector) || std::memcmp(v.p, identifier, 12) != 0)
      return fail(QStringLiteral("%1 is no DVD information file").arg(QLatin1String(name)));
    // The field at 0x1C is a last sector, so a value of 2 needs at least 3 * 2048 = 6144 bytes.
    // The one at 0x80 is a last byte and must lie inside the file.
    if ((std::int64_t(v.u32(0x1C)) + 1) * kSector > v.n || std::int64_t(v.u32(0x80)) >= v.n)
      return fail(QStringLiteral("%1 is shorter than its header says").arg(QLatin1String(name)));
    return true;
  }

  bool manager(const TView& v, TDisc& disc, std::vector<TPgc>& chains) {
    if (!header(v, "DVDVIDEO-VMG", "VIDEO_TS.IFO")) return false;
    disc.titleSets = int(v.u16(0x3E));
    if (disc.titleSets < 1 || disc.titleSets > 99) return fail(QStringLiteral("the disc names no title sets"));
    for (int i = 1; i < 8; ++i)
      if (std::int64_t(v.u32(0xC0 + 4 * i)) > std::int64_t(v.u32(0x1C))) return fail(QStringLiteral("a table of VIDEO_TS.IFO lies past its end"));
    // Unlike the table pointers this is a byte offset, not a sector. The chain stands alone in the
    // header area, so its limit comes from that area's last byte, and its chain count of 0 rules
    // out links by chain number.
    if (const std::int64_t firstPlay = v.u32(0x84); firstPlay != 0) {
      TPgc pgc;
      if (!chain(v, firstPlay, std::min<std::int64_t>(v.n, std::int64_t(v.u32(0x80)) + 1), TDomain::FirstPlay, 0, pgc)) return false;
      chains.push_back(std::move(pgc));
      disc.firstPlay = true;
    }
    std::int64_t start = 0, end = 0;
    if (!table(v, v.u32(0xC4), 4, 8, start, end, "the title table")) return false;
    const int titles = int(v.u16(start));
    if (titles < 1 || titles >= 100 || 8 + 12 * std::int64_t(titles) > end - start)
      return fail(QStringLiteral("the title table claims more titles than it holds"));
    for (int i = 0; i < titles; ++i) {
      const std::int64_t t = start + 8 + 12 * std::int64_t(i);
      const int angles = int(v.u8(t + 1)), parts = int(v.u16(t + 2)), set = int(v.u8(t + 6)), number = int(v.u8(t + 7));
      if (angles < 1 || angles > 9 || set < 1 || set > disc.titleSets || number < 1)
        return fail(QStringLiteral("title %1 names a title set the disc does not have").arg(i + 1));
      // The title number within its set can be tested only once the sets are read, so it is stored
      // here and compared in CheckDvdInformationFiles.
      disc.titles.push_back({set, number, parts});
    }
    if (!menuUnits(v, v.u32(0xC8), TDomain::ManagerMenu, chains, disc.menus)) return false;
    if (std::uint32_t s = v.u32(0xCC); s != 0) {
      if (!table(v, s, 4, 8, start, end, "the parental table")) return false;
      // Each country's entry gives the offset of its levels from the table start, and their size
      // grows with the number of sets: 3 sets need 16 * 4 = 64 bytes there.
      const std::int64_t countries = v.u16(start), sets = v.u16(start + 2);
      if (8 + 8 * countries > end - start) return fail(QStringLiteral("the parental table claims more countries than it holds"));
      for (std::int64_t i = 0; i < countries; ++i)
        if (v.u16(start + 8 + 8 * i + 4) + 16 * (sets + 1) > end - start)
          return fail(QStringLiteral("the parental table claims more levels than it holds"));
    }
    if (std::uint32_t s = v.u32(0xD0); s != 0) {
      if (!table(v, s, 4, 8, start, end, "the title set attributes")) return false;
      const std::int64_t sets = v.u16(start);
      if (sets == 0 || sets >= 100 || 8 + 4 * sets > end - start) return fail(QStringLiteral("the title set attributes claim more sets than they hold"));
      for (std::int64_t i = 0; i < sets; ++i)
        if (std::int64_t(v.u32(start + 8 + 4 * i)) + 8 > end - start)
          return fail(QStringLiteral("a title set's attributes lie outside their table"));
    }
    return plainTable(v, v.u32(0xD4), 16, "the text table") && countedTable(v, v.u32(0xD8), 0, "the menu cell table") &&
           plainTable(v, v.u32(0xDC), 0, "the menu address map");
  }

  bool titleSet(const TView& v, int number, TTitleSet& set) {
    const QString name = QStringLiteral("VTS_%1_0.IFO").arg(number, 2, 10, QLatin1Char('0'));
    // Kept in a variable because header() is given a pointer into it.
    const QByteArray latin = name.toLatin1();
    if (!header(v, "DVDVIDEO-VTS", latin.constData())) return false;
    for (int i = 2; i < 10; ++i)
      if (std::int64_t(v.u32(0xC0 + 4 * i)) > std::int64_t(v.u32(0x1C))) return fail(QStringLiteral("a table of %1 lies past its end").arg(name));
    std::int64_t start = 0, end = 0;
    if (!table(v, v.u32(0xCC), 4, 8, start, end, "the title chain table")) return false;
    // The title chains have to be loaded before the part table, whose entries are checked against
    // them.
    if (!chainTable(v, start, end, TDomain::Title, set.chains)) return false;
    if (!menuUnits(v, v.u32(0xD0), TDomain::TitleSetMenu, set.menuChains, set.menus)) return false;
    // Every part of every title starts at a program of a chain of the set.
    if (!table(v, v.u32(0xC8), 4, 8, start, end, "the part table")) return false;
    const std::int64_t titles = v.u16(start);
    if (titles < 1 || titles >= 100 || 8 + 4 * titles > end - start) return fail(QStringLiteral("the part table claims more titles than it holds"));
    for (std::int64_t i = 0; i < titles; ++i) {
      const std::int64_t from = start + std::int64_t(v.u32(start + 8 + 4 * i));
      // A title's parts run up to where the next title's begin, and the last title's to the end of
      // the table. With two titles at offsets 16 and 32, the first has (32 - 16) / 4 = 4 parts.
      const std::int64_t to = i + 1 < titles ? start + std::int64_t(v.u32(start + 12 + 4 * i)) : end;
      if (from < start + 8 + 4 * titles || from > to || to > end) return fail(QStringLiteral("the part table's titles overlap or lie outside it"));
      const int parts = int((to - from) / 4);
      for (int k = 0; k < parts; ++k) {
        const int pgcn = int(v.u16(from + 4 * k)), pgn = int(v.u16(from + 4 * k + 2));
        if (pgcn < 1 || pgcn > int(set.chains.size()) || pgn < 1 || pgn > set.chains[std::size_t(pgcn - 1)].programs)
          return fail(QStringLiteral("part %1 of title %2 names a program its chain does not have").arg(k + 1).arg(i + 1));
      }
      set.parts.push_back(parts);
      set.maxParts = std::max(set.maxParts, parts);
    }
    // The set counts as read only after these last tables pass as well; && stops at the first that
    // fails.
    set.read = timeMaps(v, v.u32(0xD4)) && countedTable(v, v.u32(0xD8), 0, "the menu cell table") &&
               plainTable(v, v.u32(0xDC), 0, "the menu address map") && countedTable(v, v.u32(0xE0), 0, "the cell table") &&
               plainTable(v, v.u32(0xE4), 0, "the address map");
    return set.read;
  }

  // The links and jumps of a chain's commands go where the virtual machine can follow them:
  // from a domain that allows them, to chains, programs, cells, titles and menus that exist.
  // set is the chain's own title set (none for the manager's chains).
  bool commands(const TPgc& pgc, const TDisc& disc, const TTitleSet* set) {
    const TDomain d = pgc.domain;
    const bool title = d == TDomain::Title, setMenu = d == TDomain::TitleSetMenu;
    const bool managerOrFirst = d == TDomain::ManagerMenu || d == TDomain::FirstPlay;
    auto bad = [&] { return fail(QStringLiteral("a command links where the disc has nothing")); };
    // A title of the set that has a first part.
    auto setTitle = [&](int n) { return set && n >= 1 && n <= int(set->parts.size()) && set->parts[std::size_t(n - 1)] >= 1; };
    // The language in use is not known here, so the number must exist in the smallest unit. The
    // test for empty units covers a manager without menus.
    auto managerChain = [&](int n) { return !disc.menus.units.empty() && n >= 1 && n <= disc.menus.fewestChains; };
    // Operations 10, 11 and 12 go to the next, previous and parent chain and need one to exist;
    // the other operations pass.
    auto subLink = [&](unsigned op) {
      return (op == 10 && pgc.next == 0) || (op == 11 && pgc.prev == 0) || (op == 12 && pgc.goUp == 0) ? bad() : true;
    };
    auto link = [&](const TCommand& c) {
      switch (bitsOf(c, 51, 4)) {
        case 1: return subLink(bitsOf(c, 4, 5));
        case 4: {  // a chain of the same table
          const int n = int(bitsOf(c, 14, 15));
          // The first-play chain has a chainCount of 0, so any link by chain number from it is
          // refused.
          return n >= 1 && n <= pgc.chainCount ? true : bad();
        }
        case 5: {  // a part of the title playing
          const int n = int(bitsOf(c, 9, 10));
          return title && set && n >= 1 && n <= set->maxParts ? true : bad();
        }
        case 6: {  // a program of this chain, or just past its last
          const int n = int(bitsOf(c, 6, 7));
          return n >= 1 && n <= pgc.programs + 1 ? true : bad();
        }
        case 7: {  // a cell of this chain, or just past its last
          const int n = int(bitsOf(c, 7, 8));
          return n >= 1 && n <= pgc.cells + 1 ? true : bad();
        }
        default: return true;
      }
    };
    // Shared by jumps and calls, which come from opposite sides: a call is accepted only from a
    // title, a jump only from outside the titles.
    auto systemSpace = [&](const TCommand& c, bool call) {
      const unsigned menu = bitsOf(c, 19, 4);
      switch (bitsOf(c, 23, 2)) {
        case 0: return (call ? title : d == TDomain::ManagerMenu || setMenu) && disc.firstPlay;
        case 1: return (call ? title : !title) && disc.menus.Has(menu);
        case 2: {
          // set is not null here, because only chains of a title set carry the Title domain.
          if (call) return title && set->menus.Has(menu);
          const int target = int(bitsOf(c, 31, 8));
          // A target of 0 means the current set, which only a title-set menu has in this case; the
          // manager's chains come with no set.
          if (target == 0) return setMenu && set->menus.Has(menu);
          if (target > disc.titleSets || !disc.sets[std::size_t(target - 1)].read) return false;
          // Manager and first-play chains may enter any set that was read, a title-set menu only
          // its own. The comparison is by address, so set must point into disc.sets and not at a
          // copy.
          if (!(managerOrFirst || (setMenu && set == &disc.sets[std::size_t(target - 1)]))) return false;
          const TMenus& menus = disc.sets[std::size_t(target - 1)].menus;
          // A set without any menus is let through; one that has menus must have this one in every
          // language.
          return menus.units.empty() || menus.Has(menu);
        }
        default: return (call ? title : !title) && managerChain(int(bitsOf(c, 46, 15)));
      }
    };
    auto jump = [&](const TCommand& c) {
      switch (bitsOf(c, 51, 4)) {
        case 2: {  // a title of the disc
          const int n = int(bitsOf(c, 22, 7));
          if (!managerOrFirst || n < 1 || n > int(disc.titles.size())) return bad();
          const auto& [setNumber, number, parts] = disc.titles[std::size_t(n - 1)];
          const TTitleSet& target = disc.sets[std::size_t(setNumber - 1)];
          // read is tested before parts is indexed, since a set that was not read has no parts.
          // The index itself fits because each title number was compared with its set before any
          // commands are checked.
          return target.read && target.parts[std::size_t(number - 1)] >= 1 ? true : bad();
        }
        case 3: return (title || setMenu) && setTitle(int(bitsOf(c, 22, 7))) ? true : bad();
        case 5: {
          const int n = int(bitsOf(c, 22, 7)), part = int(bitsOf(c, 41, 10));
          // setTitle(n) comes first so that parts is indexed only with a title that exists.
          return (title || setMenu) && setTitle(n) && part >= 1 && part <= set->parts[std::size_t(n - 1)] ? true : bad();
        }
        case 6: return systemSpace(c, false) ? true : bad();
        case 8: return systemSpace(c, true) ? true : bad();
        default: return true;
      }
    };
    for (const TCommand& c : pgc.commands) {
      switch (bitsOf(c, 63, 3)) {
        case 0: break;
        case 1:
          // Kind 1 holds both jumps and links, told apart by bit 60.
          if (!(bitsOf(c, 60, 1) ? jump(c) : link(c))) return false;
          break;
        case 2:
          if (!link(c)) return false;
          break;
        case 3:
          // In kind 3 the link is optional, and a zero field means there is none.
          if (bitsOf(c, 51, 4) && !link(c)) return false;
          break;
        case 4:
        case 5:
        case 6:
          // Kinds 4 to 6 carry their link operation directly in the low five bits, with no link
          // type to look at.
          if (!subLink(bitsOf(c, 4, 5))) return false;
          break;
        default: return fail(QStringLiteral("a command is of no kind the disc can hold"));
      }
    }
    return true;
  }
};

// An information file read whole through libdvdread (so images and drives read as folders do),
// else its backup.
QByteArray readInformation(dvd_reader_t* dvd, int title) {
  // The backup is tried only when the main file yields no bytes. A main file that reads but is
  // damaged is returned as it is, and the check then judges that one.
  for (dvd_read_domain_t domain : {DVD_READ_INFO_FILE, DVD_READ_INFO_BACKUP_FILE}) {
    dvd_file_t* file = DVDOpenFile(dvd, title, domain);
    if (!file) continue;
    const std::int64_t bytes = std::int64_t(DVDFileSize(file)) * kSector;
    QByteArray data;
    // DVDFileSize counts sectors and is negative on failure, which the lower bound catches. The
    // upper bound keeps a false size from causing a huge allocation.
    if (bytes > 0 && bytes <= kMaxInfoFile) {
      data.resize(qsizetype(bytes));
      const ssize_t got = DVDReadBytes(file, data.data(), std::size_t(bytes));
      // A short read keeps only the bytes that arrived, so later bounds checks work with the true
      // length; a failed read leaves nothing.
      data.resize(got > 0 ? qsizetype(got) : 0);
    }
    DVDCloseFile(file);
    if (!data.isEmpty()) return data;
  }
  return {};
}

}  // namespace

bool CheckDvdInformationFiles(const QByteArray& vmg, const std::vector<QByteArray>& titleSets, QString* why) {
  TChecker check;
  TDisc disc;
  std::vector<TPgc> managerChains;
  bool ok = check.manager(TView(vmg), disc, managerChains);
  // Sized once, before any set is filled, so the addresses compared in commands() stay valid.
  disc.sets.resize(std::size_t(std::max(disc.titleSets, 0)));
  for (std::size_t i = 0; ok && i < disc.sets.size(); ++i) {
    // Only the sets a title plays must be whole; a set no title names is never opened for one,
    // and a jump into it is refused below.
    const bool named = std::any_of(disc.titles.begin(), disc.titles.end(), [&](const auto& t) { return t[0] == int(i + 1); });
    const bool there = i < titleSets.size() && !titleSets[i].isEmpty();
    if (!named && !there) continue;
    // Each set gets its own checker, so a fault in a set that no title plays does not end up in
    // the reported reason.
    TChecker one;
    const bool read = there && one.titleSet(TView(titleSets[i]), int(i + 1), disc.sets[i]);
    if (named && !read) ok = check.fail(there ? one.why : QStringLiteral("title set %1 cannot be read").arg(i + 1));
    // Drops whatever was parsed before the fault, so the command pass below does not walk a
    // half-read set's chains.
    if (!read) disc.sets[i] = {};
  }
  for (std::size_t i = 0; ok && i < disc.titles.size(); ++i) {
    const auto& [set, number, parts] = disc.titles[i];
    const TTitleSet& s = disc.sets[std::size_t(set - 1)];
    // The title number is tested first, which makes the index that follows valid. A title listed
    // with 5 chapters whose set holds only 4 is refused.
    if (number > int(s.parts.size()) || parts > s.parts[std::size_t(number - 1)])
      ok = check.fail(QStringLiteral("title %1 has more chapters than its title set").arg(i + 1));
  }
  for (const TPgc& pgc : managerChains)
    if (ok) ok = check.commands(pgc, disc, nullptr);
  for (const TTitleSet& s : disc.sets) {
    for (const TPgc& pgc : s.chains)
      if (ok) ok = check.commands(pgc, disc, &s);
    for (const TPgc& pgc : s.menuChains)
      if (ok) ok = check.commands(pgc, disc, &s);
  }
  // On success this writes an empty string, replacing what the caller had there.
  if (why) *why = check.why;
  return ok;
}

bool CheckDvdInformation(const QString& location, QString* why) {
  dvd_reader_t* dvd = DVDOpen(QFile::encodeName(location).constData());
  if (!dvd) {
    if (why) *why = QStringLiteral("no DVD at %1").arg(location);
    return false;
  }
  // Title 0 is the manager's own file; the title sets count from 1.
  const QByteArray vmg = readInformation(dvd, 0);
  std::vector<QByteArray> sets;
  // The count occupies bytes 0x3E and 0x3F, so at least 0x40 bytes are needed. With a shorter file
  // no sets are fetched, and the header check refuses the disc.
  if (vmg.size() >= 0x40) {
    const int count = std::min(99, int(std::uint8_t(vmg[0x3E])) << 8 | std::uint8_t(vmg[0x3F]));
    // An unreadable set still adds an empty array, so set i stays at index i - 1.
    for (int i = 1; i <= count; ++i) sets.push_back(readInformation(dvd, i));
  }
  // The bytes are already held in the arrays, so the reader can be closed before the check begins.
  DVDClose(dvd);
  return CheckDvdInformationFiles(vmg, sets, why);
}
