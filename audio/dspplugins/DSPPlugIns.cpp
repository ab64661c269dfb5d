/*
 * Loads sound or picture plug-in libraries, switches their modules on and off, runs the enabled
 * ones in place over audio or video buffers, and keeps the list in the settings store. Add takes
 * the modules from the header that the library's export returns, Enable starts or stops one, and
 * ModifyAudio and ModifyPicture run the enabled ones in list order. FLock guards the file list and
 * the enabled flags; it is held for a whole processing pass, but not while Init, Config or Quit
 * runs. Exceptions from a module's entry points are swallowed.
 */
#include "audio/dspplugins/DSPPlugIns.h"
#include <QDir>
#include <QFileInfo>
#include "audio/dspplugins/DSPPlugInApi.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/ElfExports.h"
#include "platform/win32/Library.h"
#include "video/picture/ColorConvert.h"

namespace {

// Both module records start alike; the kinds differ in the processing entry only.
winampDSPModule* AudioModule(void* m) { return static_cast<winampDSPModule*>(m); }
zuvDSPModule* VideoModule(void* m) { return static_cast<zuvDSPModule*>(m); }

// The modules a header offers (at most 64), each told its library.
template <class Header, class Module>
void ReadModules(Header* (*get)(), HMODULE handle, QString& description, std::vector<std::pair<QString, void*>>& modules) {
  // A library without the export gives a null get and so no modules, which makes Add unload it.
  Header* header = get ? get() : nullptr;
  if (!header) return;
  description = QString::fromLocal8Bit(header->description);
  // The limit also ends the loop for a getModule that never returns null.
  for (int i = 0; header->getModule && i < 64; ++i) {
    Module* m = header->getModule(i);
    if (!m) break;
    m->hDllInstance = handle;
    modules.push_back({QString::fromLocal8Bit(m->description), m});
  }
}

}  // namespace

// Calls f with the module record as this list's kind has it.
template <class F>
void TDSPPlugInList::WithModule(void* m, F&& f) const {
  // f is compiled for both record types, so it may use only members that both have, such as Init,
  // Config, Quit and hwndParent.
  if (FKind == TDSPKind::Audio) f(AudioModule(m));
  else f(VideoModule(m));
}

const char* TDSPPlugInList::HeaderExport() const {
  return FKind == TDSPKind::Audio ? "winampDSPGetHeader2" : "zuvDSPGetHeader2";
}

QStringList TDSPPlugInList::PlugInFilesIn(const QString& folder) const {
  QStringList files;
  if (folder.isEmpty()) return files;
  const QFileInfoList entries =
      QDir(folder).entryInfoList({QStringLiteral("dsp_*.so"), QStringLiteral("dsp_*.dll")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // Sound and picture plug-ins share the dsp_ name pattern; the exported symbol decides which list
  // a file belongs to.
  for (const QFileInfo& f : entries)
    if (f.isFile() && ElfExportsSymbol(f.absoluteFilePath(), HeaderExport())) files << f.absoluteFilePath();
  return files;
}

// Takes FLock itself, so the methods here call it before they lock. Paths that differ only in case
// count as the same file.
int TDSPPlugInList::IndexOf(const QString& path) const {
  std::lock_guard lock(FLock);
  for (size_t i = 0; i < FFiles.size(); ++i)
    if (FFiles[i].path.compare(path, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// A module file runs in the process: only by its absolute path.
int TDSPPlugInList::Add(const QString& path) {
  // A known path returns its existing index without loading the library again, so Load may name
  // files that are already in the list.
  if (const int known = IndexOf(path); known >= 0) return known;
  if (!QFileInfo(path).isAbsolute() || !QFileInfo(path).isFile()) return -1;
  HMODULE handle = LoadLibraryW(path);
  if (!handle) return -1;
  TFile file{path, handle, QString(), {}};
  std::vector<std::pair<QString, void*>> modules;
  try {
    if (FKind == TDSPKind::Audio)
      ReadModules<winampDSPHeader, winampDSPModule>(reinterpret_cast<winampDSPGetHeaderType>(GetProcAddress(handle, HeaderExport())),
                                                    handle, file.description, modules);
    else
      ReadModules<zuvDSPHeader, zuvDSPModule>(reinterpret_cast<zuvDSPGetHeaderType>(GetProcAddress(handle, HeaderExport())), handle,
                                              file.description, modules);
  } catch (...) {
    // A module that throws halfway through the reading loses the entries read so far, and the
    // library is then released below.
    modules.clear();
  }
  for (const auto& [name, module] : modules) file.modules.push_back({name, module, false});
  if (file.modules.empty()) {
    FreeLibrary(handle);
    return -1;
  }
  // Loading and reading happen before the lock, so a processing pass does not wait for them; only
  // the finished entry is added under it.
  std::lock_guard lock(FLock);
  FFiles.push_back(std::move(file));
  return int(FFiles.size()) - 1;
}

void TDSPPlugInList::Quit(TModule& m) {
  try {
    WithModule(m.module, [](auto* r) {
      if (r->Quit) r->Quit(r);
    });
  } catch (...) {
  }
}

// A module starts before the streaming threads see it on, and they no longer run it when it quits.
void TDSPPlugInList::Enable(const QString& path, int module, bool on) {
  const int index = IndexOf(path);
  if (index < 0) return;
  TModule* m = nullptr;
  {
    std::lock_guard lock(FLock);
    if (module < 0 || module >= int(FFiles[size_t(index)].modules.size())) return;
    m = &FFiles[size_t(index)].modules[size_t(module)];
    // Init is not repeated on a running module, nor Quit on a stopped one.
    if (m->enabled == on) return;
    // A processing pass holds FLock throughout, so once the flag is cleared here no pass is inside
    // the module or will enter it, and Quit can follow without the lock.
    if (!on) m->enabled = false;
  }
  if (!on) {
    Quit(*m);
    return;
  }
  // Stays -1 if Init throws, which leaves the module off. A module without Init counts as started;
  // any result but 0 from Init leaves it off.
  int result = -1;
  try {
    WithModule(m->module, [&](auto* r) {
      r->hwndParent = FParent;
      result = r->Init ? r->Init(r) : 0;
    });
  } catch (...) {
  }
  std::lock_guard lock(FLock);
  m->enabled = result == 0;
}

// Config runs whether or not the module is enabled, and outside the lock, so sound and pictures go
// on however long it takes.
void TDSPPlugInList::Setup(const QString& path, int module) {
  const int index = IndexOf(path);
  if (index < 0) return;
  void* m = nullptr;
  {
    std::lock_guard lock(FLock);
    if (module < 0 || module >= int(FFiles[size_t(index)].modules.size())) return;
    m = FFiles[size_t(index)].modules[size_t(module)].module;
  }
  try {
    WithModule(m, [&](auto* r) {
      r->hwndParent = FParent;
      if (r->Config) r->Config(r);
    });
  } catch (...) {
  }
}

void TDSPPlugInList::FreeAll() {
  std::vector<TFile> files;
  {
    std::lock_guard lock(FLock);
    // Taking the whole list out waits for a running pass to end, and later passes find no modules.
    // Quit and FreeLibrary then work on the private copy.
    files.swap(FFiles);
  }
  for (TFile& f : files) {
    for (TModule& m : f.modules)
      if (m.enabled) Quit(m);
    // Must come after Quit, because the module's functions are code in this library.
    FreeLibrary(f.handle);
  }
}

int TDSPPlugInList::Count() const {
  std::lock_guard lock(FLock);
  return int(FFiles.size());
}

QString TDSPPlugInList::Path(int index) const {
  std::lock_guard lock(FLock);
  return index >= 0 && index < int(FFiles.size()) ? FFiles[size_t(index)].path : QString();
}

QString TDSPPlugInList::Description(int index) const {
  std::lock_guard lock(FLock);
  return index >= 0 && index < int(FFiles.size()) ? FFiles[size_t(index)].description : QString();
}

int TDSPPlugInList::ModuleCount(int index) const {
  std::lock_guard lock(FLock);
  return index >= 0 && index < int(FFiles.size()) ? int(FFiles[size_t(index)].modules.size()) : 0;
}

QString TDSPPlugInList::ModuleName(int index, int module) const {
  std::lock_guard lock(FLock);
  if (index < 0 || index >= int(FFiles.size()) || module < 0 || module >= int(FFiles[size_t(index)].modules.size())) return {};
  return FFiles[size_t(index)].modules[size_t(module)].name;
}

bool TDSPPlugInList::ModuleEnabled(int index, int module) const {
  std::lock_guard lock(FLock);
  if (index < 0 || index >= int(FFiles.size()) || module < 0 || module >= int(FFiles[size_t(index)].modules.size())) return false;
  return FFiles[size_t(index)].modules[size_t(module)].enabled;
}

bool TDSPPlugInList::AnyEnabled() const {
  std::lock_guard lock(FLock);
  for (const TFile& f : FFiles)
    for (const TModule& m : f.modules)
      if (m.enabled) return true;
  return false;
}

void TDSPPlugInList::Save(const QString& key) const {
  if (!SettingsStore) return;
  const int slash = key.lastIndexOf(u'\\');
  if (slash > 0) {
    // The old key is deleted through its parent so that a shorter list leaves no leftovers: after
    // saving three files and then one, entries 00001 and 00002 would otherwise come back in Load.
    TStoreKeyBlock parent(key.left(slash));
    if (parent.Open() && SettingsStore->KeyExists(key.mid(slash + 1))) SettingsStore->DeleteKey(key.mid(slash + 1));
  }
  std::lock_guard lock(FLock);
  for (size_t i = 0; i < FFiles.size(); ++i) {
    // Names are padded to five digits because Load sorts them as text: 00002 comes before 00010,
    // while a plain 2 would come after 10. List order is also processing order.
    TStoreKeyBlock entry(key + QString::asprintf("\\%.5d", int(i)));
    if (!entry.Open()) return;
    SettingsStore->WriteString(QStringLiteral("Path"), FFiles[i].path);
    // Holds the indexes of the enabled modules, for example "0,2" when the first and third are on.
    QStringList on;
    for (size_t m = 0; m < FFiles[i].modules.size(); ++m)
      if (FFiles[i].modules[m].enabled) on << QString::number(m);
    SettingsStore->WriteString(QStringLiteral("Enabled"), on.join(u','));
  }
}

// Adds to the present list without clearing it. An entry that cannot be opened or whose library
// does not load is skipped, and the rest still load.
void TDSPPlugInList::Load(const QString& key) {
  if (!SettingsStore) return;
  QStringList names;
  {
    TStoreKeyBlock list(key, false);
    if (!list.Open()) return;
    SettingsStore->GetKeyNames(names);
  }
  names.sort();
  for (const QString& name : names) {
    QString path, enabled;
    {
      TStoreKeyBlock entry(key + u'\\' + name, false);
      if (!entry.Open()) continue;
      SettingsStore->TryReadString(QStringLiteral("Path"), path);
      SettingsStore->TryReadString(QStringLiteral("Enabled"), enabled);
    }
    if (Add(path) < 0) continue;
    // Enable ignores an index past the library's modules, so a list saved when it offered more of
    // them still loads.
    for (const QString& m : enabled.split(u',', Qt::SkipEmptyParts)) Enable(path, m.toInt(), true);
  }
}

// For sound lists only, as the records are cast without a look at FKind. Modules are chained, each
// working on the samples the previous one left.
int TDSPPlugInList::ModifyAudio(void* samples, int frames, int bps, int nch, int srate) {
  std::lock_guard lock(FLock);
  for (TFile& f : FFiles)
    for (TModule& m : f.modules) {
      if (!m.enabled) continue;
      winampDSPModule* a = AudioModule(m.module);
      if (!a->ModifySamples) continue;
      try {
        // A module may not grow the buffer beyond what it holds.
        const int got = a->ModifySamples(a, static_cast<short*>(samples), frames, bps, nch, srate);
        // With 1024 frames, a result of 1000 makes the next module get 1000; a result of -1 or
        // 1100 is ignored and the count stays 1024.
        if (got >= 0 && got <= frames) frames = got;
      } catch (...) {
      }
    }
  return frames;
}

// For picture lists only, as FKind is not checked here either.
void TDSPPlugInList::ModifyPicture(TYV12Image* image, int width, int height) {
  if (!image || width <= 0 || height <= 0) return;
  std::lock_guard lock(FLock);
  bool converted = false;
  for (TFile& f : FFiles)
    for (TModule& m : f.modules) {
      if (!m.enabled || !VideoModule(m.module)->ModifyPicture) continue;
      // The picture is converted once, when the first module that can process it is found, and the
      // following modules share the same pixels. With no such module the image is left untouched
      // and costs no conversion.
      if (!converted) {
        // FPixels is kept between calls, so pictures of an unchanged size need no new allocation;
        // FLock keeps two calls from sharing it.
        FPixels.resize(size_t(width) * size_t(height));
        ConvertFromYV12(image, false, width, height, image->Width, reinterpret_cast<std::uint8_t*>(FPixels.data()), width, csBGRA32, 0);
        converted = true;
      }
      try {
        VideoModule(m.module)->ModifyPicture(VideoModule(m.module), FPixels.data(), width, height);
      } catch (...) {
      }
    }
  if (converted)
    ConvertToYV12(image, width, height, image->Width, reinterpret_cast<const std::uint8_t*>(FPixels.data()), width, csBGRA32In);
}
