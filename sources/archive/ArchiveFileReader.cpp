/*
 * Serves one ZIP or RAR member through the asynchronous file reader: Load has the member extracted
 * and puts its stream into the engine, and GetStream finds that same stream there again.
 */
#include "sources/archive/ArchiveMember.h"
#include "sources/archive/ContainerReaders.h"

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
  // The old stream goes before the new name is tried, so a failed Load leaves the reader empty.
  FIo->SetStream(nullptr);
  TStream* member = OpenArchiveMember(FFileName);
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
