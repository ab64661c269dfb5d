#pragma once
// Shell links: the target a link file names. A symbolic link is followed; a Windows shell
// link file (the binary ".lnk" layout) gives its local base path or, failing that, its path
// relative to the link's folder. Bounds are checked against the file; anything else is no link.
#include <QString>

bool ResolveShellLink(const QString& linkFile, QString& target);
