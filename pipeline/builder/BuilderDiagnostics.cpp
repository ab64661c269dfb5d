// The filter log, the filter information dialog and the fallback after a failure while the
// program's own reader serves the source.
#include <fcntl.h>
#include <unistd.h>
#include <QFileInfo>
#include "foundation/files/DataFolder.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/builder/CustomGraphBuilder.h"

void TCustomGraphBuilder::OpenFilterLog() {
  if (FilterDebugMode != 3) return;
  // In the user's data folder; an existing link there is refused rather than followed.
  const QByteArray path = (GetDataFolder() + QStringLiteral("zuv_log.txt")).toLocal8Bit();
  FFilterLog = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void TCustomGraphBuilder::WriteFilterLog(const QString& text) {
  if (FFilterLog < 0 || text.isEmpty()) return;
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    bytes.append(char(u & 0xFF));
    bytes.append(char(u >> 8));
  }
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(FFilterLog, p, size_t(left));
    if (n <= 0) return;
    p += n;
    left -= n;
  }
}

void TCustomGraphBuilder::LogCandidate(const char* what, const TBaseGraphFilter* c) {
  WriteFilterLog(QString::fromLatin1(what) + c->FFilterName + u'[' + GuidToString(c->FClsID) + u']' +
                 QStringLiteral("\r\n"));
}

void TCustomGraphBuilder::ShowFilterInfo() {
  if (!Fbgf || !CustomGraphFilterInfoDialog) return;
  TFilterInfoDialogRequest request;
  request.caption = FMode == 0 ? GraphLinkingFilter : GraphLinkedFilter;
  request.highlightFirstLabel = FMode == 1;
  request.filterName = Fbgf->FFilterName;
  request.clsid = Fbgf->FClsID;
  TFilterInfoDialogAnswer answer;
  CustomGraphFilterInfoDialog(request, answer);
  FIgnoreInfo = answer.ignoreFurther;
  if (answer.stopDebugMode) FilterDebugMode = 0;
}

bool TCustomGraphBuilder::AsyncFilterReaderError() {
  if (!OwnAsyncReaderInUse) return false;
  static const char16_t* const names[] = {u"UseZuvAsyncFilter", u"UseCacheCDFile", u"UseCacheNetFile",
                                          u"UseCacheNorFile"};
  const QString key = SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\") + OptionAreaKey;
  // The reader and its caches are switched off for later opens; the process is left running
  // and this open fails instead.
  try {
    if (UseIniSettings && QFileInfo::exists(GetConfigIniFile())) {
      TZuvRegistry ini(true);
      if (ini.OpenKey(key, false)) {
        for (const char16_t* n : names) {
          const QString name = QString::fromUtf16(n);
          if (ini.ValueExists(name) && ini.GetDataSize(name) > 0) ini.WriteBool(name, false);
        }
        ini.CloseKey();
      }
    }
  } catch (...) {
  }
  try {
    TZuvRegistry reg(false);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(key, true)) {
      for (const char16_t* n : names) reg.WriteBool(QString::fromUtf16(n), false);
      reg.CloseKey();
    }
  } catch (...) {
  }
  return true;
}
