// Picture subtitles in the model: VobSub sets loaded from their index and packet files (or an
// archive beside them), embedded VobSub and XSUB streams fed sample by sample, and the picture
// of an entry decoded when it is shown and scaled into the caption layer.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include "foundation/zip/UnZipManager.h"
#include "platform/win32/Path.h"
#include "foundation/zip/RarReader.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/picture/SpuPacket.h"

namespace {

// Key of an entry that shows nothing. parseKey turns it down in upper or lower case, so DecodeSub
// ends in its no-picture path. Such an entry still has a start time, and so takes the place of the
// picture before it.
const QString kNoPicture = QStringLiteral("$ffffffff");
// The packets of one set held in memory at most; a unit spreads over at most this many sectors
// of the file (its own and other streams' between them).
constexpr std::size_t kMaxPacketBytes = std::size_t(1) << 31;
constexpr int kMaxUnitSectors = 1024;

// A file of the set: the extension as written, in lower and in upper case.
QString companion(const QString& fileName, const char* ext) {
  // Both spellings are tried for file systems that tell letter case apart: movie.idx leads to
  // movie.sub, then to movie.SUB. An empty result means neither is a plain file.
  for (const QString& e : {QString::fromLatin1(ext), QString::fromLatin1(ext).toUpper()}) {
    const QString name = ChangeFileExt(fileName, e);
    if (QFileInfo(name).isFile()) return name;
  }
  return QString();
}

// Where the packets of a set lie: its ".sub" file, else the first ".sub" member of its RAR or
// ZIP (read into memory by the archive readers).
struct TPacketData {
  // Just one source is in use at a time: memory when inMemory is set, the opened file otherwise.
  QFile file;
  std::vector<std::uint8_t> memory;
  bool inMemory = false;
  // Delivers a full 2048 bytes or fails; a shorter tail counts as failure. With 5000 bytes in
  // memory, offset 2048 works because it ends at 4096, while offset 4096 would need 6144 and is
  // refused.
  bool ReadSector(std::int64_t at, std::uint8_t* sector) {
    constexpr int kSector = 2048;
    if (inMemory) {
      if (at < 0 || at + kSector > std::int64_t(memory.size())) return false;
      std::memcpy(sector, memory.data() + at, kSector);
      return true;
    }
    return file.seek(at) && file.read(reinterpret_cast<char*>(sector), kSector) == kSector;
  }
};

bool takeStream(TMemoryStream* s, TPacketData& out) {
  if (!s || s->GetSize() <= 0) return false;
  const auto* p = static_cast<const std::uint8_t*>(s->Memory());
  // The bytes are copied because the stream belongs to a reader or a pointer local to
  // openPacketData and is gone when that returns.
  out.memory.assign(p, p + s->GetSize());
  out.inMemory = true;
  return true;
}

// Stops at the first source that yields data. A ".sub" file that exists but cannot be opened still
// gives the archives their turn. An opened file stays open inside out, since ReadSector reads from
// it later.
bool openPacketData(const QString& fileName, TPacketData& out) {
  const QString sub = companion(fileName, ".sub");
  if (!sub.isEmpty()) {
    out.file.setFileName(sub);
    if (out.file.open(QIODevice::ReadOnly)) return true;
  }
  const QString rar = companion(fileName, ".rar");
  if (!rar.isEmpty()) {
    TRARReader reader;
    if (reader.LoadRarFile(rar) && reader.OpenFileAtArchive(QStringLiteral(".sub")) && takeStream(reader.FStream.get(), out))
      return true;
  }
  const QString zip = companion(fileName, ".zip");
  if (!zip.isEmpty()) {
    TUnZipManager unzip;
    if (unzip.OpenZipFile(zip, false) && unzip.IsFileExist(QStringLiteral(".sub"))) {
      std::unique_ptr<TMemoryStream> s = unzip.GetStreamByCurrent();
      if (takeStream(s.get(), out)) return true;
    }
  }
  return false;
}

// Reads the hexadecimal number after the "$": "$00001A00" gives 6656. False for the no-picture
// key, for anything without the "$" and for text that is not a number.
bool parseKey(const QString& key, std::int64_t& position) {
  if (!key.startsWith(u'$') || key.compare(kNoPicture, Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  position = key.mid(1).toLongLong(&ok, 16);
  return ok && position >= 0;
}

int be16(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

// Only the units the index names are read, each gathered onto the end of the buffer; places
// maps each entry's position (from base on) to its unit there. A ".sub" file may be far larger
// than its units (a sparse file beside a valid index).
void gatherUnits(TPacketData& data, std::int64_t base, const std::deque<TCaptionClassList>& classes, std::vector<std::uint8_t>& out,
                 QHash<std::int64_t, std::int64_t>& places) {
  const TSectorRead read = [&](std::int64_t at, std::uint8_t* sector) { return data.ReadSector(at, sector); };
  for (const TCaptionClassList& cls : classes) {
    const TMyWideStrings& entries = *cls.SmiList;
    for (int i = 0; i < entries.GetCount(); ++i) {
      std::int64_t P = 0;
      // An entry is skipped when it has no picture, belongs to an earlier part (below base), or
      // names a unit already gathered; entries sharing a position thus share one copy. P - base
      // below is the place in this part's own file.
      if (!parseKey(entries.Get(i), P) || P < base || places.contains(P) || out.size() >= kMaxPacketBytes) continue;
      const std::vector<std::uint8_t> unit = ReadSpuSectors(read, P - base, kMaxUnitSectors);
      // The entry stays in its list but gets no place, so DecodeSub later finds -1 for it and
      // shows nothing.
      if (unit.empty()) continue;
      // The size before the append is where the unit will begin. If the first unit has 4096 bytes,
      // the second is placed at 4096 whatever its position in the file.
      places.insert(P, std::int64_t(out.size()));
      out.insert(out.end(), unit.begin(), unit.end());
    }
  }
}

}  // namespace

int CompareEntryStart(const TMyWideStrings& List, int I, int J) { return EntryStart(List, I) - EntryStart(List, J); }

// Called twice for a set: the pass with BuildClasses makes the classes and picks the default one,
// the pass without it fills in the entries, the frame size and the colours. Delay 0 starts a new
// set; a larger Delay adds a further part to the classes already there, its times moved by Delay
// and its positions by BaseOffset.
void TSmiAnalysis::ReadIdx(bool BuildClasses, std::int32_t Delay, std::int64_t BaseOffset) {
  // Each pass starts from the base palette, so a "palette:" line of an earlier index does not
  // linger when this one has none.
  FOrgColor = FBasePalette;
  FSubDelay = 0;
  if (Delay < 0) Delay = 0;
  int idCount = 0, langIdx = 0;
  TCaptionClassList* current = nullptr;
  // "id: en, index: 0" becomes " EN1(...)": the blank after the colon stays, and the running
  // number keeps two tracks of one language apart. The number restarts with each call, so both
  // passes, and later parts with the same order of tracks, arrive at the same names.
  auto className = [&](const QString& line) {
    const QString code = line.mid(3, line.indexOf(u',') - 3);
    return code + QString::number(++idCount) + u'(' + LanguageNameOfCode(code) + u')';
  };
  if (BuildClasses && Delay == 0) FClassList.clear();
  // The classes by their name in upper case: an index may hold a great many "id:" lines. As
  // IndexOfClass does, a name not found takes the first class still without one.
  QHash<QString, int> byName;
  std::vector<int> unnamed;
  for (int i = 0; i < ClassCount(); ++i) {
    const QString& own = FClassList[std::size_t(i)].ClassName;
    if (own.isEmpty()) unnamed.push_back(i);
    else if (!byName.contains(own.toUpper())) byName.insert(own.toUpper(), i);
  }
  std::size_t nextUnnamed = 0;
  auto classOf = [&](const QString& name) {
    const QString upper = name.toUpper();
    if (const auto it = byName.constFind(upper); it != byName.cend()) return *it;
    if (nextUnnamed >= unnamed.size()) return -1;
    const int i = unnamed[nextUnnamed++];
    FClassList[std::size_t(i)].ClassName = upper;
    byName.insert(upper, i);
    return i;
  };
  for (const QString& raw : FIdxList) {
    const QString line = raw.trimmed().toUpper();
    if (BuildClasses) {
      if (line.startsWith(u"ID:") && line.contains(u',')) {
        FCaptionMode = 1;
        const QString name = className(line).toUpper();
        if (classOf(name) < 0) {
          // ClassCount() is read before the push, so it is the index the new class is about to
          // get.
          byName.insert(name, ClassCount());
          FClassList.push_back(newClass(name));
        }
      } else if (line.startsWith(u"LANGIDX:")) {
        langIdx = line.mid(8, 3).trimmed().toInt();
      }
      continue;
    }
    if (line.startsWith(u"ID:") && line.contains(u',')) {
      const int c = classOf(className(line));
      // No class can be added in this pass. When openCustomStream calls with an empty class list,
      // the first "id:" line ends the reading here, and only the size and colour lines before it
      // have taken effect.
      if (c < 0) return;
      current = &FClassList[std::size_t(c)];
      if (Delay == 0) {
        current->SmiList->Clear();
        current->StyList.clear();
        // An empty picture at time 0 gives every moment before the first real subtitle an entry to
        // find. A later part skips this and keeps the entries gathered so far.
        current->SmiList->AddObject(kNoPicture, StartObject(0));
      }
    } else if (line.startsWith(u"SIZE:")) {
      // The line is in upper case by now, so "size: 720x480" is split at a capital X.
      const QStringList wh = line.mid(5).split(u'X');
      if (wh.size() == 2) FSizeWidth = wh[0].trimmed().toInt(), FSizeHeight = wh[1].trimmed().toInt();
    } else if (line.startsWith(u"PALETTE:")) {
      ParsePaletteLine(line, FOrgColor);
    } else if (line.startsWith(u"CUSTOM COLORS:")) {
      TCustomColours custom;
      if (ParseCustomColoursLine(line, custom)) {
        FCusColor = custom.colours;
        FCustomColorOn = custom.on;
        FTriDX = custom.tridx;
      }
    } else if (line.startsWith(u"TIMESTAMP:") && current) {
      const qsizetype comma = line.indexOf(u','), filepos = line.indexOf(u"FILEPOS:");
      if (comma < 0 || filepos < 0) continue;
      const std::int32_t time = ParseIdxTime(line.mid(10, comma - 10)) + Delay;
      const qsizetype at = line.indexOf(u"FILEPOS: ");
      QString position = at < 0 ? QString() : line.mid(at + 9, 10).trimmed();
      // Positions of a later part are counted on from the end of the earlier ones, which keeps
      // keys unique across parts: "1000" with a base of 0x8000 becomes "9000".
      if (BaseOffset != 0) {
        bool ok = false;
        const std::int64_t p = position.toLongLong(&ok, 16);
        position = QString::number(p + BaseOffset, 16).toUpper();
      }
      current->SmiList->AddObject(u'$' + position, StartObject(time));
    }
  }
  if (!BuildClasses) return;
  // The order of preference decides, not the order of the classes: the first preferred name that
  // begins some class name wins. Only then does the index's own "langidx:" count, and class 0 when
  // that is too large.
  FDefaultIndex = -1;
  for (const QString& preferred : FDefClassList) {
    const QString want = preferred.trimmed().toUpper();
    for (int i = 0; i < ClassCount() && FDefaultIndex < 0; ++i)
      if (FClassList[std::size_t(i)].ClassName.trimmed().toUpper().startsWith(want)) FDefaultIndex = i;
    if (FDefaultIndex >= 0) break;
  }
  if (FDefaultIndex < 0) FDefaultIndex = langIdx;
  if (FDefaultIndex >= ClassCount()) FDefaultIndex = 0;
  // -1 means no choice by the user, so the default class is shown.
  if (FClassIndex >= ClassCount()) FClassIndex = -1;
}

// Order matters here: the palette must be ready before ReadIdx copies it, classes must exist
// before entries are read into them, and the entries must be there before gatherUnits can look up
// which units to fetch.
bool TSmiAnalysis::LoadVobSub(const QString& FileName, std::int32_t Delay) {
  FBasePalette = DefaultSubPalette();
  const QString ifo = companion(FileName, ".ifo");
  if (!ifo.isEmpty()) {
    // Read into a copy, so that a failed read leaves the default palette whole.
    TSubPalette palette = FBasePalette;
    if (ReadIfoPalette(ifo, palette)) FBasePalette = palette;
  }
  FIdxList.clear();
  const QString idx = companion(FileName, ".idx");
  QFile f(idx);
  if (idx.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > (qint64(64) << 20)) return false;
  // The pair CR LF stands first in the pattern so that it counts as one line break, not two.
  FIdxList = QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  // A later part of the set (a delay) follows the positions of the parts before; a new set
  // starts anew.
  if (Delay < 1) {
    FStream.reset();
    FUnitPlaces.clear();
    FUnitPositionEnd = 0;
  }
  // If the first part's packet file had 0x8000 bytes, the second part's position 0x1000 gets the
  // key "$9000", and gatherUnits takes the base off again to read at 0x1000 of the second file.
  const std::int64_t base = FUnitPositionEnd;
  ReadIdx(true, Delay, base);
  if (FClassList.empty()) return false;
  ReadIdx(false, Delay, base);
  // Times may be out of order in the index or between parts, while the lookup by time is a binary
  // search.
  for (TCaptionClassList& cls : FClassList) SortClassEntries(cls);
  TPacketData data;
  if (!openPacketData(FileName, data)) return false;
  if (!FStream) FStream = std::make_unique<std::vector<std::uint8_t>>();
  gatherUnits(data, base, FClassList, *FStream, FUnitPlaces);
  // The full length of the packet data is counted, not just the units gathered, because the index
  // positions refer to the whole file.
  FUnitPositionEnd = base + (data.inMemory ? std::int64_t(data.memory.size()) : data.file.size());
  FIsCustomVob = FIsXSub = false;
  return true;
}

// Turns the key of an entry into a picture held by one of the two image objects, ready for BltSub.
// False means there is nothing to draw.
bool TSmiAnalysis::DecodeSub(const QString& CapPos) {
  if (FClassList.empty()) return false;
  int c = FClassIndex >= 0 && FClassIndex < ClassCount() ? FClassIndex : FDefaultIndex;
  // The class that holds the key goes before the selected one, as the run time is written back to
  // that class's entry further down.
  for (int i = 0; i < ClassCount(); ++i)
    if (FClassList[std::size_t(i)].SmiList->IndexOf(CapPos) >= 0) {
      c = i;
      break;
    }
  if (c < 0 || c >= ClassCount()) return false;
  TMyWideStrings& entries = *FClassList[std::size_t(c)].SmiList;
  if (entries.GetCount() == 0) return false;
  auto noPicture = [&] {
    FVobSubImage->Invalidate();
    FXSubImage->Invalidate();
    // A right edge of 10 is the mark for "no picture": the returns below and BltSub all test for
    // more than 10.
    FImfRect = RECT{0, 0, 10, 10};
    return false;
  };
  std::int64_t P = 0;
  if (!FStream || !parseKey(CapPos, P)) return noPicture();
  // A set read from its files holds only the units its index names, each where FUnitPlaces says.
  if (!FUnitPlaces.isEmpty() || FUnitPositionEnd > 0) P = FUnitPlaces.value(P, -1);
  // Also catches the -1 of a unit that was not gathered. For embedded streams the key is itself
  // the offset into FStream, and no translation took place.
  if (P < 0 || P >= std::int64_t(FStream->size())) return noPicture();
  const std::uint8_t* stream = FStream->data();
  const std::int64_t size = std::int64_t(FStream->size());
  // FOrgRect keeps the place in the frame while FImfRect keeps just the size: {100, 400, 620, 460}
  // becomes {0, 0, 520, 60}.
  auto atOrigin = [](RECT& r) { r = RECT{0, 0, r.right - r.left, r.bottom - r.top}; };
  try {
    if (FIsXSub) {
      if (P + 2 > size) return noPicture();
      // The sample begins with its own length, low byte first, and the two length bytes are
      // included: 10 00 means 16 bytes, 14 of them for the decoder.
      const int L = stream[P] | stream[P + 1] << 8;
      if (L < 2 || P + L > size || !FXSubImage->Decode(stream + P + 2, L - 2)) return noPicture();
      FSubDelay = 0;
      FImfRect = FXSubImage->FImfRect;
      FOrgRect = FXSubImage->FOrgRect;
      atOrigin(FImfRect);
      return FImfRect.right > 10;
    }
    TSpuPacket packet;
    if (FIsCustomVob) {
      // An embedded sample is the bare unit with no sectors around it. Its sizes are 16-bit
      // numbers, high byte first, so no more than 65536 bytes are of interest, and the stated size
      // is cut to what the stream still holds.
      const std::int64_t n = std::min<std::int64_t>(65536, size - P);
      if (n < 4) return noPicture();
      packet.packetSize = std::min<int>(be16(stream + P), int(n));
      packet.dataSize = be16(stream + P + 2);
      packet.data.assign(stream + P, stream + P + packet.packetSize);
    } else {
      packet = ReadSpuPacket(stream, size, P);
    }
    if (packet.data.empty()) return noPicture();
    if (!FVobSubImage->Decode(packet.data.data(), packet.packetSize, packet.dataSize, FCustomColorOn, FTriDX,
                              FOrgColor.data(), FCusColor.data(), true))
      return noPicture();
    FSubDelay = std::int32_t(std::min<std::int64_t>(FVobSubImage->FSubdelay, 0x7FFFFFFF));
    if (FSubDelay > 0) {
      const int k = entries.IndexOf(CapPos);
      // The index gives starts only, so the duration becomes known at the first decoding. It can
      // lengthen the entry's run time but never shorten it.
      if (k >= 0 && entries.GetRunTime(k) < FSubDelay) entries.PutRunTime(k, FSubDelay);
    }
    FImfRect = FOrgRect = FVobSubImage->FSubRect;
    atOrigin(FImfRect);
    if (FHalfSubImage && FSizeWidth > 0) {
      // Two copies set half a frame apart span one copy plus half the frame. With a frame of 720
      // and a picture of 600, 600 - 360 leaves 240, the width of one copy. Both rectangles are
      // then taken anew from the resized picture.
      FVobSubImage->ResizeSubImage(FImfRect.right - FSizeWidth / 2, FImfRect.bottom);
      FImfRect = FOrgRect = FVobSubImage->FSubRect;
      atOrigin(FImfRect);
    }
  } catch (...) {
  }
  return FImfRect.right > 10;
}

// Draws what the last DecodeSub left behind, so that call must come first. The scratch buffer is a
// member and is handed to each stretch.
void TSmiAnalysis::BltSub(std::uint32_t* bits, int width, const RECT& rect, int pitch, int height) {
  if (FClassList.empty() || FImfRect.right <= 10) return;
  try {
    const std::uint32_t* src = FIsXSub ? FXSubImage->FPBits : FVobSubImage->lpPixels;
    const int sw = FImfRect.right - FImfRect.left, sh = FImfRect.bottom - FImfRect.top;
    StretchSubImage(src, sw, sh, bits, width, height, pitch, rect, FStretchScratch);
  } catch (...) {
  }
}

// Clear comes first because it empties all that is set afterwards. The result is one class that is
// both default and selected, and an empty stream which AddVobStream fills.
void TSmiAnalysis::openCustomStream(const QString& ClassName, const QString& StreamHead) {
  Clear();
  FBasePalette = DefaultSubPalette();
  FIdxList = StreamHead.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  ReadIdx(false, 0, 0);
  TBCAutoLock lock(FSubLock);
  if (FClassList.empty()) FClassList.push_back(newClass(ClassName));
  if (!FStream) FStream = std::make_unique<std::vector<std::uint8_t>>();
  FCaptionMode = 1;
  FDefaultIndex = FClassIndex = 0;
}

void TSmiAnalysis::OpenCustomVobStream(const QString& ClassName, const QString& StreamHead) {
  openCustomStream(ClassName, StreamHead);
  // Set after the opening, since Clear in there resets both stream flags.
  FIsCustomVob = true;
}

void TSmiAnalysis::OpenCustomXSubStream(const QString& ClassName, const QString& StreamHead) {
  openCustomStream(ClassName, StreamHead);
  FIsXSub = true;
}

// Stores one sample: its bytes go to the end of FStream and its key into the first class. An empty
// sample adds the no-picture key, which ends the picture before it at sms.
void TSmiAnalysis::AddVobStream(const void* Stream, int len, std::int32_t sms, std::int32_t ems) {
  TBCAutoLock lock(FSubLock);
  if (FCaptionMode == 2) {
    addExternalSample(Stream, len, sms, ems);
    return;
  }
  if (!FStream || FClassList.empty()) return;
  TMyWideStrings& entries = *FClassList.front().SmiList;
  QString key = kNoPicture;
  std::int32_t run = 0;
  if (len > 0 && Stream) {
    // The key is the offset at which the sample will begin, so it has to be made before the bytes
    // are appended: 6656 bytes held give "$00001A00".
    key = QStringLiteral("$%1").arg(qulonglong(FStream->size()), 8, 16, QLatin1Char('0')).toUpper();
    const auto* p = static_cast<const std::uint8_t*>(Stream);
    FStream->insert(FStream->end(), p, p + len);
    run = ems - sms;
  }
  // Samples mostly arrive in order: inserted after every entry that starts no later, the list
  // stays sorted without a sort per sample.
  int at = entries.GetCount();
  while (at > 0 && EntryStart(entries, at - 1) > sms) --at;
  // With starts 0, 1000 and 3000, a sample at 2000 goes in at index 2; one at 1000 goes after the
  // entry with the same start.
  entries.InsertObject(at, key, StartObject(sms));
  if (run != 0) entries.PutRunTime(at, run);
}
