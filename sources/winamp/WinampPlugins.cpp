/*
 * Loads the input plug-ins of a folder, keeps them in one global list and calls them with names in
 * the string width each one expects. Loading fills in the host's side of every module record, then
 * builds the extension and open-dialog texts from the plug-ins' own lists. Sources keep pointers
 * into the list and into the loaded libraries, so media must be closed before the list is freed or
 * reloaded. A call the plug-in does not provide yields a neutral result instead of a jump through
 * a null pointer.
 */
#include "sources/winamp/WinampPlugins.h"
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <vector>
#include "platform/win32/CodePage.h"
#include "platform/win32/Library.h"
#include "sources/winamp/WinampInSource.h"

std::vector<TWinampPlugInBuf> WinampInPlugIns;
HWND WinampHostWindow = nullptr;
QString WinampExtensionList, WinampOpenDialogFilter;
TWinampInSource* ActiveWinampInSource = nullptr;

namespace {
// The host's answers to the visualisation and DSP calls: none is active.
void setInfo(int, int, int, int) {}
void saVsaInit(int, int) {}
void saVsaDeInit() {}
void saAddPcmData(void*, int, int, int) {}
int saGetMode() { return 1; }
int saAdd(void*, int, int) { return 0; }
void vsaAddPcmData(void*, int, int, int) {}
int vsaGetMode(int*, int*) { return 0; }
int vsaAdd(void*, int) { return 0; }
void vsaSetInfo(int, int) {}
int dspIsActive() { return 0; }
// Returning the count it was given tells the plug-in that the samples are unchanged.
int dspDoSamples(short*, int numsamples, int, int, int) { return numsamples; }

// The buffer is zero-filled and takes at most 2048 units of text, so it starts out terminated and
// leaves the plug-in the full title length to write into.
std::vector<char16_t> wideBuffer(const QString& text) {
  std::vector<char16_t> b(WinampTitleLength, 0);
  for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), WinampTitleLength - 1); ++i) b[std::size_t(i)] = text[i].unicode();
  return b;
}
std::vector<char> narrowBuffer(const QString& text) {
  std::vector<char> b(WinampTitleLength, 0);
  const QByteArray bytes = EncodeDefaultCodePage(text);
  std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), WinampTitleLength - 1), b.begin());
  return b;
}
}  // namespace

QString TWinampPlugInBuf::DecodeName() const {
  QString name = QFileInfo(DLLName).fileName().toUpper();
  if (name.endsWith(QLatin1String(".SO"))) name = name.left(name.size() - 3) + QLatin1String(".DLL");
  return name;
}

QString WinampPattern(const QString& extensions) {
  QString pattern = QStringLiteral("*.") + extensions;
  pattern.replace(u';', QLatin1String(";*."));
  return pattern;
}

void LoadWinampExtensionFilters() {
  WinampExtensionList.clear();
  WinampOpenDialogFilter.clear();
  for (TWinampPlugInBuf& p : WinampInPlugIns) {
    QStringList own;
    const char* text = p.FIn_Module->FileExtensions;
    // Walks pairs of strings: "MP3;MP2" and "MPEG Audio" give the dialog entry "MPEG
    // Audio|*.MP3;*.MP2". The empty string after the last pair ends the loop.
    while (text && *text) {
      const QString extensions = DecodeDefaultCodePage(text);
      text += std::strlen(text) + 1;
      const QString description = DecodeDefaultCodePage(text);
      // With an empty description the pointer stays on its terminator, which ends the loop. The
      // entry then gets a single space as its text, so names and patterns stay paired.
      if (*text) text += std::strlen(text) + 1;
      const QString pattern = WinampPattern(extensions);
      WinampExtensionList += (WinampExtensionList.isEmpty() ? QString() : QStringLiteral(";")) + pattern;
      WinampOpenDialogFilter += (WinampOpenDialogFilter.isEmpty() ? QString() : QStringLiteral("|")) +
                                (description.isEmpty() ? QStringLiteral(" ") : description) + u'|' + pattern;
      // Upper case, because CreateWinampInSource looks up the file's extension in upper case.
      own << pattern.toUpper();
    }
    p.FileExt = own.join(u';');
  }
}

void LoadWinampInPlugins(const QString& folder) {
  // The old plug-ins go first, even when nothing new is loaded because the host window or the
  // folder is not set.
  FreeWinampInPlugins();
  if (!WinampHostWindow) return;
  if (folder.isEmpty()) {
    LoadWinampExtensionFilters();
    return;
  }
  for (const QString& path : LibraryFilesIn(folder, QStringLiteral("in_*.so"))) {
    HMODULE module = LoadLibraryW(path);
    if (!module) continue;
    WinampGetInModule2Func get = nullptr;
    if (!BindProc(module, get, "winampGetInModule2")) {
      FreeLibrary(module);
      continue;
    }
    try {
      WinampInModule* in = get();
      // Caught below, where the library is released; a plug-in without a module record is never
      // listed.
      if (!in) throw 0;
      in->hDllInstance = module;
      in->hMainWindow = WinampHostWindow;
      // Handle, window and output module are set before Init, so the plug-in can already use them
      // there. The callbacks below are written after it and replace whatever Init stored.
      in->outMod = &HostOutModule;
      if (in->Init) in->Init();
      in->SetInfo = &setInfo;
      in->SAVSAInit = &saVsaInit;
      in->SAVSADeInit = &saVsaDeInit;
      in->SAAddPCMData = &saAddPcmData;
      in->SAGetMode = &saGetMode;
      in->SAAdd = &saAdd;
      in->VSAAddPCMData = &vsaAddPcmData;
      in->VSAGetMode = &vsaGetMode;
      in->VSAAdd = &vsaAdd;
      in->VSASetInfo = &vsaSetInfo;
      in->dsp_isactive = &dspIsActive;
      in->dsp_dosamples = &dspDoSamples;
      TWinampPlugInBuf p;
      p.DLLName = path;
      p.DLLHandle = module;
      p.FIn_Module = in;
      // These exports are optional: unlike the entry point, a missing one does not reject the
      // plug-in.
      BindProc(module, p.GetExInfoA, "winampGetExtendedFileInfo");
      BindProc(module, p.SetExInfoA, "winampSetExtendedFileInfo");
      BindProc(module, p.GetExInfoW, "winampGetExtendedFileInfoW");
      BindProc(module, p.SetExInfoW, "winampSetExtendedFileInfoW");
      BindProc(module, p.WriteExInfo, "winampWriteExtendedFileInfo");
      WinampInPlugIns.push_back(p);
    } catch (...) {
      FreeLibrary(module);
    }
  }
  LoadWinampExtensionFilters();
}

void FreeWinampInPlugins() {
  try {
    // Plug-ins are released in the reverse order of loading. Quit and the last write to the module
    // record must come before FreeLibrary, which may unmap both the code and the record.
    for (auto it = WinampInPlugIns.rbegin(); it != WinampInPlugIns.rend(); ++it) {
      if (it->FIn_Module->Quit) it->FIn_Module->Quit();
      it->FIn_Module->hMainWindow = nullptr;
      FreeLibrary(it->DLLHandle);
    }
  } catch (...) {
  }
  WinampInPlugIns.clear();
  WinampExtensionList.clear();
  WinampOpenDialogFilter.clear();
  ActiveWinampInSource = nullptr;
}

void LoadWinampGenPlugins(const QString&) { FreeWinampGenPlugins(false); }
void FreeWinampGenPlugins(bool) {}

bool WinampIsOurFile(const TWinampPlugInBuf& p, const QString& name) {
  if (!p.FIn_Module->IsOurFile) return false;
  if (p.Wide()) return p.FIn_Module->IsOurFile(name.utf16()) != 0;
  // The encoded name is a local that must live through the call; the plug-in's pointer to it is
  // valid only until the call returns.
  const QByteArray n = EncodeDefaultCodePage(name);
  return p.FIn_Module->IsOurFile(n.constData()) != 0;
}

int WinampPlay(const TWinampPlugInBuf& p, const QString& name) {
  // Nonzero means not playing, so CreateWinampInSource goes on to the next plug-in.
  if (!p.FIn_Module->Play) return -1;
  if (p.Wide()) return p.FIn_Module->Play(name.utf16());
  const QByteArray n = EncodeDefaultCodePage(name);
  return p.FIn_Module->Play(n.constData());
}

// Title and length are both input and output: the buffer starts with the current title, so a
// plug-in that writes nothing leaves it in place, cut to the buffer's size if longer.
void WinampFileInfo(const TWinampPlugInBuf& p, const QString* name, QString& title, int& length) {
  if (!p.FIn_Module->GetFileInfo) return;
  try {
    if (p.Wide()) {
      std::vector<char16_t> buffer = wideBuffer(title);
      buffer.back() = 0;
      p.FIn_Module->GetFileInfo(name ? static_cast<const void*>(name->utf16()) : nullptr, buffer.data(), &length);
      buffer.back() = 0;
      title = QString::fromUtf16(buffer.data());
    } else {
      std::vector<char> buffer = narrowBuffer(title);
      const QByteArray n = name ? EncodeDefaultCodePage(*name) : QByteArray();
      p.FIn_Module->GetFileInfo(name ? n.constData() : nullptr, buffer.data(), &length);
      // Ends the text at the last place even if the plug-in filled the whole buffer, so decoding
      // stops inside it.
      buffer.back() = 0;
      title = DecodeDefaultCodePage(buffer.data());
    }
  } catch (...) {
  }
}

void WinampShowInfoBox(const TWinampPlugInBuf& p, const QString& name, HWND parent) {
  if (!p.FIn_Module->InfoBox) return;
  try {
    if (p.Wide()) {
      p.FIn_Module->InfoBox(name.utf16(), parent);
    } else {
      const QByteArray n = EncodeDefaultCodePage(name);
      p.FIn_Module->InfoBox(n.constData(), parent);
    }
  } catch (...) {
  }
}
