// The control box offscreen: the equaliser page against the in-memory bands, presets, the
// picture sliders' settings, the jog shuttle, the forwarded buttons and the transparency menu.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include "controls/ImageSlider.h"
#include "controls/PageControlEx.h"
#include "controls/SkinPanel.h"
#include "controls/StickyWindow.h"
#include "controls/TransTabSet.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include <QHash>
#include "controls/SkinButton.h"
#include "playlist/window/ControlBoxForm.h"
#include "playlist/window/ControlBoxHost.h"

namespace {

// The box's skin: a frame bitmap whose every pixel names its place.
class TRecordingHost : public THeadlessControlBoxHost {
 public:
  TRecordingHost() { Folder = QStringLiteral("/captures"); }
  QString CurrentSkinName() const override { return QStringLiteral("test"); }
  // The name is recorded before it is judged, so Bitmaps also lists requests that fail. Tests use
  // its first entry to see which picture a skin load asked for first.
  bool LoadWindowSkinBitmap(const QString&, const QString& name, TFastDIB& dib) override {
    Bitmaps << name;
    if (name != QLatin1String("CtrlBox.Bmp") && name != QLatin1String("Other.Bmp")) {
      dib.SetSize(0, 0);
      return false;
    }
    dib.SetSize(178, 111);
    // The colour is x * 256 + y under an opaque alpha. Both coordinates stay below 256, so no two
    // pixels share a value: (31, 3) gives 31 * 256 + 3 = 7939.
    for (int y = 0; y < 111; ++y)
      for (int x = 0; x < 178; ++x) dib.SetPixel(x, y, 0xFF000000u | std::uint32_t(x * 256 + y));
    return true;
  }
  // A name that was not inserted gives an empty array, so a test that fills no Inis runs without a
  // layout.
  QByteArray SkinFile(const QString&, const QString& name) override { return Inis.value(name); }
  QStringList Bitmaps;
  QHash<QString, QByteArray> Inis;
};

class ControlBox : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static. The application is created only when the process has none yet and is left alive for
    // later suites.
    static int argc = 1;
    static char name[] = "playlist_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    // The bands are globals that outlive a test. They are zeroed before the form is built, so that
    // values left by an earlier test cannot reach its sliders.
    for (float& b : EqualizerBands) b = 0;
    Box = new TControlBoxForm(&Host);
    Box->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The QPointer turns null if the form has already been destroyed, for example after a close,
    // and deleting null does nothing. The form goes before the base fixture's clean-up, while Host
    // is still alive.
    delete Box.data();
    SettingsTest::TearDown();
  }
  // Caption and tag are both compared because a tag alone is not unique: 3 belongs to a title menu
  // button and to a capture button. A button without the Tag property reads as 0, so -1 must
  // really be set. The search is recursive and also finds buttons on pages that are not showing.
  QPushButton* buttonNamed(const QString& caption, int tag) {
    for (QPushButton* b : Box->findChildren<QPushButton*>())
      if (b->text() == caption && b->property("Tag").toInt() == tag) return b;
    return nullptr;
  }
  TRecordingHost Host;
  QPointer<TControlBoxForm> Box;
};

TEST_F(ControlBox, TheThumbsStandWhereTheInMemoryBandsAre) {
  EqualizerBands[0] = 100;  // "EqFreq80"
  EqualizerBands[9] = -100;  // "EqFreq16000"
  EqualizerBands[4] = 30;
  AudioAmp = 1000;
  // Writing the globals moves no thumb by itself; this call carries them to the sliders. 100 then
  // stands at the top, -100 at the bottom and 0 halfway, where integer rounding may cost a pixel.
  Box->EqulizerUpdate();
  const TSlider* first = Box->Bands[0];
  const TSlider* last = Box->Bands[9];
  EXPECT_EQ(first->Thumb()->y(), 0);
  EXPECT_EQ(last->Thumb()->y(), last->height() - last->Thumb()->height());
  const TSlider* middle = Box->Bands[1];
  EXPECT_NEAR(middle->Thumb()->y(), (middle->height() - middle->Thumb()->height()) / 2, 1);
  EXPECT_NEAR(Box->Slider2->Thumb()->y(), (Box->Slider2->height() - Box->Slider2->Thumb()->height()) / 2, 1);
  // The bands stand left to right; the hint reads the band's value.
  EXPECT_LT(Box->Bands[0]->x(), Box->Bands[9]->x());
  // Band values are tenths of a decibel: 30 / 10 reads as 3.0dB.
  EXPECT_EQ(Box->Bands[4]->toolTip(), QStringLiteral("3.0dB"));
  // A band moved by the user sets the in-memory bands and marks them for the audio path.
  EQParamsChanged = false;
  // EQParamsChanged was cleared just before, so only this move can set it. The band keeps -40 and
  // its decibel twin gets -40 / 10 = -4.
  Box->Bands[2]->SetValue(-40);
  EXPECT_FLOAT_EQ(EqualizerBands[2], -40);
  EXPECT_FLOAT_EQ(EqualizerBandsDB[2], -4);
  EXPECT_TRUE(EQParamsChanged);
  EXPECT_EQ(Box->Bands[2]->toolTip(), QStringLiteral("-4.0dB"));
  // "0dB" flattens everything.
  buttonNamed(QStringLiteral("0dB"), 0)->click();
  for (float b : EqualizerBands) EXPECT_FLOAT_EQ(b, 0);
  EXPECT_EQ(AudioAmp, 1000);
}

TEST_F(ControlBox, PresetsSaveLoadAndDelete) {
  // The bands get -50, -40 and so on up to 40, each a different value, so a mix-up of indexes
  // shows: band 3 holds -20 and band 9 holds 40.
  for (int i = 0; i < 10; ++i) Box->Bands[std::size_t(i)]->SetValue(i * 10 - 50);
  Box->ComboBox4->setEditText(QString());
  Box->SavePreset();  // no name: nothing
  Box->ComboBox4->setEditText(QStringLiteral("Mine"));
  Box->SavePreset();
  {
    // The store is read by the bare value name, relative to the key this block opened. The braces
    // end that scope before the form works with the store again.
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\EqulizerList\\Mine"), false);
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("3")), -20);
  }
  // A preset lacking some values sets those bands to 0.
  {
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\EqulizerList\\Half"), true);
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteInteger(QStringLiteral("0"), 70);
  }
  // Half was written behind the form's back, so the list is refilled before it is searched.
  Box->PresetDropDown();
  EXPECT_GE(Box->ComboBox4->findText(QStringLiteral("Mine")), 0);
  Box->PresetSelected(QStringLiteral("Half"));
  EXPECT_EQ(Box->Bands[0]->Value(), 70);
  EXPECT_EQ(Box->Bands[5]->Value(), 0);
  EXPECT_FLOAT_EQ(EqualizerBands[0], 70);
  Box->PresetSelected(QStringLiteral("Mine"));
  EXPECT_EQ(Box->Bands[9]->Value(), 40);
  // Deleting goes by the name in the edit box, so it is set explicitly. The list is then refilled
  // before looking, and findText answers -1 for a name that is gone.
  Box->ComboBox4->setEditText(QStringLiteral("Mine"));
  Box->DeletePreset();
  Box->PresetDropDown();
  EXPECT_LT(Box->ComboBox4->findText(QStringLiteral("Mine")), 0);
  EXPECT_GE(Box->ComboBox4->findText(QStringLiteral("Half")), 0);
}

TEST_F(ControlBox, PictureSlidersWriteTheirOptionsAndTheDefaultsFire) {
  Box->Slider17->SetValue(-100);
  EXPECT_TRUE(PictureProperty);
  EXPECT_EQ(LumOffset, -100);
  // The recorded call carries three figures. This slider supplies the first, and the other two
  // stay at 10000.
  Box->Slider3->SetValue(5000);
  EXPECT_EQ(Host.Calls.last(), QStringLiteral("colour 5000 10000 10000"));
  {
    // The fallbacks passed here, 0 and false, differ from the expected values, so an option that
    // was never written fails the check.
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(key.Integer(QStringLiteral("LumOffset"), 0), -100);
    EXPECT_TRUE(key.Bool(QStringLiteral("OverlayControlUse"), false));
    EXPECT_EQ(key.Integer(QStringLiteral("OverlayBrightness"), 0), 5000);
  }
  // "기본" sets the start value and runs the handler even when nothing changed.
  Host.Calls.clear();
  Box->Slider3->SetValue(750);
  // Moving the slider to 750 made a call of its own. It is dropped here so that the button's click
  // is the only source of the call compared below.
  Host.Calls.clear();
  const QList<QPushButton*> defaults = Box->findChildren<QPushButton*>();
  int fired = 0;
  // The caption does not identify the button, so the one wanted is found by position: same top
  // edge as Slider3 and to its right. The count of 1 guards against a layout where none or several
  // match.
  for (QPushButton* b : defaults)
    if (b->text() == QStringLiteral("기본") && b->geometry().top() == Box->Slider3->geometry().top() && b->x() > Box->Slider3->x()) {
      b->click();
      ++fired;
    }
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("colour 750 10000 10000")});
}

TEST_F(ControlBox, TheJogShuttleSpringsBackUnlessFixed) {
  TSlider* jog = Box->Slider1;
  jog->SetValue(1800);
  EXPECT_EQ(AudioPitch, 1800);
  // The end of a drag is simulated by calling the handler directly. The jog returns to its rest
  // value 1000 and takes AudioPitch with it; with the fix button checked it stays where it was
  // left.
  jog->OnStopTracking(jog);
  EXPECT_EQ(jog->Value(), 1000);
  EXPECT_EQ(AudioPitch, 1000);
  Box->CB_JSFixButton->setChecked(true);
  jog->SetValue(1500);
  jog->OnStopTracking(jog);
  EXPECT_EQ(jog->Value(), 1500);
}

TEST_F(ControlBox, ButtonsGoToTheMainWindowsHandlersByTag) {
  buttonNamed(QStringLiteral("3D 효과"), 16)->click();
  buttonNamed(QStringLiteral("템포<->피치"), 220)->click();
  buttonNamed(QStringLiteral("타이틀 메뉴"), 3)->click();
  buttonNamed(QStringLiteral("아래"), 105)->click();
  buttonNamed(QStringLiteral("바로 캡쳐"), 3)->click();
  buttonNamed(QStringLiteral("잡음제거"), -1)->click();
  buttonNamed(QStringLiteral("자막(SP)"), -1)->click();
  // The whole list is compared, so order matters and an extra call fails too. Handlers reached by
  // tag record the number; the two buttons tagged -1 record a name only.
  EXPECT_EQ(Host.Calls, (QStringList{"AudioControlClick 16", "PlayMenuClick 220", "DVDMenuClick 3", "CaptionMenuClick 105",
                                     "CaptureProcessClick 3", "first AdvVideoSWMenu", "subpicture"}));
  // This button flips an option instead of calling the host, so it is checked against the state
  // found before the click.
  const bool before = AduioPhaseInvert;
  buttonNamed(QStringLiteral("위상 반전"), -1)->click();
  EXPECT_NE(AduioPhaseInvert, before);
  // The tab set names the pages and turns them.
  EXPECT_EQ(Box->Control_Button->Tabs().Strings(),
            (QStringList{"Equaliser", "DVD", "Video", "Audio", "Caption", "Capture"}));
  EXPECT_EQ(Box->Control_Box->count(), Box->Control_Button->Tabs().Count());
  // Tab index and page index are the same number, which is why the two counts must agree.
  Box->Control_Button->SetTabIndex(4);
  EXPECT_EQ(Box->Control_Box->currentIndex(), 4);
  // Alt+G goes to the main window's command, which closes the box.
  QTest::keyClick(Box, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(Host.Calls.last(), QStringLiteral("click ControlBoxMenu"));
}

TEST_F(ControlBox, AnAlphaChecksItsTransparencyItemAndThePlaceIsKept) {
  // The item is looked up once and used again after the second popup, so OnPopup has to keep the
  // same item objects. The check marks are brought up to date there, hence the repeated call after
  // the alpha changes.
  Box->SysPopupMenu.OnPopup();
  TMenuItem* alpha = Box->SysPopupMenu.Items.Find(QStringLiteral("CBAlpha1"));
  // 90% of 255 is 229.5, cut to 229. Item 1 is the 90% entry.
  Box->SetAlphaValue(229);
  Box->SysPopupMenu.OnPopup();
  EXPECT_TRUE(alpha->Items(1)->Checked);
  EXPECT_EQ(alpha->Items(1)->Caption, QStringLiteral("90%"));
  Box->move(-5000, 100);
  Box->close();
  // Queued events run before the results are read. Host belongs to the fixture, so its calls can
  // be read even when the box is gone.
  QApplication::processEvents();
  EXPECT_TRUE(Host.Calls.contains(QStringLiteral("closed")));
  TOptionAreaKey key;
  ASSERT_TRUE(key.Open());
  EXPECT_EQ(key.Integer(QStringLiteral("CBAlphaValue"), 0), 229);
}

TEST_F(ControlBox, TheFrameComesFromTheSkinAndTheTabsShowItThrough) {
  const TFastDIB& back = Box->CtrlBox->BackBmp();
  ASSERT_EQ(back.Width(), 422);
  // The title centre piece from (26, 0).
  EXPECT_EQ(back.GetPixel((422 - 100) / 2 + 5, 3) & 0xFFFFFF, std::uint32_t((26 + 5) * 256 + 3));
  QImage tabs(Box->Control_Button->size(), QImage::Format_ARGB32);
  // Rendering makes the tab set paint itself; the image is not looked at, Picture() is. The
  // sampled point lies near the right bottom corner and is shifted by the tab set's position to
  // find the same place in the frame.
  Box->Control_Button->render(&tabs);
  const QRect g = Box->Control_Button->geometry();
  const QPoint right(g.width() - 3, g.height() - 2);
  EXPECT_EQ(Box->Control_Button->Picture().pixel(right) & 0xFFFFFF, back.GetPixel(g.left() + right.x(), g.top() + right.y()) & 0xFFFFFF);
}

// A layout names the frame picture and hides the window's own parts by their names; another
// layout starts from all of them shown.
TEST_F(ControlBox, ALayoutNamesItsFrameAndHidesTheBoxsOwnParts) {
  // The lower-case cb_menubutton must still reach CB_MenuButton, so section names match without
  // regard to case. CB_DVD carries a Type and therefore hides nothing.
  Host.Inis.insert(QStringLiteral("Mine.ini"), "[INFO]\r\nBackground=Other.Bmp\r\nSkinWidth=300\r\nSkinHeight=200\r\n"
                                               "[Control_Button]\r\nVisible=0\r\n[cb_menubutton]\r\nVisible=0\r\n"
                                               "[CB_DVD]\r\nType=BUTTON\r\nVisible=0\r\n");
  // Requests made while the box was built are dropped, so the first entry belongs to the load
  // below.
  Host.Bitmaps.clear();
  Box->LoadSkin(QStringLiteral("test"), QStringLiteral("Mine.ini"));
  ASSERT_FALSE(Host.Bitmaps.isEmpty());
  EXPECT_EQ(Host.Bitmaps.front(), QStringLiteral("Other.Bmp"));
  EXPECT_EQ(Box->size(), QSize(300, 200));
  EXPECT_FALSE(Box->Control_Button->isVisible());
  EXPECT_FALSE(Box->CB_MenuButton->Visible());
  EXPECT_TRUE(Box->CB_CloseButton->Visible());
  EXPECT_TRUE(Box->Control_Box->isVisible()) << "a typed section is no visibility switch";
  // An empty layout name goes back to the standard frame and shows the parts the previous layout
  // had hidden.
  Box->LoadSkin(QStringLiteral("test"), QString());
  EXPECT_TRUE(Box->Control_Button->isVisible());
  EXPECT_TRUE(Box->CB_MenuButton->Visible());
  EXPECT_TRUE(Host.Bitmaps.contains(QStringLiteral("CtrlBox.Bmp")));
}

}  // namespace
