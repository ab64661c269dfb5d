#pragma once
// Whether a shared object exports a function, read from its dynamic symbol table without loading
// it: loading runs the module's constructors, so a folder is listed by reading only.
#include <QByteArray>
#include <QString>

// False for a file that is no ELF shared object or that the probe cannot read whole.
bool ElfExportsSymbol(const QString& path, const char* name);
// The same over the file's bytes.
bool ElfBytesExportSymbol(const QByteArray& bytes, const char* name);
