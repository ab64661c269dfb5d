#pragma once
// An option page fits the window's page host at its default size: its rows stand close together
// (a small gap between rows, little margin above and below a group), a form row whose label and
// field do not fit side by side puts the field under its label, and a list may be narrower than
// its longest item (its drop-down still shows every item whole).
class QWidget;

void FitPage(QWidget* page);

// The property that marks a form of bar rows: its labels show the bars' values and keep room for
// their widest, so that a bar does not move under the pointer as its value grows a digit.
inline constexpr char kBarRowsProperty[] = "zuvBarRows";
