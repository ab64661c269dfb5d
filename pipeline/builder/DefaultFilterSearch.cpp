// The preferred registered filter for a list of media types.
#include <algorithm>
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/CodecKinds.h"

namespace {
// Registered filters never offered as a default.
constexpr GUID NotOfferedClassIds[] = {
    "{FEB50740-7BEF-11CE-9BD9-0000E202599C}"_guid, "{38BE3000-DBF4-11D0-860E-00A024CFEF6D}"_guid,
    "{4A2286E0-7BEF-11CE-9BD9-0000E202599C}"_guid, "{3AE86B20-7BE8-11D1-ABE6-00A0C905F375}"_guid,
    "{336475D0-942A-11CE-A870-00AA002FEAB5}"_guid, "{D51BD5A0-7548-11CF-A520-0080C77EF58A}"_guid,
    "{93230DD0-7B3C-4EFB-AFBB-DC380FEC9E6B}"_guid,
};
const char16_t* const NotOfferedDisplayName =
    u"@device:dmo:{2A11BAE2-FE6E-4249-864B-9E9ED6E8DBC2}{4A69B442-28BE-4991-969C-B500ADF5D8A8}";

}  // namespace

// The second argument selects the mode. Null adds the best exact match to this builder and returns
// null. DefaultFilterToCaller returns the first offered match, which the caller then owns. A real
// list box receives every offered match not yet listed, and the result is null.
TBaseGraphFilter* TCustomGraphBuilder::AddDefaultFilter(const TGUIDArray& guids, TFilterCheckList* xListBox) {
  std::vector<TRegGraphFilter*> found;
  if (guids.Count() > 0) EnumRegistered(guids.List(), false, false, found);
  std::vector<TBaseGraphFilter*> asBase(found.begin(), found.end());
  TBaseGraphFilter* result = nullptr;
  // Taking a filter out of found saves it from the delete loop at the end, so this must happen
  // before it is handed on. The outer loop walks the sorted entries, so erasing here does not
  // disturb it.
  auto takeOut = [&](TRegGraphFilter* c) { found.erase(std::find(found.begin(), found.end(), c)); };

  for (const TSortFilter& entry : SortedCandidates(asBase, guids.List())) {
    if (!entry.fExactMatch) continue;
    auto* c = static_cast<TRegGraphFilter*>(entry.pFilter);
    // Only whether it can be made matters here; the instance is not kept, and one answer per
    // registration serves the builder's later searches.
    const QString key = c->GetDispName().isEmpty() ? GuidToString(c->FClsID) : c->GetDispName();
    auto known = FCreatable.find(key);
    if (known == FCreatable.end()) {
      bool made = false;
      try {
        ComPtr<IBaseFilter> filter;
        ComPtr<IUnknown> unk;
        made = SUCCEEDED(c->CreateFilter(filter.ReleaseAndGetAddressOf(), unk.ReleaseAndGetAddressOf())) && filter;
        c->FTmpFilter.Reset();
        c->FTmpUnk.Reset();
      } catch (...) {
        // An exception is not recorded in FCreatable, so a later search tries this filter again.
        continue;
      }
      known = FCreatable.emplace(key, made).first;
    }
    if (known->second) c->FMerit.Val = MeritAboveSystem;
    if (!xListBox) {
      c->FGuidList = guids;
      takeOut(c);
      AddFilter(c);
      break;
    }
    // These exclusions apply to the two list modes only; the null mode has already left the loop.
    if (std::find(std::begin(NotOfferedClassIds), std::end(NotOfferedClassIds), c->FClsID) !=
            std::end(NotOfferedClassIds) ||
        c->GetDispName() == QString::fromUtf16(NotOfferedDisplayName))
      continue;
    if (xListBox == DefaultFilterToCaller) {
      takeOut(c);
      result = c;
      break;
    }
    bool listed = false;
    for (int i = 0; i < xListBox->Count() && !listed; ++i) {
      const TFakeFilter* f = xListBox->Filter(i);
      // Both class id and name must match, so two filters sharing a class id but named differently
      // are both listed.
      listed = f && f->clsid == c->FClsID && f->name == c->FFilterName;
    }
    if (listed) continue;
    auto* f = new TFakeFilter;
    f->fDisabled = false;
    f->ftype = ftREGISTERED;
    f->dispname = c->GetDispName();
    f->name = c->FFilterName;
    f->clsid = c->FClsID;
    // For these entries dwMerit carries the mask of codec kinds, not a merit.
    f->dwMerit = CodecKindMask(c->FGuidList);
    xListBox->AddCheckedFilter(c->FFilterName, f);
  }
  for (TRegGraphFilter* c : found) delete c;
  return result;
}

// The caller owns the returned filter, or gets null if nothing matched. It was never added to the
// local builder, so it outlives it.
TBaseGraphFilter* GetDefaultCodecFilter(int kind) {
  TGUIDArray pairs;
  GetCodecMediaTypes(kind, &pairs, true);
  TCustomGraphBuilder builder(nullptr);  // no graph: only the mapper is asked
  return builder.AddDefaultFilter(pairs, DefaultFilterToCaller);
}
