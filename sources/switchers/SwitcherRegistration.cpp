/*
 * Registers a creation function for each of the two switchers under its class id, so
 * RegisterStreamSwitchers must run before the factory can be asked for either of them.
 */
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "sources/switchers/InPlaceStreamSwitch.h"
#include "sources/switchers/StreamSwitcher.h"

namespace {
HRESULT createCopy(const TBuiltInFilterArgs&, IBaseFilter** filter) {
  return HandOutBuiltInFilter(TStreamSwitcherFilter::Create2(), filter);
}
HRESULT createInPlace(const TBuiltInFilterArgs&, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TSwitcherInPlaceFilter(), filter);
}
}  // namespace

void RegisterStreamSwitchers() {
  RegisterBuiltInFilter(CLSID_StreamSwitcherCopy, &createCopy);
  RegisterBuiltInFilter(CLSID_SwitcherInPlace, &createInPlace);
}
