#pragma once
// The user's filter lists in the settings: the external codec list ("ExtFilterList", entries
// chosen by format kind and position) and the filter priority list ("UseFilterList"). Both lie
// under the identity key, one subkey per entry named by its position ("00000", "00001", ...).
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/mapper/FakeFilterMapper.h"

class TZuvRegistry;

inline const QString ExtFilterListKey = QStringLiteral("ExtFilterList");
inline const QString UseFilterListKey = QStringLiteral("UseFilterList");
// The external codec list's key: "ExtFilterList" under the identity key.
QString ExtFilterListPath();

// One entry from the key open in Store; a missing value gives its default; the pairs are read
// from "Guid0" up while the values exist.
void ReadExtFilterEntry(TZuvRegistry* Store, TFakeFilter& Entry);
// One entry into the key open in Store.
void WriteExtFilterEntry(const TFakeFilter& Entry, TZuvRegistry* Store);

// A module or driver file named in a user list is loaded only by an absolute path.
bool IsLoadableFilterPath(const QString& path);

// A candidate for the Index-th enabled entry of the external codec list whose kind mask shares
// a bit with KindMask, with MediaTypes (may be nil) as its media types; nil when there is none.
// The caller owns the result.
TBaseGraphFilter* CreateExtFilter(int Index, DWORD KindMask, const TGUIDArray* MediaTypes, LONGLONG Merit);
