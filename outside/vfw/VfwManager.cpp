/*
 * Finds video compressors in the registry's driver list and runs them through their DriverProc.
 * ICInfo and ICOpen each read the list afresh, the first choosing by position, the second by
 * handler code, so an index holds only while the registry values stay the same. ICOpen returns a
 * TOpenCompressor as the handle; ICSendMessage and ICGetInfo pass messages to its driver, and
 * ICClose shuts the driver down and unloads it.
 */
#include "outside/vfw/VfwManager.h"
#include <QFileInfo>
#include <cstring>
#include "platform/win32/Library.h"
#include "platform/win32/registry/Registry.h"

const char* const VfwDriversKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";

namespace {

struct TDriver {
  DWORD handler;
  QString module;
};

// Pads with spaces or cuts to four characters and keeps the case: "vidc.xy" gives 'x', 'y' and two
// spaces.
DWORD fourcc(const QString& s) {
  const QByteArray b = s.toLatin1().leftJustified(4, ' ', true);
  return MAKEFOURCC(b[0], b[1], b[2], b[3]);
}

// The "vidc.*" values in the key's order; a driver is taken by absolute path only.
std::vector<TDriver> drivers() {
  std::vector<TDriver> list;
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(QString::fromLatin1(VfwDriversKey), false)) return list;
    for (const QString& name : reg.GetValueNames()) {
      if (!name.startsWith(QLatin1String("vidc."), Qt::CaseInsensitive)) continue;
      QString path;
      if (!reg.TryReadString(name, path) || !QFileInfo(path).isAbsolute()) continue;
      list.push_back({fourcc(name.mid(5)), path});
    }
  } catch (...) {
  }
  // After a registry exception the entries gathered so far are still returned.
  return list;
}

struct TOpenCompressor {
  HMODULE module = nullptr;
  TDriverProc proc = nullptr;
  DWORD_PTR id = 0;
};

// Undoes ICOpen in reverse, as far as it got. The module goes last because the two messages before
// it run its code.
void closeDriver(TOpenCompressor* c) {
  if (c->id) c->proc(c->id, c, DRV_CLOSE, 0, 0);
  if (c->proc) c->proc(0, c, DRV_FREE, 0, 0);
  if (c->module) FreeLibrary(c->module);
  delete c;
}

BOOL ICInfo(DWORD fccType, DWORD index, ICINFO* info) {
  if (!info || fccType != ICTYPE_VIDEO) return FALSE;
  const std::vector<TDriver> list = drivers();
  if (index >= list.size()) return FALSE;
  const TDriver& d = list[index];
  std::memset(info, 0, sizeof *info);
  info->dwSize = sizeof *info;
  info->fccType = fccType;
  info->fccHandler = d.handler;
  // At most 127 characters are copied, so the zeroed record keeps a terminator.
  const std::u16string path = d.module.left(127).toStdU16String();
  std::memcpy(info->szDriver, path.c_str(), path.size() * sizeof(WCHAR));
  return TRUE;
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode) {
  if (fccType != ICTYPE_VIDEO) return nullptr;
  for (const TDriver& d : drivers()) {
    // The first entry with exactly this code decides: if its module fails to load or open, later
    // entries with the same code are not tried.
    if (d.handler != fccHandler) continue;
    auto* c = new TOpenCompressor;
    c->module = LoadLibraryW(d.module);
    if (c->module) c->proc = reinterpret_cast<TDriverProc>(GetProcAddress(c->module, "DriverProc"));
    if (!c->proc || c->proc(0, c, DRV_LOAD, 0, 0) != 1) {
      // DRV_LOAD did not succeed, so closeDriver must not send DRV_FREE; it only unloads the
      // module, if there is one.
      c->proc = nullptr;
      closeDriver(c);
      return nullptr;
    }
    ICOPEN open{sizeof(ICOPEN), fccType, fccHandler, 0x104, mode, 0, nullptr, nullptr, 0};
    c->id = DWORD_PTR(c->proc(0, c, DRV_OPEN, 0, LPARAM(&open)));
    if (!c->id) {
      closeDriver(c);
      return nullptr;
    }
    return c;
  }
  return nullptr;
}

LRESULT ICSendMessage(HIC hic, UINT msg, DWORD_PTR p1, DWORD_PTR p2) {
  auto* c = static_cast<TOpenCompressor*>(hic);
  return c ? c->proc(c->id, c, msg, LPARAM(p1), LPARAM(p2)) : ICERR_BADHANDLE;
}

LRESULT ICGetInfo(HIC hic, ICINFO* info, DWORD cb) {
  if (!hic || !info) return 0;
  return ICSendMessage(hic, ICM_GETINFO, DWORD_PTR(info), cb);
}

LRESULT ICClose(HIC hic) {
  if (hic) closeDriver(static_cast<TOpenCompressor*>(hic));
  return ICERR_OK;
}

}  // namespace

void RegisterVfwModule() {
  RegisterVirtualModule(QStringLiteral("MSVFW32.DLL"), {{"ICInfo", ExportAddress(&ICInfo)},
                                                        {"ICOpen", ExportAddress(&ICOpen)},
                                                        {"ICGetInfo", ExportAddress(&ICGetInfo)},
                                                        {"ICSendMessage", ExportAddress(&ICSendMessage)},
                                                        {"ICClose", ExportAddress(&ICClose)}});
}
