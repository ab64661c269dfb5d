// A filter's settings: the property-page window and its tabs, the system frame for pages that
// cannot be made, the driver dialogs of capture and compression filters, and the loading
// indicators.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include "platform/win32/Guid.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/PropertyFrame.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/VfwDialogInterfaces.h"
#include "platform/vcl/WidgetWindow.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/FilterPropertyPages.h"
#include "player/ui/playback/LoadingPanels.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "tests/support/FakeFlashPlayer.h"
#include "platform/vcl/VideoPanel.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "pipeline/diagnostics/PropertyDlg.h"
#include "pipeline/diagnostics/tests/TestPages.h"

namespace {

using namespace testpages;

class FilterSettingsTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // TearDown still runs after a skip; FCookies is then empty and nothing is revoked.
    if (IsSkipped()) return;
    FCookies = {RegisterClassFactory(kGeneralPage, &TTestPage<1>::Create),
                RegisterClassFactory(kAdvancedPage, &TTestPage<2>::Create)};
    // The log outlives a test, so entries left by an earlier one would break the exact
    // comparisons.
    PageLog().clear();
  }
  void TearDown() override {
    for (DWORD c : FCookies) RevokeClassFactory(c);
    PlaybackTest::TearDown();
  }
  std::vector<DWORD> FCookies;
};

TEST_F(FilterSettingsTest, TheFilterMenuShowsEachPageAsATab) {
  // The missing page stands between the two good ones: it must be dropped without leaving a gap,
  // which makes Advanced tab 1, not 2.
  ComPtr<IBaseFilter> filter = MakeFilter({kGeneralPage, kMissingPage, kAdvancedPage});
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  ASSERT_TRUE(SUCCEEDED(MainForm->FSession.FMediaGraphBuilder->AddFilter(filter.Get(), u"Paged Filter")));
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("FilterSetMenu"));
  ASSERT_NE(menu, nullptr);
  menu->Visible = true;
  // The filter was added to the graph after playback began, so the menu is marked dirty and popped
  // up before its item is looked for.
  MenuStateDirty = true;
  MainForm->MainMenuPopup(nullptr);
  TMenuItem* item = nullptr;
  for (int i = 0; i < menu->Count(); ++i)
    if (menu->Items(i)->Caption == QStringLiteral("Paged Filter")) item = menu->Items(i);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Enabled);

  QStringList tabs, afterShow, afterSwitch;
  QString caption;
  QSize grown;
  bool applyLit = false;
  // The handler runs inside item->Click() below, so the locals it fills are ready once the click
  // returns.
  TPropertyPageForm::SetModalHandler([&](TPropertyPageForm& form) {
    caption = form.windowTitle();
    for (int i = 0; i < form.PageControl1->count(); ++i) tabs << form.PageControl1->tabText(i);
    form.show();
    QCoreApplication::processEvents();
    // The log is copied and emptied after each step, so showing, switching and closing are checked
    // separately.
    afterShow = PageLog();
    PageLog().clear();
    form.PageControl1->setCurrentIndex(1);
    grown = form.size();
    afterSwitch = PageLog();
    PageLog().clear();
    // A page that changes lights Apply; OK applies every page.
    static_cast<TTestPage<2>*>(static_cast<IPropertyPage*>(form.SheetPage(1)))->Touch();
    applyLit = form.Button3->isEnabled();
    form.Button1->click();
    return 1;
  });
  item->Click();
  EXPECT_EQ(caption, QStringLiteral("Paged Filter"));
  EXPECT_EQ(tabs, (QStringList{QStringLiteral("General"), QStringLiteral("Advanced")}));
  // Both pages get their site and objects before either is activated. Only the visible page is
  // activated, and it is given its site again just before that.
  EXPECT_EQ(afterShow, (QStringList{"General site", "General objects 1", "Advanced site", "Advanced objects 1",
                                    "General site", "General activate"}));
  // The page being left is deactivated before the new one is activated; Advanced had not been
  // activated until this switch.
  EXPECT_EQ(afterSwitch, (QStringList{"General deactivate", "Advanced site", "Advanced activate"}));
  // The window grew to hold the larger page.
  EXPECT_GE(grown.width(), 520 + 16);
  EXPECT_GE(grown.height(), 380 + 16);
  EXPECT_TRUE(applyLit);
  // These are the entries since the last clear: OK applies both pages in tab order, then only the
  // visible Advanced page needs deactivating, and last both lose their site.
  EXPECT_EQ(PageLog(), (QStringList{"General apply", "Advanced apply", "Advanced deactivate", "General no site",
                                    "Advanced no site"}));
}

TEST_F(FilterSettingsTest, PagesThatCannotBeMadeGoToTheSystemFrame) {
  std::vector<TPropertyFrameRequest> frames;
  TPropertyFrameHandler old = SetPropertyFrameHandler([&](const TPropertyFrameRequest& r) {
    frames.push_back(r);
    return S_OK;
  });
  bool formShown = false;
  TPropertyPageForm::SetModalHandler([&](TPropertyPageForm&) {
    formShown = true;
    return 2;
  });
  ComPtr<IBaseFilter> filter = MakeFilter({kMissingPage, kMissingPage});
  EXPECT_EQ(ShowFilterPropertyPages(MainForm, filter.Get(), 0), S_OK);
  // Putting the earlier handler back lets the second call below reach the real frame instead of
  // the recorder.
  SetPropertyFrameHandler(old);
  EXPECT_FALSE(formShown);
  ASSERT_EQ(frames.size(), 1u);
  // An unnamed filter is "Filter Info".
  EXPECT_EQ(frames[0].caption, QStringLiteral("Filter Info"));
  // The same id given twice stays twice, and so gives two tabs in the frame below.
  EXPECT_EQ(frames[0].pages, (std::vector<CLSID>{kMissingPage, kMissingPage}));
  ASSERT_EQ(frames[0].objects.size(), 1u);
  // COM promises equal pointers for one object only through IUnknown, so both sides are queried
  // for it before comparing.
  EXPECT_EQ(QueryAs<IUnknown>(frames[0].objects[0]).Get(), QueryAs<IUnknown>(filter.Get()).Get());

  // The frame itself: one tab per id, captioned with the id when the page cannot be made.
  QStringList frameTabs;
  QString frameTitle;
  // The frame is modal and blocks the call below. The timer is queued first so that the frame's
  // own event loop runs it, reads the tabs and closes the frame.
  QTimer::singleShot(0, [&] {
    QWidget* frame = QApplication::activeModalWidget();
    if (!frame) return;
    frameTitle = frame->windowTitle();
    if (auto* tabs = frame->findChild<QTabWidget*>())
      for (int i = 0; i < tabs->count(); ++i) frameTabs << tabs->tabText(i);
    static_cast<QDialog*>(frame)->reject();
  });
  EXPECT_EQ(ShowFilterPropertyPages(MainForm, filter.Get(), 0), S_OK);
  EXPECT_EQ(frameTitle, QStringLiteral("Filter Info"));
  EXPECT_EQ(frameTabs, QStringList(2, GuidToString(kMissingPage)));

  // The program's window, too, is captioned "Filter Info" for an unnamed filter.
  QString caption;
  TPropertyPageForm::SetModalHandler([&](TPropertyPageForm& form) {
    caption = form.windowTitle();
    return 2;
  });
  ComPtr<IBaseFilter> named = MakeFilter({kGeneralPage});
  EXPECT_EQ(ShowFilterPropertyPages(MainForm, named.Get(), 0), S_OK);
  EXPECT_EQ(caption, QStringLiteral("Filter Info"));
}

TEST_F(FilterSettingsTest, DriverDialogsOfCaptureAndCompressionFilters) {
  ComPtr<IBaseFilter> capture = MakeFilter({}, TKinds::Capture), compress = MakeFilter({}, TKinds::Compress);
  auto* captureFilter = static_cast<TPagedFilter*>(capture.Get());
  auto* compressFilter = static_cast<TPagedFilter*>(compress.Get());
  // Has maps a dialog to its HasDialog answer. The source dialog is not listed, and kind 3 in the
  // table expects E_NOTIMPL for it.
  captureFilter->Has = {{VfwCaptureDialog_Display, S_OK}, {VfwCaptureDialog_Format, S_FALSE}};
  compressFilter->Has = {{VfwCompressDialog_QueryConfig, S_OK}, {VfwCompressDialog_QueryAbout, E_FAIL}};
  // Kind 0 means property pages, 1 to 3 the capture display, format and source dialogs, 4 and 5
  // the compressor's configuration and about dialogs. A kind that does not fit the filter, an
  // unknown kind such as 6, or a null filter gives false and S_FALSE, while a driver's error code
  // is passed through.
  struct TRow {
    IBaseFilter* filter;
    BYTE kind;
    bool has;
    HRESULT shown;
  } rows[] = {{capture.Get(), 0, false, S_FALSE},  {capture.Get(), 1, true, S_OK},
              {capture.Get(), 2, true, S_FALSE},   {capture.Get(), 3, false, E_NOTIMPL},
              {capture.Get(), 4, false, S_FALSE},  {compress.Get(), 4, true, S_OK},
              {compress.Get(), 5, false, E_FAIL},  {compress.Get(), 1, false, S_FALSE},
              {compress.Get(), 6, false, S_FALSE}, {nullptr, 0, false, S_FALSE}};
  for (const TRow& r : rows) {
    EXPECT_EQ(HasFilterPropertyPages(r.filter, r.kind), r.has) << int(r.kind);
    EXPECT_EQ(ShowFilterPropertyPages(MainForm, r.filter, r.kind), r.shown) << int(r.kind);
  }
  // A capture dialog whose HasDialog answers S_FALSE counts as offered but is not shown.
  EXPECT_EQ(captureFilter->Shown, (QStringList{"4"}));
  // The query and the dialog are different constants: VfwCompressDialog_QueryConfig (4) is asked,
  // then VfwCompressDialog_Config (1) is shown.
  EXPECT_EQ(compressFilter->Shown, (QStringList{"1"}));
}

// The window procedure is a plain function and cannot capture a test's local, so the list lives
// here.
QStringList& LoadingMessages() {
  static QStringList m;
  return m;
}
LRESULT LoadingWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= 0x8013 && msg <= 0x8014) LoadingMessages() << QString::number(msg, 16);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(FilterSettingsTest, LoadingIndicators) {
  fakeflash::TFakeFlashRegistration registered;
  TShockWaveControl background(MainForm->MainPanel);
  ASSERT_TRUE(background.LoadMovie(QStringLiteral("/opt/back.swf")));
  FlashBackgroundControl = &background;
  // With no movie named, showing still loads an empty name into layer 100. That is the first "100
  // " in the list below; the second comes from hiding.
  MainForm->FLoading.clear();
  MainForm->ShowLoading(true);
  MainForm->FLoading = QStringLiteral("/opt/loading.swf");
  MainForm->ShowLoading(true);
  MainForm->ShowLoading(false);
  // The global points at a local of this test and must be cleared before that local is destroyed.
  FlashBackgroundControl = nullptr;
  // Without the movie the layer is unloaded.
  ASSERT_TRUE(fakeflash::TFakeFlash::Last);
  EXPECT_EQ(fakeflash::TFakeFlash::Last->Loads, (QStringList{"0 /opt/back.swf", "100 ", "100 /opt/loading.swf", "100 "}));

  // Before the loading program reports its window only the state is kept.
  LoadingMessages().clear();
  MainForm->ShowLoading2(true);
  EXPECT_TRUE(MainForm->FIsShowLoading);
  const HWND window = CreateMessageWindow(&LoadingWindowProc);
  // The report is posted, so the handle arrives only while WaitFor pumps messages. Taking it also
  // clears the kept state.
  PostMessage(MainForm->Handle(), MsgLoadingWindowReport, 0, reinterpret_cast<LPARAM>(window));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FLoadingHWND == window; }, 2000));
  EXPECT_FALSE(MainForm->FIsShowLoading);
  MainForm->ShowLoading2(true);
  MainForm->ShowLoading2(false);
  // Nothing is pumped between the two calls and this check, so their messages must have reached
  // the window by the time ShowLoading2 returns.
  EXPECT_EQ(LoadingMessages(), (QStringList{"8014", "8013", "8014"}));
  DestroyWindow(window);
  // A window that is gone is left alone.
  MainForm->ShowLoading2(true);
  EXPECT_EQ(LoadingMessages().size(), 3);
}

}  // namespace

namespace {
// Closing the pages of a Direct3D renderer reloads the medium while a Direct3D device draws.
TEST_F(FilterSettingsTest, ClosingARendererPageReloadsOnlyOnDirect3DDevices) {
  TPropertyPageForm::SetModalHandler([](TPropertyPageForm&) { return 1; });
  // Each pair is a renderer setting and the number of reloads expected: one for 3, none for 1.
  for (const auto& [device, reloads] : {std::pair{3, 1}, {1, 0}}) {
    SetOption(QStringLiteral("VideoRenderDevice"), device);
    // Otherwise the reload from the first round would be counted in the second.
    MainForm->ReceivedCalls.clear();
    ComPtr<IBaseFilter> renderer = MakeFilter({kGeneralPage});
    // No graph is joined; the call only gives the test filter a renderer's name.
    renderer->JoinFilterGraph(nullptr, u"Video Mixing Renderer9");
    EXPECT_EQ(ShowFilterPropertyPages(MainForm, renderer.Get(), 0), S_OK);
    // Pumping gives a queued reload time to arrive, without which the expected zero for device 1
    // would prove nothing.
    PumpFor(20);
    EXPECT_EQ(MainForm->ReceivedCalls.count(QStringLiteral("ReLoadMovie 0")), reloads) << device;
  }
}
}  // namespace
