/*
 * Decodes tracker modules with BASS, which is loaded at run time, into buffers the caller
 * supplies. A umx package is first rendered once at a low rate to learn its length and the
 * sequence in which its orders are reached. The library is then freed and loaded again for
 * playback. Both passes use the same position callback, and fUMXChecking selects which set of
 * reached orders it marks. SetPosition relies on the tables and the length left by the scan.
 */
#include "sources/bass/MODDecoder.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include "foundation/zip/UnZipManager.h"
#include "platform/win32/Library.h"
#include "sources/archive/ArchiveMember.h"
#include "foundation/zip/RarReader.h"

namespace {
constexpr bass::DWORD kPlayFlags = 0x228200;
constexpr bass::DWORD kScanFlags = 0x300000;
// A low rate means fewer bytes to render for each second of music.
constexpr int kScanRate = 8000;
constexpr int kScanBlock = 1234;
// A file the library refuses by name is retried from memory below this size.
constexpr qint64 kMemoryCopyLimit = 0xA00000;
// No package plays this long: a scan that has not ended by then never will.
constexpr std::int64_t kMaxScanSeconds = 4 * 3600;
}  // namespace

TMODDecoder::TMODDecoder(const QString& Filename, HRESULT& hr) {
  // With fLib null, FreeBass only clears the channel and the entry pointers and calls nothing.
  fLib = nullptr;
  FreeBass();
  Title.clear();
  fUMXChecking = false;
  hr = E_FAIL;
  // True means the scan has already loaded the library at the playback rate.
  if (!ScanUMX(Filename)) LoadBass(44100);
  if (!fLib) return;
  fChan = LoadMusic(kPlayFlags, Filename);
  if (!fChan) return;
  hr = S_OK;
  if (fIsUMX && fUMXaLen > 0) {
    // The scan's callback went with its channel, so the playing channel needs its own. A position
    // with all bits set asks for every order and row.
    fUMXLast = -1;
    fUMXJump = -1;
    BASS_ChannelSetSync(fChan, bass::BASS_SYNC_POS, ~bass::QWORD(0), &UMXPositionSync, this);
  }
  ReadFormat();
}

TMODDecoder::~TMODDecoder() { FreeBass(); }

bool TMODDecoder::LoadBass(int rate) {
  // A loaded library keeps its rate whatever is asked for, so FreeBass must come before a change
  // of rate.
  if (fLib) return true;
  // Only the program folder's library, never one found by a search.
  fLib = LoadLibraryW(QStringLiteral("bass.dll"));
  if (!fLib) return false;
  BindProc(fLib, BASS_Init, "BASS_Init");
  BindProc(fLib, BASS_Stop, "BASS_Stop");
  BindProc(fLib, BASS_Free, "BASS_Free");
  BindProc(fLib, BASS_ErrorGetCode, "BASS_ErrorGetCode");
  BindProc(fLib, BASS_MusicLoad, "BASS_MusicLoad");
  BindProc(fLib, BASS_MusicFree, "BASS_MusicFree");
  BindProc(fLib, BASS_ChannelGetInfo, "BASS_ChannelGetInfo");
  BindProc(fLib, BASS_ChannelGetAttribute, "BASS_ChannelGetAttribute");
  BindProc(fLib, BASS_ChannelGetLength, "BASS_ChannelGetLength");
  BindProc(fLib, BASS_ChannelSetPosition, "BASS_ChannelSetPosition");
  BindProc(fLib, BASS_ChannelGetData, "BASS_ChannelGetData");
  BindProc(fLib, BASS_ChannelSetSync, "BASS_ChannelSetSync");
  BindProc(fLib, BASS_ChannelSeconds2Bytes, "BASS_ChannelSeconds2Bytes");
  BindProc(fLib, BASS_ChannelStop, "BASS_ChannelStop");
  // A library without an entry this decoder calls is not used.
  const bool complete = BASS_Init && BASS_MusicLoad && BASS_MusicFree && BASS_ChannelGetInfo && BASS_ChannelGetAttribute &&
                        BASS_ChannelGetLength && BASS_ChannelSetPosition && BASS_ChannelGetData && BASS_ChannelSetSync &&
                        BASS_ChannelSeconds2Bytes && BASS_ChannelStop;
  // Device 0 is the library's device without sound: the samples are fetched through GetBuffer.
  if (!complete || !BASS_Init(0, bass::DWORD(rate), 0, nullptr, nullptr)) {
    BASS_Free = nullptr;  // the library was not initialised by this decoder: nothing to free
    FreeBass();
    return false;
  }
  return true;
}

// Can be called repeatedly. The pointers lead into the unloaded library, so they are cleared with
// it. A channel exists only after LoadBass found every required entry, so BASS_MusicFree needs no
// test.
void TMODDecoder::FreeBass() {
  if (fLib) {
    if (fChan) {
      BASS_MusicFree(fChan);
      BASS_ChannelStop(fChan);
    }
    if (BASS_Stop) BASS_Stop();
    if (BASS_Free) BASS_Free();
    FreeLibrary(fLib);
  }
  fChan = 0;
  fLib = nullptr;
  BASS_Init = nullptr;
  BASS_Stop = nullptr;
  BASS_Free = nullptr;
  BASS_ErrorGetCode = nullptr;
  BASS_MusicLoad = nullptr;
  BASS_MusicFree = nullptr;
  BASS_ChannelGetInfo = nullptr;
  BASS_ChannelGetAttribute = nullptr;
  BASS_ChannelGetLength = nullptr;
  BASS_ChannelSetPosition = nullptr;
  BASS_ChannelGetData = nullptr;
  BASS_ChannelSetSync = nullptr;
  BASS_ChannelSeconds2Bytes = nullptr;
  BASS_ChannelStop = nullptr;
}

bass::DWORD TMODDecoder::LoadMusicFromMemory(const void* data, std::int64_t size, bass::DWORD flags) {
  // The length is passed as 32 bits, so a larger block is refused rather than cut. The callers
  // release their block on return, which is allowed because the library no longer uses it once the
  // music is loaded.
  if (!data || size <= 0 || size > 0xFFFFFFFF) return 0;
  // The memory's length is passed: the library cannot tell where a block ends.
  return BASS_MusicLoad(1, data, 0, bass::DWORD(size), flags, 44100);
}

namespace {
// An archive member is known by its own name's extension, so only modules are extracted.
QString moduleSuffix(const QString& name) {
  return QFileInfo(IsArchiveMemberName(name) ? ArchiveMemberFileName(name) : name).suffix().toLower();
}

bool isModuleSuffix(const QString& ext) {
  for (const char* e : {"mo3", "it", "xm", "s3m", "mtm", "mod", "umx"})
    if (ext == QLatin1String(e)) return true;
  return false;
}
}  // namespace

// Returns 0 on any failure. Archive members, zip files and rar files are loaded from memory, the
// latter two by their first entry. Other files go to the library by name first.
bass::DWORD TMODDecoder::LoadMusic(bass::DWORD flags, const QString& name) {
  if (IsArchiveMemberName(name)) {
    if (!isModuleSuffix(moduleSuffix(name))) return 0;
    const std::unique_ptr<TStream> member(OpenArchiveMember(name));
    // Only a memory stream offers its bytes as one block, so another kind of stream gives 0.
    auto* memory = dynamic_cast<TMemoryStream*>(member.get());
    return memory ? LoadMusicFromMemory(memory->Memory(), memory->GetSize(), flags) : 0;
  }
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == QLatin1String("zip")) {
    TUnZipManager zip;
    if (!zip.OpenZipFile(name, true)) return 0;
    const std::unique_ptr<TMemoryStream> member = zip.GetStreamByIndex(0);
    return member ? LoadMusicFromMemory(member->Memory(), member->GetSize(), flags) : 0;
  }
  if (ext == QLatin1String("rar")) {
    TRARReader rar;
    if (!rar.LoadRarFile(name) || !rar.OpenFileAtArchiveByIndex(0) || !rar.FStream) return 0;
    return LoadMusicFromMemory(rar.FStream->Memory(), rar.FStream->GetSize(), flags);
  }
  if (const bass::DWORD music = BASS_MusicLoad(0, name.utf16(), 0, 0, flags | bass::BASS_UNICODE, 44100)) return music;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const qint64 size = file.size();
  if (size <= 0 || size >= kMemoryCopyLimit) return 0;
  const QByteArray bytes = file.read(size);
  // A short read is refused, as the module would be incomplete.
  return bytes.size() == size ? LoadMusicFromMemory(bytes.constData(), size, flags) : 0;
}

void TMODDecoder::ReadFormat() {
  bass::BASS_CHANNELINFO info{};
  BASS_ChannelGetInfo(fChan, &info);
  // Flag 2 marks mono and flag 1 marks 8-bit samples.
  fChannels = (info.flags & 2) ? 1 : 2;
  fBitsPerSample = (info.flags & 1) ? 8 : 16;
  fBytesPerSample = fBitsPerSample / 8;
  float rate = 0;
  BASS_ChannelGetAttribute(fChan, bass::BASS_ATTRIB_FREQ, &rate);
  fFrequency = int(rate + 0.5f);
  // A package keeps the duration its scan measured, since this runs again after the scan. For the
  // others, 1764000 bytes of 16-bit stereo at 44100 Hz give 100000000, ten seconds.
  if (!fIsUMX) {
    const std::int64_t length = std::int64_t(BASS_ChannelGetLength(fChan, bass::BASS_POS_BYTE));
    const std::int64_t perSecond = std::int64_t(fFrequency) * fBytesPerSample * fChannels;
    fDuration = length > 0 && perSecond > 0 ? length * 10000000 / perSecond : 0;
  }
}

bool TMODDecoder::ScanUMX(const QString& name) {
  fIsUMX = moduleSuffix(name) == QLatin1String("umx");
  if (!fIsUMX) return false;
  fUMXChecking = true;
  // Every way out after this point drops the scan's library and loads it for playback. Clearing
  // fUMXChecking makes later callbacks mark the playback set.
  const auto finish = [&] {
    FreeBass();
    const bool ok = LoadBass(44100);
    fUMXChecking = false;
    return ok;
  };
  if (!LoadBass(kScanRate)) return finish();
  fChan = LoadMusic(kScanFlags, name);
  if (!fChan) return finish();
  ReadFormat();
  const std::int64_t n = std::int64_t(BASS_ChannelGetLength(fChan, bass::BASS_POS_BYTE));
  // n is used as the number of orders, and the callback delivers an order in 16 bits. With
  // fUMXaLen at 0 the constructor sets no callback and SetPosition does nothing.
  if (n <= 0 || n > 0xFFFF) {
    fUMXaLen = 0;
    return finish();
  }
  fUMXaLen = int(n);
  // fUMXArr1 marks the orders reached in the scan and fUMXArr3 those in playback. fUMXArr2 lists
  // the orders in the sequence they were reached, with -1 for a free slot.
  fUMXArr1.assign(std::size_t(n), false);
  fUMXArr3.assign(std::size_t(n), false);
  fUMXArr2.assign(std::size_t(n), -1);
  std::vector<char> buffer(kScanBlock);
  BASS_ChannelSetSync(fChan, bass::BASS_SYNC_POS, ~bass::QWORD(0), &UMXPositionSync, this);
  fUMXrLen = 0;
  fUMXLast = -1;
  fUMXJump = -1;
  fUMXbr = false;
  fUMXLen = 0;
  // The scan counts at the rate the library renders it.
  const std::int64_t perSecond = std::int64_t(std::max(1, fFrequency)) * fBytesPerSample * fChannels;
  // Ends when no order is left to visit, when the package ends, or when it cannot end.
  while (!fUMXbr && fUMXLen < kMaxScanSeconds * perSecond) {
    // Rendering is what triggers the position callback, which sets fUMXbr once all orders are
    // marked.
    const int got = int(BASS_ChannelGetData(fChan, buffer.data(), kScanBlock));
    if (got <= 0) break;
    fUMXLen += got;
  }
  // Must come before the next line, which turns fUMXLen from bytes into whole seconds. At 32000
  // bytes a second, 3248000 bytes give a duration of 1015000000 and a fUMXLen of 101.
  fDuration = fUMXLen * 10000000 / perSecond;
  fUMXLen = fUMXLen / perSecond;
  // Turns the highest row number into a row count: 63 becomes 64.
  fUMXrLen += 1;
  return finish();
}

void TMODDecoder::UMXPositionSync(bass::DWORD, bass::DWORD channel, bass::DWORD data, void* user) {
  // The low 16 bits hold the order and the high 16 the row: 0x00100003 is order 3, row 16.
  static_cast<TMODDecoder*>(user)->positionReached(int(data & 0xFFFF), int((data >> 16) & 0xFFFF), channel);
}

void TMODDecoder::positionReached(int order, int row, bass::DWORD channel) {
  // Comes before the early return, because further rows of the same order end there.
  if (fUMXChecking && row > fUMXrLen) fUMXrLen = row;
  if (order == fUMXLast || order < 0 || order >= fUMXaLen) return;
  fUMXLast = order;
  std::vector<bool>& reached = fUMXChecking ? fUMXArr1 : fUMXArr3;
  // A jump that landed elsewhere: its order is given up, or it would be sought for ever.
  if (fUMXJump >= 0 && fUMXJump != order) reached[std::size_t(fUMXJump)] = true;
  fUMXJump = -1;
  if (reached[std::size_t(order)]) {
    // The music has looped back, so it is sent to the first order not yet reached. With 0, 1 and 2
    // reached out of 5, a return to 0 leads to 3.
    const auto next = std::find(reached.begin(), reached.end(), false);
    if (next == reached.end()) {
      fUMXbr = true;
      return;
    }
    fUMXJump = int(next - reached.begin());
    BASS_ChannelSetPosition(channel, bass::QWORD(fUMXJump), bass::BASS_POS_BYTE);
    return;
  }
  reached[std::size_t(order)] = true;
  // An order enters once, when it is first marked, so the table has a free slot here.
  if (fUMXChecking) *std::find(fUMXArr2.begin(), fUMXArr2.end(), -1) = order;
}

int TMODDecoder::GetBuffer(void* Buffer, int Blocks) {
  if (!fChan) return 0;
  // Blocks is passed on as a number of bytes. A failure in the library comes back as -1.
  return int(BASS_ChannelGetData(fChan, Buffer, bass::DWORD(Blocks)));
}

void TMODDecoder::SetPosition(std::int64_t value) {
  if (!fChan) return;
  // Seeks work in whole seconds, and a target past the duration starts from 0.
  std::int64_t s = std::uint16_t(value / 10000000);
  if (s > fDuration / 10000000) s = 0;
  if (!fIsUMX) {
    BASS_ChannelSetPosition(fChan, BASS_ChannelSeconds2Bytes(fChan, double(s)), bass::BASS_POS_BYTE);
    return;
  }
  if (fUMXaLen <= 0) return;
  // Below a second of package, or past the orders reached, the target is the last order reached
  // at or before the entry.
  std::int64_t k = fUMXLen > 0 ? s * fUMXaLen / fUMXLen : 0;
  // With 20 orders in 100 seconds, second 51 gives entry 51 * 20 / 100 = 10.
  k = std::clamp<std::int64_t>(k, 0, fUMXaLen - 1);
  while (k > 0 && fUMXArr2[std::size_t(k)] < 0) --k;
  const int order = std::max(0, fUMXArr2[std::size_t(k)]);
  // Spreads all rows evenly over the length: with 64 rows an order, 64 * 20 * 51 / 100 = 652, and
  // 652 % 64 = 12.
  const int row = fUMXLen > 0 && fUMXrLen > 0 ? int((std::int64_t(fUMXrLen) * fUMXaLen * s / fUMXLen) % fUMXrLen) : 0;
  std::fill(fUMXArr3.begin(), fUMXArr3.end(), false);
  // Orders up to the target count as reached, so a later loop back to them leads onward to an
  // unmarked one.
  std::fill(fUMXArr3.begin(), fUMXArr3.begin() + order + 1, true);
  // The target is already marked. Without this the callback would take it for a repeat and jump
  // away at once.
  fUMXLast = order;
  fUMXJump = -1;
  // The row goes into the high 16 bits: row 12 of order 10 is 786442.
  BASS_ChannelSetPosition(fChan, bass::QWORD(row) * 65536 + bass::QWORD(order & 0xFFFF), bass::BASS_POS_BYTE);
}
