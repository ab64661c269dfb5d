/*
 * Fetches a movie into a ".new" file beside the target and gives it the target's name only if it
 * starts like a movie and any old file could be moved to ".bak". Run does this on the calling
 * thread and returns the call text; Create wraps Run in a detached thread and posts that text to a
 * window.
 */
#include "playlist/albumart/DownThread.h"
#include <QFile>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>
#include <thread>
#include "platform/net/WinInet.h"
#include "platform/win32/messages/WindowMessages.h"
#include "playlist/albumart/SnapshotThread.h"

namespace {
// Other schemes, such as file:, are refused before a session is opened. The result stays false
// until the output file is open, and a short write ends the loop with false.
bool download(const QString& url, const QString& file) {
  const QString scheme = QUrl(url).scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return false;
  HINTERNET session = InternetOpenW(QStringLiteral("Rerudoza"), INTERNET_OPEN_TYPE_DIRECT, QString(), QString(), 0);
  if (!session) return false;
  bool ok = false;
  if (HINTERNET request = InternetOpenUrlW(session, url, nullptr, 0, 0, 0)) {
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      char buffer[16384];
      DWORD read = 0;
      ok = true;
      while (ok && InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0)
        ok = out.write(buffer, read) == qint64(read);
    }
    InternetCloseHandle(request);
  }
  InternetCloseHandle(session);
  return ok;
}

// "FWS" and "CWS" open an uncompressed and a zlib-compressed SWF file. A file under three bytes
// fails.
bool isMovie(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(3);
  return head.size() == 3 && (head[0] == 'F' || head[0] == 'C') && head[1] == 'W' && head[2] == 'S';
}
}  // namespace

QString TDownThread::Run(const QString& url, const QString& target) {
  // The error call is the default, so a step that fails needs no text of its own.
  QString result = QStringLiteral("<invoke name='requestUpdateAlbumError' returntype='xml'><arguments><string></string></arguments></invoke>");
  const QString fresh = target + QStringLiteral(".new");
  const int fd = ::open(QFile::encodeName(fresh).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  if (download(url, fresh) && isMovie(fresh)) {
    const bool moved = !QFile::exists(target) || QFile::rename(target, target + QStringLiteral(".bak"));
    if (moved) {
      QFile::rename(fresh, target);
      result = QStringLiteral("<invoke name=\"cmdupdatealbumok\" returntype=\"xml\"><arguments></arguments></invoke>");
    }
  }
  QFile::remove(fresh);
  return result;
}

// The thread outlives this call, so it captures copies. The address is taken before the move; the
// text itself stays where it is while its ownership passes to the payload.
void TDownThread::Create(const QString& url, HWND window, const QString& target) {
  std::thread([url, window, target] {
    auto text = std::make_unique<QString>(Run(url, target));
    const LPARAM lParam = reinterpret_cast<LPARAM>(text.get());
    PostMessageWithPayload(window, MsgAlbumArtMovieUpdated, 0, lParam, MakeMessagePayload(std::move(text)));
  }).detach();
}
