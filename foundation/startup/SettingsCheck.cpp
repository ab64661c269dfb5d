/*
 * Tests the settings database and the INI file and keeps the resulting texts until they can be
 * shown. CheckSettingsAtStart logs each problem and stores the list in pending;
 * ShowSettingsMessages later empties that list into message boxes. An empty text stands for a
 * passed check throughout.
 */
#include "foundation/startup/SettingsCheck.h"
#include <QFileInfo>
#include <QtDebug>
#include <utility>
#include "foundation/files/DataFolder.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/registry/RegistryHealth.h"

namespace {
// Long enough for another instance's write to end, short enough that a user sees a word soon.
constexpr int kLockWaitMs = 3000;

// The arguments go to arg in one call, which fills all places in a single pass; a path that itself
// contains "%2" is therefore not filled in again.
QString databaseMessage(const TRegistryCheck& c) {
  switch (c.health) {
    case TRegistryHealth::Ok: return QString();
    case TRegistryHealth::Locked:
      return QStringLiteral("The settings database %1 is held by another program. Rerudoza starts with its default "
                            "settings and cannot keep changes to them until it is started again.")
          .arg(c.path);
    case TRegistryHealth::Replaced:
      return QStringLiteral("The settings database %1 was damaged (%2). It was moved to %3, and Rerudoza starts "
                            "with new default settings.")
          .arg(c.path, c.detail, c.movedTo);
    case TRegistryHealth::Unusable:
      return QStringLiteral("The settings database %1 cannot be used (%2). Rerudoza starts with its default settings "
                            "and keeps changes to them only until it is closed.")
          .arg(c.path, c.detail);
  }
  return QString();
}

QString iniMessage() {
  const QString path = GetConfigIniFile();
  // A file that does not exist is no error and gives no message.
  if (!QFileInfo::exists(path)) return QString();
  try {
    // Constructing the object is the whole test: if it throws, the handler below builds the
    // message from the exception's text.
    TZuvMemIniFile probe(path, TEncoding::Unicode());
    return QString();
  } catch (const Exception& e) {
    ProtectSettingsIni();
    return QStringLiteral("The settings file %1 cannot be read (%2). Rerudoza starts with its default settings and "
                          "leaves the file as it is.")
        .arg(path, e.Message());
  }
}


QStringList pending;
}  // namespace

QStringList CheckSettingsAtStart() {
  QStringList messages;
  // A braced list is evaluated from left to right, so the database is checked before the INI file
  // and its message comes first.
  for (const QString& m : {databaseMessage(CheckRegistryDatabase(kLockWaitMs)), iniMessage()}) {
    if (m.isEmpty()) continue;
    qWarning("settings: %s", qUtf8Printable(m));
    messages << m;
  }
  // Assigned and not appended, so a repeated check does not show earlier messages again.
  pending = messages;
  return messages;
}

void ShowSettingsMessages() {
  // The list is emptied before the first box opens, so a further call shows nothing twice.
  for (const QString& m : std::exchange(pending, {}))
    MessageBoxW(nullptr, m, QStringLiteral("Rerudoza"), MB_OK | MB_ICONWARNING);
}
