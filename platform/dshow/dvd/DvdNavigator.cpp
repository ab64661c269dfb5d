/*
 * Plays a DVD through libdvdnav as a source filter with video, audio and sub-picture pins. A
 * streaming thread reads blocks, routes packs to the pins and turns the machine's events into
 * notifications, while control calls change the same machine under FNavLock. Changes that may run
 * disc commands are first tried on a copy, and a failed trial ends playback. What queries need is
 * published as a TDvdFacts under FFactsLock, so they seldom touch the machine. FLock may be held
 * when FNavLock is taken, and FNavLock when FFactsLock is taken, not the other way round.
 */
#include "platform/dshow/dvd/DvdNavigator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <chrono>
#include <cstdio>
#include <cstring>
#include "platform/cdrom/Drives.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/KsPropertySet.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dvdcheck/DvdIfoCheck.h"
#include "platform/dshow/dvd/DvdNavLibrary.h"
#include "platform/dshow/dvd/DvdTrial.h"
#include "platform/win32/Path.h"

using namespace dvdlib;

// The category's threshold is warning, so the library's messages, logged below as info and debug,
// appear only when logging rules switch them on.
Q_LOGGING_CATEGORY(lcDvdNavigator, "rerudoza.dvd", QtWarningMsg)

namespace {
// A DVD sector, the most the library writes into the buffer for one block.
constexpr int kPack = 2048;

// Joins the 33-bit time stamp that a PES header spreads over five bytes with marker bits between
// them. Bytes 9 to 13 of 21 00 05 BF 21 (hex) give 65536 + 24448 + 16 = 90000, one second. The
// caller must have checked that the header carries a time stamp and that 14 bytes are present.
std::int64_t ptsOf(const BYTE* pes) {
  return std::int64_t(pes[9] & 0x0E) << 29 | std::int64_t(pes[10]) << 22 | std::int64_t(pes[11] & 0xFE) << 14 |
         std::int64_t(pes[12]) << 7 | pes[13] >> 1;
}

// libdvdnav's and libdvdread's messages go to the navigator's log (none from a trial's copy).
void logLibrary(void*, dvdnav_logger_level_t level, const char* format, va_list args) {
  if (InDvdTrial()) return;
  // Longer messages are cut to fit, with the terminator kept.
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  if (level <= DVDNAV_LOGGER_LEVEL_WARN) qCInfo(lcDvdNavigator).noquote() << text;
  else qCDebug(lcDvdNavigator).noquote() << text;
}
const dvdnav_logger_cb kLogger{&logLibrary};

// Frame times count 100 ns units: 400000 is 40 ms, which is 25 frames a second. Other values are
// taken as 30.
ULONG timeCodeFlagsOf(const TDvdStreamFormat& f) { return f.frameTime == 400000 ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps; }

// Whether the pack the machine just gave is the navigation pack of its cell's last unit: once
// that unit is read, the machine runs the cell's and the chain's commands.
bool lastUnitOfCell(dvdnav_s* nav) {
  // The two top bits of next_vobu are flags, so they are masked off; the remaining 30 bits all set
  // mean that no unit follows in this cell.
  const dsi_t* dsi = dvdnav_get_current_nav_dsi(nav);
  return dsi && (dsi->vobu_sri.next_vobu & 0x3FFFFFFF) == 0x3FFFFFFF;
}

// Asks for one domain after another; a machine in none of them counts as stopped. The :: picks the
// interface's constants, since the library's namespace is open here too.
int domainOf(dvdnav_s* nav) {
  if (dvdnav_is_domain_vts(nav)) return ::DVD_DOMAIN_Title;
  if (dvdnav_is_domain_vtsm(nav)) return ::DVD_DOMAIN_VideoTitleSetMenu;
  if (dvdnav_is_domain_vmgm(nav)) return ::DVD_DOMAIN_VideoManagerMenu;
  if (dvdnav_is_domain_fp(nav)) return ::DVD_DOMAIN_FirstPlay;
  return ::DVD_DOMAIN_Stop;
}

// What libdvdnav opens for a path: a folder holding VIDEO_TS (or VIDEO_TS itself), a disc image,
// a device, or a drive letter's device, image or mounted folder.
QString discLocation(const QString& given) {
  // An empty result means nothing playable was found. For D:\FILM\VIDEO_TS\VIDEO_TS.IFO the
  // drive's root replaces D:\, the .IFO file gives way to its folder, and as that folder is
  // VIDEO_TS its parent, the FILM folder, is returned. A bare drive (three characters or fewer)
  // goes to the drive's target first.
  QString path = given.trimmed();
  const QChar letter = DriveLetterOf(path);
  if (!letter.isNull() && path.size() <= 3) {
    const QString target = DriveTarget(letter);
    if (!target.isEmpty()) return target;
  } else if (!letter.isNull()) {
    const QString root = DriveRootFolder(letter);
    if (!root.isEmpty()) path = root + u'/' + path.mid(3);
  }
  path = ToNativePath(path);
  QFileInfo info(path);
  if (!info.exists()) {
    // Disc folders are often named in another case than the path given, so a path that does not
    // exist as written is looked up again regardless of case.
    const QString resolved = ResolvePathNoCase(path);
    if (resolved.isEmpty()) return {};
    info = QFileInfo(resolved);
  }
  if (info.isFile() && info.suffix().compare(QLatin1String("ifo"), Qt::CaseInsensitive) == 0) info = QFileInfo(info.absolutePath());
  if (info.isDir()) {
    if (info.fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0) return info.absolutePath();
    if (FindFileNoCase(info.absoluteFilePath(), QStringLiteral("VIDEO_TS")).isEmpty()) return {};
    return info.absoluteFilePath();
  }
  return info.absoluteFilePath();  // an image or a device
}

// The first title set's picture and sound, which the pins offer before anything plays.
TDvdStreamFormat titleSetFormat(const QString& location) {
  TDvdStreamFormat f;
  // AC3 is set before the disc is opened, so a title set that cannot be read, or one without
  // audio, still gives the audio pin a type to offer.
  f.audioSubtype = MEDIASUBTYPE_DOLBY_AC3;
  dvd_reader_t* dvd = DVDOpen(QFile::encodeName(location).constData());
  if (!dvd) return f;
  if (ifo_handle_t* ifo = ifoOpen(dvd, 1)) {
    if (const vtsi_mat_t* m = ifo->vtsi_mat) {
      const video_attr_t& v = m->vts_video_attr;
      f.height = v.video_format == 1 ? 576 : 480;
      f.frameTime = v.video_format == 1 ? 400000 : 333667;
      static const int widths[] = {720, 704, 352, 352};
      f.width = widths[v.picture_size & 3];
      // The last picture size has half the lines as well: 352 x 288 for 576-line video and 352 x
      // 240 for 480-line video.
      if ((v.picture_size & 3) == 3) f.height /= 2;
      if (v.display_aspect_ratio == 3) f.aspectX = 16, f.aspectY = 9;
      if (m->nr_of_vts_audio_streams > 0) {
        const audio_attr_t& a = m->vts_audio_attr[0];
        f.channels = a.channels + 1;
        // Formats without a case of their own keep the AC3 default set above. LPCM also needs its
        // sample size: quantization 1 gives 20 bits.
        switch (a.audio_format) {
          case 2:
          case 3: f.audioSubtype = MEDIASUBTYPE_MPEG2_AUDIO, f.audioTag = 0x0050; break;
          case 4: f.audioSubtype = MEDIASUBTYPE_DVD_LPCM_AUDIO, f.audioTag = 1, f.bits = 16 + 4 * a.quantization; break;
          case 6: f.audioSubtype = MEDIASUBTYPE_DTS, f.audioTag = 0x2001; break;
          default: break;
        }
        if (a.sample_frequency == 1) f.sampleRate = 96000;
      }
    }
    ifoClose(ifo);
  }
  DVDClose(dvd);
  return f;
}

// A command that has ended by the time it is handed out.
class TDoneCommand : public TBCUnknown, public IDvdCmd {
 public:
  TDoneCommand() : TBCUnknown(QStringLiteral("DvdCmd"), nullptr) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IDvdCmd::iid) return GetInterface(static_cast<IDvdCmd*>(this), ppv);
    return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT WaitForStart() override { return S_OK; }
  HRESULT WaitForEnd() override { return S_OK; }
};

// Passes the result through and, on success, gives the caller a finished command if one was asked
// for. On failure the caller's pointer is null. The extra reference keeps the new object alive
// during the query; once it is released, the caller's reference is the only one left.
HRESULT handOutCommand(HRESULT hr, IDvdCmd** cmd) {
  if (cmd) *cmd = nullptr;
  if (SUCCEEDED(hr) && cmd) {
    auto* c = new TDoneCommand;
    c->NonDelegatingAddRef();
    c->NonDelegatingQueryInterface(IDvdCmd::iid, reinterpret_cast<void**>(cmd));
    c->NonDelegatingRelease();
  }
  return hr;
}
}  // namespace

// The order of the pins matters: the rest of the class uses index 0 for video, 1 for audio and 2
// for sub-pictures. The pins share the filter's lock.
TDvdNavigator::TDvdNavigator(IUnknown* outer) : TBCBaseFilter("DVD Navigator", outer, &FLock, CLSID_DVDNavigator) {
  HRESULT hr = S_OK;
  FPins[0] = std::make_unique<TDvdNavPin>(this, &FLock, &hr, TDvdPinKind::Video, QStringLiteral("Video"));
  FPins[1] = std::make_unique<TDvdNavPin>(this, &FLock, &hr, TDvdPinKind::Audio, QStringLiteral("AC3"));
  FPins[2] = std::make_unique<TDvdNavPin>(this, &FLock, &hr, TDvdPinKind::SubPicture, QStringLiteral("SubPicture"));
}

// Stop joins the streaming thread first, so that thread no longer uses the handle when it is
// closed.
TDvdNavigator::~TDvdNavigator() {
  Stop();
  std::lock_guard n(FNavLock);
  if (FNav) dvdnav_close(FNav);
}

HRESULT TDvdNavigator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IDvdControl2::iid) return GetInterface(static_cast<IDvdControl2*>(this), ppv);
  if (riid == IDvdControl::iid) return GetInterface(static_cast<IDvdControl*>(this), ppv);
  if (riid == IDvdInfo2::iid) return GetInterface(static_cast<IDvdInfo2*>(this), ppv);
  if (riid == IDvdInfo::iid) return GetInterface(static_cast<IDvdInfo*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

TBCBasePin* TDvdNavigator::GetPin(int n) { return n >= 0 && n < 3 ? FPins[n].get() : nullptr; }

// Takes the first drive whose location resolves. An empty string means that no drive holds a disc
// that could be opened.
QString FindDvdDisc() {
  for (const QString& letter : PresentDriveLetters())
    if (const QString l = discLocation(letter + QStringLiteral(":\\")); !l.isEmpty()) return l;
  return QString();
}

// The caller must hold FNavLock. Does nothing if a disc is open, and otherwise looks for one when
// no path was set. The facts are published only at the very end, so a failed attempt leaves the
// earlier ones in place.
bool TDvdNavigator::OpenDisc() {
  if (FNav) return true;
  if (FDiscPath.isEmpty()) FDiscPath = FindDvdDisc();
  if (FDiscPath.isEmpty()) return false;
  // libdvdnav trusts the disc's tables; a damaged disc is refused before it reads them.
  QString why;
  if (!CheckDvdInformation(FDiscPath, &why)) {
    qCWarning(lcDvdNavigator).noquote() << "refused" << FDiscPath << ":" << why;
    return false;
  }
  if (dvdnav_open2(&FNav, nullptr, &kLogger, QFile::encodeName(FDiscPath).constData()) != DVDNAV_STATUS_OK) {
    // The rest of the class reads a non-null FNav as an open disc, so a failed open must not leave
    // anything in it.
    FNav = nullptr;
    return false;
  }
  // The flags belong to the machine, not to the filter: the new one has run nothing, and no time
  // has been sought on it.
  FStarted = FEnded = FFailed = false;
  FSoughtTime = -1;
  dvdnav_set_readahead_flag(FNav, 1);
  // Makes positions and searches count through the whole program chain instead of the current
  // chapter.
  dvdnav_set_PGC_positioning_flag(FNav, 1);
  dvdnav_menu_language_select(FNav, const_cast<char*>("en"));
  const char* title = nullptr;
  const char* serial = nullptr;
  dvdnav_get_title_string(FNav, &title);
  dvdnav_get_serial_string(FNav, &serial);
  // The id is the start of a SHA-1 over the title, the serial and the first 4096 bytes of
  // VIDEO_TS.IFO. Saved states are matched by it, so changing any ingredient makes the states
  // saved earlier unusable. For a disc image the file cannot be opened by this path, and the id
  // rests on the title and serial alone.
  QByteArray id = QByteArray(title ? title : "") + '/' + (serial ? serial : "");
  QFile ifo(FDiscPath + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"));
  if (ifo.open(QIODevice::ReadOnly)) id += ifo.read(4096);
  const QByteArray hash = QCryptographicHash::hash(id, QCryptographicHash::Sha1);
  std::memcpy(&FDiscId, hash.constData(), sizeof(FDiscId));
  FFormat = titleSetFormat(FDiscPath);
  // The pins need the format before anything plays, since they are connected while the graph is
  // stopped.
  for (auto& pin : FPins) pin->SetFormat(FFormat);
  FTimeCodeFlags = timeCodeFlagsOf(FFormat);
  TDvdFacts facts;
  facts.discId = FDiscId;
  facts.format = FFormat;
  ReadDiscFacts(FNav, facts);
  ReadPlaceFacts(FNav, facts);
  std::lock_guard f(FFactsLock);
  FFacts = std::move(facts);
  return true;
}

// Returns a copy, so the caller can read several fields that belong together without holding the
// lock.
TDvdFacts TDvdNavigator::Facts() const {
  std::lock_guard f(FFactsLock);
  return FFacts;
}

// Read outside the facts' lock: a new title's length is read from the disc.
void TDvdNavigator::PublishPlace() {
  // The caller holds FNavLock. The other writers of FFacts hold it too, so no update is lost
  // between taking the copy and storing it back.
  if (!FNav) return;
  TDvdFacts facts = Facts();
  ReadPlaceFacts(FNav, facts);
  std::lock_guard f(FFactsLock);
  FFacts = std::move(facts);
}

// Only sets flags, because callers hold FNavLock. The streaming thread sees FFailed on its next
// turn and reports the failure without that lock.
void TDvdNavigator::FailDisc() {
  FEnded = true;
  FFailed = true;
}

void TDvdNavigator::ReportFailure() {
  qCWarning(lcDvdNavigator).noquote() << "the commands of" << FDiscPath << "run on without playing anything: the disc stops";
  Notify(EC_DVD_ERROR, DVD_ERROR_Unexpected, 0);
  EndStreams();
}

// Allowed only while stopped. The old handle is put aside and closed only after the new disc has
// opened; if that fails, the old path and handle come back and its facts are still published.
// FDirectory keeps the text as given, which GetDVDDirectory returns, not the resolved location.
HRESULT TDvdNavigator::SetDVDDirectory(LPCWSTR pszwPath) {
  if (!pszwPath) return E_POINTER;
  if (!IsStopped()) return VFW_E_DVD_INVALIDDOMAIN;
  const QString given = WCharsToString(pszwPath);
  const QString location = discLocation(given);
  if (location.isEmpty()) return E_FAIL;
  std::lock_guard n(FNavLock);
  const QString oldPath = FDiscPath;
  dvdnav_s* old = FNav;
  FNav = nullptr;
  FDiscPath = location;
  if (!OpenDisc()) {
    FDiscPath = oldPath;
    FNav = old;
    return E_FAIL;
  }
  if (old) dvdnav_close(old);
  FDirectory = given;
  return S_OK;
}

// Only the step out of the stopped state opens the disc and starts the thread; from running, the
// base class does all the work. The thread starts last, so a missing disc or a refusal by the base
// class leaves none behind.
HRESULT TDvdNavigator::Pause() {
  TBCAutoLock l(&FLock);
  if (FState == State_Stopped) {
    {
      std::lock_guard n(FNavLock);
      if (!OpenDisc()) return VFW_E_DVD_GRAPHNOTREADY;
    }
    const HRESULT hr = TBCBaseFilter::Pause();
    if (FAILED(hr)) return hr;
    FStopThread = false;
    // A base of -1 makes the first packet with a time stamp begin a new segment.
    FSegmentBase = -1;
    FDelivered = false;
    TellSubpictureShown();
    FThread = std::thread([this] { StreamLoop(); });
    return hr;
  }
  return TBCBaseFilter::Pause();
}

HRESULT TDvdNavigator::Stop() {
  // Set before the flush: when the flush frees a blocked delivery, the loop must already see that
  // it is to end.
  FStopThread = true;
  // Downstream goes first so a delivery that waits for a renderer returns.
  HRESULT hr;
  {
    TBCAutoLock l(&FLock);
    for (auto& pin : FPins) pin->QueueBeginFlush();
  }
  // Joined without FLock, because the streaming thread may need that lock to read the clock before
  // it can finish.
  if (FThread.joinable()) FThread.join();
  {
    TBCAutoLock l(&FLock);
    hr = TBCBaseFilter::Stop();
  }
  // With the option on, the machine and its facts are dropped and the next start opens the disc
  // from its beginning. Otherwise the machine stays where it is, and playback goes on from there.
  if (FResetOnStop) {
    std::lock_guard n(FNavLock);
    if (FNav) {
      dvdnav_close(FNav);
      FNav = nullptr;
      std::lock_guard f(FFactsLock);
      FFacts = TDvdFacts();
    }
  }
  return hr;
}

// The shared path of commands that move to another place. A change can run several times: on the
// trial's copy, on the real machine, or later from FPending. It must therefore work on the handle
// passed to it and not on FNav. Success means that the change was made or is waiting. FJumped
// tells the streaming thread to flush what was queued from the old place.
HRESULT TDvdNavigator::Jump(const std::function<bool(dvdnav_s*)>& change) {
  std::lock_guard n(FNavLock);
  if (!FNav && !OpenDisc()) return VFW_E_DVD_GRAPHNOTREADY;
  FSoughtTime = -1;
  if (TryDisc(FNav, change, false) == TDvdTrial::Fails) {
    FailDisc();
    return E_FAIL;
  }
  if (change(FNav)) {
    FJumped = true;
    FEnded = false;
    PublishPlace();
    return S_OK;
  }
  // The disc's machine runs only once blocks are read, and stops at the end: the change waits
  // for the streaming thread.
  if (FStarted && !FEnded) return VFW_E_DVD_OPERATION_INHIBITED;
  // One slot: a later change replaces one that is still waiting.
  FPending = change;
  return S_OK;
}

void TDvdNavigator::RoutePack(const BYTE* pack, int length) {
  // Accepts only data that starts with the pack header 00 00 01 BA; the low three bits of byte 13
  // count the stuffing bytes after its 14 bytes.
  if (length < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return;
  int at = 14 + (pack[13] & 7);
  // Steps over packets without picture or sound until one belongs to a stream. With a size of 100,
  // the next packet starts 106 bytes on: 6 bytes of start code and length, then the content.
  while (at + 9 <= length && pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1) {
    const int id = pack[at + 3];
    const int size = pack[at + 4] << 8 | pack[at + 5];
    if (id == 0xBB || id == 0xBE || id == 0xBF) {  // system header, padding, navigation data
      at += 6 + size;
      continue;
    }
    const BYTE* pes = pack + at;
    // Byte 8 holds the length of the optional header fields. In a private stream (0xBD) the first
    // byte after them is the sub-stream number.
    const int headerEnd = at + 9 + pes[8];
    TDvdNavPin* pin = nullptr;
    // 0xE0 is video and 0xC0 to 0xC7 is MPEG audio. Inside 0xBD, 0x20 to 0x3F are sub-pictures,
    // 0x80 to 0x87 AC3, 0x88 to 0x8F DTS and 0xA0 to 0xA7 LPCM. Only the selected audio and
    // sub-picture streams go on: with audio stream 1, 0x81 passes and 0x80 is dropped.
    if (id == 0xE0) {
      pin = FPins[0].get();
    } else if (id >= 0xC0 && id <= 0xC7) {
      if (id - 0xC0 == FAudioStream) pin = FPins[1].get();
    } else if (id == 0xBD && headerEnd < length) {
      const int sub = pack[headerEnd];
      if (sub >= 0x20 && sub <= 0x3F) {
        // The decoder is told whether they show (forced ones with a highlight always do).
        if (sub - 0x20 == FSubpictureStream) pin = FPins[2].get();
      } else if ((sub & 0xF8) == 0x80 || (sub & 0xF8) == 0x88 || (sub & 0xF8) == 0xA0) {
        if ((sub & 7) == FAudioStream) pin = FPins[1].get();
      }
    }
    // Packs for an unselected stream or an unconnected pin end here, before they can start a
    // segment or move the last packet time.
    if (!pin || !pin->IsConnected()) return;
    REFERENCE_TIME start = -1;
    // The top bit says that a time stamp follows. Packets without one are delivered with a start
    // of -1.
    if ((pes[7] & 0x80) && at + 14 <= length) {
      const std::int64_t title = ptsOf(pes) + FTimeOffset;
      if (FSegmentBase < 0) {
        // A new place plays from now on: its first packet is timed at the graph's stream time.
        FSegmentBase = title;
        REFERENCE_TIME now = 0;
        FStreamOffset = FState == State_Running && SUCCEEDED(StreamTime(now)) ? std::max<REFERENCE_TIME>(now, 0) : 0;
        for (auto& p : FPins) p->QueueNewSegment(0);
      }
      // From 90 kHz ticks to 100 ns units: a packet 90000 ticks after the base starts at 90000 *
      // 1000 / 9 = 10000000, one second after the offset.
      start = (title - FSegmentBase) * 1000 / 9 + FStreamOffset;
      // Audio and video packets are not in strict time order, so the highest time is kept and an
      // earlier one does not pull it back.
      FLastPacketTime = std::max<std::int64_t>(FLastPacketTime.load(), title);
    }
    // The pin gets the whole pack, not only the packet found in it.
    pin->DeliverPack(pack, length, start, false);
    FDelivered = true;
    return;
  }
}

// The time of the picture on screen: the segment's start plus the graph's stream time (the
// packets read run ahead of it by what the queues hold), no later than the last packet read.
void TDvdNavigator::ReportTime() {
  REFERENCE_TIME streamTime = 0;
  if (FState != State_Running || FSegmentBase < 0 || FAILED(StreamTime(streamTime))) return;
  // Back from 100 ns units to 90 kHz ticks. With a base of 900000, an offset of 5000000 and a
  // stream time of 25000000, the picture is at 900000 + 20000000 * 9 / 1000 = 1080000, the title's
  // 12th second.
  std::int64_t shown = FSegmentBase + std::max<REFERENCE_TIME>(streamTime - FStreamOffset, 0) * 9 / 1000;
  if (const std::int64_t last = FLastPacketTime; last >= 0) shown = std::min(shown, last);
  FShownTime = shown;
  const std::int64_t second = shown / 90000;
  // This runs for many events a second, but the window is told only when the whole second changes.
  // FShownTime is updated before that, even with the events switched off.
  if (!FHmsfEvents || second == FLastSecond) return;
  FLastSecond = second;
  DVD_HMSF_TIMECODE t;
  t.bHours = BYTE(second / 3600), t.bMinutes = BYTE(second / 60 % 60), t.bSeconds = BYTE(second % 60);
  DWORD packed = 0;
  // The event carries the four time bytes packed into one parameter, with the time code flags in
  // the other.
  std::memcpy(&packed, &t, sizeof(packed));
  Notify(EC_DVD_CURRENT_HMSF_TIME, LONG_PTR(packed), LONG_PTR(FTimeCodeFlags));
}

void TDvdNavigator::EndStreams() {
  // The end of stream counts as delivered, so a jump after it flushes the pins before new data
  // follows.
  FDelivered = true;
  for (auto& pin : FPins) pin->QueueEndOfStream();
}

// Reads one block with FNavLock held. False means that the disc's commands failed a trial; a read
// error is turned into a normal stop and returns true.
bool TDvdNavigator::NextEvent(BYTE* buffer, int& event, int& length) {
  // The machine's first run (the disc's first-play commands) is tried on a copy first.
  if (FNav && !FStarted && TryDisc(FNav, nullptr, false) == TDvdTrial::Fails) return false;
  if (!FNav || dvdnav_get_next_block(FNav, buffer, &event, &length) != DVDNAV_STATUS_OK) {
    event = DVDNAV_STOP;
    return true;
  }
  FStarted = true;
  // The machine has just read a block, so a change that had to wait can run now. It is taken out
  // of FPending before it runs, so a change that fails is not tried again.
  if (FPending) {
    const std::function<bool(dvdnav_s*)> change = std::move(FPending);
    FPending = nullptr;
    if (TryDisc(FNav, change, false) == TDvdTrial::Fails) return false;
    if (change(FNav)) FJumped = true;
  }
  // Once the cell's last unit is read, the machine runs the commands that follow the cell.
  return event != DVDNAV_NAV_PACKET || !lastUnitOfCell(FNav) || TryDisc(FNav, nullptr, true) == TDvdTrial::Plays;
}

// Body of the streaming thread, and the place where packs are queued. Each turn first deals with a
// failure or a jump, then reads one event under FNavLock, and acts on it downstream after the lock
// is released. The loop does not leave at the end of the disc: it idles until Stop, since a jump
// can start playback again.
void TDvdNavigator::StreamLoop() {
  BYTE buffer[kPack];
  bool ended = false;
  TNoCellRow row;
  while (!FStopThread) {
    if (FFailed.exchange(false)) {
      ReportFailure();
      ended = true;
    }
    if (FJumped.exchange(false)) {
      // A place taken before anything went downstream (a saved place restored) needs no flush.
      if (FDelivered)
        for (auto& pin : FPins) {
          // A flush that begins and ends at once throws away what the pins had queued from the old
          // place.
          pin->QueueBeginFlush();
          pin->QueueEndFlush();
        }
      FDelivered = false;
      // With the base gone, the next packet with a time stamp starts a new segment, timed at the
      // graph's current stream time.
      FSegmentBase = -1;
      FShownTime = FLastPacketTime = -1;
      ended = false;
    }
    if (ended) {
      std::lock_guard n(FNavLock);
      // A stopped machine has to be reset before it reads again. The waiting change then runs in
      // NextEvent once the first block is read.
      if (FPending && FNav && dvdnav_reset(FNav) == DVDNAV_STATUS_OK) {
        ended = false;
        FEnded = FStarted = false;
        continue;
      }
    }
    if (ended) {
      // The queues still play what was read: the time goes on with the clock.
      if (FLastDomain == ::DVD_DOMAIN_Title) ReportTime();
      // The disc stops for the window once the last picture read is on screen.
      if (FLastDomain != ::DVD_DOMAIN_Stop && (FLastPacketTime < 0 || FShownTime >= FLastPacketTime))
        Notify(EC_DVD_DOMAIN_CHANGE, FLastDomain = ::DVD_DOMAIN_Stop, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    int event = 0, length = 0;
    int still = 0;
    bool paletteChanged = false, domainChanged = false, timed = false;
    BYTE palette[16][4] = {};
    {
      std::lock_guard n(FNavLock);
      const bool going = NextEvent(buffer, event, length);
      if (event == DVDNAV_STILL_FRAME) still = reinterpret_cast<dvdnav_still_event_t*>(buffer)->length;
      // Events without a cell that come back from the library are counted too.
      if (!going || !row.Note(event, still)) {
        FailDisc();
        continue;
      }
      switch (event) {
        case DVDNAV_NAV_PACKET:
          // The offset turns a packet's time stamp into time in the title. If the title stands at
          // 900000 and this unit starts at 45000, the offset is 855000, and a packet stamped 48003
          // is at 903003. It is renewed at each navigation pack because stamps may start again
          // within a title.
          if (pci_t* pci = dvdnav_get_current_nav_pci(FNav)) {
            FTimeOffset = dvdnav_get_current_time(FNav) - std::int64_t(pci->pci_gi.vobu_s_ptm);
          }
          break;
        case DVDNAV_STILL_FRAME:
          // A still with a limited length is passed at once. One of 0xFF has no limit, so it is
          // left standing and comes back on each read until a command moves on.
          if (still < 0xFF) dvdnav_still_skip(FNav);
          break;
        // The library waits here until the player has emptied its queues; without the skip it
        // would repeat this event and give no more blocks.
        case DVDNAV_WAIT: dvdnav_wait_skip(FNav); break;
        case DVDNAV_AUDIO_STREAM_CHANGE: {
          const auto* e = reinterpret_cast<dvdnav_audio_stream_change_event_t*>(buffer);
          // A negative number means that no stream is given, so the current choice stays.
          if (e->physical >= 0) FAudioStream = e->physical;
          break;
        }
        case DVDNAV_SPU_STREAM_CHANGE: {
          const auto* e = reinterpret_cast<dvdnav_spu_stream_change_event_t*>(buffer);
          // The low five bits are the stream, 0 to 31; the bits above them are not part of the
          // number that RoutePack compares.
          if (e->physical_wide >= 0) FSubpictureStream = e->physical_wide & 0x1F;
          break;
        }
        case DVDNAV_SPU_CLUT_CHANGE: {
          // The program chain's colours: 0x00YYCrCb each, given on as reserved, Y, Cr, Cb.
          std::uint32_t clut[16];
          std::memcpy(clut, buffer, sizeof clut);
          // An entry of 0x00512030 becomes 00 51 20 30. The shifts make the order the same on any
          // byte order.
          for (int i = 0; i < 16; ++i)
            palette[i][0] = 0, palette[i][1] = BYTE(clut[i] >> 16), palette[i][2] = BYTE(clut[i] >> 8), palette[i][3] = BYTE(clut[i]);
          paletteChanged = true;
          break;
        }
        default: break;
      }
      // Set under the lock, so that Jump sees a stopped machine and lets a refused change wait
      // instead of turning it down.
      if (event == DVDNAV_STOP) FEnded = true;
      // The window's queries see the new place before the events that tell of it.
      if (event != DVDNAV_BLOCK_OK) PublishPlace();
      // Ordinary data blocks are left out: they are by far the most frequent event, and the place
      // is followed through the other events.
      if (FNav && event != DVDNAV_BLOCK_OK && event != DVDNAV_STOP) {
        const int domain = domainOf(FNav);
        if (domain != FLastDomain) {
          FLastDomain = domain;
          domainChanged = true;
          Notify(EC_DVD_DOMAIN_CHANGE, domain, 0);
        }
        int32_t title = 0, part = 0;
        if (dvdnav_current_title_info(FNav, &title, &part) == DVDNAV_STATUS_OK && domain == ::DVD_DOMAIN_Title) {
          // The last title and chapter outlive the title itself; GetState and PlayAtTime use them
          // after the disc has stopped.
          if (title != FLastTitle) Notify(EC_DVD_TITLE_CHANGE, FLastTitle = title, 0);
          if (part != FLastChapter) Notify(EC_DVD_CHAPTER_START, FLastChapter = part, 0);
        }
        timed = domain == ::DVD_DOMAIN_Title;
      }
    }
    // The clock's time takes the filter's lock, which is never taken inside the navigator's.
    if (timed) ReportTime();
    // The decoder is called without FNavLock, so a slow decoder does not hold up the control
    // calls.
    if (paletteChanged) TellSubpictureDecoder(AM_PROPERTY_DVDSUBPIC_PALETTE, palette, sizeof palette);
    if (domainChanged) TellSubpictureShown();
    switch (event) {
      case DVDNAV_BLOCK_OK: RoutePack(buffer, length); break;
      case DVDNAV_STILL_FRAME:
        // The same still comes back at once, so the pause keeps the loop from running flat out.
        if (still >= 0xFF) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a menu waits for the user
        break;
      case DVDNAV_STOP:
        EndStreams();
        ended = true;
        break;
      default: break;
    }
  }
}

// Parental level notices are accepted without effect; an unknown flag is refused.
HRESULT TDvdNavigator::SetOption(DVD_OPTION_FLAG flag, BOOL fState) {
  if (flag == DVD_ResetOnStop) FResetOnStop = fState != FALSE;
  else if (flag == DVD_HMSF_TimeCodeEvents) FHmsfEvents = fState != FALSE;
  else if (flag != DVD_NotifyParentalLevelChange) return E_INVALIDARG;
  return S_OK;
}

HRESULT TDvdNavigator::PlayPrevChapter(DWORD, IDvdCmd** cmd) {
  return handOutCommand(Jump([](dvdnav_s* n) { return dvdnav_prev_pg_search(n) == DVDNAV_STATUS_OK; }), cmd);
}

HRESULT TDvdNavigator::PlayNextChapter(DWORD, IDvdCmd** cmd) {
  return handOutCommand(Jump([](dvdnav_s* n) { return dvdnav_next_pg_search(n) == DVDNAV_STATUS_OK; }), cmd);
}

HRESULT TDvdNavigator::ShowMenu(DVD_MENU_ID menu, DWORD, IDvdCmd** cmd) {
  const DVDMenuID_t id = DVDMenuID_t(int(menu));  // the same numbers
  return handOutCommand(Jump([id](dvdnav_s* n) { return dvdnav_menu_call(n, id) == DVDNAV_STATUS_OK; }), cmd);
}

// The library's escape entry leaves the menu and returns to the place in the title.
HRESULT TDvdNavigator::Resume(DWORD, IDvdCmd** cmd) {
  return handOutCommand(Jump([](dvdnav_s* n) { return dvdnav_menu_call(n, dvdlib::DVD_MENU_Escape) == DVDNAV_STATUS_OK; }), cmd);
}

// Normal speed is the one speed there is, so asking for it succeeds without doing anything.
HRESULT TDvdNavigator::PlayForwards(double speed, DWORD, IDvdCmd** cmd) {
  return handOutCommand(speed == 1.0 ? S_OK : VFW_E_DVD_OPERATION_INHIBITED, cmd);
}

HRESULT TDvdNavigator::PlayBackwards(double, DWORD, IDvdCmd** cmd) { return handOutCommand(VFW_E_DVD_OPERATION_INHIBITED, cmd); }

// Takes effect at once through the decoder's property. Sub-picture packs are routed either way,
// because forced ones may have to show.
HRESULT TDvdNavigator::SetSubpictureState(BOOL enable, DWORD, IDvdCmd** cmd) {
  FSubpictureOn = enable != FALSE;
  TellSubpictureShown();
  return handOutCommand(S_OK, cmd);
}

// Without a connected decoder, or with one that has no property set, nothing is sent and no error
// is given.
void TDvdNavigator::TellSubpictureDecoder(DWORD id, const void* data, DWORD size) {
  IPin* peer = FPins[2] ? FPins[2]->GetConnected() : nullptr;
  if (!peer) return;
  ComPtr<IKsPropertySet> set;
  if (SUCCEEDED(peer->QueryInterface(IKsPropertySet::iid, reinterpret_cast<void**>(set.ReleaseAndGetAddressOf()))) && set)
    set->Set(AM_KSPROPSETID_DvdSubPic, id, nullptr, 0, const_cast<void*>(data), size);
}

void TDvdNavigator::TellSubpictureShown() {
  // Menus draw their buttons with sub-pictures, shown or not; titles only when switched on.
  const std::int32_t on = FSubpictureOn || (FLastDomain != ::DVD_DOMAIN_Title && FLastDomain != ::DVD_DOMAIN_Stop) ? 1 : 0;
  TellSubpictureDecoder(AM_PROPERTY_DVDSUBPIC_COMPOSIT_ON, &on, sizeof on);
}

HRESULT TDvdNavigator::SubpictureStreamChange(ULONG stream, BOOL display) {
  FSubpictureOn = display != FALSE;
  TellSubpictureShown();
  return SelectSubpictureStream(stream, 0, nullptr);
}

// Moving the highlight changes no place on the disc: nothing is flushed. A button that acts once
// it is selected runs the disc's commands, so the move is tried on a copy first.
HRESULT TDvdNavigator::SelectRelativeButton(DVD_RELATIVE_BUTTON direction) {
  std::lock_guard n(FNavLock);
  if (!FNav || !dvdnav_get_current_nav_pci(FNav)) return VFW_E_DVD_NO_BUTTON;
  // Fetches the navigation data from the handle it is given, since the trial passes its copy and
  // not FNav.
  const auto select = [direction](dvdnav_s* n) {
    pci_t* pci = dvdnav_get_current_nav_pci(n);
    switch (direction) {
      case DVD_Relative_Upper: return dvdnav_upper_button_select(n, pci) == DVDNAV_STATUS_OK;
      case DVD_Relative_Lower: return dvdnav_lower_button_select(n, pci) == DVDNAV_STATUS_OK;
      case DVD_Relative_Left: return dvdnav_left_button_select(n, pci) == DVDNAV_STATUS_OK;
      case DVD_Relative_Right: return dvdnav_right_button_select(n, pci) == DVDNAV_STATUS_OK;
    }
    return false;
  };
  if (TryDisc(FNav, select, false) == TDvdTrial::Fails) {
    FailDisc();
    return E_FAIL;
  }
  const bool moved = select(FNav);
  // Published even if the highlight did not move, so GetCurrentButton matches the machine.
  PublishPlace();
  return moved ? S_OK : VFW_E_DVD_NO_BUTTON;
}

// A button can lead anywhere on the disc, so this goes through Jump, with its trial and its flush.
HRESULT TDvdNavigator::ActivateButton() {
  return Jump([](dvdnav_s* n) {
    pci_t* pci = dvdnav_get_current_nav_pci(n);
    return pci && dvdnav_button_activate(n, pci) == DVDNAV_STATUS_OK;
  });
}

HRESULT TDvdNavigator::ActivateAtPosition(POINT point) {
  return Jump([point](dvdnav_s* n) {
    pci_t* pci = dvdnav_get_current_nav_pci(n);
    return pci && dvdnav_mouse_activate(n, pci, point.x, point.y) == DVDNAV_STATUS_OK;
  });
}

// Moves the highlight under the pointer without a flush. False from the library means that there
// is no button at this point or that the highlight did not change.
HRESULT TDvdNavigator::SelectAtPosition(POINT point) {
  std::lock_guard n(FNavLock);
  pci_t* pci = FNav ? dvdnav_get_current_nav_pci(FNav) : nullptr;
  const bool selected = pci && dvdnav_mouse_select(FNav, pci, point.x, point.y) == DVDNAV_STATUS_OK;
  PublishPlace();
  return selected ? S_OK : VFW_E_DVD_NO_BUTTON;
}

// Checks a saved place against the open disc before it is used; needs FNav open and FNavLock held.
// Chapter 0 and time 0 stand for none given. In a title of 5400000 ticks (60 s) a time of 5400000
// is refused, while a title of unknown length accepts any time.
bool TDvdNavigator::HasPlace(const TDvdPlace& place) {
  int32_t titles = 0, parts = 0;
  if (dvdnav_get_number_of_titles(FNav, &titles) != DVDNAV_STATUS_OK || place.title < 1 || place.title > titles) return false;
  if (dvdnav_get_number_of_parts(FNav, place.title, &parts) != DVDNAV_STATUS_OK || place.chapter < 0 || place.chapter > parts)
    return false;
  if (place.time == 0) return true;
  std::uint64_t* times = nullptr;
  std::uint64_t duration = 0;
  dvdnav_describe_title_chapters(FNav, place.title, &times, &duration);
  free(times);
  return duration == 0 || place.time < duration;
}

HRESULT TDvdNavigator::SetState(IDvdState* state, DWORD, IDvdCmd** cmd) {
  if (!state) return E_POINTER;
  // Only the state objects of this class carry a place that can be read; another implementation of
  // the interface is refused.
  auto* mine = dynamic_cast<TDvdState*>(state);
  if (!mine) return VFW_E_DVD_STATE_CORRUPT;
  const TDvdPlace p = mine->Place();
  {
    // The lock covers only the checks and is given back before Jump, which takes it again.
    std::lock_guard n(FNavLock);
    if (!FNav && !OpenDisc()) return VFW_E_DVD_GRAPHNOTREADY;
    if (p.discId != FDiscId) return VFW_E_DVD_STATE_CORRUPT;
    if (!HasPlace(p)) return VFW_E_DVD_STATE_CORRUPT;
  }
  FAudioStream = p.audio;
  FSubpictureStream = p.subpicture;
  FSubpictureOn = p.subpictureOn;
  TellSubpictureShown();
  return handOutCommand(Jump([this, p](dvdnav_s* n) {
                          // The title has to be entered before a time in it can be searched for. A
                          // saved chapter 0 starts at chapter 1.
                          if (dvdnav_part_play(n, p.title, std::max<LONG>(p.chapter, 1)) != DVDNAV_STATUS_OK) return false;
                          if (p.time != 0 && dvdnav_time_search(n, p.time) != DVDNAV_STATUS_OK) return false;
                          // Remembered so that GetState can name this place before the first
                          // packet from it has been read.
                          FSoughtTime = std::int64_t(p.time);
                          return true;
                        }),
                        cmd);
}

HRESULT TDvdNavigator::PlayAtTime(DVD_HMSF_TIMECODE* time, DWORD, IDvdCmd** cmd) {
  if (!time) return E_POINTER;
  // 0:01:30 is 90 seconds, 8100000 ticks of 90 kHz. The frame field is ignored.
  const std::uint64_t ticks = (std::uint64_t(time->bHours) * 3600 + time->bMinutes * 60 + time->bSeconds) * 90000;
  return handOutCommand(Jump([this, ticks](dvdnav_s* n) {
                          // A title read to its end has stopped the disc's machine: the title is
                          // played again, from the time asked for.
                          if (FEnded && (FLastTitle < 1 || dvdnav_part_play(n, FLastTitle, 1) != DVDNAV_STATUS_OK)) return false;
                          return dvdnav_time_search(n, ticks) == DVDNAV_STATUS_OK;
                        }),
                        cmd);
}

// Each byte holds two decimal digits, hours first: 0x01233000 is 1:23:30. The lowest byte, the
// frames, is not used.
HRESULT TDvdNavigator::TimeSearch(ULONG bcdTime) {
  auto digits = [](ULONG v) { return BYTE((v >> 4 & 0xF) * 10 + (v & 0xF)); };
  DVD_HMSF_TIMECODE t;
  t.bHours = digits(bcdTime >> 24), t.bMinutes = digits(bcdTime >> 16), t.bSeconds = digits(bcdTime >> 8);
  return PlayAtTime(&t, 0, nullptr);
}

// The new number counts from the next pack that RoutePack sees; packs already queued still play,
// as nothing is flushed. Streams run from 0 to 7.
HRESULT TDvdNavigator::SelectAudioStream(ULONG stream, DWORD, IDvdCmd** cmd) {
  if (stream > 7) return handOutCommand(E_INVALIDARG, cmd);
  FAudioStream = int(stream);
  return handOutCommand(S_OK, cmd);
}

HRESULT TDvdNavigator::SelectSubpictureStream(ULONG stream, DWORD, IDvdCmd** cmd) {
  if (stream > 31) return handOutCommand(E_INVALIDARG, cmd);
  FSubpictureStream = int(stream);
  return handOutCommand(S_OK, cmd);
}

HRESULT TDvdNavigator::SelectAngle(ULONG angle, DWORD, IDvdCmd** cmd) {
  // Works on the machine directly, so it needs an open disc and does not open one itself.
  std::lock_guard n(FNavLock);
  if (!FNav) return handOutCommand(VFW_E_DVD_GRAPHNOTREADY, cmd);
  const bool changed = dvdnav_angle_change(FNav, int32_t(angle)) == DVDNAV_STATUS_OK;
  PublishPlace();
  return handOutCommand(changed ? S_OK : E_INVALIDARG, cmd);
}

HRESULT TDvdNavigator::PlayChapterInTitle(ULONG title, ULONG chapter, DWORD, IDvdCmd** cmd) {
  return handOutCommand(
      Jump([title, chapter](dvdnav_s* n) { return dvdnav_part_play(n, int32_t(title), int32_t(chapter)) == DVDNAV_STATUS_OK; }), cmd);
}

// Sizes count characters with the terminator: "D:\" needs 4. A null buffer with a size pointer
// only asks for the size, which is also written when the buffer is too small.
HRESULT TDvdNavigator::GetDVDDirectory(LPWSTR pszwPath, ULONG cbMaxSize, ULONG* pcbActualSize) {
  const QString text = FDirectory;
  if (pcbActualSize) *pcbActualSize = ULONG(text.size() + 1);
  if (!pszwPath) return pcbActualSize ? S_OK : E_POINTER;
  if (ULONG(text.size() + 1) > cbMaxSize) return E_INVALIDARG;
  std::memcpy(pszwPath, text.utf16(), std::size_t(text.size()) * sizeof(WCHAR));
  pszwPath[text.size()] = 0;
  return S_OK;
}

// The queries answer from the facts last published: none waits for the disc's machine.
HRESULT TDvdNavigator::GetCurrentButton(ULONG* buttonsAvailable, ULONG* currentButton) {
  if (!buttonsAvailable || !currentButton) return E_POINTER;
  const TDvdFacts facts = Facts();
  // No button facts means that the library reported no highlight here. A place that has facts but
  // no buttons answers 0 and 0.
  if (!facts.open || !facts.buttons) return VFW_E_DVD_INVALIDDOMAIN;
  *buttonsAvailable = (*facts.buttons)[0];
  *currentButton = (*facts.buttons)[1];
  return S_OK;
}

HRESULT TDvdNavigator::GetCurrentSubpicture(ULONG* streamsAvailable, ULONG* currentStream, BOOL* disabled) {
  if (!streamsAvailable || !currentStream || !disabled) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open) return VFW_E_DVD_GRAPHNOTREADY;
  *streamsAvailable = facts.subpictureStreams;
  *currentStream = ULONG(FSubpictureStream.load());
  *disabled = FSubpictureOn ? FALSE : TRUE;
  return S_OK;
}

// Puts the current place together from the published facts and the streaming thread's times.
// Without FNavLock it cannot be held up by a busy machine.
HRESULT TDvdNavigator::GetState(IDvdState** state) {
  if (!state) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open) return VFW_E_DVD_GRAPHNOTREADY;
  // The place of the picture last shown, which stays known after the title ended.
  int title = FLastTitle, part = FLastChapter;
  // Before the first title event, the library's own place stands in for the last one seen.
  if (title < 1 && facts.placed && facts.title >= 1) title = facts.title, part = facts.part;
  const bool titled = title >= 1;
  // Before the disc's machine has run, the state names the disc and no place in it: the saved
  // place of the disc can be found and restored before anything plays.
  if (!titled && FStarted) return VFW_E_DVD_INVALIDDOMAIN;
  TDvdPlace p;
  p.discId = facts.discId;
  p.title = titled ? title : 0;
  p.chapter = titled ? std::max(part, 1) : 0;
  // Without a picture timed by the clock, the last packet read: once the title has ended the
  // library's own time is no place in it. A place sought and not read yet is that place.
  const std::int64_t shown = FShownTime, last = FLastPacketTime, sought = FSoughtTime;
  std::int64_t read = last >= 0 ? last : facts.time;
  // After a search, the sought time counts until the thread has handled the jump and read a packet
  // there; otherwise the time on screen comes before the last time read. With 5400000 sought and
  // no packet yet, the state says 5400000 and not the old position.
  if (sought >= 0 && (FJumped || last < 0)) read = sought;
  else if (shown >= 0) read = shown;
  p.time = titled ? std::uint64_t(std::max<std::int64_t>(read, 0)) : 0;
  p.audio = FAudioStream;
  p.subpicture = FSubpictureStream;
  p.subpictureOn = FSubpictureOn;
  auto* s = new TDvdState(p);
  s->NonDelegatingAddRef();
  const HRESULT hr = s->NonDelegatingQueryInterface(IDvdState::iid, reinterpret_cast<void**>(state));
  s->NonDelegatingRelease();
  return hr;
}

HRESULT TDvdNavigator::GetCurrentAudio(ULONG* streamsAvailable, ULONG* currentStream) {
  if (!streamsAvailable || !currentStream) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open) return VFW_E_DVD_GRAPHNOTREADY;
  *streamsAvailable = facts.audioStreams;
  *currentStream = ULONG(FAudioStream.load());
  return S_OK;
}

HRESULT TDvdNavigator::GetAudioAttributes(ULONG stream, DVD_AudioAttributes* attributes) {
  if (!attributes) return E_POINTER;
  const TDvdFacts facts = Facts();
  // A stream within range but without attributes on this disc is refused as well.
  if (!facts.open || stream > 7 || !facts.audio[stream]) return E_INVALIDARG;
  *attributes = *facts.audio[stream];
  return S_OK;
}

HRESULT TDvdNavigator::GetCurrentAngle(ULONG* anglesAvailable, ULONG* currentAngle) {
  if (!anglesAvailable || !currentAngle) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open || !facts.angles) return VFW_E_DVD_INVALIDDOMAIN;
  *anglesAvailable = (*facts.angles)[0];
  *currentAngle = (*facts.angles)[1];
  return S_OK;
}

// Before the disc plays, asking for its titles opens it.
TDvdFacts TDvdNavigator::OpenedFacts() {
  // Looks without FNavLock first, so an open disc costs no wait. Another thread may have opened it
  // before the lock was gained, so the facts are read again afterwards.
  TDvdFacts facts = Facts();
  if (facts.open) return facts;
  std::lock_guard n(FNavLock);
  return FNav || OpenDisc() ? Facts() : facts;
}

HRESULT TDvdNavigator::GetNumberOfTitles(ULONG* titles) {
  if (!titles) return E_POINTER;
  const TDvdFacts facts = OpenedFacts();
  if (!facts.open) return VFW_E_DVD_GRAPHNOTREADY;
  if (!facts.titlesKnown) return E_FAIL;
  *titles = ULONG(facts.chapters.size());
  return S_OK;
}

HRESULT TDvdNavigator::GetNumberOfChapters(ULONG title, ULONG* chapters) {
  if (!chapters) return E_POINTER;
  const TDvdFacts facts = OpenedFacts();
  if (!facts.open) return VFW_E_DVD_GRAPHNOTREADY;
  // Titles count from 1, the list from 0. A stored -1 means that the library could not give the
  // count.
  if (title < 1 || title > facts.chapters.size() || facts.chapters[title - 1] < 0) return E_INVALIDARG;
  *chapters = ULONG(facts.chapters[title - 1]);
  return S_OK;
}

HRESULT TDvdNavigator::GetAudioLanguage(ULONG stream, LCID* language) {
  if (!language) return E_POINTER;
  const TDvdFacts facts = Facts();
  // A stream without a known language still succeeds, with 0 as its language.
  if (!facts.open || stream > 7) return E_INVALIDARG;
  *language = facts.audioLanguages[stream];
  return S_OK;
}

HRESULT TDvdNavigator::GetSubpictureLanguage(ULONG stream, LCID* language) {
  if (!language) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open || stream > 31) return E_INVALIDARG;
  *language = facts.subpictureLanguages[stream];
  return S_OK;
}

HRESULT TDvdNavigator::GetSubpictureAttributes(ULONG stream, DVD_SubpictureAttributes* attributes) {
  if (!attributes) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open || stream > 31 || !facts.subpictures[stream]) return E_INVALIDARG;
  attributes->LanguageExtension = facts.subpictures[stream]->LanguageExtension;
  return S_OK;
}

HRESULT TDvdNavigator::GetTotalTitleTime(DVD_HMSF_TIMECODE* totalTime, ULONG* timeCodeFlags) {
  if (!totalTime) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open || !facts.placed || facts.title < 1) return VFW_E_DVD_INVALIDDOMAIN;
  // The length is used only if it was read for this very title. If not, or if it is unknown, the
  // call succeeds with 0:00:00. 664560000 ticks are 7384 seconds, shown as 2:03:04.
  const std::uint64_t seconds = facts.lengthTitle == facts.title ? facts.titleLength / 90000 : 0;
  *totalTime = DVD_HMSF_TIMECODE{};
  totalTime->bHours = BYTE(seconds / 3600), totalTime->bMinutes = BYTE(seconds / 60 % 60), totalTime->bSeconds = BYTE(seconds % 60);
  if (timeCodeFlags) *timeCodeFlags = timeCodeFlagsOf(facts.format);
  return S_OK;
}

// The same time with two decimal digits a byte: 1:45:09 becomes 0x01450900, with the frames left
// at 0.
HRESULT TDvdNavigator::GetTotalTitleTime(ULONG* bcdTotalTime) {
  if (!bcdTotalTime) return E_POINTER;
  DVD_HMSF_TIMECODE t;
  const HRESULT hr = GetTotalTitleTime(&t, nullptr);
  if (FAILED(hr)) return hr;
  auto bcd = [](int v) { return ULONG(v / 10 << 4 | v % 10); };
  *bcdTotalTime = bcd(t.bHours) << 24 | bcd(t.bMinutes) << 16 | bcd(t.bSeconds) << 8;
  return S_OK;
}

HRESULT TDvdNavigator::GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) {
  if (!attributes) return E_POINTER;
  const TDvdFacts facts = Facts();
  if (!facts.open) return VFW_E_DVD_GRAPHNOTREADY;
  const TDvdStreamFormat& f = facts.format;
  *attributes = DVD_VideoAttributes{};
  // The aspect of the current place comes before that of the first title set, which serves when
  // the place is not wide.
  attributes->ulAspectX = facts.wide ? 16 : ULONG(f.aspectX);
  attributes->ulAspectY = facts.wide ? 9 : ULONG(f.aspectY);
  attributes->ulFrameRate = f.frameTime == 400000 ? 25 : 30;
  attributes->ulSourceResolutionX = ULONG(f.width);
  attributes->ulSourceResolutionY = ULONG(f.height);
  return S_OK;
}
// The language is looked up before the disc is opened, so an unknown one costs no disc access. The
// choice is stored in the library's machine and is lost when that is closed.
HRESULT TDvdNavigator::SelectDefaultMenuLanguage(LCID language) {
  const char* iso = LanguageOfLcid(language);
  std::lock_guard n(FNavLock);
  if (!iso) return E_INVALIDARG;
  if (!FNav && !OpenDisc()) return VFW_E_DVD_GRAPHNOTREADY;
  return dvdnav_menu_language_select(FNav, const_cast<char*>(iso)) == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
}

// The extension argument is ignored; only the primary language reaches the library. Like the menu
// language, this opens the disc if needed.
HRESULT TDvdNavigator::SelectDefaultAudioLanguage(LCID language, int) {
  const char* iso = LanguageOfLcid(language);
  std::lock_guard n(FNavLock);
  if (!iso) return E_INVALIDARG;
  if (!FNav && !OpenDisc()) return VFW_E_DVD_GRAPHNOTREADY;
  return dvdnav_audio_language_select(FNav, const_cast<char*>(iso)) == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
}

HRESULT TDvdNavigator::SelectDefaultSubpictureLanguage(LCID language, int) {
  const char* iso = LanguageOfLcid(language);
  std::lock_guard n(FNavLock);
  if (!iso) return E_INVALIDARG;
  if (!FNav && !OpenDisc()) return VFW_E_DVD_GRAPHNOTREADY;
  return dvdnav_spu_language_select(FNav, const_cast<char*>(iso)) == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
}

// Must run before the navigator is first created through its class id.
void RegisterDvdNavigator() { RegisterClassFactory(CLSID_DVDNavigator, &CreateInstanceOf<TDvdNavigator>); }
