#include "audio/visual/WinampVisPlugins.h"
#include "platform/win32/Library.h"

TDCWAVisualPluginList::~TDCWAVisualPluginList() { takeItems(); }

std::vector<std::unique_ptr<TDCWAVisualPluginItem>> TDCWAVisualPluginList::takeItems() {
  std::lock_guard lock(fItemsLock);
  return std::move(fItems);
}

bool TDCWAVisualPluginList::ProbeVisPlugin(const QString& path) {
  SetDllDirectoryW(QString());
  HMODULE library = LoadLibraryW(path);
  if (!library) return false;
  bool passes = false;
  WinampVisGetHeaderFunc get = nullptr;
  if (BindProc(library, get, "winampVisGetHeader"))
    if (WinampVisHeader* header = get(); header && header->getModule) passes = header->getModule(0) != nullptr;
  FreeLibrary(library);
  return passes;
}

void TDCWAVisualPluginList::SetDirectory(const QString& folder) {
  fDirectory = folder;
  if (!fDirectory.isEmpty() && !fDirectory.endsWith(u'/')) fDirectory += u'/';
  takeItems();  // each item stops its thread as it goes, outside the lock
  if (fDirectory.isEmpty()) return;
  for (const QString& path : LibraryFilesIn(fDirectory, QStringLiteral("vis_*.so"))) {
    if (!ProbeVisPlugin(path)) continue;
    auto item = std::make_unique<TDCWAVisualPluginItem>(this);
    item->SetPriority(fPriority);
    item->SetFilename(path);
    item->SetOwnerWindow(fOwnerWindow);
    std::lock_guard lock(fItemsLock);
    item->InitStream(fStream);
    fItems.push_back(std::move(item));
  }
}

void TDCWAVisualPluginList::SetOwnerWindow(HWND window) {
  fOwnerWindow = window;
  std::lock_guard lock(fItemsLock);
  for (auto& item : fItems) item->SetOwnerWindow(window);
}

void TDCWAVisualPluginList::SetPriority(int level) {
  fPriority = level;
  std::lock_guard lock(fItemsLock);
  for (auto& item : fItems) item->SetPriority(level);
}

int TDCWAVisualPluginList::Count() const {
  std::lock_guard lock(fItemsLock);
  return int(fItems.size());
}

TDCWAVisualPluginItem* TDCWAVisualPluginList::Items(int index) const {
  std::lock_guard lock(fItemsLock);
  return index >= 0 && index < int(fItems.size()) ? fItems[size_t(index)].get() : nullptr;
}

TDCWAVisualPluginItem* TDCWAVisualPluginList::Add() {
  std::lock_guard lock(fItemsLock);
  fItems.push_back(std::make_unique<TDCWAVisualPluginItem>(this));
  return fItems.back().get();
}

void TDCWAVisualPluginList::Init(const TDSStream& stream) {
  std::lock_guard lock(fItemsLock);
  fStream = stream;
  for (auto& item : fItems) item->InitStream(stream);
}

void TDCWAVisualPluginList::Process(const void* buffer, int size) {
  // Each item keeps its own copy of the latest block, so none reads one that is being replaced.
  std::lock_guard lock(fItemsLock);
  for (auto& item : fItems) item->Process(buffer, size);
}

void TDCWAVisualPluginList::Quit() {
  std::lock_guard lock(fItemsLock);
  for (auto& item : fItems) item->Quit();
}
