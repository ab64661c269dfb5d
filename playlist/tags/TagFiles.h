#pragma once
// File steps of the tag writers: clearing the read-only attribute, the exclusive "~" file beside
// the original, and putting it in the original's place.
#include <QString>
#include <memory>
#include "platform/vcl/HandleStream.h"

// Makes the file writable for its owner; false when it does not exist or cannot be changed.
bool ClearTagFileAttributes(const QString& fileName);
// A new file only this user can read, never an existing one (a left-over "~" refuses the save).
std::unique_ptr<THandleStream> CreateExclusiveTagFile(const QString& fileName);
// Replaces target by temp (keeping the target's permissions); false leaves both as they were.
bool ReplaceTagFile(const QString& target, const QString& temp);
void RemoveTagFile(const QString& fileName);
