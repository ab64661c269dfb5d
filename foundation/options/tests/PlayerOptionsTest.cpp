// The player group's rules with the windows double: corrections written back, the start
// operation, window geometry, key sets, the values written at every start.
#include <sys/resource.h>
#include <cerrno>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionRules.h"
#include "foundation/options/PlayerOptions.h"
#include "foundation/options/tests/OptionLoadTestSupport.h"
#include "platform/win32/CodePage.h"

namespace {

using PlayerOptions = OptionLoadTest;

// Stores values outside the permitted range and checks both the loaded state and the store. The
// play modes 5 and 4 fall back to 0, the video operation 4 becomes 2 and a height of -1 becomes
// 152. The audio operation 3 is valid and stays, so the two operations have different limits.
TEST_P(PlayerOptions, CorrectedValuesAreWrittenBack) {
  StoreInteger(OptionAreaPath(), QStringLiteral("VideoPlayNextMode"), 5);
  StoreInteger(OptionAreaPath(), QStringLiteral("AudioPlayNextMode"), 4);
  StoreInteger(OptionAreaPath(), QStringLiteral("VideoCompOperation"), 4);
  StoreInteger(OptionAreaPath(), QStringLiteral("AudioCompOperation"), 3);
  StoreInteger(IdentityKey(), QStringLiteral("AudioHeight"), -1);
  LoadPlayerOptions(true);
  EXPECT_EQ(Windows->State.FVideoPlayNextMode, 0);
  EXPECT_EQ(Windows->State.FAudioPlayNextMode, 0);
  EXPECT_EQ(Windows->State.FVideoCompOperation, 2);
  EXPECT_EQ(Windows->State.FAudioCompOperation, 3);
  EXPECT_EQ(AudioHeight, 152);
  // Read from the store again, because a correction made only in memory would come back at the
  // next load.
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("VideoPlayNextMode")), 0);
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("AudioPlayNextMode")), 0);
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("VideoCompOperation")), 2);
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("AudioCompOperation")), 3);
  EXPECT_EQ(StoredInteger(IdentityKey(), QStringLiteral("AudioHeight")), 152);
}

// The visualisation plug-in list gets its folder (made absolute), priority and rate together.
TEST_P(PlayerOptions, VisualPluginListIsConfiguredFromItsSettings) {
  // Nothing is stored yet, so these are the defaults, with the relative folder already placed
  // below the program folder.
  LoadPlayerOptions(false);
  EXPECT_EQ(Windows->VisualPluginOptions.Directory, ProgramFolder() + QStringLiteral("PlugIns"));
  EXPECT_EQ(Windows->VisualPluginOptions.ThreadPriority, 3);
  EXPECT_EQ(Windows->VisualPluginOptions.FPS, 20);
  // A relative folder name, which has to be joined to the program folder as the default was.
  StoreString(OptionAreaPath(), QStringLiteral("WinampVisPlugInPath"), QStringLiteral("Visuals"));
  StoreInteger(OptionAreaPath(), QStringLiteral("ThreadPrioty"), 1);
  StoreInteger(OptionAreaPath(), QStringLiteral("VisFPS"), 35);
  LoadPlayerOptions(false);
  EXPECT_EQ(Windows->VisualPluginOptions.Directory, ProgramFolder() + QStringLiteral("Visuals"));
  EXPECT_EQ(Windows->VisualPluginOptions.ThreadPriority, 1);
  EXPECT_EQ(Windows->VisualPluginOptions.FPS, 35);
}

// The start operation posts one message and may name a file or folder for the open dialog. With
// arguments present neither may happen.
TEST_P(PlayerOptions, StartOperationOnlyWithoutArguments) {
  StoreString(IdentityKey(), QStringLiteral("LastFileName"), QStringLiteral("/media/last.mkv"));
  StoreInteger(IdentityKey(), QStringLiteral("LastPosition"), 4321);
  StoreString(OptionAreaPath(), QStringLiteral("InitFolder"), QStringLiteral("/media/films"));
  // Operation 2 passes on the stored position 4321, while 1 and 5 name the same file without it.
  // Operations 3 and 6 use the folder and add the closing slash. Operation 4 resumes the last file
  // only if the old skin mode was 3, and otherwise acts like 0, as does the unknown 9.
  const struct {
    int operation, oldSkinMode;
    const char* message;
    const char* dialog;
  } cases[] = {
      {0, 0, "Post 2134 1 0", ""},
      {1, 0, "Post 2036 0 0", "/media/last.mkv"},
      {2, 0, "Post 2036 1 4321", "/media/last.mkv"},
      {3, 0, "Post 2036 0 0", "/media/films/"},
      {4, 0, "Post 2134 1 0", ""},
      {4, 3, "Post 2036 1 4321", "/media/last.mkv"},
      {5, 0, "Post 2036 100 0", "/media/last.mkv"},
      {6, 0, "Post 2036 100 0", "/media/films/"},
      {9, 0, "Post 2134 1 0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    for (bool arguments : {false, true}) {
      // The old double is destroyed before the new one is built. Assignment alone would build the
      // new one first and run the old destructor after it. A fresh double also starts with an
      // empty call list.
      Windows.reset();
      Windows = std::make_unique<TRecordingOptionWindows>();
      Windows->Arguments = arguments;
      Windows->State.FOldSkinMode = c.oldSkinMode;
      // The stored values outlive the double, so only the operation has to be written again for
      // each case.
      StoreInteger(OptionAreaPath(), QStringLiteral("InitOperation_1"), c.operation);
      LoadPlayerOptions(false);
      EXPECT_EQ(Windows->CallsTo(QStringLiteral("Post")),
                arguments ? QStringList() : QStringList{QString::fromLatin1(c.message)});
      EXPECT_EQ(Windows->OpenDialogFile, arguments ? QString() : QString::fromLatin1(c.dialog));
    }
  }
}

TEST_P(PlayerOptions, WindowComesBackIntoTheWorkArea) {
  StoreInteger(OptionAreaPath(), QStringLiteral("LeftPos"), -3000);
  StoreInteger(OptionAreaPath(), QStringLiteral("TopPos"), 5000);
  LoadPlayerOptions(false);
  // The window is moved just far enough to leave 50 pixels in view. Left -3000 becomes -590 for a
  // width of 640, and top 5000 becomes 990 where the work area ends at 1040.
  EXPECT_EQ(Windows->Bounds, QRect(-640 + 50, 1040 - 50, 640, 400));
  EXPECT_FALSE(Windows->State.FRestoringPosition);
  // Without a stored position the window is centred by its client area.
  Windows.reset();
  Windows = std::make_unique<TRecordingOptionWindows>();
  // The store is the same as before, so the positions have to be deleted to get the case without
  // any.
  InKey(OptionAreaPath(), [] {
    SettingsStore->DeleteValue(QStringLiteral("LeftPos"));
    SettingsStore->DeleteValue(QStringLiteral("TopPos"));
  });
  LoadPlayerOptions(false);
  // The client area of 620 by 360 on a screen of 1920 by 1080 gives 650 and 360. The height used
  // is that of the whole screen and not of the work area.
  EXPECT_EQ(Windows->Bounds.topLeft(), QPoint((1920 - 620) / 2, (1080 - 360) / 2));
}

TEST_P(PlayerOptions, UserRectangleWithUnsetPartsKeepsTheWindowsOwn) {
  InKey(OptionAreaPath(), [] {
    // Start state 3 selects the user rectangle. Only its left edge and height are stored, so 300
    // replaces the 10 of LeftPos, and the height becomes 500.
    SettingsStore->WriteInteger(QStringLiteral("StartWindowState"), 3);
    SettingsStore->WriteInteger(QStringLiteral("LeftPos"), 10);
    SettingsStore->WriteInteger(QStringLiteral("TopPos"), 20);
    SettingsStore->WriteInteger(QStringLiteral("UserDefPosLeft0"), 300);
    SettingsStore->WriteInteger(QStringLiteral("UserDefPosHeight0"), 500);
  });
  (void)LoadInterfaceOptions();
  LoadPlayerOptions(false);
  EXPECT_EQ(Windows->Bounds, QRect(300, 20, 640, 500));  // width and top -100: kept
}

TEST_P(PlayerOptions, SizeFollowsTheStoredRules) {
  LoadPlayerOptions(false);
  // With nothing stored the window gets the default size, and the video size starts at the values
  // checked next.
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("SetWindowSize")), QStringList{QStringLiteral("SetWindowSize 750 630 0")});
  EXPECT_EQ(Windows->State.FVideoOrgWidth, 480);
  EXPECT_EQ(Windows->State.FVideoPixHeight, 270);
  // An audio skin with a stored audio window takes that client size.
  Windows.reset();
  Windows = std::make_unique<TRecordingOptionWindows>();
  // The skin name is set before the load because the load derives the start skin mode 3 from it.
  Windows->State.FUserDefSkinName = QStringLiteral("MyAudioSkin");
  InKey(IdentityKey(), [] {
    SettingsStore->WriteInteger(QStringLiteral("AudioWidth"), 400);
    SettingsStore->WriteInteger(QStringLiteral("AudioHeight"), 120);
  });
  // The stored audio size is applied together with this option, directly as the client size, so
  // SetWindowSize must not be called as well.
  StoreInteger(OptionAreaPath(), QStringLiteral("RestoreAudioPos"), 1);
  LoadPlayerOptions(false);
  EXPECT_EQ(Windows->State.FStartSkinMode, 3);
  EXPECT_EQ(Windows->Client, QSize(400, 120));
  EXPECT_TRUE(Windows->CallsTo(QStringLiteral("SetWindowSize")).isEmpty());
}

// The remote set follows from the key set. An empty name is first replaced by ZuvKey, and ZuvKey
// gives ZuvRemoteKey. For another name the first character is dropped and ZuvRemoteKey is added,
// so XMyKeys gives MyKeysZuvRemoteKey.
TEST_P(PlayerOptions, KeySetNamesTheRemoteSet) {
  const struct {
    const char* stored;
    const char* key;
    const char* remote;
  } cases[] = {{"", "ZuvKey", "ZuvRemoteKey"}, {"ZuvKey", "ZuvKey", "ZuvRemoteKey"}, {"XMyKeys", "XMyKeys", "MyKeysZuvRemoteKey"}};
  for (const auto& c : cases) {
    StoreString(OptionAreaPath(), QStringLiteral("CurrentKeyName"), QString::fromLatin1(c.stored));
    LoadPlayerOptions(true);
    EXPECT_EQ(CurrentKeyName, QString::fromLatin1(c.key));
    EXPECT_EQ(CurrentRemoteKeyName, QString::fromLatin1(c.remote));
  }
}

TEST_P(PlayerOptions, RatioListsAreWrittenAgainWhenOneIsMissing) {
  LoadPlayerOptions(true);
  InKey(OptionAreaPath(), [] {
    // Four doubles of 8 bytes each. The list for Y has five and so takes 40 bytes.
    EXPECT_EQ(SettingsStore->GetDataSize(QStringLiteral("ImageExtXScale")), 32);
    // The two lists belong together by position, so when one is missing both are written again.
    // The changed 5.0 in the list that is still there has to give way to 4.0, or it would be
    // paired with the wrong partner.
    SettingsStore->DeleteValue(QStringLiteral("ImageExtYScale"));
    const double changed[] = {5.0, 4.0, 1.0, 1.0};
    SettingsStore->WriteBinaryData(QStringLiteral("ImageExtXScale"), changed, sizeof changed);
  });
  LoadPlayerOptions(true);
  InKey(OptionAreaPath(), [] {
    double x[4] = {}, y[5] = {};
    EXPECT_EQ(SettingsStore->ReadBinaryData(QStringLiteral("ImageExtXScale"), x, sizeof x), 32);
    EXPECT_EQ(SettingsStore->ReadBinaryData(QStringLiteral("ImageExtYScale"), y, sizeof y), 40);
    EXPECT_EQ(std::vector<double>(x, x + 4), (std::vector<double>{4.0, 16.0, 1.85, 2.35}));
    EXPECT_EQ(std::vector<double>(y, y + 5), (std::vector<double>{3.0, 9.0, 1.0, 1.0, 0.0}));
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("InstallPath")), GetProgramFileName());
  });
}

// A first load fills an empty store with the equaliser presets and the video settings, and a later
// load must not overwrite a value that is present.
TEST_P(PlayerOptions, FirstStartWritesPresetsAndTheStartValues) {
  LoadPlayerOptions(false);
  InKey(IdentityKey() + QStringLiteral("\\EqulizerList"), [] {
    QStringList presets;
    SettingsStore->GetKeyNames(presets);
    EXPECT_EQ(presets.size(), 19);
  });
  EXPECT_EQ(StoredInteger(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"), QStringLiteral("HWAccel")), 4);
  // The same device number that GetDefaultVideoRenderDevice gives in the helper tests.
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("VideoRenderDevice")), 5);
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("VMRRenderType")), 3);
  // A user's choices survive the next start.
  StoreInteger(OptionAreaPath(), QStringLiteral("VMRRenderType"), 1);
  StoreInteger(OptionAreaPath(), QStringLiteral("VideoRenderDevice"), 2);
  // Zero is a real choice here. The load has to test whether the value exists and not whether it
  // is non-zero, or 4 would return.
  StoreInteger(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"), QStringLiteral("HWAccel"), 0);
  LoadPlayerOptions(true);
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("VMRRenderType")), 1);
  EXPECT_EQ(StoredInteger(OptionAreaPath(), QStringLiteral("VideoRenderDevice")), 2);
  EXPECT_EQ(StoredInteger(SettingsRegistryKey + QStringLiteral("LAV\\Video\\HWAccel"), QStringLiteral("HWAccel")), 0);
}

// Loads the same stored values twice, first as a reload and then as a start, so the differences
// come from the argument alone.
TEST_P(PlayerOptions, StartUpOnlyStepsAndActions) {
  // This value belongs to band 3. The reload leaves that band at 0, and the start sets it to -35.
  StoreInteger(OptionAreaPath(), QStringLiteral("EqFreq600"), -35);
  // Name and value are joined in the loaded list, so this becomes 7=Film.
  InKey(IdentityKey() + QStringLiteral("\\WDMChList_Cable"), [] { SettingsStore->WriteString(QStringLiteral("7"), QStringLiteral("Film")); });
  InKey(IdentityKey() + QStringLiteral("\\AutoVisList"), [] {
    // The value names number the list from 0, and the loaded list keeps that order: 4, then 9.
    SettingsStore->WriteInteger(QStringLiteral("0"), 4);
    SettingsStore->WriteInteger(QStringLiteral("1"), 9);
  });
  InKey(OptionAreaPath(), [] {
    SettingsStore->WriteBool(QStringLiteral("ViewPlayList"), true);
    SettingsStore->WriteBool(QStringLiteral("ViewControlBox"), true);
    SettingsStore->WriteInteger(QStringLiteral("FormScaleValue"), 150);
    SettingsStore->WriteInteger(QStringLiteral("MWAlphaValue"), 200);
    SettingsStore->WriteInteger(QStringLiteral("PlayListFontSize"), 12);
  });
  (void)LoadInterfaceOptions();
  LoadPlayerOptions(true);
  EXPECT_TRUE(Windows->State.FWDMChList_Cable.isEmpty());  // start-up mode only
  EXPECT_FLOAT_EQ(EqualizerBands[3], 0.0f);
  EXPECT_TRUE(Windows->CallsTo(QStringLiteral("ShowControlBox")).isEmpty());
  LoadPlayerOptions(false);
  EXPECT_EQ(Windows->State.FWDMChList_Cable, QStringList{QStringLiteral("7=Film")});
  EXPECT_FLOAT_EQ(EqualizerBands[3], -35.0f);
  EXPECT_EQ(AutoVisList, (std::vector<std::int32_t>{4, 9}));
  // The playlist is shown through its menu handler, which has to run once over both loads.
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("PlayListMenuClick")).size(), 1);
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("ShowControlBox")), QStringList{QStringLiteral("ShowControlBox 100")});
  EXPECT_EQ(FormScaleValue, 150);
  EXPECT_TRUE(Windows->Calls.contains(QStringLiteral("SetAlphaBlend main 200")));
  // Only the size was stored, so the font name is the default.
  EXPECT_TRUE(Windows->Calls.contains(QStringLiteral("SetPlayListFont Tahoma 12")));
  EXPECT_TRUE(Windows->State.FKeyIni != nullptr);
  EXPECT_EQ(Windows->BrowseFolder, CaptureFolder);
}

// The number is loaded while AutoCalPersist is off. Once it is on, the stored 6 is ignored and the
// field keeps the 4 from the load before.
TEST_P(PlayerOptions, PersistScreenIsReadOnlyWithoutAutomaticPersistence) {
  StoreInteger(OptionAreaPath(), QStringLiteral("PersistScreen"), 4);
  LoadPlayerOptions(true);
  EXPECT_EQ(Windows->State.FPersistScreen, 4);
  StoreInteger(OptionAreaPath(), QStringLiteral("PersistScreen"), 6);
  StoreInteger(OptionAreaPath(), QStringLiteral("AutoCalPersist"), 1);
  LoadPlayerOptions(true);
  EXPECT_EQ(Windows->State.FPersistScreen, 4);
}

TEST_P(PlayerOptions, PriorityClassOutsideTheTableChangesNothing) {
  errno = 0;
  const int before = getpriority(PRIO_PROCESS, 0);
  // Not in the priority table, so the load must leave the nice value of the process as it was.
  StoreInteger(OptionAreaPath(), QStringLiteral("PlayPriorityClass"), 7);
  LoadPlayerOptions(true);
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
  // The result comes back through the pointer, and the return value says whether the class exists.
  // Class 0 gives the lowest priority, 19, and class 5 gives -10.
  int nice = 99;
  EXPECT_FALSE(PriorityClassNice(-1, &nice));
  EXPECT_TRUE(PriorityClassNice(0, &nice));
  EXPECT_EQ(nice, 19);
  EXPECT_TRUE(PriorityClassNice(5, &nice));
  EXPECT_EQ(nice, -10);  // never a real-time class
}

// Covers what the subtitle load does beyond plain reading: bad numbers fall back, defaults follow
// the code page, and some window state is set.
TEST_P(PlayerOptions, SubtitleGroupRules) {
  InKey(OptionAreaPath(), [] {
    SettingsStore->WriteString(QStringLiteral("CaptionGBlur_1"), QStringLiteral("abc"));
    SettingsStore->WriteInteger(QStringLiteral("CaptionAlign_2"), 3);
    SettingsStore->WriteString(QStringLiteral("CaptionDefLang2"), QStringLiteral("ENCC"));
  });
  // Set before the load to show that loading the subtitles puts the mode back to 0.
  Windows->State.FStereo3DMode = 2;
  const UINT saved = GetDefaultCodePage();
  // Loads once for each code page. With no character set stored, 949 gives 0 and 1252 gives 2, and
  // element 3 shows that the default reaches the end of the array.
  for (UINT codePage : {949u, 1252u}) {
    SetDefaultCodePage(codePage);
    LoadSubtitleOptions();
    EXPECT_EQ(CaptionCharset[3], codePage == 949 ? 0 : 2);
  }
  SetDefaultCodePage(saved);
  EXPECT_DOUBLE_EQ(CaptionGBlur[1], 2.0);
  EXPECT_EQ(CaptionAlign[2], 3);
  EXPECT_EQ(CaptionAlign[1], 1);
  EXPECT_EQ(Windows->State.FStereo3DMode, 0);
  EXPECT_EQ(Windows->State.FCaptionDrawType, 4);
  // The subtitles were loaded twice, so the last recorded call is the one to compare.
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("SetDefaultClass")).last(), QStringLiteral("SetDefaultClass ENCC"));
  // With no language file stored the result is the marker *0; otherwise it is the stored name.
  EXPECT_EQ(LoadInterfaceOptions(), QStringLiteral("*0"));
  StoreString(OptionAreaPath(), QStringLiteral("LanguageIniName"), QStringLiteral("English.lng"));
  EXPECT_EQ(LoadInterfaceOptions(), QStringLiteral("English.lng"));
}

// LoadAllOptions has to read the stored picture values and then apply the video transform once, so
// that the new rotation takes effect.
TEST_P(PlayerOptions, LoadAllRunsTheGroupsAndTheTransform) {
  StoreInteger(OptionAreaPath(), QStringLiteral("DeInterlace"), 5);
  StoreInteger(OptionAreaPath(), QStringLiteral("RotateImage"), 2);
  LoadAllOptions();
  EXPECT_EQ(DeInterlace, 5);
  EXPECT_EQ(RotateImage.load(), 2);
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("LoadVideoTransformOption")).size(), 1);
  EXPECT_TRUE(Windows->CallsTo(QStringLiteral("Post")).isEmpty());  // reload mode: no start operation
}

INSTANTIATE_BACKENDS(PlayerOptions);

}  // namespace
