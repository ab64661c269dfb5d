#pragma once
// Infrared remote controls through a local WinLIRC or uICE server: one thread per kind reads the
// server's button events and has the main window click the menu item mapped to the button.
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include "sources/url/MiniTCPIPClient.h"

struct TRemoteEvent {
  QString button;
  int count = 0;
};

// The server's bytes in, whole event lines out: several may come in one read and one may span
// reads. A line that never ends is dropped once it passes 4 KiB.
class TRemoteEventLines {
 public:
  void Feed(const char* data, int size, std::vector<QByteArray>& lines);

 private:
  QByteArray FPending;
};

class TRemoteControlThread {
 public:
  // url: host, optionally ":" and a port (8765 when missing or no number).
  TRemoteControlThread(bool IsWinLIRC, const QString& url);
  ~TRemoteControlThread();
  TRemoteControlThread(const TRemoteControlThread&) = delete;
  TRemoteControlThread& operator=(const TRemoteControlThread&) = delete;

  // The thread ends soon after: a read or a connect that waits gives up.
  void Terminate();
  // The connection failed or the server closed it.
  bool Finished() const { return FFinished; }
  bool IsWinLIRC() const { return FIsWinLIRC; }

  // One event line: WinLIRC "code count button remote" (count hexadecimal), uICE
  // "button|count". False when the line has too few fields.
  static bool ParseEvent(bool winLirc, const QByteArray& line, TRemoteEvent& event);
  static void SplitAddress(const QString& url, QString& host, int& port);

 private:
  void Execute();
  std::unique_ptr<TMiniTCPIPClient> m_TCPClient;
  bool FIsWinLIRC;
  QString FUrl;
  std::atomic<bool> FTerminated{false}, FFinished{false};
  std::shared_ptr<std::atomic<bool>> FCancel = std::make_shared<std::atomic<bool>>(false);
  std::thread FThread;
};
