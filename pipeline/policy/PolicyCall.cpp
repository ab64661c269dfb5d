/*
 * Turns the short requests of the policy steps into filter candidates and adds them to the graph
 * builder of the current call. A step first fills the shared type list, then calls one or more of
 * the adding helpers, and clears the list itself, because no adding helper does so. Apart from
 * that, the code supplies the replaceable clock and loads a file into a source filter, which
 * becomes the call's source only when every step succeeded.
 */
#include "pipeline/policy/PolicyCall.h"

#include <QElapsedTimer>
#include <atomic>
#include "foundation/options/OptionVariables.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/policy/GraphPolicy.h"

namespace policy {

namespace {
// Atomic because the clock can be replaced on one thread while another reads it.
std::atomic<TPolicyClock> clockOverride{nullptr};

std::uint32_t systemTicks() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  // The cut to 32 bits wraps after about 49.7 days; an unsigned difference of two readings stays
  // right across the wrap.
  return std::uint32_t(timer.elapsed());
}
}  // namespace

std::uint32_t PolicyTicks() {
  const TPolicyClock c = clockOverride;
  return c ? c() : systemTicks();
}

LONGLONG TCall::ExtLow() const { return UseCodecMode == 1 ? F(0) : Low; }

QString TCall::ExtLowName(const QString& name) const {
  return UseCodecMode == 1 ? name : name + QStringLiteral("(low merit)");
}

TBuiltInGraphFilter* TCall::BuiltIn(const GUID& clsid, const QString& name, LONGLONG merit, const QString& fileName) {
  auto* f = new TBuiltInGraphFilter(clsid, &list, name, merit, fileName);
  builder->AddFilter(f);
  return f;
}

void TCall::Dll(const GUID& clsid, const QString& dll, const QString& name, LONGLONG merit) {
  builder->AddFilter(new TDLLGraphFilter(clsid, &list, name, dll, merit));
}

void TCall::Registered(const GUID& clsid, LONGLONG merit) {
  auto* f = new TRegGraphFilter(clsid, merit);
  f->AddGuid(&list);
  builder->AddFilter(f);
}

void TCall::Renderer(const GUID& clsid, LONGLONG merit) { builder->AddFilter(new TRenGraphFilter(clsid, merit)); }

void TCall::DefaultFilter() { builder->AddDefaultFilter(list, nullptr); }

TBaseGraphFilter* TCall::External(int k, DWORD kindBit, LONGLONG merit) {
  // The bit narrows the external list to one codec kind, and k counts within that kind.
  TBaseGraphFilter* f = CreateExtFilter(k, kindBit, &list, merit);
  if (!f) return nullptr;
  // A module the user listed runs in the program: the log names it.
  if (auto* dll = dynamic_cast<TDLLGraphFilter*>(f))
    builder->WriteFilterLog(QStringLiteral("Filter module of the external list: ") + dll->FDLLName);
  builder->AddFilter(f);
  return f;
}

void TCall::Kind(int kind, bool clear) { GetCodecMediaTypes(kind, &list, clear); }

QString FileNamePart(const QString& name) {
  // lastIndexOf gives -1 when there is no separator, so the cut starts at 0 and the whole name is
  // returned.
  const int cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return name.mid(cut + 1);
}

bool LoadSource(TCall& c, IBaseFilter* filter) { return LoadSource(c, filter, c.FileName); }

bool LoadSource(TCall& c, IBaseFilter* filter, const QString& fileName) {
  if (!filter) return false;
  ComPtr<IFileSourceFilter> fs;
  if (FAILED(filter->QueryInterface(IFileSourceFilter::iid, reinterpret_cast<void**>(fs.ReleaseAndGetAddressOf()))) ||
      !fs)
    return false;
  // Only S_OK counts; another success code is refused too, and c.source keeps its old value.
  if (fs->Load(reinterpret_cast<LPCOLESTR>(fileName.utf16()), nullptr) != S_OK) return false;
  ComPtr<IBaseFilter> bf;
  if (FAILED(fs->QueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(bf.ReleaseAndGetAddressOf()))) || !bf)
    return false;
  c.source = bf;
  return true;
}

}  // namespace policy

void SetPolicyClock(TPolicyClock clock) { policy::clockOverride = clock; }
