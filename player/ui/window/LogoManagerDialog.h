#pragma once
// The background manager: the pictures of the background folder, with adding (copied into the
// folder) and removing.
#include <QDialog>
#include <functional>

class QListWidget;

class TLogoMagForm : public QDialog {
 public:
  TLogoMagForm(QWidget* parent, const QString& folder, const QString& filter);
  // Copies the files into the folder (an existing name is kept) and lists them.
  void AddFiles(const QStringList& files);
  // Deletes a listed file of the folder.
  void RemoveFile(const QString& name);
  QStringList Names() const;
  int ShowModal();
  // Answers the dialog instead of the user (tests); nullptr asks the user again.
  using TModalHandler = std::function<int(TLogoMagForm&)>;
  static void SetModalHandler(TModalHandler handler);

 private:
  void refill();
  QString FFolder, FFilter;
  QListWidget* FList;
};
