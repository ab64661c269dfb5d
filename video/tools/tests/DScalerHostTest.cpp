// The DScaler plug-in host with two plug-ins of our own: loading and settings, the run over a
// packed picture, the settings controls, the folder rule, and a reload while pictures run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>
#include "platform/win32/Library.h"
#include "video/tools/DScalerHost.h"

namespace {

// The macro is a string literal joined to the path at compile time; the tests copy the built
// plug-ins from here.
const QString kBuilt = QStringLiteral(ZUV_BINARY_DIR "/tests/dscaler/");

// Gives each test a temporary folder of its own, into which it copies the plug-ins it needs. The
// host's plug-in list is shared by the whole process, so it is emptied after each test.
class DScalerHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // The loader refuses a folder that others can write to, so the permissions are set explicitly
    // and do not depend on the system's defaults.
    QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Runs before FDir is destroyed, so the plug-ins are freed while their files still exist.
  void TearDown() override { FreeDScalerPlugins(); }
  QString Folder() const { return FDir.path() + u'/'; }
  // A failed ASSERT in a helper marks the test as failed but leaves just the helper; the test's
  // own body goes on.
  void Copy(const QString& built, const QString& as) { ASSERT_TRUE(QFile::copy(kBuilt + built, Folder() + as)); }
  void Ini(const QByteArray& text) {
    QFile f(Folder() + QStringLiteral("DScaler.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  template <class T>
  T* Export(int index, const char* name) {
    // T may be a variable's type or a function's. The pointer leads into the loaded module, so it
    // must be fetched again after a reload.
    return reinterpret_cast<T*>(GetProcAddress(HMODULE(DScalerPluginAt(index)->Module), name));
  }
  QTemporaryDir FDir;
};

// A packed 4:2:2 picture of width x height with rows pitch pixels apart; luma from f(x, y).
std::vector<std::uint8_t> picture(int width, int pitch, int height, int (*f)(int, int)) {
  // Two bytes a pixel and 20 spare rows: 16 x 8 with pitch 16 takes 16 * 28 * 2 = 896 bytes.
  // Everything starts at 128, which is neutral chroma; the loop then sets just the even bytes, the
  // luma.
  std::vector<std::uint8_t> b(std::size_t(pitch) * (height + 20) * 2, 128);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b[std::size_t(y * pitch + x) * 2] = std::uint8_t(f(x, y));
  return b;
}
// Uses the same offset as picture: with pitch 32, the pixel (3, 4) lies at byte (4 * 32 + 3) * 2 =
// 262.
int luma(const std::vector<std::uint8_t>& b, int pitch, int x, int y) { return b[std::size_t(y * pitch + x) * 2]; }

TEST_F(DScalerHost, AFolderWithoutPlugInsGivesAnEmptyList) {
  LoadDScalerPlugins(Folder(), 0);
  EXPECT_EQ(DScalerPluginCount(), 0);
  // The output is filled with 7, so that any write to it would show.
  auto in = picture(16, 16, 8, [](int x, int) { return x; }), out = std::vector<std::uint8_t>(in.size(), 7);
  const auto before = in;
  ProcessDScalerPlugins(in.data(), out.data(), 16, 16, 8);
  EXPECT_EQ(in, before);
  EXPECT_EQ(out, std::vector<std::uint8_t>(in.size(), 7));
}

TEST_F(DScalerHost, SettingsComeFromTheIniWithTheirDefaults) {
  Copy(QStringLiteral("FLT_ZuvTestInvert.so"), QStringLiteral("FLT_ZuvTestInvert.so"));
  Copy(QStringLiteral("DI_ZuvTestBob.so"), QStringLiteral("DI_ZuvTestBob.so"));
  // Mode missing takes its default; Amount below its minimum too; Strong above its maximum stays.
  Ini("[ZuvTestInvert]\nAmount=3\nStrong=7\nEnabled=1\n");
  // The path is given without a final slash here, while the other tests pass one, so both forms
  // are covered.
  LoadDScalerPlugins(FDir.path(), 0x20);
  // The filter is listed before the deinterlacer, although its file name sorts after it.
  ASSERT_EQ(DScalerPluginNames(), (QStringList{QStringLiteral("Zuv Test Invert"), QStringLiteral("Zuv Test Bob")}));
  TDScalerFilter* f = DScalerPluginAt(0);
  ASSERT_TRUE(f->FILTER_METHOD3);
  EXPECT_EQ(f->di.Version, 400);
  EXPECT_EQ(f->di.CpuFeatureFlags, 0x20);
  EXPECT_EQ(f->FILTER_METHOD3->bActive, 1);
  EXPECT_EQ(*Export<std::int32_t>(0, "ZuvTestStarts"), 1);
  const TDScalerSetting* s = f->FILTER_METHOD3->pSettings;
  EXPECT_EQ(*s[0].pValue, 1);
  // Strong, kept at the 7 from the ini.
  EXPECT_EQ(*s[1].pValue, 7);
  EXPECT_EQ(*s[2].pValue, 1);
  EXPECT_EQ(*s[3].pValue, 50);
  // The saved value follows the default that was put in, not the 3 read from the ini.
  EXPECT_EQ(s[3].LastSavedValue, 50);
  EXPECT_TRUE(DScalerPluginAt(1)->DEINTERLACE_METHOD);
}

TEST_F(DScalerHost, EnabledPlugInsRunInOrderAndTheResultEndsInTheOutput) {
  // One plug-in under two file names gives two list entries, which can be switched on separately.
  Copy(QStringLiteral("FLT_ZuvTestInvert.so"), QStringLiteral("FLT_A.so"));
  Copy(QStringLiteral("FLT_ZuvTestInvert.so"), QStringLiteral("FLT_B.so"));
  Copy(QStringLiteral("DI_ZuvTestBob.so"), QStringLiteral("DI_ZuvTestBob.so"));
  LoadDScalerPlugins(Folder(), 0);
  ASSERT_EQ(DScalerPluginCount(), 3);
  const int w = 24, pitch = 32, h = 10;
  // The highest luma is 10 * 9 + 23 = 113, so nothing overflows a byte. The sizes are repeated as
  // numbers because picture takes a plain function pointer, and a lambda with captures does not
  // convert to one.
  auto make = [] { return picture(24, 32, 10, [](int x, int y) { return 10 * y + x; }); };
  // One filter: the negative of the luma.
  SetDScalerPluginUse(0, true);
  EXPECT_TRUE(DScalerFilterInUse());
  auto in = make(), out = std::vector<std::uint8_t>(in.size(), 0);
  ProcessDScalerPlugins(in.data(), out.data(), w, pitch, h);
  // The source luma at (3, 4) is 10 * 4 + 3 = 43, so the negative is 212.
  EXPECT_EQ(luma(out, pitch, 3, 4), 255 - 43);
  // Two filters, then the deinterlacer: each works on what the one before made, and the
  // half-height field is doubled to the full height.
  SetDScalerPluginUse(1, true);
  SetDScalerPluginUse(2, true);
  in = make(), out.assign(in.size(), 0);
  ProcessDScalerPlugins(in.data(), out.data(), w, pitch, h);
  // The two negatives cancel out, which leaves the deinterlacer's effect: odd rows repeat the even
  // row above them. Row 5 is expected to hold 5 & ~1 = 4, that is 40 + x.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(luma(out, pitch, x, y), 10 * (y & ~1) + x) << x << "," << y;
  EXPECT_EQ(*Export<std::int32_t>(2, "ZuvTestLastFlags"), 2);  // the first deinterlaced picture: an even field
  in = make();
  ProcessDScalerPlugins(in.data(), out.data(), w, pitch, h);
  // The flag changes from 2 to 1 on the second picture, so the host has to remember the field
  // between calls.
  EXPECT_EQ(*Export<std::int32_t>(2, "ZuvTestLastFlags"), 1);
}

TEST_F(DScalerHost, OnlyFoldersAndFilesNobodyElseCanWriteAreLoaded) {
  Copy(QStringLiteral("FLT_ZuvTestInvert.so"), QStringLiteral("FLT_ZuvTestInvert.so"));
  // First case: the folder is writable by others while the file is not changed.
  QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
                                         QFile::ReadOther | QFile::ExeOther);
  LoadDScalerPlugins(Folder(), 0);
  EXPECT_EQ(DScalerPluginCount(), 0);
  QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Second case: the folder is private again, and now the file itself is writable by others.
  QFile::setPermissions(Folder() + QStringLiteral("FLT_ZuvTestInvert.so"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther);
  LoadDScalerPlugins(Folder(), 0);
  EXPECT_EQ(DScalerPluginCount(), 0);
  QFile::setPermissions(Folder() + QStringLiteral("FLT_ZuvTestInvert.so"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // With both private the same file loads, which shows that the permissions alone caused the two
  // refusals.
  LoadDScalerPlugins(Folder(), 0);
  EXPECT_EQ(DScalerPluginCount(), 1);
}

TEST_F(DScalerHost, SettingsControlsFollowTheSettingKinds) {
  // Must be set before the QApplication is created, which reads it. It lets the test run without a
  // display, and a platform already chosen is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
  (void)app;
  Copy(QStringLiteral("FLT_ZuvTestInvert.so"), QStringLiteral("FLT_ZuvTestInvert.so"));
  Copy(QStringLiteral("DI_ZuvTestBob.so"), QStringLiteral("DI_ZuvTestBob.so"));
  // A value above 999, so that the label's thousands separator can be checked.
  Ini("[ZuvTestInvert]\nAmount=1200\n");
  LoadDScalerPlugins(Folder(), 0);
  QScrollArea box;
  box.resize(400, 300);
  CreateDScalerSettingControls(0, &box);
  QWidget* c = box.widget();
  ASSERT_TRUE(c);
  // Two check boxes, a combo box, a slider and a line edit make five controls, matching the five
  // Default buttons counted below.
  EXPECT_EQ(c->findChildren<QCheckBox*>().size(), 2);
  EXPECT_EQ(c->findChildren<QComboBox*>().size(), 1);
  EXPECT_EQ(c->findChildren<QSlider*>().size(), 1);
  EXPECT_EQ(c->findChildren<QLineEdit*>().size(), 1);
  EXPECT_EQ(c->findChildren<QPushButton*>().size(), 5);  // a Default button each, no Show UI for a filter
  auto* combo = c->findChild<QComboBox*>();
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentIndex(), 1);
  auto* slider = c->findChild<QSlider*>();
  auto* label = c->findChild<QLabel*>(QStringLiteral("DScalerLabel3"));
  EXPECT_EQ(label->text(), QStringLiteral("Amount : 1,200"));
  EXPECT_EQ(slider->singleStep(), 5);
  EXPECT_EQ(slider->pageStep(), 50);
  const int before = *Export<std::int32_t>(0, "ZuvTestChanges");
  slider->setValue(1500);
  // Here T is a function type: Export returns the function, which is called at once and gives the
  // address of the setting's value.
  EXPECT_EQ(*Export<intptr_t* ()>(0, "ZuvTestSliderValue")(), 1500);
  // Checks just that the plug-in was told of a change, not how many times.
  EXPECT_GT(*Export<std::int32_t>(0, "ZuvTestChanges"), before);
  c->findChild<QPushButton*>(QStringLiteral("DScalerDefault3"))->click();
  EXPECT_EQ(slider->value(), 50);
  EXPECT_EQ(label->text(), QStringLiteral("Amount : 50"));
  combo->setCurrentIndex(2);
  EXPECT_EQ(*Export<intptr_t* ()>(0, "ZuvTestItemValue")(), 2);
  // The deinterlacer offers its own window.
  CreateDScalerSettingControls(1, &box);
  // Looked up through box.widget() again and not through c, because the call has filled the box
  // anew for the other plug-in.
  auto* show = box.widget()->findChild<QPushButton*>(QStringLiteral("DScalerShowUI"));
  ASSERT_TRUE(show);
  show->click();
  EXPECT_EQ(*Export<std::int32_t>(1, "ZuvTestShowUI"), 1);
  // An index outside the list leaves an empty box.
  CreateDScalerSettingControls(5, &box);
  EXPECT_TRUE(box.widget()->children().isEmpty());
}

TEST_F(DScalerHost, AReloadWaitsForThePictureInProgress) {
  Copy(QStringLiteral("FLT_ZuvTestInvert.so"), QStringLiteral("FLT_ZuvTestInvert.so"));
  LoadDScalerPlugins(Folder(), 0);
  SetDScalerPluginUse(0, true);
  // Atomic because this thread sets it while the streaming thread reads it.
  std::atomic<bool> stop{false};
  std::thread streaming([&] {
    auto in = picture(64, 64, 32, [](int x, int) { return x; }), out = in;
    while (!stop) ProcessDScalerPlugins(in.data(), out.data(), 64, 64, 32);
  });
  // The plug-in is switched on again after every reload, so that the streaming thread has work for
  // the next one to collide with. The real check is that the loop ends without a crash or a
  // deadlock.
  for (int i = 0; i < 20; ++i) {
    LoadDScalerPlugins(Folder(), 0);
    SetDScalerPluginUse(0, true);
  }
  stop = true;
  // Joined before TearDown frees the plug-ins; a std::thread destroyed while still joinable would
  // also end the program.
  streaming.join();
  EXPECT_EQ(DScalerPluginCount(), 1);
}

}  // namespace
