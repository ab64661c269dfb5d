#pragma once
// A real main window and playlist window in the test process: the program's modules, an
// offscreen application, a settings store of the test's own, and files made by the ffmpeg tool.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include "foundation/language/LocaleLanguage.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Program.h"
#include "capture/WDMSetForm.h"
#include "player/MainForm.h"
#include "subtitles/windows/CaptionEditFps.h"
#include "subtitles/windows/CaptionSearch.h"
#include "subtitles/windows/CaptionSync.h"
#include "player/ProgramModules.h"
#include "player/ui/window/AboutForm.h"
#include "player/ui/window/ColorThemeDialog.h"
#include "player/ui/window/ImageOffsetDialog.h"
#include "player/ui/window/LogoManagerDialog.h"
#include "player/ui/window/PanScanPresetForm.h"
#include "pipeline/diagnostics/AddFilter.h"
#include <QLabel>
#include <QLineEdit>
#include "pipeline/diagnostics/FileErrorInfo.h"
#include "pipeline/diagnostics/FilterMag.h"
#include "pipeline/diagnostics/GraphResultForm.h"
#include "pipeline/diagnostics/PropertyDlg.h"
#include "player/ui/window/ScreenSizeDialog.h"
#include "player/ui/window/NetworkOpenForms.h"
#include "playlist/window/DeleteConfirmForm.h"
#include "playlist/window/DirectGoForm.h"
#include "playlist/window/URLInputForm.h"
#include "player/ui/window/WDMMagForm.h"
#include "controls/dialogs/BrFolder.h"
#include "controls/dialogs/AVReSync.h"
#include "controls/dialogs/AutoSkip.h"
#include "controls/dialogs/EqulizerPreset.h"
#include "controls/dialogs/StrInput.h"
#include "controls/dialogs/PromptShutDown.h"
#include "options/pages/PromptSeamless.h"
#include "platform/shell/PowerOff.h"
#include "platform/vcl/OpenDialog.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/PlayListEditForm.h"
#include "tests/integration/MediaFixtures.h"

class TPlaybackEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!getenv("ZUV_AUDIO_SINK")) setenv("ZUV_AUDIO_SINK", "null", 1);
    static int argc = 1;
    static char name[] = "playback_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
    // The codec library is loaded from the program's folder; the bookmarks, playlists and
    // captures the tests make stay in a folder of their own, not beside the built program.
    SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin"));
    setenv("ZUV_DATA_HOME", (FDir.path() + QStringLiteral("/data")).toUtf8().constData(), 1);
    // The built-in texts, whatever the machine's locale: tests compare them.
    SetUserLocaleLanguage(LangKorean);
    InitialiseProgramModules();
  }
  void TearDown() override {
    FinaliseProgramModules();
    FApp.reset();
  }

 private:
  QTemporaryDir FDir;
  std::unique_ptr<QApplication> FApp;
};

// Pumps the message loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Opens as the window's callers do and waits for the open to be over (its build runs on the
// open's thread while the window goes on with its messages); the open's result. An open that
// waits behind another one answers false at once, as it did before it was queued. atEnd runs as
// the open ends, before what waited for it.
inline bool OpenAndWait(const QString& source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                        std::function<void()> atEnd = {}, int ms = 30000) {
  auto over = std::make_shared<std::optional<bool>>();
  const bool started = MainForm->OpenMovie(source, pp, isloadsami, ForceSeamless, [over, atEnd](bool opened) {
    if (atEnd) atEnd();
    *over = opened;
  });
  if (!started && !*over) return false;
  WaitFor([&] { return over->has_value(); }, ms);
  return over->value_or(false);
}

inline void PumpFor(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
    CreateSettingsStore();
    FOldHandler = SetMessageBoxHandler([this](HWND, const QString& text, const QString& caption, UINT) {
      Boxes << caption + QStringLiteral(": ") + text;
      return IDOK;
    });
    // The start-failure windows count as boxes: their caption and what they show.
    TGraphResultForm::SetModalHandler([this](TGraphResultForm& f) {
      Boxes << f.windowTitle() + QStringLiteral(": ") + f.Label1->text();
      return 2;
    });
    TErrorInfoForm::SetModalHandler([this](TErrorInfoForm& f) {
      Boxes << f.windowTitle() + QStringLiteral(": ") + f.Edit1->text() + u'\r' + f.Edit2->text() + u'\r' + f.Label8->text();
      return 1;
    });
    // Size dialogs answer Cancel unless a test answers them.
    TScreenUDAForm::SetModalHandler([](TScreenUDAForm&) { return 2; });
    TImageOffsetForm::SetModalHandler([](TImageOffsetForm&) { return 2; });
    TAdjColorThemeForm::SetModalHandler([](TAdjColorThemeForm&) { return 2; });
    TLogoMagForm::SetModalHandler([](TLogoMagForm&) { return 2; });
    TAboutForm::SetModalHandler([](TAboutForm&) { return 2; });
    TWDMMagForm::SetModalHandler([](TWDMMagForm&) { return 2; });
    TWDMSetForm::SetModalHandler([this](TWDMSetForm&) {
      ++DeviceWindows;
      return 2;
    });
    TURLInputForm::SetModalHandler([](TURLInputForm&) { return 2; });
    TIEMediaForm::SetModalHandler([](TIEMediaForm&) { return 2; });
    TPropertyPageForm::SetModalHandler([](TPropertyPageForm&) { return 2; });
    TFilterMagForm::SetModalHandler([](TFilterMagForm&) { return 2; });
    TAddFilterForm::SetModalHandler([](TAddFilterForm&) { return 2; });
    TPlayListEditForm::SetModalHandler([](TPlayListEditForm&) { return 2; });
    TDeleteConfirmForm::SetModalHandler([](TDeleteConfirmForm&) { return 2; });
    TDirectGoForm::SetModalHandler([](TDirectGoForm&) { return 2; });
    TPanScanPresetForm::SetModalHandler([](TPanScanPresetForm&) { return 2; });
    TAutoSkipForm::SetModalHandler([](TAutoSkipForm&) { return 1; });
    TAVResyncForm::SetModalHandler([](TAVResyncForm&) { return 1; });
    TEqulizerPresetForm::SetModalHandler([](TEqulizerPresetForm&) { return 2; });
    TPromptSeamlessForm::SetModalHandler([](TPromptSeamlessForm&) { return 2; });
    TPromptShutSystemForm::SetModalHandler([](TPromptShutSystemForm&) { return 2; });
    TCaptionEditFpsForm::SetModalHandler([](TCaptionEditFpsForm&) { return 2; });
    TCaptionSearchForm::SetModalHandler([](TCaptionSearchForm&) { return 2; });
    TCaptionSyncForm::SetModalHandler([](TCaptionSyncForm&) { return 2; });
    SetPowerOffHandler([] { return true; });
    SetInputQueryHandler([](const QString&, const QString&, QString&) { return false; });
    TOpenDialog::SetHandler([](TOpenDialog&) { return false; });
    TBrowseFolderDialog::SetHandler([](TBrowseFolderDialog&) { return false; });
    TSaveDialog::SetHandler([](TSaveDialog&) { return false; });
    MainForm = new TMainForm();
    // Every test starts on an empty default album, whatever the one before stored.
    SettingsStore->DeleteKey(SettingsRegistryKey + QStringLiteral("WideAlbum"));
    {
      TStoreKeyBlock identity(IdentityKeyPath(), false);
      if (identity.Open()) SettingsStore->DeleteValue(QStringLiteral("LastAlbumName"));
    }
    PlayListForm = new TPlayListForm(MainForm);
    MainForm->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    if (MainForm) {
      delete MainForm;
      MainForm = nullptr;
    }
    delete PlayListForm;
    PlayListForm = nullptr;
    SetMessageBoxHandler(FOldHandler);
    TScreenUDAForm::SetModalHandler(nullptr);
    TImageOffsetForm::SetModalHandler(nullptr);
    TAdjColorThemeForm::SetModalHandler(nullptr);
    TLogoMagForm::SetModalHandler(nullptr);
    TAboutForm::SetModalHandler(nullptr);
    TWDMMagForm::SetModalHandler(nullptr);
    TWDMSetForm::SetModalHandler(nullptr);
    TURLInputForm::SetModalHandler(nullptr);
    TIEMediaForm::SetModalHandler(nullptr);
    TPropertyPageForm::SetModalHandler(nullptr);
    TFilterMagForm::SetModalHandler(nullptr);
    TGraphResultForm::SetModalHandler(nullptr);
    TErrorInfoForm::SetModalHandler(nullptr);
    TAddFilterForm::SetModalHandler(nullptr);
    TPlayListEditForm::SetModalHandler(nullptr);
    TDeleteConfirmForm::SetModalHandler(nullptr);
    TDirectGoForm::SetModalHandler(nullptr);
    TPanScanPresetForm::SetModalHandler(nullptr);
    TAutoSkipForm::SetModalHandler(nullptr);
    TAVResyncForm::SetModalHandler(nullptr);
    TEqulizerPresetForm::SetModalHandler(nullptr);
    TPromptSeamlessForm::SetModalHandler(nullptr);
    TPromptShutSystemForm::SetModalHandler(nullptr);
    TCaptionEditFpsForm::SetModalHandler(nullptr);
    TCaptionSearchForm::SetModalHandler(nullptr);
    TCaptionSyncForm::SetModalHandler(nullptr);
    SetPowerOffHandler(nullptr);
    SetInputQueryHandler(nullptr);
    TOpenDialog::SetHandler(nullptr);
    TBrowseFolderDialog::SetHandler(nullptr);
    TSaveDialog::SetHandler(nullptr);
    // Every test starts from the defaults.
    if (SettingsStore && SettingsStore->OpenKey(OptionAreaPathForTests(), false)) {
      QStringList names;
      SettingsStore->GetValueNames(names);
      for (const QString& n : names) SettingsStore->DeleteValue(n);
    }
    if (SettingsStore) SettingsStore->CloseKey();
    LoadDefaults();
  }
  static QString OptionAreaPathForTests() { return SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey; }
  // Stores an option in the option area and in memory.
  void SetOption(const QString& name, int value) {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteInteger(name, value);
    ApplyInMemory(name, value);
  }
  void ApplyInMemory(const QString& name, int value) {
    if (name == QStringLiteral("VideoCompOperation")) MainForm->FVideoCompOperation = value;
    else if (name == QStringLiteral("AutoPlayNextFile")) AutoPlayNextFile = value != 0;
    else if (name == QStringLiteral("UseAutoPlayAudio")) UseAutoPlayAudio = value != 0;
    else if (name == QStringLiteral("SaveFilePosition")) MainForm->FSaveFilePosition = value != 0;
  }
  static void LoadDefaults() {
    AutoPlayNextFile = false;
    UseAutoPlayAudio = true;
    EmptyPlayList = true;
  }
  static QString Fixture(const char* name) {
    QString error;
    const QString path = FixturePath(QString::fromLatin1(name), &error);
    EXPECT_FALSE(path.isEmpty()) << error.toStdString();
    return path;
  }
  // Opens one file as a user would: the playlist holds it and it plays.
  void Play(const QStringList& files) {
    TMyWideStrings list;
    for (const QString& f : files) list.Add(f);
    MainForm->PlayFileList(list, files.front());
  }
  QStringList FilterNames() const {
    std::vector<TGraphFilterName> names;
    GetGraphFilterNames(MainForm->FSession.FMediaGraphBuilder.Get(), names, true);
    QStringList out;
    for (const auto& n : names) out << n.name;
    return out;
  }
  bool Running() const { return MainForm->IsPlayPauseMedia() && !MainForm->FSession.IsPausedMedia(); }

  // The text of the last on-screen message (empty when none).
  QString LastMessage() const {
    for (auto it = MainForm->ReceivedCalls.crbegin(); it != MainForm->ReceivedCalls.crend(); ++it)
      if (it->startsWith(QStringLiteral("Message "))) return it->mid(8);
    return QString();
  }
  // An option-area value as stored (def when missing).
  static int Stored(const char* name, int def = -12345) {
    TOptionAreaKey key;
    return key.Open() ? key.Integer(QString::fromLatin1(name), def) : def;
  }
  static bool StoredBool(const char* name) {
    TOptionAreaKey key;
    return key.Open() && key.Bool(QString::fromLatin1(name), false);
  }

  QStringList Boxes;
  int DeviceWindows = 0;  // the capture device window shown (and cancelled)

 private:
  TMessageBoxHandler FOldHandler;
};
