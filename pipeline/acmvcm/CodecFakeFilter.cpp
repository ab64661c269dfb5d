#include "pipeline/acmvcm/CodecFakeFilter.h"

#include <QFileInfo>
#include "pipeline/acmvcm/ACMDecoderFilter.h"
#include "pipeline/acmvcm/VCMDecoderFilter.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "platform/dshow/MediaGuids.h"

namespace {

TFakeFilter* registration(TFilterType type, const QString& file, const QString& name, const GUID& major,
                          const GUID& clsid) {
  auto* f = new TFakeFilter;
  f->ftype = type;
  f->path = file;
  f->iLoadType = mtMERIT;
  f->name = name;
  f->dwMerit = 0x600000;
  f->guids.AddArray({major, GUID_NULL});
  f->clsid = clsid;
  return f;
}

template <class T>
T* loaded(const QString& file) {
  auto* f = new T;
  f->NonDelegatingAddRef();
  if (f->Load(file)) return f;
  f->NonDelegatingRelease();
  return nullptr;
}

template <class T>
HRESULT createBridge(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  T* f = loaded<T>(args.fileName);
  if (!f) return E_FAIL;
  const HRESULT hr = f->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(filter));
  f->NonDelegatingRelease();
  return hr;
}

}  // namespace

TFakeFilter* CreateCodecFakeFilter(const QString& FileName) {
  TDriverModule probe;
  if (!probe.Load(FileName)) return nullptr;
  TFakeFilter* result = nullptr;
  const QString fileName = QFileInfo(FileName).fileName();
  DWORD_PTR id = OpenVideoDriver(probe, 0);
  if (!id) id = OpenVideoDriver(probe, MAKEFOURCC('W', 'M', 'V', '3'));
  if (id) {
    if (TVCMDecoderFilter* f = loaded<TVCMDecoderFilter>(FileName)) {
      QString name = QString::fromUtf16(f->Info().szDescription).left(128);
      if (name.isEmpty()) name = fileName;
      result = registration(ftEXTVCM, FileName, name, MEDIATYPE_Video, CLSID_VCMDecoderFilter);
      f->NonDelegatingRelease();
    }
    probe.Send(id, DRV_CLOSE, 0, 0);
  } else if ((id = OpenAudioDriver(probe))) {
    if (TACMDecoderFilter* f = loaded<TACMDecoderFilter>(FileName)) {
      result = registration(ftEXTACM, FileName, fileName, MEDIATYPE_Audio, CLSID_ACMDecoderFilter);
      f->NonDelegatingRelease();
    }
    probe.Send(id, DRV_CLOSE, 0, 0);
  }
  return result;  // the probe sends DRV_FREE and unloads
}

void RegisterAcmVcmFilters() {
  RegisterBuiltInFilter(CLSID_VCMDecoderFilter, &createBridge<TVCMDecoderFilter>);
  RegisterBuiltInFilter(CLSID_ACMDecoderFilter, &createBridge<TACMDecoderFilter>);
}
