// The open dialog and the list menus, in process and offscreen: Ctrl+O until the dialog lists a
// 5,000-file folder; rebuilding the bookmark, album and audio-stream menus with 100 entries each;
// a WinLIRC event from a loopback server until its menu item runs. Targets: the dialog under
// 300 ms, each menu under 10 ms, a remote event within 20 ms. Run by hand.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ProgramModules.h"
#include "player/ui/playback/RemoteControlThread.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"

namespace {

// The vector is taken by value, so sorting leaves the caller's samples in the order they were run;
// main still reads the first dialog time with front() afterwards. For an even count this is the
// upper middle sample: of 50 times it returns v[25], the 26th smallest. An empty vector gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A stream selector of 100 audio streams, the first playing.
class TStreams : public TComObject<TBCUnknown, IAMStreamSelect> {
 public:
  TStreams() : TComObject(QStringLiteral("Streams")) {}
  HRESULT Count(DWORD* count) override {
    *count = 100;
    return S_OK;
  }
  // The out pointers may be null, and those given are filled. Valid indexes are 0 to 99; index 100
  // gets E_INVALIDARG, matching Count. The name is a fresh task-memory string that the caller must
  // free with CoTaskMemFree.
  HRESULT Info(LONG index, AM_MEDIA_TYPE** mt, DWORD* flags, LCID* lcid, DWORD* group, WCHAR** name, IUnknown** object,
               IUnknown** unk) override {
    if (index < 0 || index >= 100) return E_INVALIDARG;
    if (mt) *mt = nullptr;
    if (flags) *flags = index == 0 ? AMSTREAMSELECTINFO_ENABLED : 0;
    if (lcid) *lcid = 0;
    if (group) *group = 1;
    if (name) *name = reinterpret_cast<WCHAR*>(CoTaskMemAllocString(QStringLiteral("Audio %1 [eng]").arg(index)));
    if (object) *object = nullptr;
    if (unk) *unk = nullptr;
    return S_OK;
  }
  HRESULT Enable(LONG, DWORD) override { return S_OK; }
};

// Ctrl+O until the dialog's model holds the folder's files; the dialog is then closed.
double TimeOpenDialog(const QString& folder, int files) {
  QElapsedTimer t;
  // Stays at -1 if FormShortCut returns without the poll having seen a filled dialog.
  double shown = -1;
  QTimer poll;
  poll.setInterval(1);
  // FormShortCut does not come back while the modal dialog is up, so the only way to watch it is a
  // timer fired by the dialog's own event loop. With a 1 ms interval the result can be about a
  // millisecond late.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* model = dialog->findChild<QFileSystemModel*>();
    // QFileSystemModel reads a folder in the background and adds rows in batches, so the dialog
    // can be visible long before it lists everything. The folder must hold at least this many
    // files that the dialog shows, since nothing else here closes it.
    if (!model || model->rowCount(model->index(folder)) < files) return;
    // The time is taken before reject(), so closing the dialog is not counted. The reject ends the
    // modal loop and lets FormShortCut return.
    shown = double(t.nsecsElapsed()) / 1e6;
    dialog->reject();
  });
  poll.start();
  t.start();
  MainForm->FormShortCut(TextToShortCut(QStringLiteral("Ctrl+O")), Qt::ControlModifier);
  poll.stop();
  return shown;
}

// Counts entries at all depths, submenus included: a menu of three items, one of them with two
// children, gives 3 + 2 = 5. It is printed beside the times to show that the menus were really
// filled.
int CountItems(TMenuItem& menu) {
  int n = menu.Count();
  for (int i = 0; i < menu.Count(); ++i) n += CountItems(*menu.Items(i));
  return n;
}

template <class F>
double TimeMenu(F build) {
  std::vector<double> v;
  for (int r = 0; r < 50; ++r) {
    QElapsedTimer t;
    t.start();
    build();
    v.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  return Median(v);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
  // it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ZUV_AUDIO_SINK", "null");
  // Declared before the application object, so the folder is removed after it, when main returns.
  QTemporaryDir home;
  qputenv("ZUV_CONFIG_HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  SetProgramFolder(QStringLiteral(BENCH_BIN_DIR "/"));
  InitialiseProgramModules();
  MainForm = new TMainForm();
  PlayListForm = new TPlayListForm(MainForm);
  MainForm->show();
  QCoreApplication::processEvents();

  // The open dialog over a folder of 5,000 files.
  const QString folder = home.filePath(QStringLiteral("many"));
  QDir().mkpath(folder);
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) {
    QFile f(folder + QStringLiteral("/clip%1.mp4").arg(i, 4, 10, QLatin1Char('0')));
    (void)f.open(QIODevice::WriteOnly);
  }
  {
    // The inner block ends the key's life before the first dialog opens and looks for its folder.
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteString(QStringLiteral("InitFolder"), folder);
  }
  std::vector<double> dialogs;
  for (int r = 0; r < 5; ++r) dialogs.push_back(TimeOpenDialog(folder, kFiles));
  std::printf("Ctrl+O to the dialog listing %d files: %.1f ms median of %zu (first %.1f; target < 300)\n", kFiles,
              Median(dialogs), dialogs.size(), dialogs.front());

  // The list menus with 100 entries each.
  const QString file = folder + QStringLiteral("/clip0000.mp4");
  MainForm->FSession.FCurrentMediaFile = file;
  // The bookmarks sit 7 apart, 0 to 693, so the hundred keys differ. They go into the section
  // named after the file set as current just above.
  for (int s = 0; s < 100; ++s) MainForm->FBMIni->WriteInteger(IniEntryName(file), BookmarkKey(s * 7), s * 7);
  MainForm->FSession.FBookmarkChanged = true;
  const double bookmarks = TimeMenu([] {
    // The flag is raised again on each run, so that all 50 builds start from the same state as the
    // first.
    MainForm->FSession.FBookmarkChanged = true;
    MainForm->BuildBookmarkMenu();
  });
  for (int a = 0; a < 100; ++a) {
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("WideAlbum\\Album %1").arg(a), true);
    key.Open();
  }
  const double albums = TimeMenu([] { MainForm->BuildAlbumMenu(false); });
  // BuildAudioStreamMenu finds its streams through this selector, so it must be in place before
  // the timing starts.
  MainForm->FSession.FAudioStreamSelect = MakeComObject<IAMStreamSelect, TStreams>();
  const double streams = TimeMenu([] { MainForm->BuildAudioStreamMenu(0); });
  auto items = [](const char* name) { return CountItems(*MainForm->MenuItem(QString::fromLatin1(name))); };
  std::printf("menus of 100 entries, median of 50: bookmarks %.2f ms, albums %.2f ms, audio streams %.2f ms (target < 10 each;"
              " items in all %d, %d, %d)\n",
              bookmarks, albums, streams, items("BookmarkMenu"), items("AlbumOpenMenu"), items("AudioSelectMenu"));

  // A remote event from the server to its menu item.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroing the address leaves the port at 0, which makes bind choose a free one. getsockname then
  // reads the chosen port back, and ntohs turns it into the number passed to the thread.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  MainForm->FSession.FAudioStreamSelect = nullptr;
  MainForm->FKeyIni = std::make_unique<TZuvMemIniFile>(home.filePath(QStringLiteral("ZuvKey.ini")), TEncoding::Unicode());
  // Ties the button name PLAY to the menu item N36; the event line sent below carries the same
  // name as its third word.
  MainForm->FKeyIni->WriteString(QStringLiteral("ZuvRemoteKey"), QStringLiteral("N36"), QStringLiteral("PLAY"));
  QElapsedTimer clock;
  clock.start();
  double clicked = -1;
  // Replaces the item's own action, so the click only records its time. The lambda refers to
  // locals of main, so it must not run after they are gone.
  MainForm->MenuItem(QStringLiteral("N36"))->OnClick = [&](TMenuItem*) { clicked = double(clock.nsecsElapsed()) / 1e6; };
  {
    // Started after listen(), so its connection can queue until accept takes it. The block ends
    // the thread's life before the listener is closed and the forms are deleted.
    TRemoteControlThread thread(true, QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port)));
    pollfd p{listener, POLLIN, 0};
    // Waits at most 5 seconds for the connection. Without one, peer is -1, the loop below is
    // skipped and the result reads 0 ms over 0 events.
    const int peer = ::poll(&p, 1, 5000) == 1 ? ::accept(listener, nullptr, nullptr) : -1;
    std::vector<double> events;
    for (int r = 0; r < 200 && peer >= 0; ++r) {
      clicked = -1;
      // Read before the write, so the trip through the socket is part of the measured time. The
      // line is 20 bytes long, newline included and terminating null left out.
      const double sent = double(clock.nsecsElapsed()) / 1e6;
      (void)!::write(peer, "0000 00 PLAY remote\n", 20);
      QElapsedTimer wait;
      wait.start();
      while (clicked < 0 && wait.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      // An event that has not clicked the item within a second is left out of the median; the
      // printed event count then falls below 200.
      if (clicked >= 0) events.push_back(clicked - sent);
    }
    std::printf("remote event to its menu item: %.2f ms median over %zu events (target < 20)\n", Median(events),
                events.size());
    if (peer >= 0) ::close(peer);
  }
  ::close(listener);
  delete MainForm;
  MainForm = nullptr;
  delete PlayListForm;
  PlayListForm = nullptr;
  // Runs after both forms are deleted and their globals cleared, the reverse of the start-up
  // order.
  FinaliseProgramModules();
  return 0;
}
