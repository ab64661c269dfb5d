/*
 * Parses filter candidates from text and renders a file's source filter through a builder that
 * holds them. ParseCandidateOption turns one option into a TCandidateOption, with parseMerit for
 * its last part; RenderWithBuilder makes graph filters of the list in its given order. Dead ends
 * are copied into plain structs because the builder is local to that call.
 */
#include "tools/graphplay/BuilderRender.h"

#include <QFileInfo>
#include <QRegularExpression>
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/GraphFilters.h"

namespace {
bool parseMerit(const QString& text, LONGLONG& merit, QString& error) {
  if (text == QLatin1String("block")) merit = MeritDoNotUse;
  else if (text == QLatin1String("top")) merit = MeritAboveSystem;
  else if (text == QLatin1String("registered")) merit = MeritUseRegistered;
  else {
    bool ok = false;
    // Parsed as 64 bits so that a too large value is noticed: 0x100000000 is refused instead of
    // wrapping to 0. Without the 0x prefix the base is 10, so "010" is ten.
    const qulonglong v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                   : text.toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFFFFull) {
      error = QStringLiteral("bad merit \"%1\"").arg(text);
      return false;
    }
    merit = MakeLongMerit(DWORD(v));
  }
  return true;
}
}  // namespace

bool ParseCandidateOption(const QString& text, bool dll, TCandidateOption& out, QString& error) {
  // The class id is the braced part; a DLL path before it may itself hold colons.
  static const QRegularExpression reg(QStringLiteral("^(\\{[^}]*\\})(?::([^:]+))?$"));
  // For C:\f.ax:{...}:top the groups are C:\f.ax, the braced id and top; the greedy first part
  // gives back characters until the braces fit. A trailing colon with no merit after it does not
  // match.
  static const QRegularExpression lib(QStringLiteral("^(.+):(\\{[^}]*\\})(?::([^:]+))?$"));
  const QRegularExpressionMatch m = (dll ? lib : reg).match(text);
  if (!m.hasMatch()) {
    error = dll ? QStringLiteral("expected PATH:CLSID[:merit], got \"%1\"").arg(text)
                : QStringLiteral("expected CLSID[:merit], got \"%1\"").arg(text);
    return false;
  }
  // The DLL pattern has the path as an extra first group, so the id moves from 1 to 2 and the
  // merit from 2 to 3.
  const int at = dll ? 2 : 1;
  out = TCandidateOption{};
  out.dll = dll;
  if (dll) out.dllPath = m.captured(1);
  if (!GuidFromString(m.captured(at), out.clsid) || out.clsid == GUID_NULL) {
    error = QStringLiteral("bad class id \"%1\"").arg(m.captured(at));
    return false;
  }
  // This default stands when the merit group is absent, since captured then gives an empty string.
  out.merit = dll ? MeritAboveSystem : MeritUseRegistered;
  const QString merit = m.captured(at + 1);
  return merit.isEmpty() || parseMerit(merit, out.merit, error);
}

void collectDeadEnds(TCustomGraphBuilder* builder, std::vector<TDeadEndInfo>& deadEnds) {
  deadEnds.clear();
  for (int i = 0; i < builder->GetDeadEndCount(); ++i) {
    const PDeadEnd d = builder->GetDeadEnd(i);
    TDeadEndInfo info{d->nStream, d->clsid, d->filter, d->pin, d->path, {}};
    for (const AM_MEDIA_TYPE* mt : d->mts) info.types.emplace_back(mt->majortype, mt->subtype);
    deadEnds.push_back(std::move(info));
  }
}

HRESULT RenderWithBuilder(IGraphBuilder* g, const QString& file, const std::vector<TCandidateOption>& candidates,
                          std::vector<TDeadEndInfo>& deadEnds) {
  deadEnds.clear();
  ComPtr<IBaseFilter> source;
  HRESULT hr = g->AddSourceFilter(reinterpret_cast<LPCWSTR>(file.utf16()), reinterpret_cast<LPCWSTR>(file.utf16()),
                                  source.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;

  TCustomGraphBuilder builder(g);
  for (const TCandidateOption& c : candidates) {
    if (!c.dll) {
      builder.AddFilter(new TRegGraphFilter(c.clsid, c.merit));
      continue;
    }
    // Offered for every pin: the filter's own connection checks decide.
    const TGUIDArray any{GUID_NULL, GUID_NULL};
    builder.AddFilter(new TDLLGraphFilter(c.clsid, &any, QFileInfo(c.dllPath).fileName(), c.dllPath, c.merit));
  }
  hr = builder.Render(source.Get(), nullptr);
  // Collected before the result is looked at, so a failed render reports its dead ends too.
  collectDeadEnds(&builder, deadEnds);
  // A source nothing could take out is left out of the graph, as RenderFile does.
  if (FAILED(hr)) g->RemoveFilter(source.Get());
  return hr;
}
