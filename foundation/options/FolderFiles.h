#pragma once
// Adding the other media files of a single file's folder to a list: every file of its kind, or
// only those whose names are like its name (the next parts of a series).
#include <QString>
#include <functional>
#include "foundation/strings/MyWideStrings.h"

void AddFolderFiles(TMyWideStrings& List, bool All);
// Mode 0 adds every file of the item's kind; any other mode only names more than 83 percent alike.
void AddFolderFilesByMask(TMyWideStrings& List, const QString& Mask, int Mode);

// Appends every file a path mask matches (its folder found in any case), in name order.
void AddFilesByMask(const QString& mask, TMyWideStrings& list);

// Similarity in percent of two upper-case names without extension, after cutting each at its
// first digit that follows a non-digit beyond the fifth character.
int FileNameSimilarity(const QString& a, const QString& b);

// Whether a path names a subtitle file (the main window decides; until it is set, the
// subtitle types of "SubtitleExtFilterMsg" do).
using TCaptionFileTest = std::function<bool(const QString& path)>;
void SetCaptionFileTest(TCaptionFileTest test);
