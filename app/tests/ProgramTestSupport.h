#pragma once
// What the tests that start the program share.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QThread>
#include <cstring>
#include <functional>
#include <vector>
#include "foundation/startup/tests/StartupTestSupport.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win32/Handle.h"
#include "platform/win32/SharedMemory.h"
#include "platform/win32/messages/WindowMessages.h"
#include "tests/integration/MediaFixtures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestChildProcess.h"

// The environment of a started program, with the player's log on standard error.
inline QProcessEnvironment LoggingProgramEnvironment() {
  QProcessEnvironment env = startup_test::ProgramEnvironment();
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("rerudoza.*=true"));
  return env;
}

// The window in a slot of the first instance's block once it is published under the identity
// and answers; nullptr after 15 s.
inline HWND WaitForInstanceSlot(const QString& identity, int slot) {
  for (int i = 0; i < 150; ++i) {
    if (HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, identity)) {
      const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 12);
      DWORD value = 0;
      if (view) std::memcpy(&value, static_cast<const char*>(view) + 4 * slot, 4);
      if (view) UnmapViewOfFile(view);
      CloseHandle(mapping);
      if (value && IsWindow(WindowFromValue(value))) return WindowFromValue(value);
    }
    QThread::msleep(100);
  }
  return nullptr;
}

// The first instance's application window, which later starts hand their arguments to.
inline HWND WaitForFirstInstance(const QString& identity) { return WaitForInstanceSlot(identity, 0); }

// Its main window, which takes the command message (zuvmsg): published when it is first shown,
// a while after the application window.
inline HWND WaitForPlayerWindow(const QString& identity) { return WaitForInstanceSlot(identity, 2); }

namespace startup_test {

// An X display of the test's own (Xvfb), with a window manager when asked, gone with the object.
class TPrivateDisplay {
 public:
  // False when Xvfb (or the window manager) is missing or the display does not come up.
  bool Start(const QString& size, bool windowManager) {
    if (!FServer.Start(size)) return false;
    return !windowManager || FWindowManager.Start(QStringLiteral("openbox"), {}, {"DISPLAY=" + Name()});
  }
  const QByteArray& Name() const { return FServer.Name(); }

 private:
  TPrivateXServer FServer;
  TestChildProcess FWindowManager;
};

// A copy of the program in a folder of its own, with portable settings there, media beside it,
// the sound to numbered WAV files and the renderers' frame logs.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
    SharedTempRoot();
    ASSERT_TRUE(folder_.isValid());
    identity_ = UniqueIdentity();
    program_ = folder_.path() + QStringLiteral("/Rerudoza");
    ASSERT_TRUE(QFile::copy(QStringLiteral(RERUDOZA_PROGRAM), program_));
    // The codec library is found beside the program.
    ASSERT_TRUE(QFile::link(QFileInfo(QStringLiteral(RERUDOZA_PROGRAM)).path() + QStringLiteral("/libcodec.so"),
                            folder_.path() + QStringLiteral("/libcodec.so")));
    WriteUtf16File(folder_.path() + QStringLiteral("/Autorun.inf"),
                   {QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=") + identity_});
    WriteUtf16File(Ini(), {u'[' + Identity() + QStringLiteral("\\OptionArea]"), QStringLiteral("ConfigUseIni=int:1")});
    QDir().mkpath(Media());
  }
  void TearDown() override { DeleteSharedMemory(identity_); }

  QString Media() const { return folder_.path() + QStringLiteral("/media"); }
  QString Frames() const { return folder_.path() + QStringLiteral("/frames"); }
  QString Ini() const { return folder_.path() + QStringLiteral("/ZuvCfg.ini"); }
  QString Identity() const { return QStringLiteral("\\Software\\Rerudoza\\") + identity_; }
  void Options(const std::vector<std::pair<QString, QString>>& values) {
    TMemIniFile ini(Ini());
    for (const auto& [name, typed] : values) ini.WriteString(Identity() + QStringLiteral("\\OptionArea"), name, typed);
    ini.UpdateFile();
  }
  QString Copy(const char* fixture, const QString& as) {
    QString error;
    const QString from = FixturePath(QString::fromLatin1(fixture), &error);
    EXPECT_FALSE(from.isEmpty()) << error.toStdString();
    const QString to = Media() + u'/' + as;
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    return to;
  }
  QList<QByteArray> Env() const {
    return {"ZUV_CONFIG_HOME=" + (SharedTempRoot() + QStringLiteral("/config")).toLocal8Bit(),
            "XDG_RUNTIME_DIR=" + (SharedTempRoot() + QStringLiteral("/run")).toLocal8Bit(),
            "QT_QPA_PLATFORM=offscreen",
            "ZUV_AUDIO_SINK=wav",
            "ZUV_AUDIO_WAV_FILE=" + (folder_.path() + QStringLiteral("/%n.wav")).toLocal8Bit(),
            "ZUV_VIDEO_FRAME_DIR=" + Frames().toLocal8Bit()};
  }

  QTemporaryDir folder_;
  QString identity_, program_;
};

// Polls until the condition holds, for at most a minute: a player started under a sanitizer on a
// busy machine may take many seconds to show anything, and a condition met ends the wait at once.
inline bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1200; ++i) {
    if (done()) return true;
    QThread::msleep(50);
  }
  return done();
}

// The sample times (100 ns) a renderer's frame log shows, in order.
inline std::vector<std::int64_t> ShownTimes(const QString& log) {
  std::vector<std::int64_t> times;
  QFile f(log);
  if (!f.open(QIODevice::ReadOnly)) return times;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (!line.isEmpty() && !line.startsWith("source")) times.push_back(line.split(' ').first().toLongLong());
  return times;
}

// The program on a display of the test's own with a window manager, driven with xdotool.
class ProgramDisplayTest : public ProgramFolderTest {
 protected:
  // The player on the display, playing the files, once its first pictures are shown. False
  // when there is no display with a window manager here, or (a failure of the test) when the
  // player does not show the files.
  bool StartOnDisplay(const QStringList& files, const QList<QByteArray>& extra = {}) {
    // A second start keeps the display of the first.
    if (FDisplay.isEmpty()) {
      if (!FScreen.Start(FScreenSize, FWindowManager)) return false;
      FDisplay = FScreen.Name();
    }
    QList<QByteArray> env;
    for (const QByteArray& e : Env())
      if (!e.startsWith("QT_QPA_PLATFORM=") && !e.startsWith("ZUV_AUDIO_SINK=")) env << e;
    env << "QT_QPA_PLATFORM=xcb" << "DISPLAY=" + FDisplay << "ZUV_AUDIO_SINK=null" << extra;
    EXPECT_TRUE(FProgram.Start(program_, files, env));
    EXPECT_TRUE(WaitUntil([&] { return ShownTimes(Log()).size() >= 10; })) << "the player showed no pictures";
    return !HasFailure();
  }
  bool StartOnDisplay(const QString& file) { return StartOnDisplay(QStringList{file}); }
  QString Log() const { return Frames() + QStringLiteral("/1.log"); }
  // xdotool on our display: keys, typing and window searches.
  int Tool(const QStringList& args) {
    TestChildProcess tool;
    if (!tool.Start(QStringLiteral("xdotool"), args, {"DISPLAY=" + FDisplay}, true)) return -1;
    QByteArray out;
    return tool.Wait(20000, &out, nullptr);
  }
  // A tool run on our display (xdotool, xprop): what it printed; empty when it failed.
  QByteArray ToolOutput(const QString& program, const QStringList& args) {
    TestChildProcess tool;
    QByteArray out;
    if (!tool.Start(program, args, {"DISPLAY=" + FDisplay}, true) || tool.Wait(20000, &out, nullptr) != 0) return {};
    return out;
  }
  // The place of the first shown window with the title, as the display has it; (-1, -1) when none.
  QRect WindowPlace(const QString& title) {
    return PlaceFrom(ToolOutput(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                          title, QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")}));
  }
  // The same for a window by its id.
  QRect WindowPlaceOf(const QByteArray& window) {
    return PlaceFrom(ToolOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)}));
  }
  // The screen's pixels in the rectangle, without the pointer.
  QImage Screenshot(const QRect& r) {
    const QString shot = folder_.path() + QStringLiteral("/shot.png");
    QFile::remove(shot);
    TestChildProcess ffmpeg;
    if (!ffmpeg.Start(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("x11grab"),
                       QStringLiteral("-draw_mouse"), QStringLiteral("0"), QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(r.width()).arg(r.height()), QStringLiteral("-i"),
                       QStringLiteral("%1+%2,%3").arg(QString::fromLatin1(FDisplay)).arg(r.x()).arg(r.y()), QStringLiteral("-frames:v"),
                       QStringLiteral("1"), shot},
                      {}, true) ||
        ffmpeg.Wait(30000, nullptr, nullptr) != 0)
      return {};
    return QImage(shot);
  }
  void WaitForWindow(const QString& title) {
    ASSERT_EQ(Tool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}), 0)
        << title.toStdString();
    QThread::msleep(300);
  }
  // Whether a file of that name reaches a frame log of its own with pictures, within 10 s.
  bool WaitForPlayed(const QString& name) {
    const auto sourceOf = [](const QString& log) {
      QFile f(log);
      return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    };
    for (int i = 0; i < 200; ++i) {
      for (const QString& log : QDir(Frames()).entryList({QStringLiteral("*.log")}))
        if (sourceOf(Frames() + u'/' + log).endsWith(name) && ShownTimes(Frames() + u'/' + log).size() > 3) return true;
      QThread::msleep(50);
    }
    return false;
  }
  // Under load a window closes late: the next key must not reach it.
  void WaitForWindowGone(const QString& title) {
    for (int i = 0; i < 100; ++i) {
      if (Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}) != 0) return;
      QThread::msleep(100);
    }
  }
  void TearDown() override {
    FProgram.Kill();
    ProgramFolderTest::TearDown();
  }
  // The display StartOnDisplay makes: its size, and whether a window manager runs on it.
  QString FScreenSize = QStringLiteral("1024x768x24");
  bool FWindowManager = true;
  TPrivateDisplay FScreen;
  QByteArray FDisplay;
  TestChildProcess FProgram;

 private:
  static QRect PlaceFrom(const QByteArray& shell) {
    if (shell.isEmpty()) return QRect(-1, -1, 0, 0);
    QMap<QByteArray, int> v;
    for (const QByteArray& line : shell.split('\n'))
      if (const int eq = line.indexOf('='); eq > 0 && !v.contains(line.left(eq))) v[line.left(eq)] = line.mid(eq + 1).toInt();
    return QRect(v.value("X", -1), v.value("Y", -1), v.value("WIDTH"), v.value("HEIGHT"));
  }
};

}  // namespace startup_test
