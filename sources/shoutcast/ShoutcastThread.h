#pragma once
// The radio receiver: opens an ICY (SHOUTcast) connection, synchronises on a Layer III frame of
// the announced bit rate, then receives the raw MP3 bytes into a queue of time-stamped blocks,
// taking the stream title out of the in-band metadata.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TMiniTCPIPClient;

class TMP3Frame {
 public:
  TMP3Frame(std::vector<char> aData, const QString& aTitle, std::int64_t aStart, std::int64_t aEnd)
      : FData(std::move(aData)), FTitle(aTitle), FStart(aStart), FEnd(aEnd) {}
  int FLen() const { return int(FData.size()); }
  std::vector<char> FData;
  QString FTitle;
  std::int64_t FStart, FEnd;  // stream time, 100 ns
};

struct TShoutcastAddress {
  QString host, path;
  int port = 80;
};
// Splits a radio address; false for a local or network path.
bool SplitShoutcastAddress(const QString& url, TShoutcastAddress& address);

class TShoutcastThread {
 public:
  static constexpr int BlockSize = 5761;
  // What the queue may hold before the receiver waits for the player (a paused graph).
  static constexpr std::int64_t MaxQueuedSpan = 300000000;
  // Header lines longer than this are cut; an answer of more lines or bytes is refused.
  static constexpr int MaxHeaderLine = 4096;
  static constexpr int MaxHeaderLines = 200;
  static constexpr int MaxHeaderBytes = 65536;
  static constexpr int MaxRedirects = 4;
  // How long a receive may wait: a silent server reads as a closed one.
  static constexpr int ReceiveTimeoutMs = 15000;

  TShoutcastThread();
  ~TShoutcastThread();
  TShoutcastThread(const TShoutcastThread&) = delete;
  TShoutcastThread& operator=(const TShoutcastThread&) = delete;

  // The opening exchange; on success the receiver runs.
  bool Connect(const QString& url);
  // Audio bytes placed at buffer (metadata taken out), 0 when nothing could be read.
  int ReadStream(void* buffer, int len);

  std::unique_ptr<TMP3Frame> PopFrame();  // nullptr when the queue is empty
  int QueuedFrameCount();
  std::int64_t BufferedDuration();
  // Waits at most ms for more than span buffered, or for the receiver to end.
  void WaitForBuffered(std::int64_t span, int ms);
  // Ends the receiver: closes the socket, which ends a blocked receive, and waits for it.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // The receiver has ended (the connection is lost or the stream ended).
  bool Ended() const { return FEnded; }

  std::uint32_t m_bitrate = 0;  // bit/s
  std::uint32_t m_nBytesRead = 0;
  std::uint32_t m_metaint = 0;
  int m_freq = -1, m_channels = -1;
  QString m_title;
  int Redirects = 0;  // followed during Connect
  int Requests = 0;   // request forms sent during Connect

 private:
  // Refused: no stream answer (another request form may suit the server); Silent: nothing at
  // all within the receive time-out, which ends the tries.
  enum class TAnswer { Accepted, Refused, Redirect, Silent };
  TAnswer readAnswer(std::uint32_t& metaint, QString& location);
  void parseMetadata(const char* block, int len);
  int readSlippedMetadata(char* buf, int len, int got);
  void execute();

  std::unique_ptr<TMiniTCPIPClient> m_TCPClient;
  char readbuff[4080] = {};
  std::deque<std::unique_ptr<TMP3Frame>> FDataQueue;
  std::mutex FDataLock;
  std::condition_variable FQueueChanged;
  std::thread FThread;
  std::atomic<bool> FTerminated{false}, FEnded{false};
};
