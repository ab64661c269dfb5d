#pragma once
// A test hook: with QT_LOGGING_RULES="rerudoza.forms=true" every window and pop-up menu is
// written to the log when it shows or when its content or a value changes (at most once per
// window and turn of the event loop), in tab-separated lines with screen pixels:
//   form  Form x y w h title
//   item  Form.Name class x y w h enabled value text
//   node  Form.Name index x y w h checked(0/1/-) text   (a tab widget's tabs: the current one 1)
//   line  Form.Name text
// value: a check state, an index, a number or a tree's current row; text: a caption, an edit's
// text or a list's current item. A pop-up menu is a form named after its parent item
// ("MainMenu" for a menu of its own).

// Before the application object is made it installs itself with it; after, at once.
void RegisterFormsLog();
