/*
 * Answers questions about media files by passing them to an input plug-in: the name is reduced to
 * an upper-case extension or scheme, WinampInPlugIns is searched in list order, and the plug-in
 * found is asked for title, length, tag fields or its information box. Title and length requests
 * without a name go to the plug-in of ActiveWinampInSource. Two service objects stand beside this:
 * one hands out the other, which answers resource requests with empty results.
 */
#include "sources/winamp/WinampServices.h"
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "platform/win32/CodePage.h"
#include "sources/winamp/WinampInSource.h"
#include "sources/winamp/WinampPlugins.h"

TWinampAPIService* const WinampAPIServiceObject = new TWinampAPIService;
TWASABILanguageService* const WASABILanguageServiceObject = new TWASABILanguageService;
// Rewritten by each extended request that has a file name, even when no plug-in takes it; a name
// with neither extension nor scheme empties it.
QString LastExtendedInfoExt;

namespace {
// The upper-case extension with its dot; without one, an address gives its scheme.
QString requestExtension(const QString& file, bool schemeFallback) {
  const QString suffix = QFileInfo(file).suffix();
  if (!suffix.isEmpty()) return u'.' + suffix.toUpper();
  const qsizetype scheme = file.indexOf(QLatin1String("://"));
  return schemeFallback && scheme >= 0 ? file.left(scheme).toUpper() : QString();
}

// The first plug-in whose patterns hold the extension (".VOB" also goes to IN_DSHOW.DLL).
TWinampPlugInBuf* plugInFor(const QString& ext, bool vobRule) {
  if (ext.isEmpty()) return nullptr;
  // FileExt is one text such as "*.BTS;*.SIN" and the search in it is case-sensitive, which is why
  // requestExtension returns upper case.
  for (TWinampPlugInBuf& p : WinampInPlugIns)
    if (p.FileExt.contains(ext) || (vobRule && ext == QLatin1String(".VOB") && p.DecodeName() == QLatin1String("IN_DSHOW.DLL")))
      return &p;
  return nullptr;
}

template <class Char>
void copyTitle(const std::basic_string<Char>& text, Char* title, int titleSize) {
  if (!title || titleSize <= 0) return;
  // One place is kept for the terminating zero: "Sine song" into 6 places copies 5 characters,
  // "Sine ".
  const std::size_t n = std::min(text.size(), std::size_t(titleSize - 1));
  std::copy_n(text.data(), n, title);
  title[n] = 0;
}

// The plug-in (and the name to ask about) of a request: a named file, or what is playing.
TWinampPlugInBuf* fileInfoPlugIn(const QString* file, const QString*& name) {
  if (file) {
    // name points at the caller's string, which therefore has to outlive the use of name.
    name = file;
    return plugInFor(requestExtension(*file, true), true);
  }
  name = nullptr;
  return ActiveWinampInSource ? ActiveWinampInSource->FPlugIn : nullptr;
}

template <class Char>
int extendedInfo(const TWinampExtendedFileInfoRequest<Char>* request, int mode, bool wide) {
  try {
    if (request && request->filename) {
      // Both branches are compiled for either Char, hence the casts; wide must agree with Char, or
      // the text is read at the wrong width.
      const QString file = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(request->filename))
                                : DecodeDefaultCodePage(reinterpret_cast<const char*>(request->filename));
      LastExtendedInfoExt = requestExtension(file, true);
    }
    if (LastExtendedInfoExt.isEmpty()) return 0;
    for (TWinampPlugInBuf& p : WinampInPlugIns) {
      // Type and text width must both match: an 8-bit request for a type that just a wide plug-in
      // lists runs through the loop and returns 0.
      if (!p.FileExt.contains(LastExtendedInfoExt) || p.Wide() != wide) continue;
      const WinampExtendedFileInfoFunc get = wide ? p.GetExInfoW : p.GetExInfoA;
      const WinampExtendedFileInfoFunc set = wide ? p.SetExInfoW : p.SetExInfoA;
      // Handled before the request is looked at, because a write may come with a null request and
      // rely on the extension kept.
      if (mode == 2) return p.WriteExInfo ? p.WriteExInfo() : 0;
      const WinampExtendedFileInfoFunc call = mode == 0 ? get : mode == 1 ? set : nullptr;
      if (!call || !request) return 0;
      return call(request->filename, request->metadata, request->ret, request->retlen);
    }
  } catch (...) {
  }
  return 0;
}

template <class T>
T& argument(void** params, int n) {
  return *static_cast<T*>(params[n]);
}
}  // namespace

void WinampGetFileInfo(const char* file, char* title, int titleSize, int* length) {
  try {
    const QString named = file ? DecodeDefaultCodePage(file) : QString();
    // Cleared before the lookup, so a named file that no plug-in takes reports length 0 while its
    // title buffer stays untouched.
    if (file && length) *length = 0;
    const QString* name = nullptr;
    TWinampPlugInBuf* p = fileInfoPlugIn(file ? &named : nullptr, name);
    if (!p) return;
    QString text = title ? DecodeDefaultCodePage(QByteArrayView(title, qstrnlen(title, std::size_t(std::max(0, titleSize))))) : QString();
    int len = length ? *length : 0;
    WinampFileInfo(*p, name, text, len);
    if (length) *length = len;
    copyTitle(EncodeDefaultCodePage(text).toStdString(), title, titleSize);
  } catch (...) {
  }
}

void WinampGetFileInfoW(const char16_t* file, char16_t* title, int titleSize, int* length) {
  try {
    const QString named = file ? QString::fromUtf16(file) : QString();
    if (file && length) *length = 0;
    const QString* name = nullptr;
    TWinampPlugInBuf* p = fileInfoPlugIn(file ? &named : nullptr, name);
    if (!p) return;
    QString text;
    if (title && titleSize > 0) {
      // fromUtf16 without a length reads up to a zero, so one is put in the last place first.
      title[titleSize - 1] = 0;
      text = QString::fromUtf16(title);
    }
    int len = length ? *length : 0;
    WinampFileInfo(*p, name, text, len);
    if (length) *length = len;
    copyTitle(text.toStdU16String(), title, titleSize);
  } catch (...) {
  }
}

int WinampExtendedFileInfo(const TWinampExtendedFileInfoA* request, int mode) { return extendedInfo(request, mode, false); }
int WinampExtendedFileInfoW(const TWinampExtendedFileInfoW* request, int mode) { return extendedInfo(request, mode, true); }

bool WinampInfoBox(const QString& fileName, HWND parent) {
  TWinampPlugInBuf* p = plugInFor(requestExtension(fileName, false), true);
  if (p) WinampShowInfoBox(*p, fileName, parent);
  return p != nullptr;
}

int WinampRandom() { return int(QRandomGenerator::global()->bounded(2147483647u)); }

int TWinampAPIService::_dispatch(int msg, void* retval, void** params, int nparams) {
  if (msg == 50 && nparams == 1 && params && params[0] && *static_cast<const GUID*>(params[0]) == WinampLanguageServiceGuid) {
    if (retval) *static_cast<TAPIService**>(retval) = WASABILanguageServiceObject;
    return 1;
  }
  return 0;
}

// A plug-in here is a shared object: it carries no string, dialog or menu resources, so those
// requests find nothing (an empty string, no window, no menu) and are still answered.
int TWASABILanguageService::_dispatch(int msg, void* retval, void** params, int nparams) {
  switch (msg) {
    case 10:
    case 11: {
      if (nparams != 5 || !params) return 0;
      const int chars = msg == 10 ? 1024 : 2048;
      argument<int>(params, 4) = chars;
      // Zeroed memory reads as an empty string: 1024 one-byte or 2048 two-byte characters. Each
      // request allocates a new block and keeps no pointer to it here, so freeing it falls to the
      // caller.
      void* buffer = std::calloc(std::size_t(chars), msg == 10 ? 1 : 2);
      params[3] = buffer;
      if (retval) *static_cast<void**>(retval) = buffer;
      return 0;
    }
    case 30:
      if (nparams != 2) return 0;
      if (retval) *static_cast<int*>(retval) = 0;
      return 1;
    case 50:
    case 52:
      if (nparams != (msg == 50 ? 6 : 3)) return 0;
      if (retval) *static_cast<void**>(retval) = nullptr;
      return 1;
    case 51:
      if (nparams != 6) return 0;
      if (retval) *static_cast<std::intptr_t*>(retval) = -1;
      return 1;
    case 300:
      if (retval) *static_cast<TAPIService**>(retval) = WASABILanguageServiceObject;
      return 1;
    default:
      return 0;
  }
}
