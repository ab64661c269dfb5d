/*
 * Links file extensions, folders and AutoPlay events to the player by writing registry keys, and
 * undoes those links. Associating fills in the class key first and only then points the extension
 * key at it, after saving the earlier class in a back-up value. Releasing copies that value back
 * and deletes it, so its presence is what marks an extension as taken. Registry objects are local
 * to each call and nothing is cached, so a query reads the registry's present state.
 */
#include "integration/FileAssociation.h"
#include "foundation/language/MessageTexts.h"
#include "platform/win32/registry/Registry.h"

namespace {

// Presence counts, not content: an extension that had no earlier class gets an empty back-up, and
// releasing it then writes an empty default.
const QString BackupValue = QStringLiteral("ZuvBackup.bak");
// These ids are registry data and must keep their braces. The first also goes into the class's
// CLSID key and serves both open and play; the second serves enqueue alone.
const QString PlayTarget = QStringLiteral("{9EB4C4CB-74C2-4BE9-AA5D-8249F16020AD}");
const QString EnqueueTarget = QStringLiteral("{6E7D4AE2-770B-4F0D-9365-FEAD8DED17CD}");

// Drops every dot, not just a leading one, so ".mp4" and "mp4" lead to the same keys.
QString WithoutDots(QString extension) { return extension.remove(u'.'); }
QString Quoted(const QString& text) { return u'"' + text + u'"'; }

// Opens key below the root of a fresh registry object; false when it does not open.
bool Open(TRegistry& reg, HKEY root, const QString& key, bool create) {
  // Callers pass the key without a leading backslash, as it is added here. The root must be set
  // before the key is opened.
  reg.SetRootKey(root);
  return reg.OpenKey(u'\\' + key, create);
}

// Creates the key when it is absent. An empty name addresses the key's default value, and a key
// that does not open is passed over without a word.
void WriteKeyDefault(HKEY root, const QString& key, const QString& name, const QString& value) {
  TRegistry reg;
  if (Open(reg, root, key, true)) reg.WriteString(name, value);
}

// A verb with its command and its drop target.
void WriteVerb(const QString& verbKey, const QString& caption, const QString& command, const QString& target) {
  // A null caption leaves the verb key's own text untouched, which is how open is written; an
  // empty but non-null one would be stored.
  if (!caption.isNull()) WriteKeyDefault(HKEY_CLASSES_ROOT, verbKey, QString(), caption);
  WriteKeyDefault(HKEY_CLASSES_ROOT, verbKey + QStringLiteral("\\command"), QString(), command);
  WriteKeyDefault(HKEY_CLASSES_ROOT, verbKey + QStringLiteral("\\DropTarget"), QStringLiteral("Clsid"), target);
}

bool KeyExists(HKEY root, const QString& key) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(root);
  return reg.KeyExists(u'\\' + key);
}

void DeleteKey(HKEY root, const QString& key) {
  TRegistry reg;
  reg.SetRootKey(root);
  reg.DeleteKey(u'\\' + key);
}

}  // namespace

QString AssociationClassName(const QString& extension) { return QStringLiteral("Rerudoza.") + WithoutDots(extension); }

// The class key is written on release too; the associate flag only decides what happens to the
// extension key. An empty extension or program path changes nothing. A throw ends the work at that
// point, and what was written before it stays.
void WriteFileAssociation(bool associate, const QString& extension, const QString& description, int iconIndex,
                          const QString& iconFile, const QString& programFile) {
  const QString ext = WithoutDots(extension);
  if (ext.isEmpty() || programFile.isEmpty()) return;
  try {
    if (associate) {
      // Explorer keeps a user's own choice of program here, which could win over the class written
      // below. The key is opened without creating it, so an extension the user never touched gains
      // no entry.
      TRegistry user;
      if (Open(user, HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.") + ext, false))
        user.DeleteValue(QStringLiteral("Application"));
    }
    const QString cls = AssociationClassName(ext);
    WriteKeyDefault(HKEY_CLASSES_ROOT, cls, QString(), description);
    // A negative index means no icon and leaves any earlier DefaultIcon value alone. The path is
    // quoted and the index follows a comma, the form ReadFileAssociation takes apart.
    if (iconIndex >= 0)
      WriteKeyDefault(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\DefaultIcon"), QString(),
                      Quoted(iconFile) + u',' + QString::number(iconIndex));
    WriteKeyDefault(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\CLSID"), QString(), PlayTarget);
    // The quotes around %1 keep a file path with blanks together as one argument.
    const QString open = Quoted(programFile) + u' ' + Quoted(QStringLiteral("%1"));
    WriteVerb(cls + QStringLiteral("\\shell\\open"), QString(), open, PlayTarget);
    WriteVerb(cls + QStringLiteral("\\shell\\play"), ContextMenuPlayStr, open, PlayTarget);
    WriteVerb(cls + QStringLiteral("\\shell\\Enqueue"), ContextMenuEnqueueStr,
              Quoted(programFile) + QStringLiteral(" /ADD ") + Quoted(QStringLiteral("%1")), EnqueueTarget);

    TRegistry reg;
    if (!Open(reg, HKEY_CLASSES_ROOT, u'.' + ext, true)) return;
    if (associate) {
      // Saved once only. On a second association the default is already the player's class, and
      // saving that would lose the earlier one for good.
      if (!reg.ValueExists(BackupValue)) {
        QString previous;
        reg.TryReadString(QString(), previous);
        reg.WriteString(BackupValue, previous);
      }
      reg.WriteString(QString(), cls);
      // Without a leading backslash the name is relative to the open extension key, so the class
      // key just written below the root is not touched.
      reg.DeleteKey(cls);
    } else if (reg.ValueExists(BackupValue)) {
      // Copy first, delete second: the back-up is the only record of the earlier class. An
      // extension without one was not taken, so its default is left alone.
      reg.WriteString(QString(), reg.ReadString(BackupValue));
      reg.DeleteValue(BackupValue);
    }
  } catch (...) {
  }
}

// Touches the extension key alone: the class key stays as it is, whereas a release through
// WriteFileAssociation rewrites it. Nothing is created, and without a back-up nothing changes.
void RestoreFileAssociation(const QString& extension) {
  const QString ext = WithoutDots(extension);
  if (ext.isEmpty()) return;
  try {
    TRegistry reg;
    if (!Open(reg, HKEY_CLASSES_ROOT, u'.' + ext, false) || !reg.ValueExists(BackupValue)) return;
    reg.WriteString(QString(), reg.ReadString(BackupValue));
    reg.DeleteValue(BackupValue);
  } catch (...) {
  }
}

bool IsFileAssociated(const QString& extension, bool machineWritable) {
  const QString ext = WithoutDots(extension);
  if (ext.isEmpty()) return false;
  try {
    // Full access is asked for only when the caller says it can be had, as an open asking for more
    // than the account's rights would fail and read as not associated.
    TRegistry reg(machineWritable ? KEY_ALL_ACCESS : KEY_READ);
    QString current;
    return Open(reg, HKEY_CLASSES_ROOT, u'.' + ext, false) && reg.TryReadString(QString(), current) &&
           current.compare(AssociationClassName(ext), Qt::CaseInsensitive) == 0;
  } catch (...) {
    return false;
  }
}

bool ReadFileAssociation(const QString& extension, QString& iconFile, QString& description, int& iconIndex) {
  // Cleared up front, so every early return leaves empty texts and index 0. Description and icon
  // come from the class key, which outlives a release, so they can be filled even when the result
  // is false.
  iconFile.clear();
  description.clear();
  iconIndex = 0;
  const QString ext = WithoutDots(extension);
  if (ext.isEmpty()) return false;
  try {
    const bool writable = MachineKeyWritable();
    const REGSAM access = writable ? KEY_ALL_ACCESS : KEY_READ;
    const QString cls = AssociationClassName(ext);
    const bool associated = IsFileAssociated(ext, writable);
    TRegistry reg(access);
    if (Open(reg, HKEY_CLASSES_ROOT, cls, false)) reg.TryReadString(QString(), description);
    QString icon;
    TRegistry iconKey(access);
    if (Open(iconKey, HKEY_CLASSES_ROOT, cls + QStringLiteral("\\DefaultIcon"), false) && iconKey.TryReadString(QString(), icon)) {
      // Undoes the written form: "/opt/icons",43 loses its quotes and splits at the first comma
      // into /opt/icons and 43. A missing or non-numeric index becomes 0.
      icon.remove(u'"');
      const qsizetype comma = icon.indexOf(u',');
      iconFile = comma < 0 ? icon : icon.left(comma);
      bool ok = false;
      const int index = comma < 0 ? 0 : icon.mid(comma + 1).trimmed().toInt(&ok);
      iconIndex = ok ? index : 0;
    }
    return associated;
  } catch (...) {
    return false;
  }
}

bool WriteFolderAssociation(bool write, bool enable, const QString& programFile) {
  const QString shell = QStringLiteral("Directory\\shell\\");
  const QString play = shell + QStringLiteral("Rerudoza.Play"), enqueue = shell + QStringLiteral("Rerudoza.Enqueue");
  try {
    // Reading ignores enable and programFile. One verb without the other counts as off.
    if (!write) return KeyExists(HKEY_CLASSES_ROOT, play) && KeyExists(HKEY_CLASSES_ROOT, enqueue);
    if (!enable) {
      DeleteKey(HKEY_CLASSES_ROOT, play);
      DeleteKey(HKEY_CLASSES_ROOT, enqueue);
      return true;
    }
    WriteVerb(play, ContextMenuPlayStr, Quoted(programFile) + u' ' + Quoted(QStringLiteral("%1")), PlayTarget);
    WriteVerb(enqueue, ContextMenuEnqueueStr, Quoted(programFile) + QStringLiteral(" /ADD ") + Quoted(QStringLiteral("%1")),
              EnqueueTarget);
    return true;
  } catch (...) {
    return false;
  }
}

// The verb gives every name: PlayDVDMovie leads to the handler ZuvPlayDVDMovieOnArrival, listed
// under the event PlayDVDMovieOnArrival. The handler points back to the verb key through
// InvokeProgID and InvokeVerb, so those must match verbKey.
bool WriteAutoPlayHandler(const QString& verb, const QString& arguments, const QString& action, bool enable, bool write,
                          const QString& programFile) {
  const QString verbKey = QStringLiteral("Rerudoza.AutoRun\\shell\\") + verb;
  const QString handlers = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\");
  const QString handlerName = QStringLiteral("Zuv") + verb + QStringLiteral("OnArrival");
  const QString handler = handlers + QStringLiteral("Handlers\\") + handlerName;
  const QString event = handlers + QStringLiteral("EventHandlers\\") + verb + QStringLiteral("OnArrival");
  try {
    // Only the verb key is looked at, so a caller that reads may leave arguments, action and
    // programFile empty.
    if (!write) return KeyExists(HKEY_CLASSES_ROOT, verbKey);
    if (!enable) {
      DeleteKey(HKEY_CLASSES_ROOT, verbKey);
      DeleteKey(HKEY_LOCAL_MACHINE, handler);
      TRegistry reg;
      // Other programs list their handlers under the same event key, so just this one value goes,
      // not the key.
      if (Open(reg, HKEY_LOCAL_MACHINE, event, false)) reg.DeleteValue(handlerName);
      return true;
    }
    // The arguments are appended as they come and must bring their own leading blank, as " /dvd"
    // does.
    WriteKeyDefault(HKEY_CLASSES_ROOT, verbKey + QStringLiteral("\\Command"), QString(),
                    programFile + QStringLiteral(" %1") + arguments);
    TRegistry reg;
    if (Open(reg, HKEY_LOCAL_MACHINE, handler, true)) {
      reg.WriteString(QStringLiteral("Action"), action);
      reg.WriteString(QStringLiteral("Provider"), QStringLiteral("The Rerudoza"));
      reg.WriteString(QStringLiteral("InvokeProgID"), QStringLiteral("Rerudoza.AutoRun"));
      reg.WriteString(QStringLiteral("InvokeVerb"), verb);
      reg.WriteString(QStringLiteral("DefaultIcon"), programFile + QStringLiteral(",0"));
    }
    // The value's name is what registers the handler; its data stays empty.
    WriteKeyDefault(HKEY_LOCAL_MACHINE, event, handlerName, QString());
    return true;
  } catch (...) {
    return false;
  }
}

bool MachineKeyWritable() {
  try {
    // Opening with full access is the whole test: nothing is created or written.
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    return reg.OpenKey(QStringLiteral("\\SOFTWARE"), false);
  } catch (...) {
    return false;
  }
}
