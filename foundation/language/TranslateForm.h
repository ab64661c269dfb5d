#pragma once
// Applies a language file to a window and its components. Our windows are Qt widgets; a
// window's section is its objectName, a component's key prefix is its objectName.
//
// How the language file's terms map onto Qt:
// - window: a top-level QWidget; "Caption" is its window title.
// - "Caption": QLabel/QAbstractButton/QAction (menu item) text, QGroupBox title; "Hint": a
//   widget's or action's toolTip;
//   "Format": only as a property. A property named "Caption", "Hint" or "Format" on any
//   QObject (declared or dynamic) takes precedence over these.
// - "ParentFont": property "ParentFont" (default true); the font's character set is kept in
//   the property "FontCharset" (Qt fonts have none).
// - label "Tag": property "Tag" (default 0).
// - list view: QTreeWidget / QTableWidget header columns.
// - combo box: QComboBox (left alone, beyond its properties, on the window "PlayListForm").
// - page tree: the QTreeWidget "TreeView4" on the window "ConfigForm", items in pre-order.
// - header control: a stand-alone QHeaderView (not a view's own) on the window
//   "CaptionExplorerForm", rebuilt with the three "CapExpHeaderTitle" texts; after that
//   the window's slot HeaderControl1Resize() is invoked when it has one.
// - radio group: a QGroupBox with property "RadioGroup" = true; its items are its QRadioButton
//   children (buttons are added or removed to match the number of lines).
// Components: the window's descendants with a non-empty objectName, parents before children
// and siblings in the order they were added. Qt's own internal objects ("qt_" names) are
// skipped, though what they hold (a tab widget's pages) is not.
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Menus.h"
#include <QObject>
#include <QString>

// Nothing happens when form is not a top-level widget.
void TranslateForm(TCustomIniFile& file, QObject* form);
// The per-component step: the string properties and the font of one component.
void TranslateComponent(TCustomIniFile& file, const QString& section, QObject* component);
// Menu items are components of their window too: every named item below root reads
// Name.Caption and Name.Hint from the window's section.
void TranslateMenuItems(TCustomIniFile& file, const QString& section, TMenuItem& root);
