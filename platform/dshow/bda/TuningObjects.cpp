/*
 * Implements tuning spaces, locators and tune requests as plain property stores, plus a
 * process-wide list of spaces. A client creates a space and a locator through the class table,
 * fills them in, asks the space for a tune request and puts the locator on it; no hardware is
 * touched and no value is checked. One class serves all kinds of space and another all kinds of
 * locator, and the kind fixed at creation decides which interfaces QueryInterface admits to.
 * Requests, spaces and the list hold references, not copies, so a later change to a shared object
 * is seen through each holder.
 */
#include "platform/dshow/bda/TuningObjects.h"

#include <QString>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/BCUnknown.h"

namespace {

// Stored values of a tuning object, by property name.
class TValues {
 public:
  // A number that was never put reads as 0 and the getter still reports S_OK, so a client cannot
  // tell "unset" from a stored 0. The lookup uses find rather than operator[] so that reading does
  // not add an entry.
  long Get(const char* name) const {
    auto it = FLongs.find(name);
    return it == FLongs.end() ? 0 : it->second;
  }
  void Set(const char* name, long v) { FLongs[name] = v; }
  QString Text(const char* name) const {
    auto it = FTexts.find(name);
    return it == FTexts.end() ? QString() : it->second;
  }
  void SetText(const char* name, const QString& v) { FTexts[name] = v; }

 private:
  // Numbers and texts are kept apart, so the same name in both would be two independent values.
  std::map<std::string, long> FLongs;
  std::map<std::string, QString> FTexts;
};

// Writes a put/get pair whose key is the property's own name: ZUV_BDA_STORE(long, SymbolRate)
// stores under "SymbolRate", so put_SymbolRate(6900) followed by get_SymbolRate yields 6900. Enums
// and VARIANT_BOOL pass through long and back, which keeps VARIANT_TRUE as -1. The class using it
// needs a member called FValues.
#define ZUV_BDA_STORE(Type, Name)                       \
  HRESULT put_##Name(Type v) override {                 \
    FValues.Set(#Name, long(v));                        \
    return S_OK;                                        \
  }                                                     \
  HRESULT get_##Name(Type* v) override {                \
    if (!v) return E_POINTER;                           \
    *v = Type(FValues.Get(#Name));                      \
    return S_OK;                                        \
  }
// The text is copied on the way in, so the caller keeps its BSTR. On the way out a new BSTR is
// allocated for each call and the caller must free it.
#define ZUV_BDA_STORE_TEXT(Name)                        \
  HRESULT put_##Name(BSTR v) override {                 \
    FValues.SetText(#Name, BstrToQString(v));           \
    return S_OK;                                        \
  }                                                     \
  HRESULT get_##Name(BSTR* v) override {                \
    if (!v) return E_POINTER;                           \
    *v = SysAllocString(FValues.Text(#Name));           \
    return S_OK;                                        \
  }

enum class TLocatorKind { Cable, Terrestrial, Satellite, Atsc };

// The four interfaces each bring their own ILocator base. A single put_CarrierFrequency here
// overrides the one in every base, so all faces of the object read and write the same FValues.
class TLocator final : public TBCUnknown, public IDVBCLocator, public IDVBTLocator, public IDVBSLocator, public IATSCLocator {
 public:
  explicit TLocator(TLocatorKind kind) : FKind(kind) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    IUnknown* answer = nullptr;
    // ILocator is reachable through four bases, so a direct cast would be ambiguous. Going through
    // IDVBCLocator each time also gives the same ILocator pointer whatever the kind; this is only
    // a path for the cast and does not make a satellite locator answer as a cable one.
    if (riid == ILocator::iid) answer = static_cast<ILocator*>(static_cast<IDVBCLocator*>(this));
    else if (riid == IDVBCLocator::iid && FKind == TLocatorKind::Cable) answer = static_cast<IDVBCLocator*>(this);
    else if (riid == IDVBTLocator::iid && FKind == TLocatorKind::Terrestrial) answer = static_cast<IDVBTLocator*>(this);
    else if (riid == IDVBSLocator::iid && FKind == TLocatorKind::Satellite) answer = static_cast<IDVBSLocator*>(this);
    else if (riid == IATSCLocator::iid && FKind == TLocatorKind::Atsc) answer = static_cast<IATSCLocator*>(this);
    if (answer) return GetInterface(answer, ppv);
    return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  ZUV_BDA_STORE(long, CarrierFrequency)
  ZUV_BDA_STORE(FECMethod, InnerFEC)
  ZUV_BDA_STORE(BinaryConvolutionCodeRate, InnerFECRate)
  ZUV_BDA_STORE(FECMethod, OuterFEC)
  ZUV_BDA_STORE(BinaryConvolutionCodeRate, OuterFECRate)
  ZUV_BDA_STORE(ModulationType, Modulation)
  ZUV_BDA_STORE(long, SymbolRate)
  ZUV_BDA_STORE(long, Bandwidth)
  ZUV_BDA_STORE(FECMethod, LPInnerFEC)
  ZUV_BDA_STORE(BinaryConvolutionCodeRate, LPInnerFECRate)
  ZUV_BDA_STORE(long, HAlpha)
  ZUV_BDA_STORE(long, Guard)
  ZUV_BDA_STORE(long, Mode)
  ZUV_BDA_STORE(VARIANT_BOOL, OtherFrequencyInUse)
  ZUV_BDA_STORE(Polarisation, SignalPolarisation)
  ZUV_BDA_STORE(VARIANT_BOOL, WestPosition)
  ZUV_BDA_STORE(long, OrbitalPosition)
  ZUV_BDA_STORE(long, Azimuth)
  ZUV_BDA_STORE(long, Elevation)
  ZUV_BDA_STORE(long, PhysicalChannel)
  ZUV_BDA_STORE(long, TSID)
  HRESULT Clone(ILocator** copy) override {
    if (!copy) return E_POINTER;
    auto* other = new TLocator(FKind);
    // The values are copied, so later puts on either locator do not show in the other. The kind
    // was passed to the constructor, so the copy answers the same interfaces.
    other->FValues = FValues;
    return GetInterface(static_cast<ILocator*>(static_cast<IDVBCLocator*>(other)), reinterpret_cast<void**>(copy));
  }

 private:
  TLocatorKind FKind;
  TValues FValues;
};

// Holds a reference to the space that made it, which keeps the space alive as long as the request.
// The space does not point back, so the two form no reference cycle.
class TTuneRequest final : public TComObject<TBCUnknown, ITuneRequest> {
 public:
  explicit TTuneRequest(ITuningSpace* space) : FSpace(space) {}
  HRESULT get_TuningSpace(ITuningSpace** space) override { return GetInterface(FSpace.Get(), reinterpret_cast<void**>(space)); }
  HRESULT get_Locator(ILocator** locator) override { return GetInterface(FLocator.Get(), reinterpret_cast<void**>(locator)); }
  HRESULT put_Locator(ILocator* locator) override {
    // Keeps the caller's own locator, not a clone; changing it after this call changes what the
    // request carries. Null is accepted and clears the locator, after which a network provider
    // refuses the request.
    FLocator = locator;
    return S_OK;
  }

 private:
  ComPtr<ITuningSpace> FSpace;
  ComPtr<ILocator> FLocator;
};

enum class TSpaceKind { Dvb, Satellite, Atsc };

class TTuningSpace final : public TBCUnknown, public IDVBSTuningSpace, public IATSCTuningSpace {
 public:
  explicit TTuningSpace(TSpaceKind kind) : FKind(kind) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    IUnknown* answer = nullptr;
    // A satellite space is also a DVB space: it answers IDVBTuningSpace2 and IDVBSTuningSpace,
    // while the plain DVB kind answers just the former and the ATSC kind neither.
    const bool dvb = FKind != TSpaceKind::Atsc;
    if (riid == ITuningSpace::iid) answer = static_cast<ITuningSpace*>(static_cast<IDVBSTuningSpace*>(this));
    else if (riid == IDVBTuningSpace2::iid && dvb) answer = static_cast<IDVBTuningSpace2*>(this);
    else if (riid == IDVBSTuningSpace::iid && FKind == TSpaceKind::Satellite) answer = static_cast<IDVBSTuningSpace*>(this);
    else if (riid == IATSCTuningSpace::iid && !dvb) answer = static_cast<IATSCTuningSpace*>(this);
    if (answer) return GetInterface(answer, ppv);
    return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  ZUV_BDA_STORE_TEXT(UniqueName)
  ZUV_BDA_STORE_TEXT(FriendlyName)
  ZUV_BDA_STORE_TEXT(NetworkType)
  ZUV_BDA_STORE_TEXT(FrequencyMapping)
  ZUV_BDA_STORE_TEXT(InputRange)
  ZUV_BDA_STORE(DVBSystemType, SystemType)
  ZUV_BDA_STORE(long, NetworkID)
  ZUV_BDA_STORE(long, LowOscillator)
  ZUV_BDA_STORE(long, HighOscillator)
  ZUV_BDA_STORE(long, LNBSwitch)
  ZUV_BDA_STORE(SpectralInversion, SpectralInversion)
  ZUV_BDA_STORE(long, MinChannel)
  ZUV_BDA_STORE(long, MaxChannel)
  ZUV_BDA_STORE(long, InputType)
  ZUV_BDA_STORE(long, CountryCode)
  ZUV_BDA_STORE(long, MinMinorChannel)
  ZUV_BDA_STORE(long, MaxMinorChannel)
  ZUV_BDA_STORE(long, MinPhysicalChannel)
  ZUV_BDA_STORE(long, MaxPhysicalChannel)
  HRESULT get_DefaultLocator(ILocator** locator) override { return GetInterface(FLocator.Get(), reinterpret_cast<void**>(locator)); }
  HRESULT put_DefaultLocator(ILocator* locator) override {
    FLocator = locator;
    return S_OK;
  }
  HRESULT CreateTuneRequest(ITuneRequest** request) override {
    // The new request receives this space by the same cast path as QueryInterface uses for
    // ITuningSpace, so clients comparing those pointers see one address.
    return CreateComObject<TTuneRequest>(ITuneRequest::iid, reinterpret_cast<void**>(request),
                                         static_cast<ITuningSpace*>(static_cast<IDVBSTuningSpace*>(this)));
  }

 private:
  TSpaceKind FKind;
  TValues FValues;
  ComPtr<ILocator> FLocator;
};

// The registered spaces, shared by every container object of the process.
std::mutex spacesLock;
// Being local to the function, the list is built on first use, independent of the order in which
// other globals are set up. Callers must hold spacesLock for as long as they use the returned
// reference.
std::vector<ComPtr<ITuningSpace>>& registeredSpaces() {
  static std::vector<ComPtr<ITuningSpace>> spaces;
  return spaces;
}

class TSystemTuningSpaces final : public TComObject<TBCUnknown, ITuningSpaceContainer> {
 public:
  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    std::lock_guard lock(spacesLock);
    *count = long(registeredSpaces().size());
    return S_OK;
  }
  HRESULT get_Item(long index, ITuningSpace** space) override {
    if (!space) return E_POINTER;
    std::lock_guard lock(spacesLock);
    // Indexes start at 0: with two spaces registered, 0 and 1 are valid and 2 gives E_INVALIDARG.
    // The size is cast to long so that the comparison stays signed.
    if (index < 0 || index >= long(registeredSpaces().size())) return E_INVALIDARG;
    return GetInterface(registeredSpaces()[std::size_t(index)].Get(), reinterpret_cast<void**>(space));
  }
  HRESULT Add(ITuningSpace* space, long* newIndex) override {
    if (!space) return E_POINTER;
    std::lock_guard lock(spacesLock);
    // Spaces are only appended, never removed or reordered, so an index handed out stays valid.
    // Adding the same space twice gives it two places.
    registeredSpaces().emplace_back(space);
    // The index is optional. It is read under the same lock as the insertion, so another thread's
    // Add cannot shift it: the third space gets 2.
    if (newIndex) *newIndex = long(registeredSpaces().size()) - 1;
    return S_OK;
  }
};

// The class table takes a plain function pointer with no room for extra data, so the kind is a
// template argument and each kind gets a function of its own.
template <class T, auto Kind>
HRESULT create(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<T>(riid, ppv, Kind);
}

HRESULT createContainer(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TSystemTuningSpaces>(riid, ppv);
}

}  // namespace

void RegisterBdaTuningClasses() {
  // Repeated or concurrent calls register the classes once; a second caller waits until the first
  // has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClassFactory(CLSID_SystemTuningSpaces, &createContainer);
    RegisterClassFactory(CLSID_DVBTuningSpace, &create<TTuningSpace, TSpaceKind::Dvb>);
    RegisterClassFactory(CLSID_DVBSTuningSpace, &create<TTuningSpace, TSpaceKind::Satellite>);
    RegisterClassFactory(CLSID_ATSCTuningSpace, &create<TTuningSpace, TSpaceKind::Atsc>);
    RegisterClassFactory(CLSID_DVBCLocator, &create<TLocator, TLocatorKind::Cable>);
    RegisterClassFactory(CLSID_DVBTLocator, &create<TLocator, TLocatorKind::Terrestrial>);
    RegisterClassFactory(CLSID_DVBSLocator, &create<TLocator, TLocatorKind::Satellite>);
    RegisterClassFactory(CLSID_ATSCLocator, &create<TLocator, TLocatorKind::Atsc>);
  });
}
