#pragma once
// The modifier keys as the windowing system reports them, for IsModifierKeyDown.
void InstallQtKeyStateSource();
