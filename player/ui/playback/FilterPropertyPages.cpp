// Showing a filter's settings: a filter's own window, its property pages, or the driver dialogs
// of capture and compression filters.
#include "player/ui/playback/FilterPropertyPages.h"
#include "audio/decoder/FFAudioCodec.h"
#include "options/pages/AudioCodecPropForm.h"

#include <QTabWidget>
#include "pipeline/candidates/FilterDllList.h"
#include "platform/com/ClassTable.h"
#include "platform/com/PropertyFrame.h"
#include "platform/com/PropertyPages.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/VfwDialogInterfaces.h"
#include "platform/vcl/WidgetWindow.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "pipeline/diagnostics/PropertyDlg.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// Both callers pass only kinds 1 to 3, so the fall-through case stands for 3.
int CaptureDialogOfKind(BYTE kind) {
  return kind == 1 ? VfwCaptureDialog_Display : kind == 2 ? VfwCaptureDialog_Format : VfwCaptureDialog_Source;
}

// Builds one tab per property page the filter names and runs the form modally, so it returns only
// after the user closes it. A failure to list the pages or to read the filter's name comes back
// before any window is made.
HRESULT ShowPages(QWidget* Parent, IUnknown* Filter, ISpecifyPropertyPages* specify) {
  CAUUID ids{};
  HRESULT hr = specify->GetPages(&ids);
  if (FAILED(hr)) return hr;
  // Frees the id array on every way out, the early returns included. It must outlive the system
  // frame's call below, which still reads the ids.
  struct TIds {
    CAUUID& ids;
    ~TIds() { CoTaskMemFree(ids.pElems); }
  } freeIds{ids};
  ComPtr<IBaseFilter> base;
  hr = Filter->QueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(base.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  FILTER_INFO info{};
  hr = base->QueryFilterInfo(&info);
  if (FAILED(hr)) return hr;
  // QueryFilterInfo hands out a counted reference to the graph. Keeping it would hold the graph
  // alive after its owner lets go; the pointer is null for a filter in no graph.
  if (info.pGraph) info.pGraph->Release();
  const QString name = QString::fromUtf16(info.achName).left(128);
  const QString caption = name.isEmpty() ? QStringLiteral("Filter Info") : name;

  auto* form = new TPropertyPageForm(Parent);
  if (MainForm) MainForm->LoadLanguage(form);
  form->setWindowTitle(caption);
  // A page that cannot be made is skipped and the others still show. Without a main form none can
  // be made, which leads to the system's frame.
  for (ULONG i = 0; i < ids.cElems; ++i) {
    ComPtr<IPropertyPage> page;
    if (!MainForm || MainForm->CreateFilterInstance(ids.pElems[i], IID_IPropertyPage,
                                                    reinterpret_cast<void**>(page.ReleaseAndGetAddressOf())) != S_OK ||
        !page)
      continue;
    QWidget* sheet = form->AddPageSheet(page);
    PROPPAGEINFO pageInfo{};
    pageInfo.cb = sizeof(pageInfo);
    if (SUCCEEDED(page->GetPageInfo(&pageInfo))) {
      form->PageControl1->setTabText(form->PageControl1->indexOf(sheet),
                                     pageInfo.pszTitle ? FromOleStr(pageInfo.pszTitle) : QString());
      // The form only grows, so it ends up fitting the largest page: a 400 by 300 page asks for a
      // width of 404 and a height of 304 plus that of Panel1.
      const int w = pageInfo.size.cx + 4;
      const int h = pageInfo.size.cy + 4 + form->Panel1->sizeHint().height();
      if (form->width() < w || form->height() < h) form->resize(std::max(form->width(), w), std::max(form->height(), h));
    }
    // The strings of GetPageInfo belong to the caller. CoTaskMemFree accepts null, so a page
    // without a help file needs no check.
    for (LPOLESTR text : {pageInfo.pszTitle, pageInfo.pszDocString, pageInfo.pszHelpFile}) CoTaskMemFree(text);
    try {
      // The page gets its site before its object, so it can already reach the form when the filter
      // arrives. A throw costs only this step: the tab stays and the loop goes on.
      page->SetPageSite(form);
      IUnknown* object = Filter;
      page->SetObjects(1, &object);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  // No tab was made, so the empty form goes and the system's frame creates the pages itself from
  // the same ids.
  if (form->SheetCount() == 0) {
    delete form;
    const std::u16string title = caption.toStdU16String();
    IUnknown* object = Filter;
    return OleCreatePropertyFrame(WidgetWindow(Parent), 0, 0, title.c_str(), 1, &object, ids.cElems, ids.pElems, 0, 0,
                                  nullptr);
  }
  // The movie is loaded again only when the title names one of these two renderers and the render
  // device is 2 to 5; with device 6, for instance, nothing happens.
  form->OnClosed = [](const QString& title) {
    if (!MainForm) return;
    const int device = TPlaybackSession::GetVideoRenderDevice();
    if ((title.contains(QStringLiteral("Renderer7")) || title.contains(QStringLiteral("Renderer9"))) && device >= 2 &&
        device <= 5)
      MainForm->ReLoadMovie(false);
  };
  // Closing runs before the delete, also when the modal loop ends in an exception.
  struct TFree {
    TPropertyPageForm* f;
    ~TFree() {
      f->Closing();
      delete f;
    }
  } freeForm{form};
  if (MainForm) MainForm->FormShowModal(*form);
  else form->ShowModal();
  return S_OK;
}

}  // namespace

HRESULT ShowFilterPropertyPages(QWidget* Parent, IUnknown* Filter, BYTE Kind) {
  if (!Filter) return S_FALSE;
  if (Kind == 0) {
    ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(Filter);
    return specify ? ShowPages(Parent, Filter, specify.Get()) : S_FALSE;
  }
  if (Kind >= 1 && Kind <= 3) {
    ComPtr<IAMVfwCaptureDialogs> dialogs = QueryAs<IAMVfwCaptureDialogs>(Filter);
    if (!dialogs) return S_FALSE;
    const int d = CaptureDialogOfKind(Kind);
    // HasDialog says S_FALSE for a dialog the driver lacks, which counts as success. Hence the
    // exact test for S_OK, with any other answer passed on to the caller.
    const HRESULT has = dialogs->HasDialog(d);
    return has == S_OK ? dialogs->ShowDialog(d, WidgetWindow(Parent)) : has;
  }
  if (Kind == 4 || Kind == 5) {
    ComPtr<IAMVfwCompressDialogs> dialogs = QueryAs<IAMVfwCompressDialogs>(Filter);
    if (!dialogs) return S_FALSE;
    // The query forms open no window and only ask whether the compressor has the dialog, so they
    // need no parent.
    const HRESULT query = dialogs->ShowDialog(Kind == 4 ? VfwCompressDialog_QueryConfig : VfwCompressDialog_QueryAbout, nullptr);
    return query == S_OK
               ? dialogs->ShowDialog(Kind == 4 ? VfwCompressDialog_Config : VfwCompressDialog_About, WidgetWindow(Parent))
               : query;
  }
  return S_FALSE;
}

// Asks the same interfaces as ShowFilterPropertyPages but opens nothing.
bool HasFilterPropertyPages(IUnknown* Filter, BYTE Kind) {
  if (!Filter) return false;
  if (Kind == 0) {
    ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(Filter);
    CAUUID ids{};
    if (!specify || FAILED(specify->GetPages(&ids))) return false;
    CoTaskMemFree(ids.pElems);
    return true;
  }
  if (Kind >= 1 && Kind <= 3) {
    ComPtr<IAMVfwCaptureDialogs> dialogs = QueryAs<IAMVfwCaptureDialogs>(Filter);
    return dialogs && SUCCEEDED(dialogs->HasDialog(CaptureDialogOfKind(Kind)));
  }
  if (Kind == 4 || Kind == 5) {
    ComPtr<IAMVfwCompressDialogs> dialogs = QueryAs<IAMVfwCompressDialogs>(Filter);
    return dialogs &&
           SUCCEEDED(dialogs->ShowDialog(Kind == 4 ? VfwCompressDialog_QueryConfig : VfwCompressDialog_QueryAbout, nullptr));
  }
  return false;
}

// Tries the filter DLLs first and the registered in-process COM class second. The pointer alone
// decides the result: S_OK means it is set, and any failure becomes E_FAIL.
HRESULT TMainForm::CreateFilterInstance(REFCLSID ClassID, REFIID InterfaceID, void** Obj) {
  if (!Obj) return E_FAIL;
  *Obj = nullptr;
  if (FAILED(CreateFromFilterDll(QString(), ClassID, InterfaceID, Obj)) || !*Obj) {
    *Obj = nullptr;
    CoCreateInstance(ClassID, nullptr, CLSCTX_INPROC_SERVER, InterfaceID, Obj);
  }
  return *Obj ? S_OK : E_FAIL;
}

// The first match wins: a filter with its own settings window never gets to its property pages.
// Exceptions are logged and end here.
void TMainForm::ShowFilterDialog(QWidget* Parent, IBaseFilter* BaseFilter) {
  if (!BaseFilter) return;
  try {
    // The own audio decoder has its settings dialog.
    if (ComPtr<IZuvAudioCodec> audio = QueryAs<IZuvAudioCodec>(BaseFilter)) {
      TAudioCodecPropForm dialog(Parent, nullptr);
      LoadLanguage(&dialog);
      dialog.FZuvACodec = audio->GetBaseFilter();
      FormShowModal(dialog);
      return;
    }
    if (ComPtr<IFilterOwnSettings> own = QueryAs<IFilterOwnSettings>(BaseFilter)) {
      own->ShowSettings();
      return;
    }
    ShowFilterPropertyPages(Parent, BaseFilter, 0);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

// A tag that finds no filter is harmless, as ShowFilterDialog returns on null.
void TMainForm::FilterInfoClick(TMenuItem* Sender) {
  if (Sender) ShowFilterDialog(this, MenuFilterInGraph(Sender->Tag));
}
