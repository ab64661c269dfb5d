/*
 * Prints a report when dialogs are headless and no modal handler is present.
 */
#include "pipeline/diagnostics/HeadlessReport.h"
#include "platform/vcl/MessageBox.h"

bool ReportHeadless(bool hasModalHandler, const QString& caption, const QString& text) {
  if (hasModalHandler || !DialogsAreHeadless()) return false;
  PrintHeadlessMessage(caption, text);
  return true;
}
