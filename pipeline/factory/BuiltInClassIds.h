/*
 * Holds compile-time class ids that serve as keys for creating filters inside the process. A
 * TBuiltInGraphFilter compares its id with the rows in BuiltInGraphFilter.cpp to choose a name and
 * arguments, and the same id then finds the registered constructor. Row, registration and
 * candidate must therefore use one identical value. The constants are inline, so including files
 * share a single object, and the row table can point at them.
 */
#pragma once
// Class ids of the system's own filters that graph building creates in-process, without any
// registration: the decoders, renderers, switchers and sources, and the multi-format splitter
// per container family (the class id tells the splitter which parser to run).
#include "pipeline/dshowutil/DShowExtras.h"  // the caption render filter and null text renderer
#include "platform/win32/Guid.h"

inline constexpr GUID CLSID_ZuvVideoCodec = "{4228522C-3725-4F45-A25F-E9885F42B404}"_guid;
inline constexpr GUID CLSID_ZuvAudioCodec = "{E1E7653A-BB1F-4ABE-8CCF-1393AB093E49}"_guid;
// Its row treats the allCodec argument differently from the two codecs above: the flag is set at
// the lower of the two special merits and not at the upper one.
inline constexpr GUID CLSID_ZuvAudioCodec2 = "{FE040AF5-2C40-4EC5-A4EB-B0A5DB00302A}"_guid;
inline constexpr GUID CLSID_CCRendererFilter = "{57F9DA51-680F-4E36-A7FB-99321E7F16E4}"_guid;
inline constexpr GUID CLSID_AVI2DTSTransform = "{ACD6660A-8AD4-4115-8885-73F19C13CA7A}"_guid;
inline constexpr GUID CLSID_SwitcherInPlace = "{7AAF92A8-4871-4AFB-868B-F96BF325AFAD}"_guid;
inline constexpr GUID CLSID_StreamSwitcherCopy = "{95D9425B-91EE-43D7-B40A-03BB02E06F30}"_guid;
// The outside audio stream switchers the graph builder may offer beside ours.
inline constexpr GUID CLSID_AudioSwitcher = "{18C16B08-6497-420E-AD14-22D21C2CEAB7}"_guid;
inline constexpr GUID CLSID_MorganSwitcher = "{D3CD7858-971A-4838-ACEC-40CA5D529DC8}"_guid;
// True for the two switchers that have rows of their own and for the two outside ones, which have
// none and so cannot be made by a TBuiltInGraphFilter. Any other id, GUID_NULL included, gives
// false.
inline bool IsAudioStreamSwitcher(const GUID& g) {
  return g == CLSID_StreamSwitcherCopy || g == CLSID_SwitcherInPlace || g == CLSID_AudioSwitcher || g == CLSID_MorganSwitcher;
}
inline constexpr GUID CLSID_WavAC3DTSSource = "{9954D7A3-39B1-42B8-86D8-F4AB25FF2B9E}"_guid;
inline constexpr GUID CLSID_MP3SourceMP3 = "{422A3AF6-0B1D-42CB-AAF9-7DFD8EB2FCEF}"_guid;
inline constexpr GUID CLSID_MP3SourceOGG = "{8716F38B-AB4B-4E78-BB64-47031773DBAE}"_guid;
inline constexpr GUID CLSID_MP3SourceAAC = "{6180474E-2F05-4327-896A-B1FB46865FF5}"_guid;
inline constexpr GUID CLSID_MP3SourceTTA = "{1B99E3D9-286C-4D57-9725-2ADB7792949D}"_guid;
// From here to CLSID_MODSource the ids have no creation row, unlike the four formats above. A
// TBuiltInGraphFilter holding one of them ends in E_FAIL even if a constructor is registered.
inline constexpr GUID CLSID_MP3SourceFLAC = "{7168FF20-FFBD-41C8-92A8-8EB49ED3AE91}"_guid;
inline constexpr GUID CLSID_MP3SourceMPC = "{2F453446-DA5E-4551-AEB4-34F961A02D3B}"_guid;
inline constexpr GUID CLSID_MP3SourceAPE = "{B286B0F5-B9CD-42F5-9F9A-46FAEC943069}"_guid;
inline constexpr GUID CLSID_MP3SourceALAC = "{AE3B27E0-2EE7-4D8E-8598-86DD335E24B7}"_guid;
inline constexpr GUID CLSID_MP3SourceWV = "{74E53F2E-157D-4F5F-BA2D-9ED68B7E8C9E}"_guid;
inline constexpr GUID CLSID_MP3SourceOFR = "{6227AD6B-2F9E-4CC4-979B-95651FDFE80B}"_guid;
inline constexpr GUID CLSID_MP3SourceSPX = "{0D56B589-D514-49B4-8628-210B4ED7F2E9}"_guid;
inline constexpr GUID CLSID_MODSource = "{17D42531-9BA6-40FA-AEC7-6A26CC958839}"_guid;
// Not created while the graph window reports a digital-TV tuner, whatever is registered for it.
inline constexpr GUID CLSID_CrossfadingDirectSoundRenderer = "{C70BD94C-ABB7-409B-B95A-EC0285FF3D8C}"_guid;
inline constexpr GUID CLSID_TPWriteFilter = "{72E2BA6A-A1F8-4AB0-B87F-D9CA2E462E51}"_guid;
// For this id and the ACM one below, the class id does not say which driver to use; the
// candidate's file name is passed along for that.
inline constexpr GUID CLSID_VCMDecoderFilter = "{DECB3579-39F1-452F-861F-DC3DD4EBEF8A}"_guid;
inline constexpr GUID CLSID_ACMDecoderFilter = "{2EB1A319-AF8B-44F9-BC59-500A8D55F18C}"_guid;
// The four null renderers share the filter name "Null", so they can be told apart by class id but
// not by name.
inline constexpr GUID CLSID_NullVideoRenderer = "{AEFB7368-A3BD-44F8-9760-A42151F3BE17}"_guid;
inline constexpr GUID CLSID_NullUVideoRenderer = "{B2F40A2A-AF67-4C06-9DD9-CDAE7894DBBE}"_guid;
inline constexpr GUID CLSID_NullAudioRenderer = "{44F15AF8-F5D2-4739-BD01-49A765DA5A41}"_guid;
inline constexpr GUID CLSID_NullUAudioRenderer = "{1EABDAC7-2939-474C-8683-20A43F7B5B9C}"_guid;

// The multi-format splitter's container families.
inline constexpr GUID CLSID_SplitterASF = "{187463A0-5BB7-11D3-ACBE-0080C75E246E}"_guid;
inline constexpr GUID CLSID_SplitterMKV = "{8FFF2B7A-135C-40E4-B40A-C41F6335EACB}"_guid;
inline constexpr GUID CLSID_SplitterAVI = "{406380F9-3345-4B54-9B5A-7854A7E21C78}"_guid;
// AVI2, like RA, AMR and NSV below, has no creation row. CreateMultiSplitter can still make it
// once a constructor is registered, because it does not consult the rows.
inline constexpr GUID CLSID_SplitterAVI2 = "{B746F6A4-7BB9-4280-9C02-4D55785B921E}"_guid;
inline constexpr GUID CLSID_SplitterFLV = "{2ED10FF9-0EE6-4A65-B414-3524C9AF9973}"_guid;
inline constexpr GUID CLSID_SplitterOgg = "{6FDE2441-7BAB-4F98-85CE-5B6E49F5FD2E}"_guid;
inline constexpr GUID CLSID_SplitterRM = "{F4A1F1D4-99DA-44EA-97D0-C1EE4840C222}"_guid;
inline constexpr GUID CLSID_SplitterRA = "{3955CA6F-D7FF-47DC-9C06-BF5C4DC1B4FE}"_guid;
inline constexpr GUID CLSID_SplitterAMR = "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3A}"_guid;
inline constexpr GUID CLSID_SplitterMOV = "{AC902F01-2D33-4A9A-9B55-D8FC615822A3}"_guid;
inline constexpr GUID CLSID_SplitterMPEGPS = "{C3AC1E9A-23C6-4E16-B07A-84EAFEC4F5CE}"_guid;
inline constexpr GUID CLSID_SplitterMPEGTS = "{6B2EFD0F-22EC-4E69-82C4-7B4E11C80C98}"_guid;
inline constexpr GUID CLSID_SplitterMPEGAudio = "{69A058E7-7DA2-486A-87C6-553A81589AA1}"_guid;
inline constexpr GUID CLSID_SplitterAAC = "{DC5C87C7-D6CF-4DC1-A7AA-4BAD55D53629}"_guid;
inline constexpr GUID CLSID_SplitterNSV = "{23D3FE5F-052F-45DC-BD98-BCA3A8795FD9}"_guid;
// This id, the FFmpeg one below and the AMR one above differ in their last digit alone, so a
// comparison has to cover all 16 bytes.
inline constexpr GUID CLSID_SplitterRawDV = "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3C}"_guid;
inline constexpr GUID CLSID_SplitterFFmpeg = "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3B}"_guid;
