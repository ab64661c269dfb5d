// The library's entry points over a table of channels.
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include "outside/bass/BassApi.h"
#include "outside/bass/BassChannel.h"

#define BASS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Never destroyed: a filter released after the program's static objects are gone still frees
// its channel here.
std::mutex& tableLock = *new std::mutex;
std::map<bass::DWORD, std::shared_ptr<TBassChannel>>& channels() {
  static auto* table = new std::map<bass::DWORD, std::shared_ptr<TBassChannel>>;
  return *table;
}
bass::DWORD nextHandle = 1;

// The add-ons the player asks for: each "loads", the formats are all FFmpeg's already.
const char* const kAddOns[] = {"bass_spx.dll", "bass_ofr.dll", "bass_alac.dll", "bass_ape.dll",
                               "bass_flac.dll", "bass_mpc.dll", "bass_tta.dll", "bass_wv.dll"};

bass::DWORD add(std::unique_ptr<TBassChannel> channel) {
  std::lock_guard g(tableLock);
  const bass::DWORD handle = nextHandle++;
  channels()[handle] = std::move(channel);
  return handle;
}

std::shared_ptr<TBassChannel> find(bass::DWORD handle) {
  std::lock_guard g(tableLock);
  const auto it = channels().find(handle);
  return it == channels().end() ? nullptr : it->second;
}
}  // namespace

BASS_EXPORT bass::BOOL BASS_Init(int, bass::DWORD, bass::DWORD, void*, const void*) { return 1; }

BASS_EXPORT bass::BOOL BASS_Free() {
  std::lock_guard g(tableLock);
  channels().clear();
  return 1;
}

BASS_EXPORT bass::DWORD BASS_StreamCreateFile(bass::BOOL mem, const void* file, bass::QWORD, bass::QWORD, bass::DWORD flags) {
  if (mem || !file) return 0;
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

BASS_EXPORT bass::DWORD BASS_PluginLoad(const char* file, bass::DWORD) {
  if (!file) return 0;
  const QString name = QString::fromLocal8Bit(file).section(u'/', -1).section(u'\\', -1).toLower();
  for (int i = 0; i < int(std::size(kAddOns)); ++i)
    if (name == QLatin1String(kAddOns[i])) return bass::DWORD(0x10000 + i);
  return 0;
}

BASS_EXPORT bass::BOOL BASS_PluginFree(bass::DWORD handle) { return handle >= 0x10000 && handle < 0x10008; }

BASS_EXPORT bass::BOOL BASS_ChannelGetInfo(bass::DWORD handle, bass::BASS_CHANNELINFO* info) {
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
  if (!c || !value || attrib != bass::BASS_ATTRIB_FREQ) return 0;
  *value = float(c->Rate());
  return 1;
}

BASS_EXPORT bass::QWORD BASS_ChannelGetLength(bass::DWORD handle, bass::DWORD mode) {
  const auto c = find(handle);
  if (!c || mode != bass::BASS_POS_BYTE) return bass::QWORD(-1);
  return c->LengthBytes();
}

BASS_EXPORT bass::BOOL BASS_ChannelSetPosition(bass::DWORD handle, bass::QWORD pos, bass::DWORD mode) {
  const auto c = find(handle);
  if (!c || mode != bass::BASS_POS_BYTE) return 0;
  std::lock_guard g(c->Lock);
  return c->SetPosition(pos);
}

BASS_EXPORT bass::DWORD BASS_ChannelGetData(bass::DWORD handle, void* buffer, bass::DWORD length) {
  const auto c = find(handle);
  if (!c || !buffer) return bass::DWORD(-1);
  std::lock_guard g(c->Lock);
  return bass::DWORD(c->GetData(buffer, length & 0x0FFFFFFF));
}

BASS_EXPORT const char* BASS_ChannelGetTags(bass::DWORD handle, bass::DWORD tags) {
  const auto c = find(handle);
  return c ? c->Tags(tags) : nullptr;
}

BASS_EXPORT bass::DWORD BASS_ChannelSetSync(bass::DWORD handle, bass::DWORD type, bass::QWORD, bass::SYNCPROC proc, void* user) {
  const auto c = find(handle);
  if (!c || type != bass::BASS_SYNC_META || !proc) return 0;
  c->SetMetaSync(proc, user, handle);
  return 1;
}
