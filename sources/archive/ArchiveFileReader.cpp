#include "foundation/zip/UnZipManager.h"
#include "sources/archive/ContainerReaders.h"
#include "sources/archive/RarReader.h"
#include <QFileInfo>

namespace {
constexpr char16_t kNameMark = 1;  // between an index and a member name

struct TZipSelector {
  QString archive, name;
  int index = 0;
};

// The archive path runs to the first comma, or to a later one as soon as the text before it
// names an existing file (paths may hold commas).
TZipSelector zipSelector(const QString& rest) {
  TZipSelector z;
  qsizetype split = rest.indexOf(QLatin1Char(','));
  if (split < 0) {
    z.archive = rest;
    return z;
  }
  for (qsizetype next = rest.indexOf(QLatin1Char(','), split + 1); next >= 0 && !QFileInfo(rest.left(split)).isFile();
       next = rest.indexOf(QLatin1Char(','), split + 1))
    split = next;
  z.archive = rest.left(split);
  const QString selector = rest.mid(split + 1);
  if (const qsizetype mark = selector.indexOf(QChar(kNameMark)); mark >= 0) {
    bool ok = false;
    z.index = selector.left(mark).toInt(&ok);
    if (!ok) z.index = -1;
    z.name = selector.mid(mark + 1);
  } else {
    z.index = selector.toInt();
    z.name = selector;
  }
  return z;
}

TStream* zipMember(const QString& rest) {
  const TZipSelector z = zipSelector(rest);
  TUnZipManager zip;
  if (!zip.OpenZipFile(z.archive, false)) return nullptr;
  std::unique_ptr<TMemoryStream> m = z.name.isEmpty() ? nullptr : zip.GetStreamByFileName(z.name);
  if ((!m || m->GetSize() == 0) && z.index >= 0 && z.index < zip.GetFileCount()) m = zip.GetStreamByIndex(z.index);
  if (m) m->Seek(0, soBeginning);
  return m.release();
}

TStream* rarMember(const QString& rest) {
  const qsizetype comma = rest.indexOf(QLatin1Char(','));
  const int index = comma < 0 ? 0 : rest.mid(comma + 1).toInt();
  TRARReader rar;
  if (!rar.LoadRarFile(comma < 0 ? rest : rest.left(comma)) || !rar.OpenFileAtArchiveByIndex(index)) return nullptr;
  return rar.FStream.release();
}
}  // namespace

TArchiveFileReader::TArchiveFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr)
    : TAsyncFileReader(pName, pUnk, aStream, phr, 0) {}

HRESULT TArchiveFileReader::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IGetZuvStream::iid) return GetInterface(static_cast<IGetZuvStream*>(this), ppv);
  return TAsyncFileReader::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TArchiveFileReader::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(pszFileName);
  TBCAutoLock l(&FcsFilter);
  FIo->SetStream(nullptr);
  TStream* member = nullptr;
  try {
    const QString lower = FFileName.toLower();
    if (lower.startsWith(QLatin1String("zip://")))
      member = zipMember(FFileName.mid(6));
    else if (lower.startsWith(QLatin1String("rar://")))
      member = rarMember(FFileName.mid(6));
  } catch (...) {
    member = nullptr;
  }
  if (!member) return E_FAIL;
  auto* stream = new TAsyncFileStream(member);
  FIo->SetStream(stream);
  SetLoadedMediaType(stream, pmt);
  return S_OK;
}

TStream* TArchiveFileReader::GetStream() {
  auto* s = dynamic_cast<TAsyncFileStream*>(FIo->Stream());
  return s ? s->Stream() : nullptr;
}
