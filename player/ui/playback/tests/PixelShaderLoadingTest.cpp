// The pixel shaders the main window loads from the "Shader" folder into the playing medium's
// presenter: single files and combinations, the profile each file names, and the menu's items.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "platform/win32/Program.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "video/presenters/Allocator9.h"

namespace {

// Plays a small video in the main window and checks which slots of the presenter's FpPixelShader
// chain are filled after shaders are loaded by combination, by file name or by a menu click. Write
// puts shader files into the program's Shader folder and notes them in FFiles, which TearDown
// empties from the disk again. The presenter belongs to the playing session, so PlayWithPresenter
// has to run before a slot can be looked at. Where the shader compiler gives nothing, the slot
// checks are skipped rather than failed. The last tests cover the refusal without this presenter,
// the editor window and the stereo view chosen at the start.
const char* kInvert = "sampler s0 : register(s0);\n"
                      "float4 main(float2 tex : TEXCOORD0) : COLOR { return 1 - tex2D(s0, tex); }\n";

// Shader files with names of this test only, taken away again at the end (with the folder when
// nothing else is in it).
class PixelShaderLoadingTest : public PlaybackTest {
 protected:
  void TearDown() override {
    // The files go first because rmdir removes only an empty folder; one that holds other shaders
    // stays.
    for (const QString& f : FFiles) QFile::remove(f);
    // The folder goes too when the test made it: the built program would list it.
    QDir().rmdir(GetProgramFolder() + QStringLiteral("Shader"));
    PlaybackTest::TearDown();
  }
  // Returns the bare name, not the path, since that is the form the loader, the combination list
  // and the menu hints use. The file is closed as f goes out of scope, so its text is on disk
  // before a caller loads it.
  QString Write(const QString& name, const QByteArray& text) {
    QDir().mkpath(GetProgramFolder() + QStringLiteral("Shader"));
    const QString path = GetProgramFolder() + QStringLiteral("Shader/") + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    FFiles << path;
    return name;
  }
  // Null means either that playback did not start within 15 s or that the session's allocator is
  // of another class, so callers assert on it before use.
  TAllocator9* PlayWithPresenter() {
    Play({Fixture("h264-aac.mp4")});
    if (!WaitFor([&] { return Running(); }, 15000)) return nullptr;
    return dynamic_cast<TAllocator9*>(MainForm->FSession.GetVMRAllocator());
  }
  QStringList FFiles;
};

}  // namespace

TEST_F(PixelShaderLoadingTest, FilesAndCombinationsReachThePresenterSlotBySlot) {
  TAllocator9* presenter = PlayWithPresenter();
  ASSERT_NE(presenter, nullptr);
  EXPECT_EQ(presenter->FRenderType, 3);
  // Compiling straight into slot 0 is the probe: any answer but "OK!" skips the rest, as the slots
  // below could not fill.
  if (MainForm->ApplyShader(0, QString::fromLatin1(kInvert), QStringLiteral("ps_2_0")) != QStringLiteral("OK!"))
    GTEST_SKIP() << "no OpenGL for pixel shaders";

  const QString a = Write(QStringLiteral("zuvtest-a.txt"), QByteArray("// a=ps_2_0\n") + kInvert);
  const QString b = Write(QStringLiteral("zuvtest-b.txt"), kInvert);
  // A missing file keeps its slot empty; the slots after it stay where they are.
  MainForm->FCombinePixelShader = a + QStringLiteral("\nzuvtest-missing.txt\n") + b;
  // This marker in place of a file name makes the loader take the names, one a line, from
  // FCombinePixelShader.
  MainForm->FCurrentPixelShader = QStringLiteral("_*ShaderCombine*_");
  MainForm->LoadPixelShader(MainForm->FCurrentPixelShader, false);
  ASSERT_EQ(presenter->FpPixelShader.size(), 3u);
  EXPECT_TRUE(presenter->FpPixelShader[0] && !presenter->FpPixelShader[1] && presenter->FpPixelShader[2]);

  // A profile named once holds for the files after it: here one the compiler refuses.
  const QString bad = Write(QStringLiteral("zuvtest-bad.txt"), QByteArray("// bad=ps_9_9\n") + kInvert);
  // The second file names no profile and so inherits ps_9_9: both slots stay empty, where a
  // profile reset for each file would have filled slot 1.
  MainForm->FCombinePixelShader = bad + u'\n' + b;
  MainForm->LoadPixelShader(MainForm->FCurrentPixelShader, false);
  ASSERT_EQ(presenter->FpPixelShader.size(), 2u);
  EXPECT_FALSE(presenter->FpPixelShader[0]);
  EXPECT_FALSE(presenter->FpPixelShader[1]);

  // One file without a profile line compiles as ps_2_0, alone in the chain.
  MainForm->LoadPixelShader(b, false);
  // The refused profile of the combination before does not carry over to this load.
  ASSERT_EQ(presenter->FpPixelShader.size(), 1u);
  EXPECT_TRUE(presenter->FpPixelShader[0]);
}

TEST_F(PixelShaderLoadingTest, TheMenuNamesFilesAndTheOffItemClearsTheChain) {
  // The file must exist before RebuildMenus, which makes an item for it.
  const QString b = Write(QStringLiteral("zuvtest-menu.txt"), kInvert);
  TAllocator9* presenter = PlayWithPresenter();
  ASSERT_NE(presenter, nullptr);
  MainForm->RebuildMenus();
  TMenuItem* shaders = MainForm->MenuItem(QStringLiteral("VMR9PixelShaderMenu"));
  ASSERT_NE(shaders, nullptr);
  TMenuItem* file = nullptr;
  TMenuItem* off = nullptr;
  for (int i = 0; i < shaders->Count(); ++i) {
    TMenuItem* item = shaders->Items(i);
    if (item->Hint == b) file = item;
    if (item->Name.startsWith(QStringLiteral("_ShaderListMenu")) && item->Tag == 0) off = item;
  }
  ASSERT_NE(file, nullptr) << "the item's hint is the file name";
  EXPECT_EQ(file->Caption, b);
  ASSERT_NE(off, nullptr);
  file->Click();
  EXPECT_EQ(MainForm->FCurrentPixelShader, b);
  // Noted before the off item empties the chain; the skip waits until the end so that the menu
  // checks run without a compiler too.
  const bool compiled = presenter->FpPixelShader.size() == 1 && presenter->FpPixelShader[0];
  off->Click();
  EXPECT_TRUE(MainForm->FCurrentPixelShader.isEmpty());
  EXPECT_TRUE(presenter->FpPixelShader.empty() || !presenter->FpPixelShader[0]);
  if (!compiled) GTEST_SKIP() << "no OpenGL for pixel shaders";
}

TEST_F(PixelShaderLoadingTest, WithoutTheRenderlessPresenterShadersAreRefused) {
  // The option has to be set before Play, which picks the renderer.
  SetOption(QStringLiteral("VideoRenderDevice"), 3);
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(MainForm->ApplyShader(0, QString::fromLatin1(kInvert), QStringLiteral("ps_2_0")),
            QStringLiteral("Not in the VMR9 Renderless/3D Texture mode!!"));
}

TEST_F(PixelShaderLoadingTest, TheEditorIsOneWindow) {
  MainForm->VMR92D3DOnly1Click(nullptr);
  MainForm->VMR92D3DOnly1Click(nullptr);
  const auto editors = MainForm->findChildren<QWidget*>(QStringLiteral("ShaderEditorForm"));
  ASSERT_EQ(editors.size(), 1);
  EXPECT_TRUE(editors.front()->isVisible());
  editors.front()->close();
  // A closed editor is deleted by a posted event; no event loop runs here to deliver it, so
  // without this call the form would still be found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(MainForm->findChildren<QWidget*>(QStringLiteral("ShaderEditorForm")).isEmpty());
}

TEST_F(PixelShaderLoadingTest, StereoDetectionAtTheStartSwitchesASideBySideFileToItsView) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sbs.mp4"));
  QProcess ffmpeg;
  // Two copies of a 320x240 picture side by side make a 640x240 frame with equal halves.
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         QStringLiteral("testsrc2=s=320x240:d=4"), QStringLiteral("-filter_complex"),
                                         QStringLiteral("[0]split[a][b];[a][b]hstack"), QStringLiteral("-c:v"),
                                         QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), file});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
  // Set before Play, since detection happens as the file starts; the mode starts at 0 so that the
  // 1 below can only come from it.
  MainForm->FStartDetect3D = true;
  MainForm->FSession.Stereo3DViewMode = 0;
  Play({file});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(MainForm->FSession.Stereo3DViewMode, 1);
  auto* presenter = dynamic_cast<TAllocator9*>(MainForm->FSession.GetVMRAllocator());
  ASSERT_NE(presenter, nullptr);
  EXPECT_EQ(presenter->FS3DTextureMode, 1);
  MainForm->FStartDetect3D = false;
  MainForm->FSession.Stereo3DViewMode = 0;
}
