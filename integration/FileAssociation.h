#pragma once
// The shell association of an extension with the player, kept in the registry: a class key
// "Rerudoza.<ext>" with its description, icon and verbs, and the extension key pointing at it
// (the extension's earlier class saved in "ZuvBackup.bak" to be put back). Also the folder
// context-menu verbs and the AutoPlay handlers. Every failure is swallowed.
#include <QString>

// The class key of an extension: "Rerudoza." followed by it (dots removed).
QString AssociationClassName(const QString& extension);

void WriteFileAssociation(bool associate, const QString& extension, const QString& description, int iconIndex,
                          const QString& iconFile, const QString& programFile);
void RestoreFileAssociation(const QString& extension);
// True when the extension is associated with the player; the class key's description and icon.
bool ReadFileAssociation(const QString& extension, QString& iconFile, QString& description, int& iconIndex);
// The association alone, for a caller that knows whether the machine key is writable.
bool IsFileAssociated(const QString& extension, bool machineWritable);
// Read mode (write off): whether both folder verbs exist. Write mode: creates or removes them.
bool WriteFolderAssociation(bool write, bool enable, const QString& programFile);
// Read mode: whether the verb's handler exists. Write mode: creates or removes its entries.
bool WriteAutoPlayHandler(const QString& verb, const QString& arguments, const QString& action, bool enable, bool write,
                          const QString& programFile);
// Whether HKEY_LOCAL_MACHINE\SOFTWARE opens for writing (the program runs as administrator).
bool MachineKeyWritable();
