// Skins from outside: the input is a skin package (ZUV_FUZZ_SKIN_PACKAGE) or the Skin.ini of one,
// loaded into a real main window as switching to it does.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/ProgramModules.h"
#include "tools/common/StoredZip.h"

namespace {
QTemporaryDir* Folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Folder = new QTemporaryDir;
  qputenv("ZUV_CONFIG_HOME", Folder->path().toUtf8());
  new QApplication(*argc, *argv);
  SetProgramFolder(Folder->path() + u'/');
  QDir().mkpath(Folder->path() + QStringLiteral("/Skins"));
  InitialiseProgramModules();
  // Windows of this process only: no socket for other processes (and no thread left at exit).
  FinaliseWindowMessages();
  CreateSettingsStore();
  MainForm = new TMainForm();
  MainForm->resize(320, 240);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  QByteArray package = input;
#ifndef ZUV_FUZZ_SKIN_PACKAGE
  // A few images beside the INI, so that its image keys find something.
  static const QByteArray bmp = [] {
    QByteArray b("BM");
    b.resize(14 + 40 + 4 * 4, '\0');
    b[2] = char(b.size());
    b[10] = 54;
    b[14] = 40;
    b[18] = 2;
    b[22] = 2;
    b[26] = 1;
    b[28] = 32;
    return b;
  }();
  package = Zip({{"Skin.ini", input}, {"a.bmp", bmp}, {"b.png", input.left(64)}});
#endif
  {
    QFile f(Folder->path() + QStringLiteral("/Skins/fuzz.VOD"));
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(package);
  }
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("fuzz.VOD"));
  MainForm->grab();
  return 0;
}
