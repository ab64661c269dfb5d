#pragma once
// The state of one graph-building call and the helpers its steps share. Internal to the policy.
#include <QString>
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/GuidArray.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/GraphWindow.h"

namespace policy {

// A registry merit m in the 64-bit scale, and the forced tier above every registered merit.
constexpr LONGLONG M(DWORD m) { return MakeLongMerit(m); }
constexpr LONGLONG F(LONGLONG n) { return MeritAboveSystem + n; }
constexpr LONGLONG Low = M(0x200001);
constexpr LONGLONG DoNotUse = M(0x200000);

struct TCall {
  TCall(bool isDVD, bool buildSource, bool forceSeamless, IGraphBuilder* graph, int fileType, int detailType,
        const QString& fileName, HRESULT& result, bool forceInternal)
      : IsDVD(isDVD), BuildSource(buildSource), ForceSeamless(forceSeamless), ForceInternalCodecs(forceInternal),
        GraphBuilder(graph), FileType(fileType), DetailType(detailType), FileName(fileName), hr(result) {}

  // Arguments.
  bool IsDVD, BuildSource, ForceSeamless, ForceInternalCodecs;
  IGraphBuilder* GraphBuilder;
  int FileType, DetailType;
  QString FileName;
  HRESULT& hr;

  // State.
  PCustomGraphBuilder builder;
  TGUIDArray list;
  LONGLONG ARMerit = 0;
  QString ext;  // upper-cased, with the dot
  std::uint32_t t0 = 0;
  QString SourceName;
  ComPtr<IBaseFilter> source;
  LONGLONG Mmerit = M(0x800000);  // the source merit of the current file
  bool NoSourceRetry = false;
  bool KeepSystemSource = false;
  int vdev = 0;
  TGraphWindow& window = GraphWindow();

  // ext/low: forced when the decoders are in use, else low merit with a marked name.
  LONGLONG ExtLow() const;
  QString ExtLowName(const QString& name) const;

  TBuiltInGraphFilter* BuiltIn(const GUID& clsid, const QString& name, LONGLONG merit,
                               const QString& fileName = QString());
  void Dll(const GUID& clsid, const QString& dll, const QString& name, LONGLONG merit);
  void Registered(const GUID& clsid, LONGLONG merit);
  void Renderer(const GUID& clsid, LONGLONG merit);
  void DefaultFilter();
  // The k-th enabled entry of the external list of that kind, with the current list; nil when
  // there is none (nothing is added then).
  TBaseGraphFilter* External(int k, DWORD kindBit, LONGLONG merit);
  void Kind(int kind, bool clear = true);
  void Pair(const GUID& major, const GUID& subtype) {
    list.Add(major);
    list.Add(subtype);
  }
};

// The prefix joined to a literal name: Named(u" MP3 Source") is "Zuv MP3 Source".
inline QString Named(const char16_t* text) { return FilterNamePrefix + QString::fromUtf16(text); }
// The file name part of a path or address (after the last separator of either kind).
QString FileNamePart(const QString& name);

// The LAV modules of the program's "Core" folder (outside components).
inline const QString LAVSplitterDll = QStringLiteral("\\Core\\LAVSplitter.ax");
inline const QString LAVVideoDll = QStringLiteral("\\Core\\LAVVideo.ax");
inline const QString LAVAudioDll = QStringLiteral("\\Core\\LAVAudio.ax");
inline constexpr GUID CLSID_LAVSplitter = "{171252A0-8820-4AFE-9DF8-5C92B2D66B04}"_guid;
inline constexpr GUID CLSID_LAVSource = "{B98D13E7-55DB-4385-A33D-09FD1BA26338}"_guid;
inline constexpr GUID CLSID_LAVVideo = "{EE30215D-164F-4A92-A4EB-9D4C13390F9F}"_guid;
inline constexpr GUID CLSID_LAVAudio = "{E8E73B6B-4CB3-44A4-BE99-4F7BCB96E491}"_guid;

// The steps, in the files that hold them.
void AddRendererCandidates(TCall& c);  // while the option key is open
void AddCaptionCandidates(TCall& c);   // closed captions, still with the key open
void AddDemotedAndSubtitleCandidates(TCall& c);
void ApplyExternalDecoderMode(TCall& c);
void AddDecoderCandidates(TCall& c);  // with the splitters in their places
void AddSplitterCandidates(TCall& c, int part);  // parts 1..4 in the decoder order
void AddFallbackSplitters(TCall& c);
void LAV(TCall& c, LONGLONG merit);
void AddAviDtsAc3Transform(TCall& c, LONGLONG merit);
void RunSourceChain(TCall& c);
bool RunUserFilterList(TCall& c);
QStringList BuildFileList(TCall& c);
void CreateSeamlessReader(TCall& c);
void CreateAviSource(TCall& c);
std::uint32_t PolicyTicks();

// Load: the filter's IFileSourceFilter.Load with the current file; on S_OK it is the source.
bool LoadSource(TCall& c, IBaseFilter* filter);
bool LoadSource(TCall& c, IBaseFilter* filter, const QString& fileName);

}  // namespace policy
