#pragma once
// The small blocking TCP client of the system's own network sources. A receive blocked in one
// thread ends when another interrupts the client (Interrupt, then the reading thread is joined
// before the socket is closed: a socket closed under a waiting receive may already be another
// file's); a connect or a receive also gives up when its own thread is asked to stop (the
// thread's cancel flag).
#include <QString>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>

class TMiniTCPIPClient {
 public:
  // A receive waits at most this long: a stalled peer reads as a closed one.
  static constexpr int ReceiveTimeoutMs = 30000;

  TMiniTCPIPClient() = default;
  virtual ~TMiniTCPIPClient();
  TMiniTCPIPClient(const TMiniTCPIPClient&) = delete;
  TMiniTCPIPClient& operator=(const TMiniTCPIPClient&) = delete;

  // 0 when connected, else the connect call's error result (-1). A dotted address is taken as
  // it is; a name is looked up (an unknown one fails the connect).
  virtual int Connect(const QString& host, int port);
  // The close result, 0 without a socket.
  virtual int Close();
  // From another thread: the receive or send waiting on the socket ends at once, and every later
  // one and every later connect fails; the socket stays open until Close.
  void Interrupt();
  // One receive: a positive count, or 0 (the peer closed, or an error) which clears Connected.
  virtual int Read(void* buf, int len, int flag);
  int ReadChar(char& ch) { return Read(&ch, 1, 0); }
  // One send; its result unchanged.
  virtual int Write(const void* buf, int len, int flag);
  int WriteStr(const std::string& str) { return Write(str.data(), int(str.size()), 0); }

  int Handle() const { return FSocket; }
  // Closes the current socket and adopts the given one.
  void SetHandle(int socket);

  bool Connected = true;
  // Receive time-out of the next Connect in milliseconds; 0 waits until the peer sends or closes.
  int ReceiveTimeout = ReceiveTimeoutMs;

 private:
  std::atomic<int> FSocket{-1};
  // Held while the socket is made, adopted or closed, so that an interrupt never reaches a
  // socket number the client no longer owns.
  std::mutex FSocketLock;
  bool FInterrupted = false;
  int FReceiveWaitMs = 0;         // the receive time-out the socket was connected with
};
