/*
 * Declares abstract COM interfaces, enums and class ids; the work is done by the objects behind
 * them. A tuning space creates a tune request, a locator on that request says where to tune, and
 * ITuner takes the request. Device nodes are found through IBDA_Topology and set between
 * StartChanges and CommitChanges. The order of the virtual methods fixes their vtable slots, with
 * put_ before get_ for each property, so caller and implementer must share the same declarations.
 */
#pragma once
// Digital-TV tuning as the player drives it: tuning spaces and their default locators, tune
// requests given to a network provider, and the control nodes of a tuner device (frequency
// filter, demodulator, LNB) with the device control that commits their changes.
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/MediaGuids.h"

// A property of a tuning object: put_ and get_ of one value.
#define ZUV_BDA_PROPERTY(Type, Name)          \
  virtual HRESULT put_##Name(Type value) = 0; \
  virtual HRESULT get_##Name(Type* value) = 0;

// The fixed int base lets these enums hold values that have no name here, so a switch over a value
// read from a getter needs a default branch.
enum BinaryConvolutionCodeRate : int { BDA_BCC_RATE_NOT_SET = -1 };
enum FECMethod : int { BDA_FEC_METHOD_NOT_SET = -1 };
enum ModulationType : int {
  BDA_MOD_NOT_SET = -1,
  BDA_MOD_64QAM = 3,
  BDA_MOD_8VSB = 7,
  BDA_MOD_QPSK = 20
};
enum Polarisation : int { BDA_POLARISATION_NOT_SET = -1, BDA_POLARISATION_LINEAR_H = 1, BDA_POLARISATION_LINEAR_V = 2 };
enum SpectralInversion : int { BDA_SPECTRAL_INVERSION_NOT_SET = -1, BDA_SPECTRAL_INVERSION_AUTOMATIC = 1 };
// There is no "not set" value in this enum: a zeroed variable reads as DVB_Cable.
enum DVBSystemType : int { DVB_Cable = 0, DVB_Terrestrial = 1, DVB_Satellite = 2 };

// The settings shared by the locator kinds below, which derive from it. Code can set them through
// an ILocator pointer and query for the specific kind only when it needs the extra ones. Clone
// hands out a reference that the caller must release.
struct ILocator : IUnknown {
  static constexpr GUID iid = "{286D7F89-760C-4F89-80C4-66841D2507AA}"_guid;
  ZUV_BDA_PROPERTY(long, CarrierFrequency)
  ZUV_BDA_PROPERTY(FECMethod, InnerFEC)
  ZUV_BDA_PROPERTY(BinaryConvolutionCodeRate, InnerFECRate)
  ZUV_BDA_PROPERTY(FECMethod, OuterFEC)
  ZUV_BDA_PROPERTY(BinaryConvolutionCodeRate, OuterFECRate)
  ZUV_BDA_PROPERTY(ModulationType, Modulation)
  ZUV_BDA_PROPERTY(long, SymbolRate)
  // A locator of the same kind with the same values.
  virtual HRESULT Clone(ILocator** copy) = 0;
};

struct IDVBCLocator : ILocator {
  // Hides the inherited iid. Without it IDVBCLocator::iid would still compile but name ILocator,
  // and a query would accept a locator of another kind. This matters most here, as the interface
  // adds no methods of its own.
  static constexpr GUID iid = "{6E42F36E-1DD2-43C4-9F78-69D25AE39034}"_guid;
  using BaseInterface = ILocator;
};

struct IDVBTLocator : ILocator {
  static constexpr GUID iid = "{8664DA16-DDA2-42AC-926A-C18F9127C302}"_guid;
  using BaseInterface = ILocator;
  // VARIANT_BOOL, used further down, has -1 for true, so test it against VARIANT_FALSE and do not
  // compare it with 1.
  ZUV_BDA_PROPERTY(long, Bandwidth)
  ZUV_BDA_PROPERTY(FECMethod, LPInnerFEC)
  ZUV_BDA_PROPERTY(BinaryConvolutionCodeRate, LPInnerFECRate)
  ZUV_BDA_PROPERTY(long, HAlpha)
  ZUV_BDA_PROPERTY(long, Guard)
  ZUV_BDA_PROPERTY(long, Mode)
  ZUV_BDA_PROPERTY(VARIANT_BOOL, OtherFrequencyInUse)
};

struct IDVBSLocator : ILocator {
  static constexpr GUID iid = "{3D7C353C-0D04-45F1-A742-F97CC1188DC8}"_guid;
  using BaseInterface = ILocator;
  ZUV_BDA_PROPERTY(Polarisation, SignalPolarisation)
  ZUV_BDA_PROPERTY(VARIANT_BOOL, WestPosition)
  ZUV_BDA_PROPERTY(long, OrbitalPosition)
  ZUV_BDA_PROPERTY(long, Azimuth)
  ZUV_BDA_PROPERTY(long, Elevation)
};

struct IATSCLocator : ILocator {
  static constexpr GUID iid = "{BF8D986F-8C2B-4131-94D7-4D3D9FCC21EF}"_guid;
  using BaseInterface = ILocator;
  ZUV_BDA_PROPERTY(long, PhysicalChannel)
  ZUV_BDA_PROPERTY(long, TSID)
};

// Tune requests and tuning spaces refer to each other; a pointer parameter needs no more than this
// declaration.
struct ITuningSpace;

struct ITuneRequest : IUnknown {
  static constexpr GUID iid = "{07DDC146-FC3D-11D2-9D8C-00C04F72D980}"_guid;
  // There is no setter for the space: a request belongs to the space that created it. By COM rules
  // the pointers returned by getters carry a reference that the caller releases.
  virtual HRESULT get_TuningSpace(ITuningSpace** space) = 0;
  virtual HRESULT get_Locator(ILocator** locator) = 0;
  virtual HRESULT put_Locator(ILocator* locator) = 0;
};

struct ITuningSpace : IUnknown {
  static constexpr GUID iid = "{061C6E30-E622-11D2-9493-00C04F72D980}"_guid;
  // A BSTR returned by a getter belongs to the caller, who frees it with SysFreeString; one passed
  // to a setter stays the caller's to free.
  ZUV_BDA_PROPERTY(BSTR, UniqueName)
  ZUV_BDA_PROPERTY(BSTR, FriendlyName)
  ZUV_BDA_PROPERTY(BSTR, NetworkType)
  ZUV_BDA_PROPERTY(BSTR, FrequencyMapping)
  virtual HRESULT get_DefaultLocator(ILocator** locator) = 0;
  virtual HRESULT put_DefaultLocator(ILocator* locator) = 0;
  // Gives a request bound to this space, ready to take a locator and go to
  // ITuner::put_TuneRequest.
  virtual HRESULT CreateTuneRequest(ITuneRequest** request) = 0;
};

struct IDVBTuningSpace2 : ITuningSpace {
  static constexpr GUID iid = "{843188B4-CE62-43DB-966B-8145A094E040}"_guid;
  using BaseInterface = ITuningSpace;
  ZUV_BDA_PROPERTY(DVBSystemType, SystemType)
  ZUV_BDA_PROPERTY(long, NetworkID)
};

struct IDVBSTuningSpace : IDVBTuningSpace2 {
  static constexpr GUID iid = "{CDF7BE60-D954-42FD-A972-78971958E470}"_guid;
  using BaseInterface = IDVBTuningSpace2;
  // SpectralInversion, the last property, shares its name with its type. That works because the
  // macro declares just the names prefixed with put_ and get_, which leaves the enum visible.
  ZUV_BDA_PROPERTY(long, LowOscillator)
  ZUV_BDA_PROPERTY(long, HighOscillator)
  ZUV_BDA_PROPERTY(long, LNBSwitch)
  ZUV_BDA_PROPERTY(BSTR, InputRange)
  ZUV_BDA_PROPERTY(SpectralInversion, SpectralInversion)
};

struct IATSCTuningSpace : ITuningSpace {
  static constexpr GUID iid = "{0369B4E2-45B6-11D3-B650-00C04F79498E}"_guid;
  using BaseInterface = ITuningSpace;
  // Each bound has its own setter, so moving a range takes two calls and passes through a mixed
  // state in between.
  ZUV_BDA_PROPERTY(long, MinChannel)
  ZUV_BDA_PROPERTY(long, MaxChannel)
  ZUV_BDA_PROPERTY(long, InputType)
  ZUV_BDA_PROPERTY(long, CountryCode)
  ZUV_BDA_PROPERTY(long, MinMinorChannel)
  ZUV_BDA_PROPERTY(long, MaxMinorChannel)
  ZUV_BDA_PROPERTY(long, MinPhysicalChannel)
  ZUV_BDA_PROPERTY(long, MaxPhysicalChannel)
};

// The system's registered tuning spaces; items count from 0.
struct ITuningSpaceContainer : IUnknown {
  static constexpr GUID iid = "{5B692E84-E2F1-11D2-9493-00C04F72D980}"_guid;
  virtual HRESULT get_Count(long* count) = 0;
  // With a count of 3 the valid indexes are 0 to 2.
  virtual HRESULT get_Item(long index, ITuningSpace** space) = 0;
  virtual HRESULT Add(ITuningSpace* space, long* newIndex) = 0;
};

// A network provider's tuning.
struct ITuner : IUnknown {
  static constexpr GUID iid = "{28C52640-018A-11D3-9D8E-00C04F72D980}"_guid;
  virtual HRESULT get_TuningSpace(ITuningSpace** space) = 0;
  // Put the space before a request, since the request is bound to a space.
  virtual HRESULT put_TuningSpace(ITuningSpace* space) = 0;
  virtual HRESULT get_TuneRequest(ITuneRequest** request) = 0;
  virtual HRESULT put_TuneRequest(ITuneRequest* request) = 0;
};

struct IBDA_DeviceControl : IUnknown {
  static constexpr GUID iid = "{FD0A5AF3-B41D-11D2-9C95-00C04F7971E0}"_guid;
  // Setter calls on the nodes belong between StartChanges and CommitChanges; CheckChanges asks
  // whether the pending set is acceptable before it is committed.
  virtual HRESULT StartChanges() = 0;
  virtual HRESULT CheckChanges() = 0;
  virtual HRESULT CommitChanges() = 0;
};

struct IBDA_FrequencyFilter : IUnknown {
  static constexpr GUID iid = "{71985F47-1CA1-11D3-9CC8-00C04F7971E0}"_guid;
  virtual HRESULT put_Frequency(ULONG frequency) = 0;
  virtual HRESULT put_Polarity(Polarisation polarity) = 0;
  virtual HRESULT put_Bandwidth(ULONG bandwidth) = 0;
  // The frequency counts in units of this many hertz. 11.7 GHz in plain hertz exceeds a ULONG,
  // whose top is 4294967295, but 11700000 with a multiplier of 1000 fits.
  virtual HRESULT put_FrequencyMultiplier(ULONG multiplier) = 0;
};

struct IBDA_DigitalDemodulator : IUnknown {
  static constexpr GUID iid = "{EF30F379-985B-4D10-B640-A79D5E04E1E0}"_guid;
  // The setters here take pointers, so the caller needs a variable that lives through the call.
  virtual HRESULT put_ModulationType(ModulationType* modulation) = 0;
  virtual HRESULT put_SymbolRate(ULONG* rate) = 0;
};

struct IBDA_LNBInfo : IUnknown {
  static constexpr GUID iid = "{992CF102-49F9-4719-A664-C4F23E2408F4}"_guid;
  // The tuner sees the carrier minus the oscillator of its band. With oscillators at 9.75 and 10.6
  // GHz and the switch at 11.7, a 12.1 GHz carrier arrives at 1.5 GHz.
  virtual HRESULT put_LocalOscilatorFrequencyLowBand(ULONG frequency) = 0;
  virtual HRESULT put_LocalOscilatorFrequencyHighBand(ULONG frequency) = 0;
  virtual HRESULT put_HighLowSwitchFrequency(ULONG frequency) = 0;
};

// A device's control nodes by type, and the interfaces each type offers.
struct IBDA_Topology : IUnknown {
  static constexpr GUID iid = "{79B56888-7FEA-4690-B45D-38FD3C7849BE}"_guid;
  // max is the capacity of the caller's array, and count receives the number of entries.
  virtual HRESULT GetNodeTypes(ULONG* count, ULONG max, ULONG* types) = 0;
  virtual HRESULT GetNodeInterfaces(ULONG nodeType, ULONG* count, ULONG max, GUID* interfaces) = 0;
  // The node comes back as a plain IUnknown; query it for the control interface wanted, such as
  // IBDA_FrequencyFilter.
  virtual HRESULT GetControlNode(ULONG inputPinId, ULONG outputPinId, ULONG nodeType, IUnknown** node) = 0;
};

inline constexpr GUID CLSID_SystemTuningSpaces = "{D02AAC50-027E-11D3-9D8E-00C04F72D980}"_guid;
// Cable and terrestrial share this class, and SystemType tells them apart; satellite and ATSC have
// classes of their own.
inline constexpr GUID CLSID_DVBTuningSpace = "{C6B14B32-76AA-4A86-A7AC-5C79AAF58DA7}"_guid;
inline constexpr GUID CLSID_DVBSTuningSpace = "{B64016F3-C9A2-4066-96F0-BD9563314726}"_guid;
inline constexpr GUID CLSID_ATSCTuningSpace = "{A2E30750-6C3D-11D3-B653-00C04F79498E}"_guid;
inline constexpr GUID CLSID_DVBTLocator = "{9CD64701-BDF3-4D14-8E03-F12983D86664}"_guid;
inline constexpr GUID CLSID_DVBCLocator = "{C531D9FD-9685-4028-8B68-6E1232079F1E}"_guid;
inline constexpr GUID CLSID_DVBSLocator = "{1DF7D126-4050-47F0-A7CF-4C4CA9241333}"_guid;
inline constexpr GUID CLSID_ATSCLocator = "{8872FF1B-98FA-4D7A-8D93-C9F1055F85BB}"_guid;
// The network providers of the four kinds; their class ids are the tuning spaces' network types.
inline constexpr GUID CLSID_DVBTNetworkProvider = "{216C62DF-6D7F-4E9A-8571-05F14EDB766A}"_guid;
inline constexpr GUID CLSID_DVBCNetworkProvider = "{DC0C0FE7-0485-4266-B93F-68FBF80ED834}"_guid;
inline constexpr GUID CLSID_DVBSNetworkProvider = "{FA4B375A-45B4-4D45-8440-263957B11623}"_guid;
inline constexpr GUID CLSID_ATSCNetworkProvider = "{0DAD2FDD-5FD7-11D3-8F50-00C04F7971E2}"_guid;

// A tuner node's view of the signal: strength and quality in the device's units, whether a
// carrier is there and whether the demodulator locked on it.
struct IBDA_SignalStatistics : IUnknown {
  static constexpr GUID iid = "{1347D106-CF3A-428A-A5CB-AC0D9A2A4338}"_guid;
  virtual HRESULT get_SignalStrength(LONG* strength) = 0;
  virtual HRESULT get_SignalQuality(LONG* quality) = 0;
  // BOOLEAN is one byte wide, so a four-byte BOOL must not be passed through a cast: its other
  // bytes would stay unset.
  virtual HRESULT get_SignalPresent(BOOLEAN* present) = 0;
  virtual HRESULT get_SignalLocked(BOOLEAN* locked) = 0;
};

// The media type of the link between a network provider and the tuner device.
inline constexpr GUID KSDATAFORMAT_TYPE_BDA_ANTENNA = "{71985F41-1CA1-11D3-9CC8-00C04F7971E0}"_guid;
// Device categories of digital-TV hardware.
inline constexpr GUID KSCATEGORY_BDA_NETWORK_TUNER = "{71985F48-1CA1-11D3-9CC8-00C04F7971E0}"_guid;
inline constexpr GUID KSCATEGORY_BDA_RECEIVER_COMPONENT = "{FD0A5AF4-B41D-11D2-9C95-00C04F7971E0}"_guid;
