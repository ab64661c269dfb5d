#pragma once
// What the disc reader tests share: files written whole or sized sparsely, a reader held for a
// test, and the bytes a stream serves.
#include <QByteArray>
#include <QFile>
#include <QString>
#include "sources/async/AsyncReader.h"

namespace disctest {

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file of the given size whose blocks nobody wrote read as zeros.
inline bool SparseFile(const QString& path, qint64 size, const QByteArray& head = {}) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

inline QByteArray ReadAt(TAsyncStream& s, std::int64_t pos, DWORD count, HRESULT* hr = nullptr) {
  QByteArray out(int(count), '\0');
  DWORD got = 0;
  const HRESULT set = s.SetPointer(pos);
  const HRESULT r = s.Read(out.data(), count, FALSE, got);
  if (hr) *hr = FAILED(set) ? set : r;
  return out.left(int(got));
}

template <class Reader>
struct TReaderRef {
  Reader* r;
  TReaderRef() {
    HRESULT hr = S_OK;
    r = new Reader("Reader", nullptr, new TAsyncIo(nullptr), &hr);
    r->NonDelegatingAddRef();
  }
  ~TReaderRef() { r->NonDelegatingRelease(); }
  TReaderRef(const TReaderRef&) = delete;
  TReaderRef& operator=(const TReaderRef&) = delete;
  HRESULT Load(const QString& name) { return r->Load(reinterpret_cast<LPCOLESTR>(name.utf16()), nullptr); }
};

}  // namespace disctest
