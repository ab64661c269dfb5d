#pragma once
// graphplay's runs through the graph-building policy, as the main window builds: the program's
// own graph facade, the file's container sniffed, candidates from the settings.
#include <QJsonArray>
#include <QString>
#include <memory>
#include "pipeline/builder/CustomGraphBuilder.h"

struct TSniffedFile {
  int fileType = 0;
  int detailType = 0;
};
// The sniffer's container code (and family) of a local file; 0 for addresses and unreadable files.
TSniffedFile SniffFile(const QString& file);

// A graph facade with the policy's build of file in it; hr receives the build's result.
struct TPolicyBuild {
  ComPtr<IGraphBuilder> graph;
  PCustomGraphBuilder builder;
  HRESULT hr = E_FAIL;
};
TPolicyBuild BuildWithPolicy(const QString& file);
// Ends the facade's life (its builder with it).
void FreePolicyBuild(TPolicyBuild& build);

// The list-only call: the candidates in the order they were added, for file's container when
// given; as JSON entries {"name", "clsid", "merit", "kind", "types": [{"major", "subtype"}]}.
QJsonArray ListCandidates(const QString& file, HRESULT& hr);
