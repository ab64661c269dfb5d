// Two real start-up processes: the hand-over to a running instance, its switches and failures.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "foundation/startup/Bootstrap.h"
#include "foundation/startup/tests/StartupTestSupport.h"
#include "platform/win32/SharedMemory.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/registry/Registry.h"

using namespace startup_test;

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedTempRoot();  // before the first registry use: never the user's own settings
    ASSERT_TRUE(folder_.isValid());
    identity_ = UniqueIdentity();
    WriteAutorun({});
    SetRegistryOption(QStringLiteral("SingleInstance"), -1);  // the area exists, the value does not
  }
  void TearDown() override { DeleteSharedMemory(identity_); }

  QString ProgramFolder() const { return folder_.path() + u'/'; }
  QString AreaKey() const { return QStringLiteral("\\Software\\Rerudoza\\") + identity_ + QStringLiteral("\\OptionArea"); }

  void WriteAutorun(const QStringList& extra) {
    QStringList lines{QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=") + identity_};
    WriteUtf16File(ProgramFolder() + QStringLiteral("Autorun.inf"), lines + extra);
  }
  // value < 0 creates only the key.
  void SetRegistryOption(const QString& name, int value, const QString& key = QString()) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(key.isEmpty() ? AreaKey() : key, true));
    if (value >= 0) reg.WriteInteger(name, value);
    reg.CloseKey();
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = ProgramEnvironment();
    env.insert(QStringLiteral("ZUV_TEST_PROGRAM_FOLDER"), ProgramFolder());
    return env;
  }
  std::unique_ptr<TPeer> Start(const QStringList& args = {}) {
    return std::make_unique<TPeer>(QStringLiteral(STARTUP_PEER), args, Environment());
  }
  // A first instance that is ready to receive.
  std::unique_ptr<TPeer> StartFirst(QString* ready = nullptr) {
    auto first = Start();
    const QString line = first->WaitFor(QStringLiteral("ready"));
    EXPECT_TRUE(line.contains(QStringLiteral("first 1"))) << line.toStdString();
    if (ready) *ready = line;
    return first;
  }
  static QString WindowOf(const QString& readyLine) { return readyLine.section(u' ', 2, 2); }
  static void Quit(TPeer& peer) {
    peer.Process().terminate();  // SIGTERM: a normal close
    EXPECT_EQ(peer.Finish(), 0);
    EXPECT_TRUE(peer.Saw(QStringLiteral("CloseMainForm")));
  }

  QTemporaryDir folder_;
  QString identity_;
};

TEST_F(SingleInstanceTest, SecondStartWithoutArgumentsBringsTheFirstToTheFront) {
  auto first = StartFirst();
  auto second = Start();
  EXPECT_EQ(second->Finish(), 0);
  EXPECT_FALSE(second->Saw(QStringLiteral("MainForm")));
  EXPECT_EQ(first->WaitFor(QStringLiteral("SingleInstance")), QStringLiteral("SingleInstance"));
  Quit(*first);
  EXPECT_FALSE(first->Saw(QStringLiteral("PlayFileList")));
  EXPECT_FALSE(first->Saw(QStringLiteral("ListToList")));
}

TEST_F(SingleInstanceTest, AddAnywhereQueuesTheFilesAndPostsNothing) {
  auto first = StartFirst();
  auto second = Start({QStringLiteral("/tmp/a.avi"), QStringLiteral("/add"), QStringLiteral("/tmp/b.avi")});
  EXPECT_EQ(second->Finish(), 0);
  EXPECT_FALSE(second->Saw(QStringLiteral("MainForm")));
  // The send is synchronous: the first has queued the files before the second ends.
  Quit(*first);
  EXPECT_TRUE(first->Lines.contains(QStringLiteral("ListToList [/tmp/a.avi|/tmp/b.avi] 1")));
  EXPECT_FALSE(first->Saw(QStringLiteral("SingleInstance")));
}

TEST_F(SingleInstanceTest, PlaysHandedOverFilesAndLoadsTheMarkedSubtitle) {
  auto first = StartFirst();
  const QString marked = QStringLiteral("/m/v.avi") + QChar(3) + QStringLiteral("/m/s.smi");
  auto second = Start({marked, QStringLiteral("-EMBEDDING")});  // never relayed
  EXPECT_EQ(second->Finish(), 0);
  Quit(*first);
  const int play = first->Lines.indexOf(QStringLiteral("PlayFileList [/m/v.avi] /m/v.avi"));
  const int subtitle = first->Lines.indexOf(QStringLiteral("ReOpenSubtitle /m/s.smi nil 0 -1 1 1"));
  EXPECT_GE(play, 0);
  EXPECT_GT(subtitle, play);
}

TEST_F(SingleInstanceTest, RelativeFileNamesArriveAbsolute) {
  auto first = StartFirst();
  QTemporaryDir here;
  QFile(here.path() + QStringLiteral("/clip.avi")).open(QIODevice::WriteOnly);
  TPeer relative(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && exec \"$2\" clip.avi"), QStringLiteral("sh"),
                  here.path(), QStringLiteral(STARTUP_PEER)},
                 Environment());
  EXPECT_EQ(relative.Finish(), 0);
  Quit(*first);
  const QString path = QFileInfo(here.path() + QStringLiteral("/clip.avi")).absoluteFilePath();
  EXPECT_TRUE(first->Lines.contains(QStringLiteral("PlayFileList [%1] %1").arg(path))) << first->Lines.join(u'\n').toStdString();
}

// Names are bytes: line breaks, tabs, U+FEFF and bytes that are no UTF-8 reach the first instance exactly,
// and a relative one arrives absolute, in a folder whose own name is no UTF-8 either.
TEST_F(SingleInstanceTest, FileNamesArriveByteForByte) {
  QTemporaryDir top;
  const QByteArray folder = QFile::encodeName(top.path()) + "/dossier-\xE9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const auto octalOf = [](const QByteArray& bytes) {
    QByteArray octal;
    for (const char c : bytes) octal += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    return octal;
  };
  const QByteArray names[] = {QByteArray("two\rlines.avi"), QByteArray("new\nline.avi"), QByteArray("tab\there.avi"),
                              QByteArray("latin1-\xE9t\xE9.avi"), QByteArray("cut-\xE2\x82.avi"),
                              QByteArray("\xEF\xBB\xBF" "bom.avi"), QByteArray("zero\xE2\x80\x8Bwidth\xEF\xBB\xBF.avi")};
  // The script is ASCII (its text passes through UTF-8); printf makes each name's bytes.
  QByteArray script = "cd \"$(printf '" + octalOf(folder) + "')\" && exec \"$1\"";
  for (const QByteArray& n : names) {
    FILE* f = std::fopen((folder + '/' + n).constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    script += " \"$(printf '" + octalOf(n) + "')\"";
  }
  auto first = StartFirst();
  // Through the shell, so the arguments are the raw bytes a file manager would pass.
  TPeer second(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"), QStringLiteral(STARTUP_PEER)},
               Environment());
  EXPECT_EQ(second.Finish(), 0);
  const QString line = first->WaitFor(QStringLiteral("PlayFileBytes"));
  Quit(*first);
  QStringList got = line.section(u' ', 1).split(u'|');
  QStringList want;
  for (const QByteArray& n : names) want << QString::fromLatin1((folder + '/' + n).toHex());
  got.sort();
  want.sort();
  EXPECT_EQ(got, want);
}

TEST_F(SingleInstanceTest, SingleInstanceOffRunsBothAndKeepsTheFirstsSlot) {
  SetRegistryOption(QStringLiteral("SingleInstance"), 0);
  QString ready;
  auto first = StartFirst(&ready);
  auto second = Start({QStringLiteral("/tmp/a.avi")});
  const QString secondReady = second->WaitFor(QStringLiteral("ready"));
  EXPECT_TRUE(secondReady.contains(QStringLiteral("first 0"))) << secondReady.toStdString();
  EXPECT_TRUE(secondReady.endsWith(QStringLiteral("slot ") + WindowOf(ready))) << secondReady.toStdString();
  Quit(*second);
  Quit(*first);
  EXPECT_FALSE(first->Saw(QStringLiteral("PlayFileList")));
}

TEST_F(SingleInstanceTest, MissingOptionAreaMeansNoSingleInstance) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.DeleteKey(AreaKey());
  auto first = StartFirst();
  auto second = Start();
  EXPECT_TRUE(second->WaitFor(QStringLiteral("ready")).contains(QStringLiteral("first 0")));
  Quit(*second);
  Quit(*first);
}

TEST_F(SingleInstanceTest, KilledFirstInstanceLeavesAStaleSlotThatTheNextStartTakes) {
  QString ready;
  auto first = StartFirst(&ready);
  ::kill(first->Process().processId(), SIGKILL);
  first->Finish();
  auto next = Start({QStringLiteral("/tmp/a.avi")});
  const QString line = next->WaitFor(QStringLiteral("ready"));
  EXPECT_TRUE(line.contains(QStringLiteral("first 1"))) << line.toStdString();
  EXPECT_TRUE(line.endsWith(QStringLiteral("slot ") + WindowOf(line)));
  EXPECT_NE(WindowOf(line), WindowOf(ready));
  Quit(*next);
}

TEST_F(SingleInstanceTest, EmbeddedStartWithALiveInstanceRunsHidden) {
  auto first = StartFirst();
  auto embedded = Start({QStringLiteral("-Embedding")});
  const QString line = embedded->WaitFor(QStringLiteral("ready"));
  EXPECT_TRUE(line.contains(QStringLiteral("first 0 shown 0"))) << line.toStdString();
  EXPECT_FALSE(embedded->Saw(QStringLiteral("ShowMainForm")));
  Quit(*embedded);
  Quit(*first);
  EXPECT_FALSE(first->Saw(QStringLiteral("PlayFileList")));
}

TEST_F(SingleInstanceTest, EnqueueSettingQueuesPlainHandOvers) {
  SetRegistryOption(QStringLiteral("IsEnqueueToList"), 1, QStringLiteral("\\Software\\Rerudoza\\") + identity_);
  auto first = StartFirst();
  auto second = Start({QStringLiteral("/tmp/b.avi"), QStringLiteral("/tmp/a.avi")});
  EXPECT_EQ(second->Finish(), 0);
  Quit(*first);
  EXPECT_TRUE(first->Lines.contains(QStringLiteral("ListToList [/tmp/a.avi|/tmp/b.avi] 1")));
  EXPECT_TRUE(first->Saw(QStringLiteral("exit 0 IsEnqueueToList 1")));
}

// Messages this test program sends to a running instance's application window.
class RunningInstanceTest : public SingleInstanceTest {
 protected:
  void SetUp() override {
    SingleInstanceTest::SetUp();
    ASSERT_TRUE(InitialiseWindowMessages());
    QString ready;
    first_ = StartFirst(&ready);
    window_ = WindowFromValue(WindowOf(ready).toUInt());
  }
  void TearDown() override {
    first_.reset();
    FinaliseWindowMessages();
    SingleInstanceTest::TearDown();
  }
  void SendText(ULONG_PTR code, const QString& text) {
    COPYDATASTRUCT data{code, static_cast<DWORD>(text.size() * 2), const_cast<QChar*>(text.constData())};
    SetLastError(0);
    SendMessage(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(GetLastError(), 0u);
  }
  std::unique_ptr<TPeer> first_;
  HWND window_ = nullptr;
};

TEST_F(RunningInstanceTest, CountedListFormat) {
  SendText(HandOverCountedList, QStringLiteral("6:/a.avi\r6:/b.avi\r"));
  EXPECT_EQ(first_->WaitFor(QStringLiteral("PlayFileList")), QStringLiteral("PlayFileList [/a.avi|/b.avi] /a.avi"));
  SendText(HandOverCountedList, QStringLiteral("x:/a.avi\r"));
  EXPECT_EQ(first_->WaitFor(QStringLiteral("PlayFileList")), QStringLiteral("PlayFileList []"));
  SendText(777, QStringLiteral("/a.avi"));  // other codes do nothing
  SendMessage(window_, WM_SYSCOMMAND, SC_MINIMIZE | 2, 0);
  EXPECT_EQ(first_->WaitFor(QStringLiteral("MinToTrayProc")), QStringLiteral("MinToTrayProc"));
  EXPECT_EQ(first_->Lines.filter(QStringLiteral("PlayFileList")).size(), 2);
}

TEST_F(RunningInstanceTest, CloseOfTheApplicationWindowEndsTheProgram) {
  PostMessage(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(first_->Finish(), 0);
  EXPECT_TRUE(first_->Saw(QStringLiteral("CloseMainForm")));
}

TEST_F(SingleInstanceTest, AutorunAndPortableConfigChooseKeysAndMode) {
  const QString registryKey = QStringLiteral("\\Software\\ZuvTestRoot\\");
  WriteAutorun({QStringLiteral("RegistryKey=") + registryKey});
  const QString identity = registryKey + identity_;
  WriteUtf16File(ProgramFolder() + QStringLiteral("ZuvCfg.ini"),
                 {u'[' + identity + u']', QStringLiteral("SelOptionName=str:Night"), QString(),
                  u'[' + identity + QStringLiteral("\\OptionList\\Night]"), QStringLiteral("ConfigUseIni=int:1"),
                  QStringLiteral("SingleInstance=int:0")});
  auto first = StartFirst();
  auto second = Start();
  const QString line = second->WaitFor(QStringLiteral("ready"));
  EXPECT_TRUE(line.contains(QStringLiteral("first 0"))) << line.toStdString();
  Quit(*second);
  Quit(*first);
  EXPECT_TRUE(first->Saw(QStringLiteral("exit 0 IsEnqueueToList 0 UseIniSettings 1 key ") + identity +
                         QStringLiteral(" area OptionList\\Night")))
      << first->Lines.join(u'\n').toStdString();
  // The portable file is written back at the end, in UTF-16 with its mark.
  QFile config(ProgramFolder() + QStringLiteral("ZuvCfg.ini"));
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  const QByteArray bytes = config.readAll();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_TRUE(TEncoding::Unicode().GetString(bytes.mid(2)).contains(QStringLiteral("SingleInstance=int:0")));
}

// A loopback server that records the first request line of each connection.
class TNoticeServer {
 public:
  TNoticeServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(fd_, 4);
    thread_ = std::thread([this] {
      for (;;) {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        char buffer[4096];
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n > 0) requests_.push_back(QString::fromLatin1(buffer, int(n)).section(QStringLiteral("\r\n"), 0, 0));
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
        close(client);
      }
    });
  }
  ~TNoticeServer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int Port() const { return port_; }
  // Read after the client has ended.
  const std::vector<QString>& Requests() const { return requests_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::vector<QString> requests_;
};

TEST_F(SingleInstanceTest, InstallNoticeGoesOnlyToTheConfiguredEndpoint) {
  TNoticeServer server;
  {
    auto install = Start({QStringLiteral("-install")});  // no endpoint configured
    EXPECT_EQ(install->Finish(), 0);
    EXPECT_TRUE(install->Saw(QStringLiteral("SetZuvIeEmulationValue")));
    EXPECT_FALSE(install->Saw(QStringLiteral("MainForm")));
  }
  WriteAutorun({QStringLiteral("NoticeUrl=http://127.0.0.1:%1/").arg(server.Port())});
  {
    auto install = Start({QStringLiteral("-INSTALL")});
    EXPECT_EQ(install->Finish(), 0);
  }
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Rerudoza\\Zuv2.0\\OptionArea"), true));
  reg.WriteString(QStringLiteral("guid"), QStringLiteral("{x}"));
  reg.CloseKey();
  {
    auto install = Start({QStringLiteral("-install")});
    EXPECT_EQ(install->Finish(), 0);
    auto uninstall = Start({QStringLiteral("-uninstall")});
    EXPECT_EQ(uninstall->Finish(), 0);
    EXPECT_FALSE(uninstall->Saw(QStringLiteral("SetZuvIeEmulationValue")));
  }
  reg.DeleteKey(QStringLiteral("\\Software\\Rerudoza\\Zuv2.0"));
  ASSERT_EQ(server.Requests().size(), 3u);
  EXPECT_TRUE(server.Requests()[0].startsWith(QStringLiteral("GET /zuv?env=(")));
  EXPECT_TRUE(server.Requests()[0].endsWith(QStringLiteral(")&mode=install&install=1&update=0 HTTP/1.1")))
      << server.Requests()[0].toStdString();
  EXPECT_TRUE(server.Requests()[1].endsWith(QStringLiteral(")&mode=install&install=1&update=1 HTTP/1.1")));
  EXPECT_TRUE(server.Requests()[2].endsWith(QStringLiteral(")&mode=uninstall&install=0 HTTP/1.1")));
}

}  // namespace
