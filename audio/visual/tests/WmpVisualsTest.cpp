/*
 * Runs TVisualizerManager and its built-in bars beside COM effects made in this process. A test
 * first prepares what the manager will find: class factories, registry keys under WmpEffectsKey
 * and, in one test, a virtual wmpui.dll. The manager lists the effects when it is constructed, so
 * these steps come before it. Render() then passes samples and a TFastDIB to the current effect.
 * The test effects report to one global calls object, and the WmpVisuals fixture undoes the
 * registrations after each test.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include "audio/visual/VisualizerManager.h"
#include "audio/visual/WinMediaVis.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/language/MessageTexts.h"
#include "platform/com/ClassTable.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Library.h"
#include "platform/win32/registry/Registry.h"

namespace {

// What the test effects were asked, by all of them.
struct TEffectCalls {
  // Atomic because effects can be rendered from a thread other than the test's. The counts carry
  // over from test to test, so a test resets or remembers one before comparing.
  std::atomic<int> mediaInfos{0}, renders{0};
  QString lastTitle;
};
TEffectCalls calls;

// An effect of its own title ("Effect N") with two presets.
template <int N>
class TTestEffect : public TComObject<TBCUnknown, IWMPEffects> {
 public:
  TTestEffect() : TComObject(QStringLiteral("Test effect")) {}
  HRESULT Render(TTimedLevel*, HDC, RECT*) override {
    ++calls.renders;
    return S_OK;
  }
  HRESULT MediaInfo(LONG, LONG, BSTR title) override {
    ++calls.mediaInfos;
    calls.lastTitle = BstrToQString(title);
    return S_OK;
  }
  // The comma expression stores the result first and returns S_OK after it.
  HRESULT GetCapabilities(DWORD* c) override { return *c = 0, S_OK; }
  // The string belongs to the caller, who frees it as titles() does.
  HRESULT GetTitle(BSTR* t) override { return *t = SysAllocString(QStringLiteral("Effect %1").arg(N)), S_OK; }
  HRESULT GetPresetTitle(LONG p, BSTR* t) override { return *t = SysAllocString(QStringLiteral("Preset %1").arg(p)), S_OK; }
  HRESULT GetPresetCount(LONG* n) override { return *n = 2, S_OK; }
  HRESULT SetCurrentPreset(LONG p) override { return preset = int(p), S_OK; }
  HRESULT GetCurrentPreset(LONG* p) override { return *p = preset, S_OK; }
  HRESULT DisplayPropertyPage(HWND) override { return E_NOTIMPL; }
  HRESULT GoFullscreen(BOOL) override { return E_NOTIMPL; }
  HRESULT RenderFullScreen(TTimedLevel*) override { return E_NOTIMPL; }
  std::atomic<int> preset{0};
};

// Effect 7 is registered under this id, a number beyond the six that the library serves.
const GUID kRegistered = "{6B0E4F3A-5D2C-4E61-9A7B-0C1D2E3F4A5B}"_guid;

template <int N>
HRESULT createTest(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateInstanceOf<TTestEffect<N>>(outer, riid, ppv);
}

// The stand-in of the player's effect library: effects 1 to 6 for the six fixed class ids.
HRESULT fakeWmpuiGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  // The order matters: creators[i] belongs to BuiltinClassIds[i], so the second id makes Effect 2.
  static const TComCreateFunction creators[6] = {&createTest<1>, &createTest<2>, &createTest<3>,
                                                 &createTest<4>, &createTest<5>, &createTest<6>};
  for (int i = 0; i < 6; ++i)
    if (clsid == TVisualizerManager::BuiltinClassIds[i]) {
      ComPtr<IClassFactory> factory(new TClassFactory(creators[i]));
      return factory->QueryInterface(riid, ppv);
    }
  return CLASS_E_CLASSNOTAVAILABLE;
}

class WmpVisuals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Set before anything opens the registry, so that each test starts with no effect keys.
    setenv("ZUV_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
    // QApplication keeps referring to argc and argv, so they are static. It is made once and stays
    // for the later tests, as a process can have only one at a time.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeMessageTexts();
  }
  void TearDown() override {
    // Runs after the test body, when its local managers are gone. The virtual module is
    // unregistered here even for tests that did not add one.
    for (DWORD cookie : cookies) RevokeClassFactory(cookie);
    UnregisterVirtualModule(QStringLiteral("wmpui.dll"));
    unsetenv("ZUV_CONFIG_HOME");
  }
  // A null classid makes a key without Properties, while an empty one still writes an empty value;
  // the list test needs both. A failed ASSERT leaves only this helper, not the test.
  void registerEffect(const QString& name, const QString& classid) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(WmpEffectsKey + u'\\' + name + (classid.isNull() ? QString() : QStringLiteral("\\Properties")), true));
    if (!classid.isNull()) reg.WriteString(QStringLiteral("classid"), classid);
  }
  void store(const QString& name, int value) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(WmpEffectsKey, true));
    reg.WriteInteger(name, value);
  }
  static int stored(const QString& name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    int v = -100;
    if (reg.OpenKey(WmpEffectsKey, false)) reg.TryReadInteger(name, v);
    return v;
  }
  static QStringList titles(TVisualizerManager& m) {
    QStringList out;
    for (int i = 0; i < m.Count(); ++i) {
      BSTR t = nullptr;
      m.WMPEffects(i)->GetTitle(&t);
      out << BstrToQString(t);
      SysFreeString(t);
    }
    return out;
  }
  QTemporaryDir dir;
  // Cookies are kept here so that TearDown revokes them even when a failed ASSERT ends the test
  // early.
  std::vector<DWORD> cookies;
};

// A tone of the frequency, 1024 frames of 16-bit stereo.
std::vector<std::int16_t> tone(double hz, double amplitude = 20000) {
  // 1024 frames × 2 channels × 2 bytes are the 4096 bytes the tests pass to Render.
  std::vector<std::int16_t> s(2048);
  for (int f = 0; f < 1024; ++f) s[std::size_t(2 * f)] = s[std::size_t(2 * f + 1)] = std::int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * f / 44100)));
  return s;
}

}  // namespace

TEST_F(WmpVisuals, EffectListFromTheRegistryAndThePlayersLibrary) {
  {
    // The manager lives in its own block, since the list is read at construction and later
    // registrations need a new one.
    TVisualizerManager m;
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(titles(m), QStringList{BuiltInVis4Msg});
  }
  // A registered server is listed; a key without "Properties" or without a class id is passed over.
  cookies.push_back(RegisterClassFactory(kRegistered, &createTest<7>));
  registerEffect(QStringLiteral("A Registered"), GuidToString(kRegistered));
  registerEffect(QStringLiteral("B No Properties"), QString());
  registerEffect(QStringLiteral("C Empty"), QStringLiteral(""));
  {
    TVisualizerManager m;
    EXPECT_EQ(titles(m), (QStringList{BuiltInVis4Msg, QStringLiteral("Effect 7")}));
  }
  // The library serves the fixed ids that are not registered, in table order.
  RegisterVirtualModule(QStringLiteral("wmpui.dll"), {{"DllGetClassObject", ExportAddress(&fakeWmpuiGetClassObject)}});
  cookies.push_back(RegisterClassFactory(TVisualizerManager::BuiltinClassIds[1], &createTest<2>));
  registerEffect(QStringLiteral("D Second"), GuidToString(TVisualizerManager::BuiltinClassIds[1]));
  TVisualizerManager m;
  // Registry entries come first, in key order. Effect 2 is already there through D Second, so the
  // library adds only 1 and 3 to 6.
  EXPECT_EQ(titles(m), (QStringList{BuiltInVis4Msg, QStringLiteral("Effect 7"), QStringLiteral("Effect 2"), QStringLiteral("Effect 1"),
                                    QStringLiteral("Effect 3"), QStringLiteral("Effect 4"), QStringLiteral("Effect 5"),
                                    QStringLiteral("Effect 6")}));
}

TEST_F(WmpVisuals, StoredChoiceIsRestoredAndWrittenBack) {
  cookies.push_back(RegisterClassFactory(kRegistered, &createTest<7>));
  registerEffect(QStringLiteral("Registered"), GuidToString(kRegistered));
  for (int bad : {99, -1}) {
    store(QStringLiteral("CurrentEffect"), bad);
    TVisualizerManager m;
    EXPECT_EQ(m.CurrentIndex(), 0) << bad;
    EXPECT_EQ(m.CurrentWMPEffects().Get(), m.WMPEffects(0).Get());
  }
  store(QStringLiteral("CurrentEffect"), 1);
  store(QStringLiteral("CurrentSubEffect"), 1);
  {
    TVisualizerManager m;
    EXPECT_EQ(m.CurrentIndex(), 1);
    EXPECT_EQ(m.CurrentSubIndex(), 1);
    // The effect goes first: preset 2 exists in the built-in effect with its three presets, not in
    // Effect 7 with two.
    m.SetCurrentIndex(0);
    m.SetCurrentSubIndex(2);
  }
  // Read after the manager is destroyed, so it does not matter whether the setter or the
  // destructor writes.
  EXPECT_EQ(stored(QStringLiteral("CurrentEffect")), 0);
  EXPECT_EQ(stored(QStringLiteral("CurrentSubEffect")), 2);
}

TEST_F(WmpVisuals, SwitchingWalksThePresetsThenTheEffectsAndWraps) {
  cookies.push_back(RegisterClassFactory(kRegistered, &createTest<7>));
  registerEffect(QStringLiteral("Registered"), GuidToString(kRegistered));
  TVisualizerManager m;
  ASSERT_EQ(m.Count(), 2);  // three presets, then two
  // Starting at {0, 0}, the presets run out before the effect changes: after {0, 2} comes {1, 0},
  // and after {1, 1} it wraps to {0, 0}.
  const std::pair<int, int> forward[] = {{0, 1}, {0, 2}, {1, 0}, {1, 1}, {0, 0}};
  for (const auto& [index, sub] : forward) {
    m.PrevNextEffect(false);
    EXPECT_EQ(std::make_pair(m.CurrentIndex(), m.CurrentSubIndex()), std::make_pair(index, sub));
  }
  // Going back enters an effect at its last preset. The walk ends at {0, 2}, which the menu checks
  // below rely on.
  const std::pair<int, int> backward[] = {{1, 1}, {1, 0}, {0, 2}};
  for (const auto& [index, sub] : backward) {
    m.PrevNextEffect(true);
    EXPECT_EQ(std::make_pair(m.CurrentIndex(), m.CurrentSubIndex()), std::make_pair(index, sub));
  }
  // The menu: an item per effect, its presets below, the current one checked; a click switches.
  TMenuItem menu;
  m.AssignMenu(&menu);
  ASSERT_EQ(menu.Count(), 2);
  EXPECT_TRUE(menu.Items(0)->Checked);
  EXPECT_EQ(menu.Items(0)->Count(), 3);
  EXPECT_TRUE(menu.Items(0)->Items(2)->Checked);
  EXPECT_EQ(menu.Items(1)->Items(1)->Caption, QStringLiteral("Preset 1"));
  menu.Items(1)->Items(1)->OnClick(menu.Items(1)->Items(1));
  EXPECT_EQ(std::make_pair(m.CurrentIndex(), m.CurrentSubIndex()), std::make_pair(1, 1));
  QComboBox combo;
  m.AssignCombo(&combo);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.currentIndex(), 1);
  // A tag outside the list names no effect: the visualisation goes off.
  menu.Items(1)->Tag = -3;
  // A click on a preset follows the parent item's Tag as it stands at that moment.
  menu.Items(1)->Items(0)->OnClick(menu.Items(1)->Items(0));
  EXPECT_FALSE(m.CurrentWMPEffects());
}

TEST_F(WmpVisuals, RenderTellsTheMediaOnceAndOffDrawsNothing) {
  cookies.push_back(RegisterClassFactory(kRegistered, &createTest<7>));
  registerEffect(QStringLiteral("Registered"), GuidToString(kRegistered));
  TVisualizerManager m;
  m.SetCurrentIndex(1);
  TFastDIB dib;
  dib.SetSize(64, 48);
  const std::vector<std::int16_t> block = tone(1000);
  calls.mediaInfos = 0;
  for (int i = 0; i < 3; ++i)
    m.Render(i, dib, reinterpret_cast<const std::uint8_t*>(block.data()), 4096, 16, 2, 44100, false, QStringLiteral("One"));
  EXPECT_EQ(calls.mediaInfos, 1);
  m.Render(3, dib, reinterpret_cast<const std::uint8_t*>(block.data()), 4096, 16, 2, 44100, false, QStringLiteral("Two"));
  EXPECT_EQ(calls.mediaInfos, 2);
  EXPECT_EQ(calls.lastTitle, QStringLiteral("Two"));
  // Leaving the effect and coming back makes it hear of the media again, though the title is still
  // Two.
  m.SetCurrentIndex(0);
  m.SetCurrentIndex(1);
  m.Render(4, dib, reinterpret_cast<const std::uint8_t*>(block.data()), 4096, 16, 2, 44100, false, QStringLiteral("Two"));
  EXPECT_EQ(calls.mediaInfos, 3);
  // Count switches it off: nothing renders, the picture stays as it was.
  m.SetCurrentIndex(m.Count());
  dib.FillRect(0, 0, 64, 48, 0xFF123456u);
  const int renders = calls.renders;
  m.Render(5, dib, reinterpret_cast<const std::uint8_t*>(block.data()), 4096, 16, 2, 44100, false, QStringLiteral("Two"));
  EXPECT_EQ(calls.renders, renders);
  EXPECT_EQ(dib.GetPixel(10, 10), 0xFF123456u);
}

TEST(WinMediaVisBands, DropsPeaksAndSilence) {
  // A sudden drop falls 3 pixels a frame with the default fall-off.
  TVisBand band;
  int bar = 0;
  float peak = 0;
  band.Step(100, 8, bar, peak);
  EXPECT_EQ(bar, 100);
  std::vector<int> bars;
  std::vector<float> peaks;
  // 36 frames cover the 31 held ones and the first falls: peaks[31] is 99.6 and peaks[32] 99.16,
  // as each step is 1.1 times the last.
  for (int f = 0; f < 36; ++f) {
    band.Step(0, 8, bar, peak);
    bars.push_back(bar);
    peaks.push_back(peak);
  }
  EXPECT_EQ((std::vector<int>(bars.begin(), bars.begin() + 3)), (std::vector<int>{97, 94, 91}));
  // The peak holds 31 frames, then falls by 0.4, 0.44, 0.484 …
  for (int f = 0; f < 31; ++f) EXPECT_EQ(peaks[std::size_t(f)], 100.0f) << f;
  EXPECT_NEAR(100 - peaks[31], 0.4, 1e-4);
  EXPECT_NEAR(peaks[31] - peaks[32], 0.44, 1e-4);
  EXPECT_NEAR(peaks[32] - peaks[33], 0.484, 1e-4);
  // The fall speed stops at 2; silence still shows two pixels.
  TVisBand falling;
  // Starts with the hold already over. 1.9 × 1.1 = 2.09 would pass the limit, and two steps show
  // the speed staying at 2.
  falling.Peak = 1000;
  falling.PeakWait = 31;
  falling.PeakFallOff = 1.9f;
  falling.Step(0, 8, bar, peak);
  falling.Step(0, 8, bar, peak);
  EXPECT_FLOAT_EQ(falling.PeakFallOff, 2.0f);
  EXPECT_EQ(EvenUp(0), 2);
  EXPECT_EQ(EvenUp(7), 8);
}

TEST_F(WmpVisuals, BuiltInBarsStandWhereTheToneIs) {
  const std::pair<double, int> tones[] = {{1000, 7}, {8000, 38}};
  for (const auto& [hz, band] : tones) {
    SCOPED_TRACE(hz);
    TVisualizerManager m;
    ASSERT_EQ(m.CurrentIndex(), 0);
    m.SetCurrentSubIndex(0);
    TFastDIB dib;
    dib.SetSize(640, 480);
    const std::vector<std::int16_t> block = tone(hz, 1500);
    for (int i = 0; i < 5; ++i)
      m.Render(i, dib, reinterpret_cast<const std::uint8_t*>(block.data()), 4096, 16, 2, 44100, false, QString());
    auto* builtIn = static_cast<TWinMediaVis*>(m.CurrentWMPEffects().Get());
    // Bars that are all equal leave best at 0, which is neither expected band, so silence fails
    // the check.
    int best = 0;
    for (int i = 1; i < TWinMediaVis::BandCount; ++i)
      if (builtIn->Band(i).Bar > builtIn->Band(best).Bar) best = i;
    // The lambda runs only when the check fails, to print all the bars.
    EXPECT_EQ(best, band) << [&] {
      std::string bars;
      for (int i = 0; i < TWinMediaVis::BandCount; ++i) bars += std::to_string(builtIn->Band(i).Bar) + ' ';
      return bars;
    }();
    // The picture is the effect's, stretched: a lit bar column under the band.
    const int x = ((7 * band + 4) * 640 + 299) / 300;  // source column 7 × band + 4: between grid lines
    // Rounding x up makes the stretched pixel fall in the wanted source column: band 7 gives
    // column 53 and x 114, and 114 × 300 / 640 is 53.4, while 113 would give 52.97. The mask drops
    // the alpha byte.
    EXPECT_NE(dib.GetPixel(x, 470) & 0xFFFFFF, 0u);
  }
}

TEST_F(WmpVisuals, SwitchesAgainstRenders) {
  cookies.push_back(RegisterClassFactory(kRegistered, &createTest<7>));
  registerEffect(QStringLiteral("Registered"), GuidToString(kRegistered));
  TVisualizerManager m;
  std::atomic<bool> stop{false};
  // The picture and the block belong to this thread, so apart from stop the two threads share only
  // the manager. No result is checked: the test passes when both run to the end.
  std::thread idle([&] {
    TFastDIB dib;
    dib.SetSize(320, 240);
    const std::vector<std::int16_t> block = tone(440);
    for (int i = 0; !stop; ++i)
      m.Render(i, dib, reinterpret_cast<const std::uint8_t*>(block.data()), 4096, 16, 2, 44100, false, QStringLiteral("T"));
  });
  for (int i = 0; i < 400; ++i) {
    // With two effects the remainder is 1 or 2 here, since multiples of 3 go to PrevNextEffect. 2
    // equals Count and switches the visualisation off, so stepping also starts from off.
    if (i % 3 == 0) m.PrevNextEffect(i % 2 == 0);
    else m.SetCurrentIndex(i % (m.Count() + 1));
  }
  stop = true;
  idle.join();
}
