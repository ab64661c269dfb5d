// Every option page filled from stored values of any kind and any text, then saved: no page
// may crash, hang or throw on what it finds in the store.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "options/tests/ConfigTestSupport.h"
#include "options/ConfigPages.h"
#include "options/OptionPage.h"
#include "options/pages/OptionPages.h"
#include "platform/win32/Program.h"

namespace {


// Names the pages read, of every kind of row.
const char* const Names[] = {
    "CaptionLineNum",  "CaptionLineNum_1", "CaptionGBlur",      "CaptionGBlur_2",  "CaptionDrawMode", "CaptionAlign_1",
    "CaptionPos_1",    "CaptionCharset",   "CaptionPrimColor",  "MessageAutoSize", "TimeDisplay",     "DisplayTimeFormat",
    "TTSVoiceIndex",   "PersistScreen",    "FullScreenMode",    "SkinFolder",      "ControlMenuType", "CtrlMenuAlpha",
    "PlayScreenSize",  "ShutdownTimerVal", "UserDefineMouseKey11", "InverseWheel1", "OpenWithFileMode", "FormScaleValue",
    "DefaultOverlayColorKey", "WindowSizeRatio", "DirectCaptureFormat", "CaptureFolder", "VideoExtFilterMsg", "0",
    "UseWinLIRC",      "WinLIRCUrl",       "CaptionBoldOutline", "CaptionRotate_2", "CaptionSecDefault", "CaptionCheckFolder",
    "DVDMenuLang",     "DVDVideoDevice",   "DVDContinuePlay",   "FolderSearchSize", "FolderSearchColor3", "ExtMKVSplitter",
    "MPEG4Splitter",   "AudioStreamSelector", "ASFFileReaderMode", "UseVideoCodecKind", "CodecMPEG1DLL", "CodecAC3OutMode",
    "ExtHEVCVideo",    "AudioPluginFolder", "ThreadPrioty",    "Merit",            "Disabled",        "name",
    "Guid0",           "clsid",            "ftype",             "ext",             "dispname",        "path",
    "ImageExtXScale",  "ImageExtYScale",   "VideoExtendMode",   "AudioPitchConfig", "AudioOutDevice_1", "AltAudioOutDevice",
    "MonSoundRenderer1", "AudioVisScreen", "SVAlbumInfo",       "UseAudioCodecKind", "EqulizerMode",  "OverlayControlUse",
    "AudioXtalecho_level", "D:\\Pics"};

// The process-wide state the pages need, built once at the first input and kept for all later
// ones. The environment must be set before QApplication is constructed, because Qt picks its
// platform plugin there, and before the registry and store are set up, so that settings go to the
// temporary folder and not to the user's own.
struct TWorld {
  TWorld() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ZUV_CONFIG_HOME", (Dir.path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (Dir.path() + "/xdg").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (Dir.path() + "/data").toUtf8().constData(), 1);
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static and not locals of the constructor.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    App = std::make_unique<QApplication>(argc, argv);
    QDir().mkpath(Dir.path() + "/program/");
    SetProgramFolder(Dir.path() + "/program/");
    InitializeZuvRegistry();
    CreateSettingsStore();
    InitializeOptionVariables();
    RegisterOptionPages();
  }
  // Declared before App, so the folder exists when the constructor body asks for its path and is
  // removed only after the application is destroyed.
  QTemporaryDir Dir;
  std::unique_ptr<QApplication> App;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TWorld world;
  // The areas, entries of the two filter lists that the codec and priority pages read, the
  // visualisation page's folder list and an equaliser preset.
  const QString areas[] = {OptionAreaPath(), IdentityKeyPath(), IdentityKeyPath() + QStringLiteral("\\FileAssList"),
                           IdentityKeyPath() + QStringLiteral("\\CaptionFolderList"),
                           IdentityKeyPath() + QStringLiteral("\\ExtFilterList\\00000"),
                           IdentityKeyPath() + QStringLiteral("\\UseFilterList\\00001"),
                           IdentityKeyPath() + QStringLiteral("\\SVAddFolderList"), IdentityKeyPath() + QStringLiteral("\\EqulizerList\\Rock")};
  // Values left by the previous input are deleted first, so that a failure depends on the current
  // input and can be repeated from it alone. The names are collected before the first deletion, so
  // the list being walked does not change underneath.
  for (const QString& area : areas) {
    TStoreKeyBlock key(area, true);
    if (!key.Open()) continue;
    QStringList names;
    SettingsStore->GetValueNames(names);
    for (const QString& n : names) SettingsStore->DeleteValue(n);
  }
  // Each record: an area, a name, a kind and a value.
  std::size_t at = 0;
  // A record needs its four header bytes; one to three bytes left at the end are ignored. A header
  // with nothing after it still counts and stores an empty value.
  while (at + 4 <= size) {
    // The remainders map any byte to a valid choice. With eight areas, the header 9, 0, 6, 45
    // gives area 1 (the identity key itself), the name "CaptionLineNum", kind 2 (a bool) and a
    // length of 5.
    const std::uint8_t area = data[at] % std::size(areas), name = data[at + 1] % std::size(Names), kind = data[at + 2] % 4, length = data[at + 3] % 40;
    at += 4;
    // The length is at most 39 and is cut to what the input still holds, so the last record may be
    // shorter than its header says.
    const QByteArray bytes(reinterpret_cast<const char*>(data + at), qsizetype(std::min<std::size_t>(length, size - at)));
    at += std::size_t(bytes.size());
    TStoreKeyBlock key(areas[area], true);
    // The value bytes are already consumed here, so skipping a record leaves the next one
    // correctly aligned.
    if (!key.Open()) continue;
    const QString valueName = QString::fromLatin1(Names[name]);
    // The kind is chosen without regard to the name, so a page may find text where it expects a
    // number. An integer takes the first four bytes, low byte first, with zeros filled in: 2C 01
    // gives 300. A bool is the low bit of the first byte, and an empty value gives 0 or false.
    if (kind == 0) SettingsStore->WriteString(valueName, QString::fromUtf8(bytes));
    else if (kind == 1) SettingsStore->WriteInteger(valueName, bytes.isEmpty() ? 0 : std::int32_t(qFromLittleEndian<std::int32_t>(bytes.leftJustified(4, '\0').constData())));
    else if (kind == 2) SettingsStore->WriteBool(valueName, !bytes.isEmpty() && bytes[0] & 1);
    else SettingsStore->WriteBinaryData(valueName, bytes.constData(), std::int32_t(bytes.size()));  // the ratio lists, say
  }
  // Declared outside the loop because each page is given its address and must be gone before it.
  TTestConfigHost host;
  for (const TConfigNode& node : ConfigTree()) {
    std::unique_ptr<TBaseConfigForm> page(CreateConfigPage(node.pageId, nullptr, &host));
    // A tree node for which no page is created is passed over.
    if (!page) continue;
    page->show();
    page->SaveOption();
  }
  return 0;
}
