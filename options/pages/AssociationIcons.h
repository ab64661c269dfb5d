#pragma once
// The icons of the association rows. The icon library lies inside the program: the program
// file's icon of index i is a document face labelled with extension i of the icon table. Any
// other file is read as a picture (its index does not count); what cannot be read shows the
// program's first icon.
#include <QIcon>
#include <QString>

QIcon AssociationIcon(const QString& iconFile, int index);
// How many icons the file holds: the icon table's size for the program, 1 for a picture, 0
// for a file without icons.
int AssociationIconFileCount(const QString& iconFile);
