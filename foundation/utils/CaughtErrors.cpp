/*
 * Builds one warning from the exception in flight, with a fixed phrase when there is none.
 */
#include "foundation/utils/CaughtErrors.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcCaughtErrors, "rerudoza.errors")

void LogCaughtException(const char* where, const char* step) {
  QByteArray why = "no exception";
  if (const std::exception_ptr e = std::current_exception()) {
    why = "not a standard exception";
    try {
      // A bare exception_ptr has no readable text; rethrowing lets the handlers sort it by type.
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      why = x.what();
    } catch (...) {  // the text above says it
    }
  }
  qCWarning(lcCaughtErrors, "%s%s%s failed: %s", where, step ? ": " : "", step ? step : "", why.constData());
}
