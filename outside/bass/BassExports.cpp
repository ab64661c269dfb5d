// The library's entry points over a table of channels.
#include <QFile>
#include <cmath>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include "outside/bass/BassApi.h"
#include "outside/bass/BassChannel.h"
#include "outside/bass/BassMusic.h"

#define BASS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Never destroyed: a filter released after the program's static objects are gone still frees
// its channel here.
std::mutex& tableLock = *new std::mutex;
// Touched only with tableLock held, here and in every caller. The shared_ptr values let a call
// keep using a channel after its entry has been erased.
std::map<bass::DWORD, std::shared_ptr<TBassChannel>>& channels() {
  static auto* table = new std::map<bass::DWORD, std::shared_ptr<TBassChannel>>;
  return *table;
}
std::map<bass::DWORD, std::shared_ptr<TBassMusic>>& musics() {
  static auto* table = new std::map<bass::DWORD, std::shared_ptr<TBassMusic>>;
  return *table;
}
// Channels, musics and row syncs all draw their numbers from this one counter, under tableLock. It
// starts at 1 because 0 is what the creating calls return on failure.
bass::DWORD nextHandle = 1;
// Every user initialises and frees the library for itself: the tables go with the last one.
int initCount = 0;
// Written and read under tableLock; BASS_Init changes it only when given a frequency above zero.
int deviceRate = 44100;
// A music read by name beyond this is refused.
constexpr qint64 kMaxMusicFile = qint64(256) << 20;
// Kept per thread, so a failure on one thread does not overwrite the code another thread is about
// to read.
thread_local int lastError = bass::BASS_OK;

// Lets an entry point record its error and return in one statement. T fixes the width of the
// failure value, such as DWORD(0) or QWORD(-1).
template <class T>
T fail(int code, T result) {
  lastError = code;
  return result;
}

// The add-ons the player asks for: each "loads", the formats are all FFmpeg's already.
const char* const kAddOns[] = {"bass_spx.dll", "bass_ofr.dll", "bass_alac.dll", "bass_ape.dll",
                               "bass_flac.dll", "bass_mpc.dll", "bass_tta.dll", "bass_wv.dll"};

// Takes ownership of a channel that has already opened. The callers open first and add afterwards,
// so slow opening happens without tableLock and a failed channel never gets a handle.
bass::DWORD add(std::unique_ptr<TBassChannel> channel) {
  std::lock_guard g(tableLock);
  const bass::DWORD handle = nextHandle++;
  channels()[handle] = std::move(channel);
  return handle;
}

// Returns a shared copy, or null for an unknown handle. tableLock is released on return, before
// the caller takes the channel's own Lock.
std::shared_ptr<TBassChannel> find(bass::DWORD handle) {
  std::lock_guard g(tableLock);
  const auto it = channels().find(handle);
  return it == channels().end() ? nullptr : it->second;
}

std::shared_ptr<TBassMusic> findMusic(bass::DWORD handle) {
  std::lock_guard g(tableLock);
  const auto it = musics().find(handle);
  return it == musics().end() ? nullptr : it->second;
}
}  // namespace

BASS_EXPORT bass::BOOL BASS_Init(int, bass::DWORD freq, bass::DWORD, void*, const void*) {
  std::lock_guard g(tableLock);
  ++initCount;
  if (freq > 0) deviceRate = int(freq);
  lastError = bass::BASS_OK;
  return 1;
}

BASS_EXPORT bass::BOOL BASS_Free() {
  std::lock_guard g(tableLock);
  // With a count of 2 this drops to 1 and leaves the tables alone; with 1 it reaches 0 and goes on
  // to clear them. A count already at 0 is not decremented, so it cannot go negative.
  if (initCount > 0 && --initCount > 0) return 1;
  channels().clear();
  musics().clear();
  return 1;
}

BASS_EXPORT bass::BOOL BASS_Stop() { return 1; }

BASS_EXPORT int BASS_ErrorGetCode() { return lastError; }

// A music without samples is only walked through: it renders at the device's rate.
BASS_EXPORT bass::DWORD BASS_MusicLoad(bass::BOOL mem, const void* file, bass::QWORD offset, bass::DWORD length,
                                       bass::DWORD flags, bass::DWORD freq) {
  if (!file) return fail(bass::BASS_ERROR_ILLPARAM, bass::DWORD(0));
  // Declared out here because data points into it until Open has run.
  QByteArray bytes;
  const void* data = nullptr;
  std::size_t size = 0;
  if (mem) {
    data = static_cast<const char*>(file) + offset;
    size = length;
  } else {
    const QString path = (flags & bass::BASS_UNICODE) ? QString::fromUtf16(static_cast<const char16_t*>(file))
                                                      : QString::fromLocal8Bit(static_cast<const char*>(file));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(bass::BASS_ERROR_FILEOPEN, bass::DWORD(0));
    // The limit applies to the whole file, even when offset and length ask for a small part of it.
    if (f.size() > kMaxMusicFile || !f.seek(qint64(offset))) return fail(bass::BASS_ERROR_FILEFORM, bass::DWORD(0));
    // A zero length means everything from offset onwards.
    bytes = f.read(length ? qint64(length) : kMaxMusicFile);
    data = bytes.constData();
    size = std::size_t(bytes.size());
  }
  int rate;
  {
    std::lock_guard g(tableLock);
    // BASS_MUSIC_NOSAMPLE overrides freq; otherwise a freq of 0 falls back to the device's rate.
    rate = (flags & bass::BASS_MUSIC_NOSAMPLE) ? deviceRate : (freq ? int(freq) : deviceRate);
  }
  auto music = std::make_shared<TBassMusic>();
  // Parsing runs without tableLock, so a large music does not hold up calls on other handles. The
  // lock is taken again only to enter the result.
  if (!music->Open(data, size, rate)) return fail(bass::BASS_ERROR_FILEFORM, bass::DWORD(0));
  std::lock_guard g(tableLock);
  const bass::DWORD handle = nextHandle++;
  musics()[handle] = std::move(music);
  lastError = bass::BASS_OK;
  return handle;
}

BASS_EXPORT bass::BOOL BASS_MusicFree(bass::DWORD handle) {
  std::shared_ptr<TBassMusic> gone;
  {
    std::lock_guard g(tableLock);
    const auto it = musics().find(handle);
    if (it == musics().end()) return fail(bass::BASS_ERROR_HANDLE, 0);
    gone = std::move(it->second);
    musics().erase(it);
  }
  // Waits for a call on another thread that holds the music's lock. The guard is destroyed before
  // gone, so the mutex is unlocked before the music can be deleted. The lock is recursive, so a
  // row sync may free its own music: BASS_ChannelGetData still holds a reference until it returns.
  std::lock_guard c(gone->Lock);
  return 1;
}

// Decoding channels have nothing playing to stop.
BASS_EXPORT bass::BOOL BASS_ChannelStop(bass::DWORD handle) {
  return find(handle) || findMusic(handle) ? 1 : fail(bass::BASS_ERROR_HANDLE, 0);
}

BASS_EXPORT bass::QWORD BASS_ChannelSeconds2Bytes(bass::DWORD handle, double pos) {
  if (const auto m = findMusic(handle)) return m->SecondsToBytes(pos);
  // Rounds to a whole sample frame before multiplying, so the offset never splits a frame: 0.5 s
  // at 44100 Hz stereo is 22050 frames, or 88200 bytes.
  if (const auto c = find(handle)) return pos <= 0 ? 0 : bass::QWORD(std::llround(pos * c->Rate())) * bass::QWORD(c->Channels()) * 2;
  return fail(bass::BASS_ERROR_HANDLE, bass::QWORD(-1));
}

BASS_EXPORT bass::DWORD BASS_StreamCreateFile(bass::BOOL mem, const void* file, bass::QWORD, bass::QWORD, bass::DWORD flags) {
  if (mem || !file) return 0;
  // A wide path is converted to UTF-8; a narrow one is passed on byte for byte.
  const std::string path = (flags & bass::BASS_UNICODE)
                               ? QString::fromUtf16(static_cast<const char16_t*>(file)).toStdString()
                               : std::string(static_cast<const char*>(file));
  auto channel = std::make_unique<TBassChannel>();
  if (!channel->OpenFile(path, flags & bass::BASS_STREAM_PRESCAN)) return 0;
  return add(std::move(channel));
}

BASS_EXPORT bass::DWORD BASS_StreamCreateURL(const char* url, bass::DWORD, bass::DWORD, bass::DOWNLOADPROC proc, void* user) {
  if (!url) return 0;
  auto channel = std::make_unique<TBassChannel>();
  if (!channel->OpenUrl(url, proc, user)) return 0;
  return add(std::move(channel));
}

BASS_EXPORT bass::DWORD BASS_StreamCreateFileUser(bass::DWORD, bass::DWORD flags, const bass::BASS_FILEPROCS* procs, void* user) {
  if (!procs) return 0;
  auto channel = std::make_unique<TBassChannel>();
  if (!channel->OpenProcs(*procs, user, flags & bass::BASS_STREAM_PRESCAN)) return 0;
  return add(std::move(channel));
}

BASS_EXPORT bass::BOOL BASS_StreamFree(bass::DWORD handle) {
  std::shared_ptr<TBassChannel> gone;
  {
    std::lock_guard g(tableLock);
    const auto it = channels().find(handle);
    if (it == channels().end()) return 0;
    gone = std::move(it->second);
    channels().erase(it);
  }
  std::lock_guard c(gone->Lock);  // a call still inside the channel ends first
  return 1;
}

// Loads nothing: it compares the bare file name, in lower case, with kAddOns and answers with
// 0x10000 plus the index. A path ending in BASS_APE.DLL gives 0x10003.
BASS_EXPORT bass::DWORD BASS_PluginLoad(const char* file, bass::DWORD) {
  if (!file) return 0;
  const QString name = QString::fromLocal8Bit(file).section(u'/', -1).section(u'\\', -1).toLower();
  for (int i = 0; i < int(std::size(kAddOns)); ++i)
    if (name == QLatin1String(kAddOns[i])) return bass::DWORD(0x10000 + i);
  return 0;
}

// The upper bound is 0x10000 plus the eight entries of kAddOns and has to change with that list.
BASS_EXPORT bass::BOOL BASS_PluginFree(bass::DWORD handle) { return handle >= 0x10000 && handle < 0x10008; }

BASS_EXPORT bass::BOOL BASS_ChannelGetInfo(bass::DWORD handle, bass::BASS_CHANNELINFO* info) {
  if (const auto m = findMusic(handle); m && info) {
    *info = bass::BASS_CHANNELINFO{};
    info->freq = bass::DWORD(m->Rate());
    // TBassMusic renders stereo whatever the module's own channel count.
    info->chans = 2;
    return 1;
  }
  const auto c = find(handle);
  if (!c || !info) return 0;
  *info = bass::BASS_CHANNELINFO{};
  info->freq = bass::DWORD(c->Rate());
  info->chans = bass::DWORD(c->Channels());
  info->flags = 0;  // always 16-bit samples
  return 1;
}

BASS_EXPORT bass::BOOL BASS_ChannelGetAttribute(bass::DWORD handle, bass::DWORD attrib, float* value) {
  const auto c = find(handle);
  const auto m = c ? nullptr : findMusic(handle);
  if ((!c && !m) || !value || attrib != bass::BASS_ATTRIB_FREQ) return 0;
  *value = float(c ? c->Rate() : m->Rate());
  return 1;
}

// The unit depends on the handle: orders for a packaged music, bytes for the rest. For a stream, 0
// means the length is unknown, while QWORD(-1) means a bad handle or mode.
BASS_EXPORT bass::QWORD BASS_ChannelGetLength(bass::DWORD handle, bass::DWORD mode) {
  if (const auto m = findMusic(handle); m && mode == bass::BASS_POS_BYTE) {
    std::lock_guard g(m->Lock);
    return m->Length();
  }
  const auto c = find(handle);
  if (!c || mode != bass::BASS_POS_BYTE) return bass::QWORD(-1);
  return c->LengthBytes();
}

BASS_EXPORT bass::BOOL BASS_ChannelSetPosition(bass::DWORD handle, bass::QWORD pos, bass::DWORD mode) {
  if (const auto m = findMusic(handle); m && mode == bass::BASS_POS_BYTE) {
    // May be entered from a row sync while GetData holds this same lock on the same thread, which
    // the recursive mutex allows.
    std::lock_guard g(m->Lock);
    return m->SetPosition(pos) ? 1 : fail(bass::BASS_ERROR_POSITION, 0);
  }
  const auto c = find(handle);
  if (!c || mode != bass::BASS_POS_BYTE) return 0;
  std::lock_guard g(c->Lock);
  return c->SetPosition(pos);
}

BASS_EXPORT bass::DWORD BASS_ChannelGetData(bass::DWORD handle, void* buffer, bass::DWORD length) {
  if (const auto m = findMusic(handle); m && buffer) {
    std::lock_guard g(m->Lock);
    // The top four bits of length are dropped before it is used as a byte count: 0x80001000 asks
    // for 0x1000 bytes.
    const std::int64_t got = m->GetData(buffer, length & 0x0FFFFFFF);
    return got < 0 ? fail(bass::BASS_ERROR_ENDED, bass::DWORD(-1)) : bass::DWORD(got);
  }
  const auto c = find(handle);
  if (!c || !buffer) return bass::DWORD(-1);
  std::lock_guard g(c->Lock);
  // The -1 that marks the end becomes 0xFFFFFFFF in the cast, the same value an unknown handle
  // gives.
  return bass::DWORD(c->GetData(buffer, length & 0x0FFFFFFF));
}

BASS_EXPORT const char* BASS_ChannelGetTags(bass::DWORD handle, bass::DWORD tags) {
  const auto c = find(handle);
  return c ? c->Tags(tags) : nullptr;
}

BASS_EXPORT bass::DWORD BASS_ChannelSetSync(bass::DWORD handle, bass::DWORD type, bass::QWORD, bass::SYNCPROC proc, void* user) {
  if (const auto m = findMusic(handle)) {
    if (type != bass::BASS_SYNC_POS || !proc) return fail(bass::BASS_ERROR_ILLPARAM, bass::DWORD(0));
    bass::DWORD sync;
    {
      // tableLock is released before the music's lock is taken. A row sync runs with the music
      // locked and takes tableLock when it calls back in here, so nesting them the other way round
      // could deadlock.
      std::lock_guard t(tableLock);
      sync = nextHandle++;
    }
    std::lock_guard g(m->Lock);
    m->SetRowSync(proc, user, handle, sync);
    return sync;
  }
  const auto c = find(handle);
  if (!c || type != bass::BASS_SYNC_META || !proc) return 0;
  // A stream's sync has no number of its own: the channel's handle is passed along and the call
  // answers 1.
  c->SetMetaSync(proc, user, handle);
  return 1;
}
