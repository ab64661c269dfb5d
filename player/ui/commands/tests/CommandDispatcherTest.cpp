// Every command id of the vocabulary through the dispatcher of a real main window, with the menu
// shown by a recorder and the menu items' handlers replaced by recorders.
#include <QHash>
#include <functional>
#include "foundation/commands/ZuvConst.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

// Runs skin command ids through ProcessSkinButtionMsg and checks which menu pops up or which item
// is clicked. The fixture installs a recording menu presenter and replaces the click handlers in
// the main menu, so popups and clicks write to one log and the real handlers do not run. Run
// empties that log, sends one id and returns what was written, which the first test compares with
// the table built from Routes. The later tests look at what a command changes instead: caption
// options, play modes and the choice between two rotation items.
class TPopupRecorder : public IMenuPresenter {
 public:
  // A menu is known by its first item's name, and an empty menu logs a bare "pop:". The null
  // result hands no item back, so a popup alone adds no click to the log.
  TMenuItem* Run(TPopupMenu& menu, QPoint) override {
    log << QStringLiteral("pop:") + (menu.Items.Count() ? menu.Items.Items(0)->Name : QString());
    return nullptr;
  }
  QStringList log;
};

// Visits depth first, each item before its children. The menu passed in is not visited itself.
void Walk(TMenuItem& menu, const std::function<void(TMenuItem&)>& visit) {
  for (int i = 0; i < menu.Count(); ++i) {
    visit(*menu.Items(i));
    Walk(*menu.Items(i), visit);
  }
}

// What each routed id shows or clicks: "pop:<first item of the menu shown>" or the clicked item's
// name; runs of consecutive ids as "first=a b c".
const char* const Routes[] = {
    "6=pop:FileOpenMenu pop:N252 CloseMenu pop:WDMTunerSetMenu pop:N261 pop:N174 pop:MonDeskARDiffMenu "
    "pop:PanScanPresetMenu pop:N36 pop:CaptionLangMenu pop:N121 pop:VideoReSizeMenu pop:N135 pop:N300 pop:N129 "
    "pop:AdvPlayInfoMenu - - pop:N20",
    "25=FileOpenMenu URLOpenMenu FolderOpenMenu IEOpenMenu RecentOpenMenu ReOpenMenu WDMOpenMenu DVDDeviceMenu "
    "DVDFileMenu VCDOpenMenu N252 N253 WDMTunerSetMenu WDMTunerMagMenu N25 N26 N27 N28 N219 N220 "
    "WDMChannelDirectMenu WDMAntenaMenu WDMCableMenu pop:N1 - - - ChapterP1 ChapterN1 R1 R2 N35 N199 N200 N201 N202 "
    "CC1 N1x1 N1x2 N1x3 N1x4 N1xF1 N1xF2 N1xF3 N1xF4 N174 N175 N176 N54 N43TV1 N169WideTV1 N255 N71 N72",
    "80=N63 N64 N66 N67 N69 N70 N269 N259 N260 N271 N272 N274 N273 N275 N276 N277 N278 AdvVideoOffsetMenu "
    "N36 N37 N250 N39 N40 N510 N511 N42 N43 N44 N45 N1010 N1011 N125 N126 N47 N48 N301 N50 N51 N52 N281 N282 N283 "
    "pop:N1014 pop:N418 N78 N79 N80 N051 N052 N210 N211 pop:N417 N82 N84 N83 pop:N85 pop:N376 "
    "N218 N512 N1510 N1511 N2010 N251 N302 N101 N102 N92 N93 N94 N96 N95 Fade1 N97 N98 N99 N91 N216 N103 N104 N213",
    "300=N136 N135 N137 N139 N140 N142 - N145 N146 N147 N148 N149 N279",
    "331=N50 N52 N3D3 N3D1 N3D2 N157 N13 mnGIF AVI4 N158 N159 N160 N181 N123 N182 N127 N162 N266",
    "352=N131 N133 N90 N171 N172", "359=ConfigMenu PlayListMenu ControlBoxMenu AdvancedMenu PlayInfoMenu HelpMenu AboutMenu",
    "367=N20 OSC1 N21 N287", "386=VMR1", "400=pop:PlayListMenu", "560=FileInfoMenu", "565=pop:N328", "570=N2833",
    "4123=TVOutOpenMenu", "4127=WDMBaseOpenMenu", "4178=N307", "4196=N1106", "4352=N214",
    "4353=N121 N120 N193 N107 N117 N195 N196 N197 N198 N119 N128 N114 N113 N118", "4399=WDMRecentChannelMenu",
    "4402=pop:N374", "4440=N22 N154", "4448=Crystality1", "4450=N464", "4683=N18511", "4720=pop:N422 - - -",
    "4736=pop:N31 N467 N31 WDMAnalogOpenMenu WDMHDTVOpenMenu", "4742=pop:N267 N388 N389 N390",
    "5008=N431 Freeverb1 N375 N616 N636 N3D4 Warsharpen1 AddNoise1 N323 pop:VMR92D3DOnly1 pop:N164 N629 N631 N632 "
    "N633 N634",
    "5120=N635 N609 N611 N612 N613 N614 N615 pop:N529", "8262=N73 N74 N75 N56 N57 N58 N59 N60 N61 N62",
    "8273=N1101 N1102 N1103 N1104 N1105", "8324=N86 N87 N88", "8449=N109 N110 N111 N112 N194 N203 N116 N12",
    "8463=pop:N108 N108", "8498=Freq1 imeDomain1 DirectXDMO1", "8504=N150", "8521=N426", "8550=DesktopMenu",
    "8762=N309 rueBass1 rebleEhancer1", "8779=N23511", "8806=N316", "12364=N65", "12410=N19 N221 N222 N223",
    "12424=pop:N375 N105", "12428=N232", "12442=N168 N217 N295 AVI2", "12553=N164 N165 N166 N180 N170 N636 N205 N204 N163 "
    "N207 N76 N169 N208 N178",
    "12567=pop:N600 pop:N620 N600 N601 N602 N603 N604 N605 N606 N607 N608 N620 N621 N622 N623 N624 N625 N626 N627 N628",
    "12627=N300 N471 N508", "12875=N324", "13072=N155", "13312=N114 N113", "13328=N115", "28749=ScreenMinSizeMenu",
    "28750=N129 N129", "28769=N36 N36", "77949=N19", "5016=N323",
    "2294016=-", "2294272=WidiClone", "2294528=WidiExtended", "2294784=WidiONOFF", "2295040=WidiScreenCorrection",
    "2295296=WidiExtendedScreenChg",
    "2359552=N307", "2359808=N307", "2360064=N307",
    // Direct ones that end in the menu.
    "2=pop:MenuItem1", "566=N329", "4439=pop:N252", "4741=WDMBaseOpenMenu", "5128=N530", "12673=mi_mb_homepage",
    "13329=N902 N1801 N2701 N3601", "2363393=VR360_ViewMode_01",
    // The playlist window's sort and menu buttons pop up its menus.
    "404=pop:N521", "413=pop:PLClose1",
};

// Expands each run by counting up from its first id. "300=N136 N135 N137 N139 N140 N142 - N145"
// gives 300 to 305 their items, 306 an empty string and 307 N145. A dash therefore uses up an id,
// and dropping one would shift the rest of its run. Where two entries cover one id the later wins:
// 5016 is both the ninth name of the 5008 run and an entry of its own, with the same item.
QHash<int, QString> ExpectedRoutes() {
  QHash<int, QString> table;
  for (const char* entry : Routes) {
    const QString text = QString::fromLatin1(entry);
    const int eq = text.indexOf(u'=');
    int id = text.left(eq).toInt();
    for (const QString& what : text.mid(eq + 1).split(u' ', Qt::SkipEmptyParts)) table[id++] = what == u"-" ? QString() : what;
  }
  return table;
}

class CommandDispatcherTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so it has to be asked for
    // here before the window is used.
    if (IsSkipped()) return;
    SetMenuPresenter(&Presenter);
    Walk(MainForm->FMenus->MainMenu.Items, [this](TMenuItem& item) {
      // Only items that already have a handler get a recorder. An item without one stays that way,
      // so a route to it leaves the log empty and fails the comparison.
      if (item.OnClick) item.OnClick = [this](TMenuItem* sender) { Presenter.log << sender->Name; };
    });
  }
  void TearDown() override {
    // The presenter is a member of this fixture and dies with it, so the global pointer to it is
    // cleared first.
    SetMenuPresenter(nullptr);
    PlaybackTest::TearDown();
  }
  // Entries are joined with commas, so an id that pops up a menu and also clicks an item gives
  // "pop:X,Y" and does not match a single expected name.
  QString Run(int id) {
    Presenter.log.clear();
    MainForm->ProcessSkinButtionMsg(id, 0, nullptr);
    return Presenter.log.join(u',');
  }
  TPopupRecorder Presenter;
};

}  // namespace

TEST_F(CommandDispatcherTest, EveryIdOfTheVocabularyReachesItsItem) {
  const QHash<int, QString> expected = ExpectedRoutes();
  // Ids that act directly without the menu, or do nothing but the frame steps.
  const QSet<int> silent = {3, 4, 5, 357, 366, 568, 569, 576, 577, 578, 579, 658, 670, 671, 1172, 4405, 4406,
                            4407, 4408, 4437, 4438, 4465, 4677, 4933, 4752, 8561, 12359, 12587, 12657, 12674, 12675,
                            12676, 2361088, 2361344, 2360320, 2360576, 2361600, 2361617, 2361634, 7340034, 7340035};
  // Several names can share an id. The id is run once, under the first name the command table
  // gives.
  QSet<int> seen;
  for (const TCommandName& entry : CommandTable()) {
    const int id = entry.Id;
    // Id 1 has its own test below, and 567 is run after the loop because it clicks an item the
    // table does not list. Id 7340033 is not run here.
    if (seen.contains(id) || id == 1 || id == 7340033 || id == 567) continue;
    seen.insert(id);
    const QString name = QString::fromUtf16(entry.Name);
    // Of the ids that enter this branch the table holds only 404 and 413. They are passed over
    // here and run after the loop.
    if ((id >= 401 && id <= 414) || (id >= 660 && id <= 669) || (id >= 4417 && id <= 4436) ||
        (id >= 12414 && id <= 12423) || silent.contains(id) || !expected.contains(id)) {
      // Not routed through the menu: nothing pops up and no item is clicked.
      if (!expected.contains(id)) EXPECT_EQ(Run(id), QString()) << name.toStdString() << " " << id;
      continue;
    }
    // The list menus (bookmarks, option sets, equaliser presets, transparencies) pop up once a
    // menu rebuild has filled them.
    const bool list = id == 22 || id == 23 || id == 306 || (id >= 4721 && id <= 4723);
    const QString r = Run(id);
    // A list id whose table entry is a dash may show nothing or a popup, depending on whether its
    // list is filled. A clicked item still fails, since its name lacks the "pop:" prefix.
    if (list && expected[id].isEmpty()) EXPECT_TRUE(r.isEmpty() || r.startsWith(QStringLiteral("pop:"))) << id;
    else EXPECT_EQ(r, expected[id]) << name.toStdString() << " " << id;
  }
  EXPECT_EQ(Run(404), QStringLiteral("pop:N521"));
  EXPECT_EQ(Run(413), QStringLiteral("pop:PLClose1"));
  // The theme cycle without a theme list takes a random theme.
  EXPECT_EQ(Run(567), QStringLiteral("N329"));
  EXPECT_EQ(Run(999999), QString());
  // 79 lies in the gap between two runs: the one from 25 ends at 78 and the next starts at 80.
  EXPECT_EQ(Run(79), QString());
}

TEST_F(CommandDispatcherTest, MainMenuPopsUpOnlyWhenNoMenuIsOpen) {
  EXPECT_EQ(Run(1), QStringLiteral("pop:RestoreMenu"));
  MenuLoopActive = true;
  EXPECT_EQ(Run(1), QString());
  EXPECT_EQ(Run(2), QString());
  // The flag is global, so it is put back for the tests that follow.
  MenuLoopActive = false;
}

TEST_F(CommandDispatcherTest, CaptionPositionWritesTheThreeValues) {
  // The command changes only alignment and position. A rotation of 2 set beforehand shows that the
  // current rotation is stored along with them.
  CaptionRotate[0] = 2;
  MainForm->ProcessSkinButtionMsg(GetSkinCommandId(QStringLiteral("CaptionPosition5")), 0, nullptr);
  EXPECT_EQ(CaptionAlign[0], 1);
  EXPECT_EQ(CaptionPos[0], 1);
  TOptionAreaKey key;
  ASSERT_TRUE(key.Open());
  // The fallback of -1 makes a value that was never written fail the check.
  EXPECT_EQ(key.Integer(QStringLiteral("CaptionAlign"), -1), 1);
  EXPECT_EQ(key.Integer(QStringLiteral("CaptionPos"), -1), 1);
  EXPECT_EQ(key.Integer(QStringLiteral("CaptionRotate"), -1), 2);
}

TEST_F(CommandDispatcherTest, AlbumRepeatCyclesThreeStates) {
  // The rows below form a chain from this start, each beginning where the one before ended: 0/0,
  // 0/1, 3/1, 0/2. Their order matters.
  MainForm->SetPlayNextMode(0);
  MainForm->SetCompOperation(0);
  const int id = GetSkinCommandId(QStringLiteral("PlayModeAlbumRepeat"));
  const struct {
    int next, completion;
    QString message;
  } steps[] = {{0, 1, QStringLiteral("앨범을 반복 재생합니다.")},
               {3, 1, QStringLiteral("현재 곡을 반복 재생합니다.")},
               {0, 2, QStringLiteral("동작이 없습니다.")}};
  for (const auto& s : steps) {
    // Cleared for each step so that a message from an earlier one cannot satisfy the check.
    MainForm->ReceivedCalls.clear();
    MainForm->ProcessSkinButtionMsg(id, 0, nullptr);
    EXPECT_EQ(MainForm->GetPlayNextMode(), s.next);
    EXPECT_EQ(MainForm->GetCompOperation(), s.completion);
    EXPECT_TRUE(MainForm->ReceivedCalls.contains(QStringLiteral("Message ") + s.message)) << s.message.toStdString();
  }
}

TEST_F(CommandDispatcherTest, RotationCommandsToggleBackToNone) {
  TMenuItem* rotate = MainForm->MenuItem(QStringLiteral("RotateImageMenu"));
  // The item's mark decides the route: marked, the command clicks N115, and unmarked it clicks
  // N2701. The test sets the mark by hand because recorders stand in for the click handlers.
  rotate->Items(3)->Checked = true;  // 90 degrees
  EXPECT_EQ(Run(GetSkinCommandId(QStringLiteral("ScreenRorate90"))), QStringLiteral("N115"));
  rotate->Items(3)->Checked = false;
  EXPECT_EQ(Run(GetSkinCommandId(QStringLiteral("ScreenRorate90"))), QStringLiteral("N2701"));
}

// The initialiser registers the environment before main runs the tests. The test framework owns
// the object and deletes it, so nothing here may.
[[maybe_unused]] static auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlaybackEnvironment);
