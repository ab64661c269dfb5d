#pragma once
// Finished libcurl transfers kept for the process's next request: each keeps its connection to
// the server alive, so requests made one after another share a connection, as WinINet's own pool
// of kept-alive connections does. A handle is used by one transfer at a time.
#include <curl/curl.h>

// A kept handle reset to libcurl's defaults (its live connections stay), else a new one.
CURL* TakeIdleTransfer();
// Keeps a handle whose transfer finished cleanly, or cleans it up when enough are kept.
void KeepIdleTransfer(CURL* curl);
