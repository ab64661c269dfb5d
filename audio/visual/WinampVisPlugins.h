#pragma once
// The Winamp visualisation plug-ins of one folder ("vis_*.so"): one item per library that hands
// out a module, all fed the audio format and every processed block by the audio transform.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include "audio/visual/WinampVisPluginItem.h"

class TDCWAVisualPluginList {
 public:
  TDCWAVisualPluginList() = default;
  ~TDCWAVisualPluginList();
  TDCWAVisualPluginList(const TDCWAVisualPluginList&) = delete;
  TDCWAVisualPluginList& operator=(const TDCWAVisualPluginList&) = delete;

  QString Directory() const { return fDirectory; }
  // Stops and drops every item, then loads each library of the folder that passes the probe.
  void SetDirectory(const QString& folder);
  HWND OwnerWindow() const { return fOwnerWindow; }
  void SetOwnerWindow(HWND window);
  int Priority() const { return fPriority; }
  void SetPriority(int level);
  // The idle render rate (the settings loader writes it).
  int FPS() const { return fFPS; }
  void SetFPS(int fps) { fFPS = fps; }

  int Count() const;
  TDCWAVisualPluginItem* Items(int index) const;
  TDCWAVisualPluginItem* Add();

  // The audio transform's calls (streaming thread): the output format and each block.
  void Init(const TDSStream& stream);
  void Process(const void* buffer, int size);
  void Quit();

  // A library passes when its header's module getter hands out at least one module.
  static bool ProbeVisPlugin(const QString& path);

 private:
  std::vector<std::unique_ptr<TDCWAVisualPluginItem>> takeItems();

  QString fDirectory;
  HWND fOwnerWindow = nullptr;
  mutable std::mutex fItemsLock;  // the items and the stream, against the streaming thread
  TDSStream fStream{};
  std::atomic<int> fFPS{20};
  int fPriority = 3;
  std::vector<std::unique_ptr<TDCWAVisualPluginItem>> fItems;
};

// The component the main window owns.
class TDCWAVisualWrapper {
 public:
  TDCWAVisualPluginList& Plugins() { return fPlugins; }

 private:
  TDCWAVisualPluginList fPlugins;
};
