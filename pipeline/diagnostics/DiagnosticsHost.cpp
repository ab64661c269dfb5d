/*
 * Defines the shared host pointer, null until a host is installed.
 */
#include "pipeline/diagnostics/DiagnosticsHost.h"

TDiagnosticsHost* DiagnosticsHost = nullptr;
