/*
 * Finds out what stands behind a web address by reading its headers and the start of its body on a
 * thread of its own. Execute runs Pass up to twice; Pass does the network work and has
 * ClassifyProbeContentType and ClassifyProbeBody judge the answer. All of them write into the one
 * FState, the second pass starting from the address the first left there. The worker changes
 * FState without the lock, so its contents are settled only once FProcessed is set.
 */
#include "foundation/language/MessageTexts.h"
#include "player/ui/playback/UrlProbeThread.h"
#include "demux/splitter/SplitterNetStreams.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <cstring>
#include "foundation/general/TextHelpers.h"
#include "foundation/general/UrlHelpers.h"
#include "platform/net/WinInet.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Thread.h"
#include "subtitles/SmiAnalysis.h"
#include "foundation/general/NetHelpers.h"

namespace {

constexpr int kMaxBody = 500000;
constexpr int kChunk = 4096;
const QString kWatchMarker = QStringLiteral("youtube.com/watch?");
const QString kInformationPath = QStringLiteral("/get_video_info");
const QString kStreamMapMarker = QStringLiteral("url_encoded_fmt_stream_map");

QString HeaderText(HINTERNET request, DWORD level, bool& present) {
  char16_t buffer[2048];
  DWORD length = sizeof(buffer);
  present = HttpQueryInfoW(request, level, buffer, &length, nullptr) != FALSE;
  // The length is counted in bytes: a failed call leaves the size needed in it, which sizes the
  // second buffer, and a successful one the size written, hence the halving. present tells a
  // missing header from an empty one.
  if (!present && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    std::u16string big(length / 2 + 1, u'\0');
    present = HttpQueryInfoW(request, level, big.data(), &length, nullptr) != FALSE;
    return present ? QString::fromUtf16(big.data(), qsizetype(length / 2)) : QString();
  }
  return present ? QString::fromUtf16(buffer, qsizetype(length / 2)) : QString();
}

// The online-video site's refusal, in its own words when it gives a reason.
QString InformationRefusal(const QString& text) {
  QString error = ErrorMessage2;
  const qsizetype at = text.indexOf(QStringLiteral("reason="));
  if (at >= 0) {
    QString reason = text.mid(at + 7);
    const qsizetype amp = reason.indexOf(u'&');
    if (amp >= 0) reason.truncate(amp);
    // Plus signs turn into blanks before the percent decoding, so an encoded "%2B" still comes out
    // as a plus. "reason=Not+found%21&x=1" gives "Not found!".
    reason.replace(u'+', u' ');
    error = QString::fromUtf8(QByteArray::fromPercentEncoding(reason.toLatin1()));
  }
  return error;
}

}  // namespace

bool OnlineVideoInformationUrl(const QString& url, QString& information) {
  const QString lower = url.toLower();
  const qsizetype marker = lower.indexOf(kWatchMarker);
  if (marker < 0) return false;
  const qsizetype v = lower.indexOf(QStringLiteral("v="), marker + kWatchMarker.size());
  if (v < 0) return false;
  // Positions are found in the lower-cased copy, but the id is cut from the address as given,
  // because its case matters.
  QString id = url.mid(v + 2);
  const qsizetype amp = id.indexOf(u'&');
  if (amp >= 0) id.truncate(amp);
  QUrl address(url.left(marker + kWatchMarker.size() - 7));
  address.setPath(kInformationPath);
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("video_id"), id);
  address.setQuery(query);
  // Written last, since Pass hands in the same string for both parameters. On an early false it
  // keeps the plain address.
  information = address.toString();
  return true;
}

// True means the type alone settles the matter and Pass skips the body. The other known types only
// set a likely extension, and the body is still read. Parameters after a semicolon are cut off
// before comparing.
bool ClassifyProbeContentType(const QString& contentType, TUrlProbeState& state) {
  const QString type = contentType.section(u';', 0, 0).trimmed().toLower();
  static const QStringList windowsMedia{"audio/x-ms-wax", "audio/x-ms-wma", "video/x-ms-asf", "video/x-ms-afs",
                                        "video/x-ms-wvx", "video/x-ms-wmv", "video/x-ms-wma"};
  if (windowsMedia.contains(type)) {
    state.Ext = QStringLiteral(".ASX");
    state.Flags.IsWindowMediaFile = true;
  } else if (type == u"video/mp4") {
    state.UrlData.clear();
    return true;
  } else if (type == u"audio/x-mpegurl") {
    state.Ext = QStringLiteral(".M3U");
  }
  return false;
}

bool ClassifyProbeBody(const QByteArray& rawHeaders, bool hasContentLength, const QByteArray& body, bool information,
                       TUrlProbeState& state) {
  TUrlProbeFlags& f = state.Flags;
  f.IsMediaIcecast = false;
  if (!rawHeaders.isEmpty()) {
    state.UrlData = QString::fromLatin1(rawHeaders);
    f.IsMediaIcecast = rawHeaders.toUpper().contains("ICY-BR:");
  }
  // Counts the bytes that were read, not what the server announced.
  f.ContentLength = std::uint32_t(body.size());
  f.IsMediaAsf = hasContentLength && body.startsWith(QByteArray::fromHex("3026B275"));
  // Bytes 4 to 7 hold a size that differs from file to file, so the comparison resumes at 8. A
  // shorter body gives an empty piece and matches neither.
  const QByteArray riff = body.mid(8, 8);
  f.IsMediaAVI = body.startsWith("RIFF") && (riff == "AVI LIST" || riff == "AVIXLIST");
  const qsizetype zero = body.indexOf('\0');
  const QByteArray textBytes = zero >= 0 ? body.left(zero) : body;
  const QString text = DecodeDefaultCodePage(textBytes);
  const QString upper = text.toUpper();
  f.IsMediaShoucast = upper.contains(QStringLiteral("ICY 200 OK"));
  f.IsOggStream = text.contains(QStringLiteral("OggS"));
  state.UrlData = text;
  // Differing sizes mean a zero byte was found. Binary data leaves no text behind and skips the
  // list tests, while the flags set above stay.
  if (textBytes.size() != body.size() || ContainsBinaryChars(text)) {
    state.UrlData.clear();
    return false;
  }
  if (upper.contains(QStringLiteral("ASX")) || upper.startsWith(QStringLiteral("[REFERENCE]"))) state.Ext = QStringLiteral(".ASX");
  bool another = false;
  if ((upper.contains(QStringLiteral(".PLS")) || upper.contains(QStringLiteral(".VUV"))) && upper.contains(QStringLiteral("HTTP://"))) {
    state.Ext = QStringLiteral(".PLS");
    state.Url = text;
    another = true;
  }
  if (information) {
    const qsizetype marker = text.indexOf(kStreamMapMarker);
    // A reply without the stream map counts as a refusal, and its reason is kept for the user.
    if (marker <= 0) {
      f.YoutubeError = InformationRefusal(text);
    } else {
      QString stream;
      DecodeOnlineVideoStreamMap(textBytes.mid(marker), state.Url, stream);
      if (!stream.isEmpty()) {
        state.Url = stream;
        state.UrlData.clear();
        state.Ext = QStringLiteral(".MP4");
      }
    }
  }
  return another;
}

THTTPParserThread::THTTPParserThread(const QString& url, const QString& ext, std::function<void()> onProcessed)
    : FAskedUrl(url), FAskedExt(ext), FOnProcessed(std::move(onProcessed)) {
  // The passes rewrite FState, while FAskedUrl and FAskedExt keep what was asked for.
  FState.Url = url;
  FState.Ext = ext;
  FThread = std::thread([this] { Execute(); });
}

THTTPParserThread::~THTTPParserThread() {
  Terminate();
  if (FThread.joinable()) FThread.join();
}

void THTTPParserThread::Terminate() {
  FTerminated = true;
  // If the worker has not made FCancel yet, it will copy FTerminated, already true, into it.
  // Setting FTerminated first is what closes that gap.
  std::lock_guard l(FLock);
  if (FCancel) *FCancel = true;
}

bool THTTPParserThread::WaitProcessed(int ms) {
  std::unique_lock l(FLock);
  // The condition makes a wait that begins after the end return at once. False means the time ran
  // out.
  return FDone.wait_for(l, std::chrono::milliseconds(ms), [this] { return FProcessed.load(); });
}

void THTTPParserThread::Execute() {
  {
    std::lock_guard l(FLock);
    FCancel = std::make_shared<std::atomic<bool>>(FTerminated.load());
    SetThreadCancelFlag(FCancel);
  }
  try {
    // One further pass at most: a list that names itself does not loop.
    bool another = false;
    for (int pass = 0; pass < 2 && !FTerminated; ++pass) {
      if (!Pass(another) || !another) break;
    }
  } catch (...) {
    // An exception ends the probe without text, but the waiters and the callback below are still
    // served.
    FState.UrlData.clear();
  }
  SetThreadCancelFlag(nullptr);
  {
    std::lock_guard l(FLock);
    // Set under the lock, so that a waiter cannot miss the notice between testing the flag and
    // going to sleep.
    FProcessed = true;
    FDone.notify_all();
  }
  // Called on the worker thread with the lock released, so it may call WaitProcessed. It must not
  // delete this object, whose destructor would then join its own thread.
  if (FOnProcessed) FOnProcessed();
}

// False ends the probe, which need not be a failure: a content type that settles the matter ends
// here as well.
bool THTTPParserThread::Pass(bool& another) {
  another = false;
  const QString trimmed = FState.Url.trimmed();
  const QString lower = trimmed.toLower();
  // Only web addresses are probed.
  if (!lower.startsWith(QStringLiteral("http://")) && !lower.startsWith(QStringLiteral("https://"))) return false;
  QString address = UrlEncode(trimmed.toUtf8());
  bool information = false;
  if (lower.contains(kWatchMarker)) {
    FState.Flags.YoutubeError.clear();
    information = OnlineVideoInformationUrl(address, address);
  }
  HINTERNET session = InternetOpenW(PlayerUserAgent(), INTERNET_OPEN_TYPE_PRECONFIG, QString(), QString(), 0);
  if (!session) return false;
  struct TClose {
    HINTERNET h;
    ~TClose() {
      if (h) InternetCloseHandle(h);
    }
  } closeSession{session};
  // Asked with the trimmed address, the same form that is remembered below; the encoded one would
  // not match.
  if (HttpAddressFailedRecently(trimmed)) return false;
  HINTERNET request = InternetOpenUrlW(session, address, nullptr, 0, 0, 0);
  if (!request) {
    // The readers that try the address next skip it rather than wait as long again.
    if (!information && IsUnansweredAddressError(GetLastError())) RememberHttpAddressFailed(trimmed);
    return false;
  }
  // Declared after closeSession and therefore destroyed before it, so the request is closed ahead
  // of its session.
  TClose closeRequest{request};
  FState.Flags.ISHTTPMedia = true;
  bool present = false;
  // The information reply is read for its text whatever type it claims.
  if (!information) {
    const QString type = HeaderText(request, HTTP_QUERY_CONTENT_TYPE, present);
    if (present && ClassifyProbeContentType(type, FState)) return false;
  }
  const QByteArray raw = HeaderText(request, HTTP_QUERY_RAW_HEADERS_CRLF, present).toLatin1();
  bool hasLength = false;
  const qint64 length = HeaderText(request, HTTP_QUERY_CONTENT_LENGTH, hasLength).toLongLong();
  // An announced length of 1200 stops the reading there. A missing, unreadable, zero or larger
  // than kMaxBody length gives kMaxBody, so an endless stream is cut off too.
  const qint64 limit = length >= 1 && length <= kMaxBody ? length : kMaxBody;
  QByteArray body;
  char chunk[kChunk];
  while (body.size() < limit && !FTerminated) {
    DWORD got = 0;
    if (!InternetReadFile(request, chunk, DWORD(std::min<qint64>(kChunk, limit - body.size())), &got) || got == 0) break;
    body.append(chunk, qsizetype(got));
    // Binary data: its first chunk is enough.
    if (std::memchr(chunk, 0, got)) break;
  }
  another = ClassifyProbeBody(raw, hasLength, body, information, FState);
  return true;
}
