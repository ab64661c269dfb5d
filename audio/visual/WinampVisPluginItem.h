#pragma once
// One Winamp visualisation library and the host thread that makes every call into it: loading,
// starting and stopping a module, filling its rows from the latest audio block and rendering,
// paced by the blocks and between them by the list's frame rate.
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include "audio/dsp/DspComponents.h"
#include "audio/visual/WinampVisFill.h"
#include "platform/win32/Handle.h"
#include "platform/win32/WinTypes.h"

class TDCWAVisualPluginItem;

// The host thread's messages (posted thread messages).
enum : UINT {
  WM_VIS_LOAD = 1025,
  WM_VIS_UNLOAD = 1026,
  WM_VIS_START = 1027,
  WM_VIS_STOP = 1028,
  WM_VIS_RENDER = 1030,
};

// 0 idle … 3 normal … 6 time-critical, as the settings store them.
int VisThreadPriorityValue(int level);
// The idle wait between renders for a frame rate: below 5 counts as 5, above 50 as 100.
int VisIdleWaitMs(int fps);

class TDCWAVisualPluginItemThread {
 public:
  explicit TDCWAVisualPluginItemThread(TDCWAVisualPluginItem* owner);
  // Waits for the body to end (after an unload message, a failed load or WM_QUIT).
  ~TDCWAVisualPluginItemThread();
  TDCWAVisualPluginItemThread(const TDCWAVisualPluginItemThread&) = delete;
  TDCWAVisualPluginItemThread& operator=(const TDCWAVisualPluginItemThread&) = delete;

  DWORD ThreadId() const { return fThreadId; }
  // Ends the body at its next turn, whatever it is doing: the running flag may be down (a start
  // in progress, a body not yet begun) when the owner wants the thread gone.
  void RequestEnd();
  bool Ending() const { return fEnded; }
  void SetPriority(int level);
  int Priority() const { return fPriorityLevel; }

  int CurrentIndex() const { return fCurrentIndex; }
  int PluginCount() const;
  QString PluginName() const;
  QString SubPluginName(int index) const;
  bool HasSpectrum() const { return fHasSpectrum; }
  bool HasWaveform() const { return fHasWaveform; }
  // For the configuration call made on the caller's thread.
  WinampVisHeader* Header() const { return fHeader; }
  HMODULE LibHandle() const { return fLibHandle; }

 private:
  static DWORD run(void* self);
  void Execute();
  void load(const QString& path);
  // The library loaded again with its header checked; false without a module getter (a header
  // of another version also ends the thread).
  bool reload(const QString& path);
  void freeLibrary();
  void unload();
  void start(int index);
  void quitModule();
  void render();

  TDCWAVisualPluginItem* fOwner;
  TWinampVisFill fFill;
  WinampVisModule* fPlugin = nullptr;
  std::vector<std::uint8_t> fBuffer;  // the block drawn until a newer one arrives
  TDSStream fBufferStream{};
  std::atomic<bool> fHasSpectrum{false}, fHasWaveform{false};
  HMODULE fLibHandle = nullptr;
  mutable std::mutex fNamesLock;
  QStringList fSubPluginNames;
  QString fPluginName;
  WinampVisHeader* fHeader = nullptr;
  std::atomic<int> fPluginCount{0}, fCurrentIndex{-1};
  std::atomic<int> fPriorityLevel{3};
  std::atomic<bool> fEnded{false};
  DWORD fThreadId = 0;
  HANDLE fHandle = nullptr;
};

class TDCWAVisualPluginList;

class TDCWAVisualPluginItem {
 public:
  explicit TDCWAVisualPluginItem(TDCWAVisualPluginList* collection = nullptr);
  ~TDCWAVisualPluginItem();
  TDCWAVisualPluginItem(const TDCWAVisualPluginItem&) = delete;
  TDCWAVisualPluginItem& operator=(const TDCWAVisualPluginItem&) = delete;

  // Restarts the host thread on the library and lists its modules; a missing file keeps the
  // old name and leaves no thread.
  void SetFilename(const QString& fileName);
  QString Filename() const { return fFileName; }
  HWND OwnerWindow() const { return fOwnerWindow; }
  void SetOwnerWindow(HWND window);
  int Priority() const;
  void SetPriority(int level);

  // These restart a stopped thread first.
  QString PluginName();
  int PluginCount();
  int PluginCurrentIndex();
  QString SubPluginName(int index);

  // Starts module Index on a fresh host thread; an index out of range is ignored.
  void Init(int index);
  // The module's configuration, on the caller's thread.
  void Config(int index);
  void Quit();
  // The audio format (streaming thread) and the latest block (copied; streaming thread).
  void InitStream(const TDSStream& stream);
  void Process(const void* buffer, int size);

  bool ThreadRunning() const { return fThreadRunning; }
  // How long a caller waits for the host thread to answer a start or a load.
  static constexpr int HandshakeMs = 5000;

 private:
  friend class TDCWAVisualPluginItemThread;
  void StopThread();
  // Restarts the thread when it is not running; true when one runs afterwards.
  bool EnsureThread();
  void setFlag(std::atomic<bool>& flag, bool value);
  bool waitFlag(const std::atomic<bool>& flag, bool value);
  int listFPS() const;
  // The host thread's view of the latest block: swapped in when a newer one arrived.
  bool takeBlock(std::vector<std::uint8_t>& into, TDSStream& format);
  TDSStream streamFormat();

  TDCWAVisualPluginList* fCollection;
  std::mutex fBlockLock;  // the block slot and the stream format
  TDSStream fStream{};
  std::vector<std::uint8_t> fBlock;
  TDSStream fBlockStream{};
  bool fBlockFresh = false;
  std::vector<std::uint8_t> fHistory;  // the last 1152 frames, across blocks
  std::atomic<bool> fRenderPosted{false};

  std::atomic<bool> fThreadRunning{false}, fLoading{false};
  std::mutex fFlagLock;
  std::condition_variable fFlagCv;
  std::unique_ptr<TDCWAVisualPluginItemThread> fThread;
  std::atomic<DWORD> fThreadId{0};
  std::atomic<int> fDrawingIndex{-1};  // the running module, for the streaming thread
  std::atomic<HWND> fOwnerWindow{nullptr};
  std::atomic<bool> fOwnerChanged{false};  // the running module's parent is written on its thread
  QString fFileName;
  int fPriority = 3;
};
