/*
 * Turns a filter class id into lines of text about its module. The id is resolved to a path, the
 * path is remembered for LastFilterModulePath, and the file's data and version fields are appended
 * to their captions in a fixed order. The remembered path is shared by all callers, and each
 * report overwrites it.
 */
#include "pipeline/filterinfo/FilterFileReport.h"
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include "foundation/general/FileHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/candidates/FilterDllList.h"
#include "platform/dshow/Interfaces.h"

namespace {

QString& LastPath() {
  static QString path;
  return path;
}

QString SizeText(std::int64_t size) {
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::DefaultNumberOptions);  // keep the thousands separators
  return locale.toString(qlonglong(size));
}

}  // namespace

void TCEVersionInfo::SplitFileVersion() {
  // Stays null when the text has neither separator; a dot wins when both occur.
  QChar sep;
  if (FFileVersion.contains(u'.'))
    sep = u'.';
  else if (FFileVersion.contains(u','))
    sep = u',';
  QString* parts[] = {&FMajorVersion, &FMinorVersion, &FRelease, &FBuild};
  if (sep.isNull()) {
    for (QString* p : parts) *p = FileInfoUnableStr;
    return;
  }
  const QStringList pieces = FFileVersion.split(sep);
  // value() gives an empty string past the end, so "1.2" leaves FRelease and FBuild empty, while
  // "1.2.3.4.5" gives 1, 2, 3 and a build of "4.5".
  for (int i = 0; i < 3; ++i) *parts[i] = pieces.value(i);
  FBuild = pieces.mid(3).join(sep);
}

void TCEVersionInfo::GetInfo(const QString& FName) {
  QString* fields[] = {&FCompanyName, &FFileDescription, &FFileVersion,    &FInternalname, &FLegalCopyright,
                       &FLegalTradeMarks, &FOriginalFilename, &FProductName, &FProductVersion, &FComments,
                       &FMajorVersion,    &FMinorVersion,     &FRelease,     &FBuild};
  // An empty version text is the sign that the file has no version information to show.
  const QString version = GetFileVersionText(FName);
  if (version.isEmpty()) {
    for (QString* f : fields) *f = FileInfoUnableStr;
    return;
  }
  // The program's own version information: its version and name; the other entries are absent.
  for (QString* f : fields) f->clear();
  // Must be set before SplitFileVersion, which takes its input from this field.
  FFileVersion = version;
  FProductVersion = version;
  FProductName = ZuvProgramName;
  SplitFileVersion();
}

void FilterFileReport(REFCLSID clsid, QStringList& list) {
  const QString path = GetFilterModulePath(clsid, IBaseFilter::iid);
  // Stored before the early returns, so it also changes for a class without a module (to empty)
  // and for a path whose file does not exist.
  LastPath() = path;
  if (path.isEmpty()) {
    list = QStringList{QString(), BuildInFilterStr};
    return;
  }
  const QFileInfo file(path);
  if (!file.exists()) return;
  try {
    TCEVersionInfo info;
    info.GetInfo(path);
    const QDateTime when = file.lastModified();
    const QString whenText = when.isValid() ? QLocale::system().toString(when, QLocale::ShortFormat) : FileInfoUnknownStr;
    // Built apart and assigned once complete, so an exception midway cannot leave half a report;
    // the handler then reports just the path.
    QStringList report;
    report << QString() << FileInfoFileNameStr + file.fileName()
           << FileInfoPathStr + file.absolutePath() + u'/'
           << FileInfoSizeStr + SizeText(GetFileSize64(path)) << FileInfoDateTimeStr + whenText << QString()
           << FileInfoCompanyStr + info.FCompanyName << FileInfoDescStr + info.FFileDescription
           << FileInfoVersionStr + info.FFileVersion << FileInfoInterNameStr + info.FInternalname
           << FileInfoLegalCopyStr + info.FLegalCopyright << FileInfoLegalTradeStr + info.FLegalTradeMarks
           << FileInfoOrgNameStr + info.FOriginalFilename << FileInfoProNameStr + info.FProductName
           << FileInfoProVerStr + info.FProductVersion << FileInfoCommentStr + info.FComments
           << FileInfoMajorVerStr + info.FMajorVersion << FileInfoMinorVerStr + info.FMinorVersion
           << FileInfoReleaseStr + info.FRelease << FileInfoBuildStr + info.FBuild;
    list = report;
  } catch (...) {
    list = QStringList{QString(), FileInfoFileNameStr + path};
  }
}

QString LastFilterModulePath() { return LastPath(); }
