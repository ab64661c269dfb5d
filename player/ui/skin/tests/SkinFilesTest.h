#pragma once
// The fixture of the tests that load skins made by the test: a program folder of their own with
// its "Skins" folder, and a real main window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/Program.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "tools/common/StoredZip.h"

// Skins made by the test live in a program folder of their own.
class SkinFilesTest : public PlaybackTest {
 protected:
  void SetUp() override {
    FOldFolder = GetProgramFolder();
    ASSERT_TRUE(FProgram.isValid());
    SetProgramFolder(FProgram.path() + u'/');
    QDir().mkpath(Skins());
    PlaybackTest::SetUp();
  }
  void TearDown() override {
    PlaybackTest::TearDown();
    SetProgramFolder(FOldFolder);
  }
  QString Skins() const { return FProgram.path() + QStringLiteral("/Skins"); }
  void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void Package(const QString& name, const std::vector<std::pair<QByteArray, QByteArray>>& files) {
    Write(Skins() + u'/' + name, Zip(files));
  }
  // A 400 x 300 window wearing the skin of two bars, a thin side panel and a group panel.
  void LoadBarsSkin();
  // A video playing with the auto-hide layout.
  void PlayInTheAutoHideLayout() {
    // The codec library is loaded from the program's folder.
    ASSERT_TRUE(QFile::link(QStringLiteral(ZUV_BINARY_DIR "/bin/libcodec.so"), FProgram.path() + QStringLiteral("/libcodec.so")));
    ControlMenuType = 1;
    Play({Fixture("h264-aac.mp4")});
    ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  }
  QString Read(const QString& skin, const QString& file, bool noError = false) {
    TMemoryStream* s = MainForm->GetSkinStream(skin, file, noError, false);
    if (!s) return QStringLiteral("<nil>");
    QByteArray bytes(qsizetype(s->GetSize()), 0);
    s->Read(bytes.data(), std::int32_t(bytes.size()));
    return QString::fromLatin1(bytes);
  }
  QTemporaryDir FProgram;
  QString FOldFolder;
};
