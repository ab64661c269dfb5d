/*
 * Finds the BDA interfaces of the devices in a graph and keeps the player's four tuning spaces
 * registered with the system. The two graph walks return lists in the form that the TBDATVTuner
 * constructor takes. Registration looks each space up by its unique name and builds and adds it
 * only when it is absent. Objects that cannot be created come back as null, and the callers here
 * skip them.
 */
#include "sources/tv/BdaGraphServices.h"

#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/FilterInterfaces.h"

namespace {

ComPtr<ITuningSpaceContainer> systemSpaces() {
  ComPtr<ITuningSpaceContainer> spaces;
  CoCreateInstance(CLSID_SystemTuningSpaces, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(spaces.ReleaseAndGetAddressOf()));
  return spaces;
}

// A failed creation leaves the pointer null, so callers test the pointer and see no error code.
template <class I>
ComPtr<I> create(REFCLSID clsid) {
  ComPtr<I> p;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(p.ReleaseAndGetAddressOf()));
  return p;
}

// Takes the setter as a member pointer so that one helper serves all text properties. An input
// BSTR stays the caller's, hence the release after the call.
void putText(HRESULT (ITuningSpace::*put)(BSTR), ITuningSpace* space, const QString& text) {
  BSTR b = SysAllocString(text);
  (space->*put)(b);
  SysFreeString(b);
}

void setCommon(ITuningSpace* space, const QString& name, const GUID& network) {
  putText(&ITuningSpace::put_UniqueName, space, name);
  putText(&ITuningSpace::put_FriendlyName, space, name);
  // The network type is stored as the text of the provider's class id, in upper case.
  putText(&ITuningSpace::put_NetworkType, space, GuidToString(network).toUpper());
}

void setLocatorCommon(ILocator* l, ModulationType modulation, long symbolRate) {
  // -1 leaves the frequency open; the tuner fills it in for each channel on its copy of the
  // locator.
  l->put_CarrierFrequency(-1);
  l->put_InnerFEC(BDA_FEC_METHOD_NOT_SET);
  l->put_InnerFECRate(BDA_BCC_RATE_NOT_SET);
  l->put_OuterFEC(BDA_FEC_METHOD_NOT_SET);
  l->put_OuterFECRate(BDA_BCC_RATE_NOT_SET);
  l->put_Modulation(modulation);
  l->put_SymbolRate(symbolRate);
}

// A DVB space of the system type, with its locator; nil when either cannot be made.
ComPtr<ITuningSpace> makeDvb(const QString& name, DVBSystemType type, const GUID& network, REFCLSID spaceClass, ComPtr<ILocator> locator) {
  ComPtr<IDVBTuningSpace2> space = create<IDVBTuningSpace2>(spaceClass);
  if (!space || !locator) return nullptr;
  space->put_SystemType(type);
  setCommon(space.Get(), name, network);
  space->put_NetworkID(-1);
  putText(&ITuningSpace::put_FrequencyMapping, space.Get(), QStringLiteral("-1"));
  space->put_DefaultLocator(locator.Get());
  return space;
}

// The case numbers follow the order of kSpaceNames, and the names in both places must agree. If
// one differed, the lookup before registration would never find the space, and it would be added
// again on every call.
ComPtr<ITuningSpace> makeSpace(int which) {
  switch (which) {
    case 0: {
      ComPtr<IDVBTLocator> l = create<IDVBTLocator>(CLSID_DVBTLocator);
      if (!l) return nullptr;
      l->put_Bandwidth(-1);
      l->put_LPInnerFEC(BDA_FEC_METHOD_NOT_SET);
      l->put_LPInnerFECRate(BDA_BCC_RATE_NOT_SET);
      l->put_HAlpha(-1);
      l->put_Guard(-1);
      l->put_Mode(-1);
      l->put_OtherFrequencyInUse(VARIANT_FALSE);
      setLocatorCommon(l.Get(), BDA_MOD_NOT_SET, 0);
      // The helper takes the base interface, so the locator is wrapped in a pointer of that type,
      // which holds its own reference.
      return makeDvb(QStringLiteral("Zuv-DVBt"), DVB_Terrestrial, CLSID_DVBTNetworkProvider, CLSID_DVBTuningSpace, ComPtr<ILocator>(l.Get()));
    }
    case 1: {
      ComPtr<ILocator> l = create<ILocator>(CLSID_DVBCLocator);
      if (!l) return nullptr;
      // The same symbol rate as in the cable channel plan.
      setLocatorCommon(l.Get(), BDA_MOD_64QAM, 6900);
      return makeDvb(QStringLiteral("Zuv-DVBc"), DVB_Cable, CLSID_DVBCNetworkProvider, CLSID_DVBTuningSpace, l);
    }
    case 2: {
      ComPtr<IDVBSLocator> l = create<IDVBSLocator>(CLSID_DVBSLocator);
      if (!l) return nullptr;
      setLocatorCommon(l.Get(), BDA_MOD_QPSK, 27500);
      l->put_SignalPolarisation(BDA_POLARISATION_LINEAR_V);
      l->put_OrbitalPosition(0);
      l->put_Azimuth(-1);
      l->put_Elevation(-1);
      l->put_WestPosition(VARIANT_FALSE);
      ComPtr<ITuningSpace> space = makeDvb(QStringLiteral("Zuv-DVBs"), DVB_Satellite, CLSID_DVBSNetworkProvider, CLSID_DVBSTuningSpace,
                                           ComPtr<ILocator>(l.Get()));
      ComPtr<IDVBSTuningSpace> s;
      // The oscillator settings need the satellite interface. Without it null is returned, so a
      // half-configured space is not registered.
      if (!space || FAILED(space.As(s))) return nullptr;
      // In kHz and equal to the constants that TBDATVTuner sets when it tunes; change both
      // together.
      s->put_LowOscillator(9750000);
      s->put_HighOscillator(10600000);
      s->put_LNBSwitch(11700000);
      BSTR range = SysAllocString(QStringLiteral("-1"));
      s->put_InputRange(range);
      SysFreeString(range);
      s->put_SpectralInversion(BDA_SPECTRAL_INVERSION_AUTOMATIC);
      return space;
    }
    default: {
      ComPtr<IATSCTuningSpace> space = create<IATSCTuningSpace>(CLSID_ATSCTuningSpace);
      ComPtr<IATSCLocator> l = create<IATSCLocator>(CLSID_ATSCLocator);
      if (!space || !l) return nullptr;
      setCommon(space.Get(), QStringLiteral("Zuv-ATSC"), CLSID_ATSCNetworkProvider);
      space->put_InputType(0);
      space->put_CountryCode(0);
      space->put_MinChannel(1);
      space->put_MaxChannel(99);
      space->put_MinMinorChannel(0);
      space->put_MaxMinorChannel(999);
      // The antenna range. TBDATVTuner replaces both limits with the range of its current input, 1
      // to 158 for cable.
      space->put_MinPhysicalChannel(2);
      space->put_MaxPhysicalChannel(69);
      l->put_PhysicalChannel(-1);
      l->put_TSID(-1);
      setLocatorCommon(l.Get(), BDA_MOD_8VSB, -1);
      space->put_DefaultLocator(l.Get());
      return ComPtr<ITuningSpace>(space.Get());
    }
  }
}

const char16_t* const kSpaceNames[] = {u"Zuv-DVBt", u"Zuv-DVBc", u"Zuv-DVBs", u"Zuv-ATSC"};

}  // namespace

ComPtr<IBaseFilter> CreateFilterByCLSID(REFCLSID clsid) { return create<IBaseFilter>(clsid); }

// Goes through filters, node types and the interfaces each type reports, and fetches the control
// node only for a type that lists the wanted one. A filter without a topology, or a call that
// fails, skips that entry and not the whole search.
TInterfaceList GetBDANodeInterfaces(IFilterGraph* graph, REFIID wanted) {
  TInterfaceList list;
  for (const ComPtr<IBaseFilter>& f : GraphFilters(graph)) {
    ComPtr<IBDA_Topology> topology;
    if (FAILED(f.As(topology))) continue;
    ULONG types[100] = {}, typeCount = 0;
    if (FAILED(topology->GetNodeTypes(&typeCount, 100, types))) continue;
    // The reported count may exceed the array, so the loop stops at its 100 entries; the interface
    // loop below does the same.
    for (ULONG t = 0; t < std::min<ULONG>(typeCount, 100); ++t) {
      GUID interfaces[100] = {};
      ULONG count = 0;
      if (FAILED(topology->GetNodeInterfaces(types[t], &count, 100, interfaces))) continue;
      bool offered = false;
      for (ULONG i = 0; i < std::min<ULONG>(count, 100); ++i) offered = offered || interfaces[i] == wanted;
      if (!offered) continue;
      ComPtr<IUnknown> node;
      if (FAILED(topology->GetControlNode(0, 1, types[t], node.ReleaseAndGetAddressOf())) || !node) continue;
      ComPtr<IUnknown> answer;
      // The list above describes the node type; the node itself is still asked, and only a real
      // answer goes into the result.
      if (SUCCEEDED(node->QueryInterface(wanted, reinterpret_cast<void**>(answer.ReleaseAndGetAddressOf())))) list.push_back(answer);
    }
  }
  return list;
}

TInterfaceList GetBDADeviceControls(IFilterGraph* graph) {
  TInterfaceList list;
  for (const ComPtr<IBaseFilter>& f : GraphFilters(graph)) {
    CLSID clsid{};
    // Compares the class id before asking for the interface, so the demultiplexer is left out even
    // if it offers device control.
    if (SUCCEEDED(f->GetClassID(&clsid)) && clsid == CLSID_MPEG2Demultiplexer) continue;
    ComPtr<IBDA_DeviceControl> control;
    if (SUCCEEDED(f.As(control))) list.emplace_back(control.Get());
  }
  return list;
}

ComPtr<ITuningSpace> FindTuningSpace(const QString& uniqueName) {
  ComPtr<ITuningSpaceContainer> spaces = systemSpaces();
  long count = 0;
  if (!spaces || FAILED(spaces->get_Count(&count))) return nullptr;
  for (long i = 0; i < count; ++i) {
    ComPtr<ITuningSpace> space;
    BSTR name = nullptr;
    // An entry that cannot be read is passed over, so one broken space does not hide those after
    // it.
    if (FAILED(spaces->get_Item(i, space.ReleaseAndGetAddressOf())) || !space || FAILED(space->get_UniqueName(&name))) continue;
    // The comparison is kept in a variable so that the name can be freed before either way out.
    const bool same = BstrToQString(name) == uniqueName;
    SysFreeString(name);
    if (same) return space;
  }
  return nullptr;
}

// Can be called repeatedly. A space that is already there keeps its settings, and one that cannot
// be built does not stop the others.
void RegisterTuningSpaces() {
  ComPtr<ITuningSpaceContainer> spaces = systemSpaces();
  if (!spaces) return;
  for (int which = 0; which < 4; ++which) {
    if (FindTuningSpace(QString::fromUtf16(kSpaceNames[which]))) continue;
    if (ComPtr<ITuningSpace> space = makeSpace(which)) spaces->Add(space.Get(), nullptr);
  }
}
