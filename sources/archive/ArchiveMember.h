#pragma once
// Names of one member of an archive: "zip://" or "rar://", the archive's path, "," and the
// member (its index in the archive's list, or for ZIP an index, a code-1 character and a name).
#include <QString>

class TStream;

bool IsArchiveMemberName(const QString& name);
// The member's own name as the archive lists it (for its extension); empty when the archive
// cannot be read or has no such member. Nothing is extracted.
QString ArchiveMemberFileName(const QString& name);
// The member extracted into memory, read from its start; nullptr when there is none. The caller
// owns it.
TStream* OpenArchiveMember(const QString& name);
