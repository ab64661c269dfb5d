/*
 * Sniffs a file's container code and passes it to the policy's graph build, either for a real
 * graph or just to list the candidate filters. A build also sets the graph in the shared graph
 * window, so BuildWithPolicy has to be paired with FreePolicyBuild, which clears it again.
 * ListCandidates keeps its facade to itself and frees it before returning.
 */
#include "tools/graphplay/PolicyRun.h"

#include <QFileInfo>
#include <QJsonObject>
#include "demux/sniffer/ContainerSniffer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/MyWideFileStream.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/GraphWindow.h"
#include "pipeline/policy/GraphPolicy.h"

TSniffedFile SniffFile(const QString& file) {
  TSniffedFile s;
  if (file.isEmpty() || !QFileInfo(file).isFile()) return s;
  try {
    TBufferedStreamReader stream(new TMyWideFileStream(file, fmOpenRead | fmShareDenyNone), 0x10000);
    QString fourcc;
    s.detailType = DetectMediaFormat(&stream, fourcc);
    // Integer division drops the last digit: a detail code of 123 gives family 12, and codes 0 to
    // 9 give 0.
    s.fileType = s.detailType / 10;
  } catch (...) {
    // An exception puts both codes back to 0, so callers see the same result as for a file that
    // isn't there.
    s = {};
  }
  return s;
}

TPolicyBuild BuildWithPolicy(const QString& file) {
  TPolicyBuild b;
  b.graph = CreateFilterGraphBuilder(false);
  if (!b.graph) return b;
  const TSniffedFile s = SniffFile(file);
  GraphWindow().FMediaGraphBuilder = b.graph;
  b.builder = BuildMediaGraph(false, true, false, b.graph.Get(), s.fileType, s.detailType, file, b.hr, false);
  return b;
}

void FreePolicyBuild(TPolicyBuild& build) {
  // The window's references go first, then the builder, and the graph pointer last, because the
  // facade is reached through it to free its own builder.
  GraphWindow().FMediaGraphBuilder.Reset();
  GraphWindow().FMediaEventEx.Reset();
  build.builder.reset();
  if (build.graph)
    if (auto facade = QueryAs<IGetCustomGraphBuilder>(build.graph.Get())) facade->FreeGraphBuilder();
  build.graph.Reset();
}

namespace {
QString kindOf(const TBaseGraphFilter* f) {
  // The first matching cast decides, so a class derived from another one tested here must be
  // tested before it.
  if (dynamic_cast<const TBuiltInGraphFilter*>(f)) return QStringLiteral("builtin");
  if (dynamic_cast<const TDLLGraphFilter*>(f)) return QStringLiteral("dll");
  if (dynamic_cast<const TRenGraphFilter*>(f)) return QStringLiteral("renderer");
  if (dynamic_cast<const TRegGraphFilter*>(f)) return QStringLiteral("registered");
  return QStringLiteral("other");
}
}  // namespace

QJsonArray ListCandidates(const QString& file, HRESULT& hr) {
  QJsonArray list;
  ComPtr<IGraphBuilder> graph = CreateFilterGraphBuilder(false);
  if (!graph) {
    hr = E_FAIL;
    return list;
  }
  const TSniffedFile s = SniffFile(file);
  PCustomGraphBuilder builder = BuildMediaGraph(false, false, false, graph.Get(), s.fileType, s.detailType, file, hr, false);
  for (const TBaseGraphFilter* c : builder->Candidates()) {
    QJsonArray types;
    const TGUIDArray& g = c->FGuidList;
    // The list holds major type and subtype in turn; with five entries the pairs are 0-1 and 2-3,
    // and the last entry is left out.
    for (int i = 0; i + 1 < g.Count(); i += 2)
      types.append(QJsonObject{{"major", GuidToString(g.Items(i))}, {"subtype", GuidToString(g.Items(i + 1))}});
    list.append(QJsonObject{{"name", c->FFilterName},
                            {"clsid", GuidToString(c->FClsID)},
                            {"merit", qint64(c->FMerit.Val)},
                            {"kind", kindOf(c)},
                            {"types", types}});
  }
  builder.reset();
  if (auto facade = QueryAs<IGetCustomGraphBuilder>(graph.Get())) facade->FreeGraphBuilder();
  return list;
}
