/*
 * Opens a file, a network address or a caller's stream as a decoding channel of the BASS library
 * and pulls PCM from it. One copy of the library serves all decoders: the first constructor loads
 * it into a shared function table, and ReleaseBassLibrary empties that table at program end. Each
 * constructor creates a channel and then reads its format, after which GetBuffer and SetPosition
 * work on the channel handle. For network streams, library callbacks update the title, which
 * therefore has its own lock.
 */
#include "sources/bass/MP3Decoder.h"
#include <QFileInfo>
#include <cstring>
#include <mutex>
#include "outside/bass/BassApi.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"

namespace {
// Looked for in the program folder, like the library itself. An add-on that does not load is no
// error; its result is simply stored.
const char* const kBassAddOnList[] = {"bass_spx.dll", "bass_ofr.dll", "bass_alac.dll", "bass_ape.dll",
                                      "bass_flac.dll", "bass_mpc.dll", "bass_tta.dll", "bass_wv.dll"};

// The module handle and the entry points bound from it. A non-null Module marks the table as ready
// for use.
struct TBassLibrary {
  HMODULE Module = nullptr;
  decltype(&BASS_Init) Init = nullptr;
  decltype(&BASS_Free) Free = nullptr;
  decltype(&BASS_StreamCreateFile) StreamCreateFile = nullptr;
  decltype(&BASS_StreamCreateURL) StreamCreateURL = nullptr;
  decltype(&BASS_StreamCreateFileUser) StreamCreateFileUser = nullptr;
  decltype(&BASS_StreamFree) StreamFree = nullptr;
  decltype(&BASS_PluginLoad) PluginLoad = nullptr;
  decltype(&BASS_PluginFree) PluginFree = nullptr;
  decltype(&BASS_ChannelGetInfo) ChannelGetInfo = nullptr;
  decltype(&BASS_ChannelGetAttribute) ChannelGetAttribute = nullptr;
  decltype(&BASS_ChannelGetLength) ChannelGetLength = nullptr;
  decltype(&BASS_ChannelSetPosition) ChannelSetPosition = nullptr;
  decltype(&BASS_ChannelGetData) ChannelGetData = nullptr;
  decltype(&BASS_ChannelGetTags) ChannelGetTags = nullptr;
  decltype(&BASS_ChannelSetSync) ChannelSetSync = nullptr;
  bass::DWORD AddOns[11] = {};
};

// Held while loading and releasing. Decoders call through the table without it, so the release
// must wait until the last decoder is gone.
std::mutex libraryLock;
TBassLibrary library;

// Loaded once for the program, by its absolute path in the program folder only.
bool LoadBass() {
  std::lock_guard g(libraryLock);
  if (library.Module) return true;
  const QString folder = GetProgramFolder();
  HMODULE module = nullptr;
  // The first name found and loaded wins; bass.so is tried just when libbass.so gave no module.
  for (const char* name : {"libbass.so", "bass.so"})
    if (!module && QFileInfo::exists(folder + QLatin1String(name))) module = LoadLibraryW(folder + QLatin1String(name));
  if (!module) return false;
  TBassLibrary l;
  l.Module = module;
  BindProc(module, l.Init, "BASS_Init");
  BindProc(module, l.Free, "BASS_Free");
  BindProc(module, l.StreamCreateFile, "BASS_StreamCreateFile");
  BindProc(module, l.StreamCreateURL, "BASS_StreamCreateURL");
  BindProc(module, l.StreamCreateFileUser, "BASS_StreamCreateFileUser");
  BindProc(module, l.StreamFree, "BASS_StreamFree");
  BindProc(module, l.PluginLoad, "BASS_PluginLoad");
  BindProc(module, l.PluginFree, "BASS_PluginFree");
  BindProc(module, l.ChannelGetInfo, "BASS_ChannelGetInfo");
  BindProc(module, l.ChannelGetAttribute, "BASS_ChannelGetAttribute");
  BindProc(module, l.ChannelGetLength, "BASS_ChannelGetLength");
  BindProc(module, l.ChannelSetPosition, "BASS_ChannelSetPosition");
  BindProc(module, l.ChannelGetData, "BASS_ChannelGetData");
  BindProc(module, l.ChannelGetTags, "BASS_ChannelGetTags");
  BindProc(module, l.ChannelSetSync, "BASS_ChannelSetSync");
  // Every entry point the decoder calls must be there: a library without them is not used.
  if (!l.Init || !l.StreamCreateFile || !l.StreamCreateURL || !l.StreamCreateFileUser || !l.StreamFree ||
      !l.ChannelGetInfo || !l.ChannelGetAttribute || !l.ChannelGetLength || !l.ChannelSetPosition ||
      !l.ChannelGetData || !l.ChannelGetTags || !l.ChannelSetSync) {
    FreeLibrary(module);
    return false;
  }
  // Device 0 is the library's "no sound" device: the decoders fetch the PCM themselves and nothing
  // is played. Free, PluginLoad and PluginFree are not among the required entry points, so they
  // are tested where they are used.
  l.Init(0, 44100, 0, nullptr, nullptr);
  if (l.PluginLoad)
    for (int i = 0; i < int(std::size(kBassAddOnList)); ++i)
      l.AddOns[i] = l.PluginLoad((folder + QLatin1String(kBassAddOnList[i])).toLocal8Bit().constData(), 0);
  // Published last, when the table is complete. After any earlier return Module is still null, and
  // the next decoder tries to load again.
  library = l;
  return true;
}

// Runs when the stream's metadata changes. The user pointer is the decoder that registered the
// sync; missing metadata gives an empty title.
void metaSync(bass::DWORD, bass::DWORD channel, bass::DWORD, void* user) {
  const char* meta = library.ChannelGetTags(channel, bass::BASS_TAG_META);
  static_cast<TMP3Decoder*>(user)->SetTitleFromMeta(meta ? QByteArray(meta) : QByteArray());
}

void downloadStatus(const void* buffer, bass::DWORD length, void* user) {
  // Only calls with a length of 0 are read as zero-terminated text; blocks with a length are
  // stream data and are ignored. The text serves as the title until metadata replaces it.
  if (buffer && length == 0) static_cast<TMP3Decoder*>(user)->SetTitle(DecodeDefaultCodePage(static_cast<const char*>(buffer)));
}

bass::QWORD streamLength(void* user) { return user ? bass::QWORD(static_cast<TStream*>(user)->GetSize()) : 0; }
bass::DWORD streamRead(void* buffer, bass::DWORD length, void* user) {
  if (!buffer || !user) return 0;
  const std::int32_t got = static_cast<TStream*>(user)->Read(buffer, std::int32_t(length));
  // A negative result must not reach the unsigned return type: -1 would become 4294967295 bytes
  // read.
  return got > 0 ? bass::DWORD(got) : 0;
}
bass::BOOL streamSeek(bass::QWORD offset, void* user) {
  if (!user) return 0;
  static_cast<TStream*>(user)->Seek(std::int64_t(offset), soBeginning);
  return 1;
}
}  // namespace

QString BassTitleFromMetaText(const QByteArray& meta) {
  const QString text = DecodeDefaultCodePage(meta);
  const qsizetype at = text.indexOf(QLatin1String("StreamTitle='"));
  if (at < 0) return text;
  // The searched text is 13 characters long. In StreamTitle='Abc'; the title starts at 13, the
  // closing quote is at 16, and mid(13, 3) gives Abc.
  const qsizetype start = at + 13;
  const qsizetype end = text.indexOf(u'\'', start);
  // Without a closing quote the length is -1, which makes mid return the rest of the text.
  return text.mid(start, end < 0 ? -1 : end - start);
}

TMP3Decoder::TMP3Decoder(const QString& Filename, HRESULT& hr) {
  // Failure is assumed from the start, so each early return below reports it; S_OK is set only
  // once a channel is open.
  hr = E_FAIL;
  if (!LoadBass()) return;
  const QString lower = Filename.toLower();
  // The scheme is looked for anywhere in the name and in any letter case, but the library gets the
  // name as it was spelled.
  if (lower.contains(QLatin1String("http://")) || lower.contains(QLatin1String("ftp://"))) {
    const QByteArray url = EncodeDefaultCodePage(Filename);
    fChan = library.StreamCreateURL(url.constData(), 0, 0x00A00000, &downloadStatus, this);
    if (fChan) {
      if (const char* tag = library.ChannelGetTags(fChan, bass::BASS_TAG_HTTP))
        for (const char* p = tag; *p; p += std::strlen(p) + 1) {
          const QString line = DecodeDefaultCodePage(p);
          if (line.startsWith(QLatin1String("icy-name:"))) FServer = line.mid(10);
          else if (line.startsWith(QLatin1String("icy-br:"))) FBitrate = line.mid(7);
        }
      const char* meta = library.ChannelGetTags(fChan, bass::BASS_TAG_META);
      // Reads the metadata already received, since the sync registered next reports later changes.
      // With none, the title becomes empty and any status text is dropped.
      SetTitleFromMeta(meta ? QByteArray(meta) : QByteArray());
      library.ChannelSetSync(fChan, bass::BASS_SYNC_META, 0, &metaSync, this);
    }
  } else {
    fChan = library.StreamCreateFile(0, Filename.utf16(), 0, 0, 0x80220000);
    if (fChan) {
      // An Ogg file whose first comment is this long carries a picture the library chokes on.
      if (const char* comments = library.ChannelGetTags(fChan, bass::BASS_TAG_OGG); comments && std::strlen(comments) > 0xBEFF) {
        // Leaves hr at E_FAIL with the channel still open; the destructor frees it. The limit is
        // 48895 bytes, so a comment of 48896 is the first one refused.
        return;
      }
    }
  }
  if (!fChan) return;
  hr = S_OK;
  ReadFormat();
}

// The library's callbacks use the stream pointer directly, so the caller must keep the stream
// alive until this decoder is destroyed.
TMP3Decoder::TMP3Decoder(TStream* Stream, HRESULT& hr) : fStream(Stream) {
  hr = E_FAIL;
  if (!LoadBass()) return;
  // The null first entry is the close procedure: the stream belongs to the caller and is not
  // closed from here.
  const bass::BASS_FILEPROCS procs{nullptr, &streamLength, &streamRead, &streamSeek};
  try {
    fChan = library.StreamCreateFileUser(0, 0x00220000, &procs, Stream);
  } catch (...) {
    fChan = 0;
  }
  if (!fChan) return;
  hr = S_OK;
  ReadFormat();
}

TMP3Decoder::~TMP3Decoder() { CloseChannel(); }

void TMP3Decoder::CloseChannel() {
  if (fChan) library.StreamFree(fChan);
  fChan = 0;
}

// Needs an open channel, so both constructors call it last.
void TMP3Decoder::ReadFormat() {
  bass::BASS_CHANNELINFO info{};
  library.ChannelGetInfo(fChan, &info);
  fChannels = int(info.chans);
  fBitsPerSample = (info.flags & 1) ? 8 : 16;
  fBytesPerSample = fBitsPerSample / 8;
  float rate = 0;
  library.ChannelGetAttribute(fChan, bass::BASS_ATTRIB_FREQ, &rate);
  // Adding a half rounds to the nearest whole rate instead of cutting off: 44099.6 becomes 44100.
  fFrequency = int(rate + 0.5f);
  // This is a length in PCM bytes, not a time; the filter's pin converts it.
  fDuration = std::int64_t(library.ChannelGetLength(fChan, bass::BASS_POS_BYTE));
}

int TMP3Decoder::GetBuffer(void* Buffer, int Blocks) {
  if (!fChan) return 0;
  // Blocks is a byte count. The library reports an error as the largest DWORD, which becomes -1
  // here and so falls under "0 or less".
  return int(library.ChannelGetData(fChan, Buffer, bass::DWORD(Blocks)));
}

// The value is a byte offset into the decoded PCM, so callers convert from time first.
void TMP3Decoder::SetPosition(std::int64_t value) {
  if (fChan) library.ChannelSetPosition(fChan, bass::QWORD(value), bass::BASS_POS_BYTE);
}

QString TMP3Decoder::Title() const {
  std::lock_guard g(FTitleLock);
  return FTitle;
}

void TMP3Decoder::SetTitleFromMeta(const QByteArray& meta) { SetTitle(BassTitleFromMetaText(meta)); }

void TMP3Decoder::SetTitle(const QString& title) {
  std::lock_guard g(FTitleLock);
  FTitle = title;
}

// The order matters: add-ons first, then the library's own shutdown, then the unload, after which
// the bound pointers are invalid. Resetting the table lets a later decoder load the library
// afresh.
void ReleaseBassLibrary() {
  std::lock_guard g(libraryLock);
  if (!library.Module) return;
  if (library.Free) {
    if (library.PluginFree)
      for (bass::DWORD& addOn : library.AddOns) library.PluginFree(addOn);
    library.Free();
  }
  FreeLibrary(library.Module);
  library = TBassLibrary();
}
