#pragma once
// The report on the module file that serves a filter class: file name, folder, size, date and
// the version information, for the filter information dialog and the filter inspector.
#include <QString>
#include <QStringList>
#include "platform/win32/Guid.h"

// The version information of a file. Only the program's own executable carries any here; for
// every other file all fields read FileInfoUnableStr.
class TCEVersionInfo {
 public:
  void GetInfo(const QString& FName);
  // Fills the major, minor, release and build parts from FFileVersion: the texts between the
  // first three "." (or, without one, ",") separators and the rest; FileInfoUnableStr when it
  // has neither separator.
  void SplitFileVersion();

  QString FCompanyName;
  QString FFileDescription;
  QString FFileVersion;
  QString FInternalname;
  QString FLegalCopyright;
  QString FLegalTradeMarks;
  QString FOriginalFilename;
  QString FProductName;
  QString FProductVersion;
  QString FComments;
  QString FMajorVersion;
  QString FMinorVersion;
  QString FRelease;
  QString FBuild;
};

// Replaces list with the report of the module serving clsid: for a class without a module (one
// built into the program) an empty line and BuildInFilterStr. A module path that names no
// existing file leaves list as it was.
void FilterFileReport(REFCLSID clsid, QStringList& list);

// The module path of the last report (empty when that class had none).
QString LastFilterModulePath();
