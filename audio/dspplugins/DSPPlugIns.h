#pragma once
// The loaded DSP plug-ins of one kind (sound or picture): per module file its modules, each
// switched on or off by the user. The streaming threads run the modules that are on; the user
// interface loads, switches, configures and frees them meanwhile.
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>
#include "platform/win32/WinTypes.h"

struct TYV12Image;

enum class TDSPKind { Audio, Video };

class TDSPPlugInList {
 public:
  explicit TDSPPlugInList(TDSPKind kind) : FKind(kind) {}
  ~TDSPPlugInList() { FreeAll(); }
  TDSPPlugInList(const TDSPPlugInList&) = delete;
  TDSPPlugInList& operator=(const TDSPPlugInList&) = delete;

  // The export a module file of this kind has.
  const char* HeaderExport() const;
  // The module files of a folder that export it ("dsp_*" .so or .dll files, read, not loaded).
  QStringList PlugInFilesIn(const QString& folder) const;
  // Loads a module file by its absolute path (or finds it loaded): its list index, -1 on failure.
  int Add(const QString& path);
  // By path without regard to case; -1 when absent.
  int IndexOf(const QString& path) const;
  // Switches one module on (initialising it) or off (quitting it).
  void Enable(const QString& path, int module, bool on);
  void Setup(const QString& path, int module);
  void FreeAll();
  // The window the modules' dialogs belong to.
  void SetParentWindow(HWND parent) { FParent = parent; }

  int Count() const;
  QString Path(int index) const;
  QString Description(int index) const;
  int ModuleCount(int index) const;
  QString ModuleName(int index, int module) const;
  bool ModuleEnabled(int index, int module) const;
  bool AnyEnabled() const;

  // Replaces the key (an option area's subkey) with the loaded files and their modules that are on.
  void Save(const QString& key) const;
  // Loads the files saved under the key and switches their saved modules on.
  void Load(const QString& key);

  // The modules that are on, in list order: frames of 16-bit samples in place; the frame count.
  int ModifyAudio(void* samples, int frames, int bps, int nch, int srate);
  // The modules that are on over the picture (converted to 32 bits and back).
  void ModifyPicture(TYV12Image* image, int width, int height);

 private:
  struct TModule {
    QString name;
    void* module = nullptr;  // winampDSPModule or zuvDSPModule
    bool enabled = false;
  };
  struct TFile {
    QString path;
    HMODULE handle = nullptr;
    QString description;
    std::vector<TModule> modules;
  };
  void Quit(TModule& m);
  template <class F>
  void WithModule(void* m, F&& f) const;
  TDSPKind FKind;
  HWND FParent = nullptr;
  mutable std::mutex FLock;  // the list and the switches; held while the modules run
  std::vector<TFile> FFiles;
  std::vector<unsigned int> FPixels;
};
