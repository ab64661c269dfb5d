#pragma once
// graphplay's builder mode: the file's source filter rendered through TCustomGraphBuilder with a
// candidate list taken from the command line, and the dead ends the builder recorded.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>
#include "platform/dshow/GraphInterfaces.h"

struct TCandidateOption {
  bool dll = false;  // a filter DLL (TDLLGraphFilter), else a registered filter (TRegGraphFilter)
  GUID clsid = GUID_NULL;
  QString dllPath;
  LONGLONG merit = 0;  // 64-bit candidate merit
};

// "CLSID[:merit]", or with dll "PATH:CLSID[:merit]". merit is a 32-bit registry merit (decimal
// or 0x hex; below 0x200001 blocks the filter), "block", "top" (above every registered merit) or
// "registered" (the registration's own). Default: "registered" for a registered filter, "top"
// for a DLL. False with error set when the text is malformed.
bool ParseCandidateOption(const QString& text, bool dll, TCandidateOption& out, QString& error);

struct TDeadEndInfo {
  int stream = 0;
  QString clsid, filter, pin;
  QStringList path;
  std::vector<std::pair<GUID, GUID>> types;  // (major type, subtype) of every type the pin offers
};

// Adds the file's source filter to the graph and renders it with a builder holding the
// candidates (after its own blocked ones); the builder's result, dead ends copied out.
class TCustomGraphBuilder;
// The dead ends a builder recorded.
void collectDeadEnds(TCustomGraphBuilder* builder, std::vector<TDeadEndInfo>& deadEnds);

HRESULT RenderWithBuilder(IGraphBuilder* g, const QString& file, const std::vector<TCandidateOption>& candidates,
                          std::vector<TDeadEndInfo>& deadEnds);
