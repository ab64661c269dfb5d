#pragma once
// --copy-stream OUT: the source reader, "Stream Pass" and the File Writer, run until the copy ends.
#include <QString>
#include "platform/dshow/Interfaces.h"

// Prints {"hr", "bytes"} as JSON; 0 when the copy reached the end of the source.
int RunCopyStream(IGraphBuilder* g, IBaseFilter* reader, const QString& out);
