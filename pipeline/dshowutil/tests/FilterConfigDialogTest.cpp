/*
 * Runs ShowFilterConfigDialog against one fake filter that carries property pages, capture dialogs
 * and compressor dialogs, then withdraws the offers one by one to pin down the order in which they
 * are tried. The test sets what a fake offers and reads back what was shown. A handler that counts
 * its calls replaces the property frame. Counts and shown values carry over from step to step, so
 * the steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include "pipeline/dshowutil/FilterConfigDialog.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/com/PropertyFrame.h"
#include "platform/com/PropertyPages.h"
#include "platform/dshow/VfwDialogInterfaces.h"

namespace {
using fake::Filter;

struct Pages final : fake::Counted<ISpecifyPropertyPages> {
  std::vector<GUID> ids;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  HRESULT GetPages(CAUUID* pages) override {
    pages->cElems = ULONG(ids.size());
    // GetPages hands the array to its caller, who frees it with CoTaskMemFree, so it has to come
    // from the COM task allocator. An empty list still asks for room for one GUID while cElems
    // stays 0.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * std::max<std::size_t>(1, ids.size())));
    std::copy(ids.begin(), ids.end(), pages->pElems);
    return S_OK;
  }
};

struct Capture final : fake::Counted<IAMVfwCaptureDialogs> {
  int offered = 0, shown = 0;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  HRESULT HasDialog(int d) override { return (offered & d) ? S_OK : S_FALSE; }
  HRESULT ShowDialog(int d, HWND) override {
    shown = d;
    return S_OK;
  }
  HRESULT SendDriverMessage(int, int, long, long) override { return E_NOTIMPL; }
};

struct Compress final : fake::Counted<IAMVfwCompressDialogs> {
  int offered = 0, shown = 0;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  HRESULT ShowDialog(int d, HWND) override {
    // The two query codes are answered from the mask and leave shown alone, so a mere probe is not
    // mistaken for a dialog that was opened.
    if (d == VfwCompressDialog_QueryConfig) return (offered & VfwCompressDialog_Config) ? S_OK : S_FALSE;
    if (d == VfwCompressDialog_QueryAbout) return (offered & VfwCompressDialog_About) ? S_OK : S_FALSE;
    shown = d;
    return S_OK;
  }
  HRESULT GetState(void*, int*) override { return E_NOTIMPL; }
  HRESULT SetState(void*, int) override { return E_NOTIMPL; }
  LRESULT SendDriverMessage(int, long, long) override { return 0; }
};

TEST(ShowFilterConfigDialog, ShowsTheFirstDialogOfferedElseAnswersFalse) {
  Filter plain(QStringLiteral("plain"));
  EXPECT_EQ(ShowFilterConfigDialog(nullptr, &plain), S_FALSE);
  EXPECT_EQ(ShowFilterConfigDialog(nullptr, nullptr), S_FALSE);

  // Pages come first, before the capture and compressor dialogs.
  Filter all(QStringLiteral("all"));
  Pages pages;
  pages.ids = {"{11111111-2222-3333-4444-555555555555}"_guid};
  Capture capture;
  capture.offered = VfwCaptureDialog_Format | VfwCaptureDialog_Source;
  Compress compress;
  compress.offered = VfwCompressDialog_About;
  all.faces = {{IID_ISpecifyPropertyPages, &pages}, {IAMVfwCaptureDialogs::iid, &capture}, {IAMVfwCompressDialogs::iid, &compress}};
  int frames = 0;
  // The lambda refers to the local frames, so the previous handler must be put back before this
  // test returns.
  const TPropertyFrameHandler previous = SetPropertyFrameHandler([&](const TPropertyFrameRequest& r) {
    ++frames;
    EXPECT_EQ(r.caption, QStringLiteral("all"));
    EXPECT_EQ(r.pages.size(), 1u);
    return S_OK;
  });
  EXPECT_EQ(ShowFilterConfigDialog(nullptr, &all), S_OK);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(capture.shown, 0);

  // No page named: the capture format dialog, the first one it has.
  pages.ids.clear();
  EXPECT_EQ(ShowFilterConfigDialog(nullptr, &all), S_OK);
  // Still 1 from the step before: an empty page list opens no frame.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(capture.shown, VfwCaptureDialog_Format);

  // No capture dialog either: the compressor's about box, as it has no configure dialog.
  capture.offered = 0;
  EXPECT_EQ(ShowFilterConfigDialog(nullptr, &all), S_OK);
  EXPECT_EQ(compress.shown, VfwCompressDialog_About);
  compress.offered = 0;
  EXPECT_EQ(ShowFilterConfigDialog(nullptr, &all), S_FALSE);
  SetPropertyFrameHandler(previous);
}
}  // namespace
