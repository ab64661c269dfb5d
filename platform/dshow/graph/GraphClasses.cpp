/*
 * Registers the factories of the graph manager and the filter mapper once per process, after the
 * base classes; both graph class ids share the one factory, CreateFilterGraph.
 */
#include "platform/dshow/graph/GraphClasses.h"

#include <mutex>
#include "platform/com/ClassTable.h"
#include "platform/dshow/DShowClasses.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/graph/FilterMapper.h"

void RegisterGraphClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDShowBaseClasses();
    RegisterClassFactory(CLSID_FilterGraph, &CreateFilterGraph);
    RegisterClassFactory(CLSID_FilterGraphNoThread, &CreateFilterGraph);
    RegisterClassFactory(CLSID_FilterMapper2, &CreateFilterMapper);
  });
}
