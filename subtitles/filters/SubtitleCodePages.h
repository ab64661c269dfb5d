#pragma once
// The code page a subtitle is read in.
#include <QString>

// The ANSI code page of a font character set; the system page for an unknown set.
int CharsetToCodePage(int charset);
// CharsetToCodePage(charset), but 949 when FileName names an existing file with a line that
// contains "KRCC" in any letter case.
int DetectSubtitleCodePage(int charset, const QString& FileName);
