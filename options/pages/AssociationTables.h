#pragma once
// The fixed tables of the file association page: the base rows with their descriptions, the
// icon table (an extension's position is its icon's index) and the seven extension groups.
#include <QString>
#include <QStringList>
#include <vector>

struct TBaseAssociation {
  QString Extension;  // upper case, no dot
  QString Description;
};
// The 47 base rows; a row's position is also its icon index.
const std::vector<TBaseAssociation>& BaseAssociations();
bool IsBaseAssociationExt(const QString& extension);
// The extension's position in the 155-row icon table, -1 when it has none.
int AssociationIconIndex(const QString& extension);
int AssociationIconCount();
QString AssociationIconExtension(int index);

struct TExtensionGroup {
  const char* Edit;         // the list edit
  const char* DefaultButton;
  const char* UseBox;
  const char16_t* UseCaption;
  const char* ListOption;
  const char* UseOption;
  const QString* Description;  // the language's name of the group's files
};
const std::vector<TExtensionGroup>& ExtensionGroups();
// A list split at blanks, commas and semicolons.
QStringList SplitExtensionList(const QString& list);
