#pragma once
// A tool window's skin layout: its sections without a type show or hide the window's own parts
// by their names.
#include <QString>
#include <QStringList>
#include <functional>
#include "platform/vcl/IniFiles.h"

inline void ForEachVisibilitySection(TMemIniFile& file, const std::function<void(const QString& name, bool visible)>& apply) {
  QStringList sections;
  file.ReadSections(sections);
  for (const QString& section : sections) {
    if (section.compare(QStringLiteral("INFO"), Qt::CaseInsensitive) == 0 ||
        !file.ReadString(section, QStringLiteral("Type"), QString()).isEmpty())
      continue;
    apply(section, file.ReadBool(section, QStringLiteral("Visible"), true));
  }
}
