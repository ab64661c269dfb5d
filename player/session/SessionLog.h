#pragma once
// The session logs in the window's category: the reports of a build and of its events are read
// there.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSessionGraph)
