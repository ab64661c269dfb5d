/*
 * Settles which settings keys apply and whether this start goes on or hands its arguments to a
 * running instance. LoadBootstrapSettings has to run first, because CheckSingleInstance builds its
 * registry keys and the block's name from the strings it sets. The check maps the shared block,
 * reads slot 0 and either relays the command line by WM_COPYDATA or decides whether to claim the
 * slot for its own window. Exceptions in either step are absorbed, so the program can still start
 * by itself.
 */
#include "foundation/startup/Bootstrap.h"
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include "foundation/files/DataFolder.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/startup/Application.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/Library.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/LocalFiles.h"

bool IsEnqueueToList = false;
bool IsFirstInstance = false;
TSharedMem* SingleInstanceBlock = nullptr;

namespace {

const QString kEmbedding = QStringLiteral("-EMBEDDING");

QString identityKey() { return SettingsRegistryKey + SettingsIdentityKey; }

// An empty name or "_*_" selects the plain "OptionArea"; a name such as "Night" gives
// "OptionList\Night". Call it after each change of SelectedOptionSet, since later keys are built
// from OptionAreaKey.
void setOptionAreaFromSet() {
  if (!SelectedOptionSet.isEmpty() && SelectedOptionSet != QStringLiteral("_*_"))
    OptionAreaKey = QStringLiteral("OptionList\\") + SelectedOptionSet;
  else
    OptionAreaKey = QStringLiteral("OptionArea");
}

// A relative path names a file of the folder the second start was made in; the running
// instance has another current folder, so it gets the absolute path. Names are compared as the
// bytes they are (see FileNames.h), so a name that is not UTF-8 is found too.
QString absoluteIfLocalFile(const QString& param) {
  // Text holding "://" and words that name no existing path pass unchanged, so addresses and
  // switches survive. With /films as current folder, an existing "b.mkv" becomes "/films/b.mkv".
  if (param.isEmpty() || QDir::isAbsolutePath(param) || param.contains(QStringLiteral("://")) || !PathExists(param))
    return param;
  return AbsoluteFileName(param);
}

// A slot may still hold the handle of a window that is gone; IsWindow rejects it, and the slot
// then counts as free.
bool isLiveWindow(DWORD value) { return value != 0 && IsWindow(WindowFromValue(value)); }

}  // namespace

DWORD ReadSingleInstanceSlot(int slot) {
  // Three slots of four bytes fill the block: slot 2 starts at byte 8 and ends at byte 12, so a
  // higher index would reach past the mapping.
  if (!SingleInstanceBlock || !SingleInstanceBlock->Active() || slot < 0 || slot > 2) return 0;
  DWORD value;
  std::memcpy(&value, static_cast<const char*>(SingleInstanceBlock->Buffer()) + 4 * slot, 4);
  return value;
}

void WriteSingleInstanceSlot(int slot, DWORD value) {
  if (!SingleInstanceBlock || !SingleInstanceBlock->Active() || slot < 0 || slot > 2) return;
  std::memcpy(static_cast<char*>(SingleInstanceBlock->Buffer()) + 4 * slot, &value, 4);
}

void LoadBootstrapSettings() {
  try {
    TZuvMemIniFile autorun(Trim(GetAutorunInfFile()), TEncoding::Unicode());
    const QString section = QString::fromUtf16(ProgramNameText);
    // The current value is passed as the default, so a missing entry changes nothing.
    SettingsRegistryKey = autorun.ReadString(section, QStringLiteral("RegistryKey"), SettingsRegistryKey);
    SettingsIdentityKey = autorun.ReadString(section, QStringLiteral("IdentfyKey"), SettingsIdentityKey);
  } catch (...) {
    // An unreadable Autorun.inf leaves the built-in keys.
  }
  try {
    const QString path = GetConfigIniFile();
    if (!QFileInfo::exists(path)) return;
    TZuvMemIniFile config(path, TEncoding::Unicode());
    // The first four characters of the stored value are dropped: "abcdNight" gives "Night", and a
    // value of four characters or fewer gives an empty name.
    SelectedOptionSet = config.ReadString(identityKey(), QStringLiteral("SelOptionName"), QString()).mid(4);
    // Must precede the next read, whose section name contains OptionAreaKey.
    setOptionAreaFromSet();
    const QString useIni =
        config.ReadString(identityKey() + u'\\' + OptionAreaKey, QStringLiteral("ConfigUseIni"), QString()).mid(4);
    UseIniSettings = StrToIntDef(useIni, 0) != 0;
  } catch (...) {
    // Values already taken stay.
  }
}

// The list's line breaks travel inside a name as lone surrogates that neither text nor the
// byte escapes of file names use.
QString EscapeHandOverName(QString name) {
  // The receiver splits the text at line breaks, so a name containing one must not show it.
  // Unescape only after that split, or one name would become two.
  return name.replace(u'\r', QChar(char16_t(0xDC0D))).replace(u'\n', QChar(char16_t(0xDC0A)));
}

QString UnescapeHandOverName(QString name) {
  return name.replace(QChar(char16_t(0xDC0D)), u'\r').replace(QChar(char16_t(0xDC0A)), u'\n');
}

bool IsCommandLineSwitch(const QString& arg) {
  const QString a = arg.trimmed();
  // "/DVD" passes. "/films/a.mkv" fails on its second slash, "/" on its length, and "/films" when
  // such a path exists.
  return a.startsWith(u'/') && a.size() > 1 && a.indexOf(u'/', 1) < 0 && !QFileInfo::exists(a);
}

THandOver BuildHandOver(const QStringList& params) {
  THandOver handOver;
  // "/ADD" may stand anywhere and sets the code for the whole hand-over: "a.mkv", "/add", "b.mkv"
  // gives HandOverQueue with the two names joined by a carriage return. The embedding switch is
  // left out of the text.
  for (const QString& param : params) {
    const QString upper = param.toUpper();
    if (upper == QStringLiteral("/ADD")) {
      handOver.Code = HandOverQueue;
    } else if (upper != kEmbedding) {
      if (!handOver.Text.isEmpty()) handOver.Text += u'\r';
      handOver.Text += EscapeHandOverName(absoluteIfLocalFile(param));
    }
  }
  return handOver;
}

bool RelayCommandLine(HWND Wnd) {
  THandOver handOver = BuildHandOver(ProgramParams());
  // cbData counts bytes, two for each UTF-16 unit, so "a.mkv" is sent as 10. The pointer leads
  // into the local handOver, which stays alive because SendMessage waits for the receiver.
  COPYDATASTRUCT data{handOver.Code, static_cast<DWORD>(handOver.Text.size() * 2),
                      handOver.Text.isEmpty() ? nullptr : handOver.Text.data()};
  // Cleared first, so that an error found after the call comes from the send and not from earlier
  // work.
  SetLastError(ERROR_SUCCESS);
  SendMessage(Wnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  if (GetLastError() != ERROR_SUCCESS) return false;
  // A start without arguments has no names to play, and the receiver ignores an empty list; this
  // message asks it to come forward instead.
  if (handOver.Text.isEmpty() && handOver.Code == HandOverPlay) PostMessage(Wnd, WM_SINGLE_INSTANCE, 0, 0);
  return true;
}

bool CheckSingleInstance() {
  bool result = true;
  try {
    {
      TZuvRegistry reg(UseIniSettings);
      reg.SetRootKey(HKEY_CURRENT_USER);
      // A failed open still holds a registry-mode object until CloseKey.
      if (reg.OpenKey(identityKey(), false)) {
        if (reg.ValueExists(QStringLiteral("SelOptionName"))) {
          SelectedOptionSet = reg.ReadString(QStringLiteral("SelOptionName"));
          setOptionAreaFromSet();
        }
        if (reg.ValueExists(QStringLiteral("IsEnqueueToList")))
          IsEnqueueToList = reg.ReadBool(QStringLiteral("IsEnqueueToList"));
      }
      reg.CloseKey();
      if (reg.OpenKey(identityKey() + u'\\' + OptionAreaKey, false)) {
        try {
          // A missing or unreadable value means single instance is on; a missing option area key,
          // in the branch below, means it is off.
          result = !reg.ValueExists(QStringLiteral("SingleInstance")) || reg.ReadBool(QStringLiteral("SingleInstance"));
        } catch (...) {
          result = true;
        }
      } else {
        result = false;
      }
      reg.CloseKey();
    }

    SingleInstanceBlock = new TSharedMem(Application ? Application->Owner() : nullptr);
    // The block dies with its owner, so the global is reset here; the slot functions then see null
    // and not a dangling pointer.
    QObject::connect(SingleInstanceBlock, &QObject::destroyed, [] { SingleInstanceBlock = nullptr; });
    // Name and size come before activation, because an active block refuses to change either.
    SingleInstanceBlock->SetMapName(SettingsIdentityKey);
    SingleInstanceBlock->SetSize(SingleInstanceBlockSize);
    SingleInstanceBlock->SetActive(true);

    const QStringList params = ProgramParams();
    // Only the first argument counts. An embedded start never relays its command line to the
    // running instance.
    const bool embedded = !params.isEmpty() && params.first().toUpper() == kEmbedding;
    const DWORD ownWindow = Application ? WindowValue(Application->Handle()) : 0;
    const DWORD first = ReadSingleInstanceSlot(0);
    if (result || embedded) {
      if (isLiveWindow(first) && !embedded) {
        IsFirstInstance = false;
        // A running instance that cannot be reached gets nothing; this start runs on its own.
        return RelayCommandLine(WindowFromValue(first));
      }
      if (isLiveWindow(first)) {
        // With single instance on, an embedded start keeps its main window hidden and leaves the
        // slot to the running instance. With it off, it takes the slot over.
        if (result && Application)
          Application->ShowMainForm = false;
        else
          WriteSingleInstanceSlot(0, ownWindow);
        IsFirstInstance = false;
        return false;
      }
      WriteSingleInstanceSlot(0, ownWindow);
      IsFirstInstance = true;
      return false;
    }
    // Single instance is off here, so the program starts in either case; the slot is claimed only
    // when no live window holds it.
    if (isLiveWindow(first)) {
      IsFirstInstance = false;
    } else {
      WriteSingleInstanceSlot(0, ownWindow);
      IsFirstInstance = true;
    }
    return false;
  } catch (...) {
    // Nothing was handed over, so ending here would look like a hand-over that never happened.
    return false;
  }
}

void DisableWindowsGhosting() {
  // The function is looked up at run time, so a library or entry that is absent simply skips the
  // call.
  HMODULE user32 = GetModuleHandleW(QStringLiteral("user32.dll"));
  if (!user32) return;
  using TDisableGhosting = void (*)();
  if (auto proc = reinterpret_cast<TDisableGhosting>(GetProcAddress(user32, "DisableProcessWindowsGhosting")))
    proc();
}
