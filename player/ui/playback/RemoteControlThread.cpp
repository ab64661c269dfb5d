/*
 * A button press travels from the server's socket to a menu click here. The worker thread
 * connects, cuts what it reads into lines, parses them and posts each event to the window's
 * thread, where HandleRemoteKey looks up the menu item. A lost connection is not tried again;
 * StartRemoteControls builds new threads.
 */
#include "player/ui/playback/RemoteControlThread.h"

#include <QMetaObject>
#include <QPointer>
#include "foundation/files/DataFolder.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/win32/Thread.h"

namespace {
constexpr int DefaultPort = 8765;
constexpr int MaxLine = 4096;  // a server that never ends its line is cut here
}  // namespace

void TRemoteControlThread::SplitAddress(const QString& url, QString& host, int& port) {
  const int colon = url.indexOf(u':');
  host = (colon >= 0 ? url.left(colon) : url).trimmed();
  bool ok = false;
  port = colon >= 0 ? url.mid(colon + 1).trimmed().toInt(&ok) : 0;
  // "box:0", "box:70000" and "box:" all end up with the default port.
  if (!ok || port <= 0 || port > 65535) port = DefaultPort;
}

void TRemoteEventLines::Feed(const char* data, int size, std::vector<QByteArray>& lines) {
  FPending.append(data, size);
  // Reads of "a|0\nb|" and "1\n" give "a|0" first and "b|1" on the second call, as the unfinished
  // tail stays in FPending.
  for (qsizetype end = FPending.indexOf('\n'); end >= 0; end = FPending.indexOf('\n')) {
    QByteArray line = FPending.left(end);
    FPending.remove(0, end + 1);
    if (line.endsWith('\r')) line.chop(1);
    lines.push_back(std::move(line));
  }
  if (FPending.size() > MaxLine) FPending.clear();
}

bool TRemoteControlThread::ParseEvent(bool winLirc, const QByteArray& line, TRemoteEvent& event) {
  const QString text = QString::fromLatin1(line);
  // Empty fields are kept for uICE, so the count stays at index 1 even when the button is empty.
  const QStringList parts = winLirc ? text.split(u' ', Qt::SkipEmptyParts) : text.split(u'|');
  if (parts.size() < (winLirc ? 3 : 2)) return false;
  bool ok = false;
  const int count = parts[1].toInt(&ok, 16);
  // Both kinds are read as hexadecimal, "0a" being 10. An unreadable count becomes 0, which
  // HandleRemoteKey takes for a first press.
  event.count = ok ? count : 0;
  event.button = winLirc ? parts[2] : parts[0];
  return true;
}

TRemoteControlThread::TRemoteControlThread(bool IsWinLIRC, const QString& url)
    : m_TCPClient(std::make_unique<TMiniTCPIPClient>()), FIsWinLIRC(IsWinLIRC), FUrl(url) {
  // The read waits for the next button however long it takes.
  m_TCPClient->ReceiveTimeout = 0;
  // Started last, once the members that Execute reads and the timeout are set.
  FThread = std::thread([this] {
    // Its connect and its reads give up once the flag is raised.
    SetThreadCancelFlag(FCancel);
    Execute();
  });
}

TRemoteControlThread::~TRemoteControlThread() {
  Terminate();
  if (FThread.joinable()) FThread.join();
  // Closed only once the thread is out: a socket closed under a read could be another file by
  // the time the read looks at it.
  m_TCPClient->Close();
}

void TRemoteControlThread::Terminate() {
  // The flags go up before the interrupt, so a read that wakes finds the loop's end condition
  // already true.
  FTerminated = true;
  *FCancel = true;
  m_TCPClient->Interrupt();
}

void TRemoteControlThread::Execute() {
  QString host;
  int port = DefaultPort;
  SplitAddress(FUrl, host, port);
  if (FTerminated || m_TCPClient->Connect(host, port) != 0) {
    FFinished = true;
    return;
  }
  // Lives outside the loop because it carries a partial line from one read to the next.
  TRemoteEventLines reader;
  std::vector<QByteArray> lines;
  char buffer[256];
  while (!FTerminated) {
    const int n = m_TCPClient->Read(buffer, 255, 0);
    if (n <= 0) break;  // the server closed the connection
    lines.clear();
    reader.Feed(buffer, n, lines);
    for (const QByteArray& line : lines) {
      TRemoteEvent event;
      if (!ParseEvent(FIsWinLIRC, line, event)) continue;
      QPointer<TMainForm> form = MainForm;
      if (!form) continue;
      // The call runs later in the window's thread, so it holds copies, and tests form again since
      // the window may have gone meanwhile.
      QMetaObject::invokeMethod(form, [form, event] {
        if (form) form->HandleRemoteKey(event.button, event.count);
      }, Qt::QueuedConnection);
    }
  }
  FFinished = true;
}

void TMainForm::HandleRemoteKey(const QString& button, int count) {
  // While a capture is set it sees the button first, and returning true keeps the press from the
  // menu.
  if (RemoteKeyCapture && RemoteKeyCapture(button)) return;
  if (!FKeyIni || !FMenus) return;
  QStringList names;
  FKeyIni->ReadSection(CurrentRemoteKeyName, names);
  for (const QString& name : names) {
    // The settings map item names to buttons, so the search goes through the names. A match whose
    // item does not exist lets the search go on.
    if (FKeyIni->ReadString(CurrentRemoteKeyName, name, QString()) != button) continue;
    TMenuItem* item = FMenus->Item(name);
    if (!item) continue;
    // A held button acts on its first event and on every fifth repeat.
    if (count % 5 == 0) item->Click();
    // Leaves on a skipped repeat too, so one press never reaches a second item mapped to the same
    // button.
    return;
  }
}

void TMainForm::StartRemoteControls() {
  // Each reset joins the old thread and closes its connection before a new one is made. With both
  // options off, this call just stops them.
  FWinLIRC.reset();
  FuICE.reset();
  bool winLirc = false, uIce = false;
  QString winLircUrl = QStringLiteral("127.0.0.1:8765"), uIceUrl = QStringLiteral("127.0.0.1:1234");
  {
    TOptionAreaKey key;
    if (key.Open()) {
      winLirc = key.Bool(QStringLiteral("UseWinLIRC"), false);
      winLircUrl = key.String(QStringLiteral("WinLIRCUrl"), winLircUrl);
      uIce = key.Bool(QStringLiteral("UseuICE"), false);
      uIceUrl = key.String(QStringLiteral("uICEUrl"), uIceUrl);
    }
  }
  if (winLirc) FWinLIRC = std::make_unique<TRemoteControlThread>(true, winLircUrl);
  if (uIce) FuICE = std::make_unique<TRemoteControlThread>(false, uIceUrl);
}
