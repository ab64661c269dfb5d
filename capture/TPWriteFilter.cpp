/*
 * Registers a factory that creates a new recorder for each request, and sets the base writer to
 * open on demand at construction.
 */
#include "capture/TPWriteFilter.h"

#include "pipeline/factory/BuiltInGraphFilter.h"

TTPWriteFilter::TTPWriteFilter(REFCLSID clsid, const QString& name)
    : TFileWriter(nullptr, clsid, name.toUtf8().constData()) {
  FOpenOnDemand = true;
}

void RegisterCaptureFilters() {
  RegisterBuiltInFilter(CLSID_TPWriteFilter, [](const TBuiltInFilterArgs& args, IBaseFilter** filter) {
    return HandOutBuiltInFilter(new TTPWriteFilter(args.clsid, args.name), filter);
  });
}
