#pragma once
// An option page fits the width of the window's page host: a form row whose label and field do
// not fit side by side puts the field under its label, and a list may be narrower than its
// longest item (its drop-down still shows every item whole).
class QWidget;

void FitPageWidth(QWidget* page);
