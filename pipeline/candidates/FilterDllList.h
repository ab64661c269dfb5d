#pragma once
// The filter DLLs loaded while graphs are built: each stays loaded (listed once, under its
// upper-case file name) until FreeFilterDllList, so later candidates of the same DLL reuse it.
#include <QString>
#include <vector>
#include "foundation/baseutils/BaseUtils.h"

struct TFilterDllEntry {
  QString name;  // upper case
  PDllModuleRecord module = nullptr;
};

// The module-wide list (used by the graph-building thread; emptied while no graph is built).
std::vector<TFilterDllEntry>& FilterDllList();
// Name of the entry of the old system quartz copy.
inline const QString OldQuartzDllName = QStringLiteral("Old_QUARTZ.DLL");

// An object of clsid from an already loaded DLL: the one named (without regard to case) or,
// for an empty name, any but the old quartz copy. E_FAIL when none gives one.
HRESULT CreateFromFilterDll(const QString& name, REFCLSID clsid, REFIID iid, void** obj);
// The file of the module serving clsid: a loaded filter DLL first, then the class's registered
// InProcServer32. Empty when unknown.
QString GetFilterModulePath(REFCLSID clsid, REFIID iid);
// Unloads every listed DLL and empties the list.
void FreeFilterDllList();
// Appends a loaded module under the upper case of name.
void AddFilterDll(const QString& name, PDllModuleRecord module);
