#pragma once
// The URL probe: before an http or https address opens, a thread of its own reads the answer's
// headers and the first bytes of its body and tells what the server sends (a Windows Media
// redirector, an M3U or PLS list, a SHOUTcast or Icecast stream, ASF, AVI, Ogg or MP4). A PLS
// text that is itself an address is followed once.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// What the probe learnt about the stream; the window takes these flags once the probe ended.
struct TUrlProbeFlags {
  bool ISHTTPMedia = false;
  bool IsWindowMediaFile = false;
  bool IsMediaIcecast = false;
  bool IsMediaAsf = false;
  bool IsMediaAVI = false;
  bool IsMediaShoucast = false;
  bool IsOggStream = false;
  std::uint32_t ContentLength = 0;
  QString YoutubeError;
};

// One pass's findings (the fields the thread keeps between passes).
struct TUrlProbeState {
  QString Url, Ext, UrlData;
  TUrlProbeFlags Flags;
};

// The content type: true when the probe ends without reading the body ("video/mp4").
bool ClassifyProbeContentType(const QString& contentType, TUrlProbeState& state);
// The body's first bytes (at most 500000): the stream flags, the text and the next address.
// True when another pass is to follow on state.Url; information: an online-video information
// answer.
bool ClassifyProbeBody(const QByteArray& rawHeaders, bool hasContentLength, const QByteArray& body, bool information,
                       TUrlProbeState& state);
// The online-video site's watch page becomes its information address; false for other addresses.
bool OnlineVideoInformationUrl(const QString& url, QString& information);

class THTTPParserThread {
 public:
  // Starts at once; ext is the extension the caller assumes. onProcessed runs on the probe's
  // thread once it is over.
  THTTPParserThread(const QString& url, const QString& ext, std::function<void()> onProcessed = {});
  // A running probe is cancelled (its transfer gives up) and joined.
  ~THTTPParserThread();
  THTTPParserThread(const THTTPParserThread&) = delete;
  THTTPParserThread& operator=(const THTTPParserThread&) = delete;

  void Terminate();
  bool Processed() const { return FProcessed; }
  // Waits up to ms for the end of the probe.
  bool WaitProcessed(int ms);
  // The results; read only once Processed().
  const TUrlProbeState& Result() const { return FState; }
  // The address and kind it was asked for.
  const QString& Url() const { return FAskedUrl; }
  const QString& Ext() const { return FAskedExt; }

 private:
  void Execute();
  bool Pass(bool& another);

  TUrlProbeState FState;
  const QString FAskedUrl, FAskedExt;
  const std::function<void()> FOnProcessed;
  std::atomic<bool> FProcessed{false}, FTerminated{false};
  std::mutex FLock;
  std::condition_variable FDone;
  // Raised by Terminate: the network waits of the probe's thread give up (under FLock).
  std::shared_ptr<std::atomic<bool>> FCancel;
  std::thread FThread;
};
