/*
 * Keeps process-wide slots for source constructors, two file probes and a list of plug-in
 * callbacks, and answers requests from them. The single slots are atomics read once into a local,
 * so the pointer tested is the pointer called even if a registration happens in between; the list
 * is guarded by a mutex instead.
 */
#include "pipeline/factory/SourceReaders.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {
std::array<std::atomic<TSourceReaderConstructor>, size_t(TSourceReaderKind::Count)> readers{};
std::atomic<TAsfFileSeekModeFunc> asfSeekMode{nullptr};
std::atomic<TCheckAVIStructureFunc> aviStructure{nullptr};
}  // namespace

void RegisterSourceReader(TSourceReaderKind kind, TSourceReaderConstructor create) { readers[size_t(kind)] = create; }

HRESULT CreateSourceReader(TSourceReaderKind kind, const TSourceReaderArgs& args, IBaseFilter** filter) {
  if (!filter) return E_POINTER;
  *filter = nullptr;
  const TSourceReaderConstructor create = readers[size_t(kind)];
  if (!create) return E_FAIL;
  const HRESULT hr = create(args, filter);
  // A constructor may fail after storing an object; its reference is dropped here so that a
  // failure leaves nullptr.
  if (FAILED(hr) && *filter) {
    (*filter)->Release();
    *filter = nullptr;
  }
  // Success without an object becomes E_FAIL, so a success code guarantees a filter.
  return *filter ? hr : (FAILED(hr) ? hr : E_FAIL);
}

void RegisterAsfFileSeekMode(TAsfFileSeekModeFunc f) { asfSeekMode = f; }
void RegisterCheckAVIStructure(TCheckAVIStructureFunc f) { aviStructure = f; }

int AskAsfFileSeekMode(const QString& fileName) {
  const TAsfFileSeekModeFunc f = asfSeekMode;
  return f ? f(fileName) : -1;
}

int AskCheckAVIStructure(const QString& fileName) {
  const TCheckAVIStructureFunc f = aviStructure;
  return f ? f(fileName) : 0;
}

namespace {
std::mutex plugInLock;
std::vector<TGeneralPlugInSource> plugIns;
}  // namespace

void RegisterGeneralPlugInSource(TGeneralPlugInSource source) {
  std::lock_guard<std::mutex> lock(plugInLock);
  if (source) plugIns.push_back(source);
  else plugIns.clear();
}

// Returns a copy, so callers can run the plug-ins without holding the lock.
std::vector<TGeneralPlugInSource> GeneralPlugInSources() {
  std::lock_guard<std::mutex> lock(plugInLock);
  return plugIns;
}
