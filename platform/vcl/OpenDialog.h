#pragma once
// The file-open dialog: a filter in the "Description|*.a;*.b|..." form, a start folder or file,
// one or several files chosen. Tests answer it through a handler instead of the user.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class TOpenDialog {
 public:
  QString Filter;
  QString InitialDir;
  QString FileName;  // in: proposed; out: the first chosen file
  QStringList Files;  // out: every chosen file
  bool AllowMultiSelect = false;
  QString Title;
  // Runs on Qt's dialog before it shows (a row of the caller's own below the standard part).
  std::function<void(class QFileDialog&)> Customize;
  // Shows the dialog; true when the user chose at least one file.
  bool Execute(QWidget* parent);

  using THandler = std::function<bool(TOpenDialog&)>;
  static void SetHandler(THandler handler);
};

// The file-save dialog: the same filter form; FilterIndex (from 1) is the filter chosen.
class TSaveDialog {
 public:
  QString Filter;
  int FilterIndex = 1;
  QString InitialDir;
  QString FileName;  // in: proposed; out: chosen
  QString Title;
  // Without its dot. When set, a name chosen without an extension gets one: this one when the
  // chosen filter offers it, else the first the chosen filter names.
  QString DefaultExt;
  bool Execute(QWidget* parent);
  // The extension a name without one gets under the filter of that index; empty for none.
  QString ExtensionFor(int filterIndex) const;

  using THandler = std::function<bool(TSaveDialog&)>;
  static void SetHandler(THandler handler);
};

// The filter string as the Qt dialog writes it ("Description (*.a *.b);;...").
QString QtFileFilter(const QString& vclFilter);
