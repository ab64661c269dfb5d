#pragma once
// The player option group: start-up mode (false) once when the main window is first shown,
// reload mode (true) at every later load.
void LoadPlayerOptions(bool ReloadMode);
// Writes the automatic visualisation list back under the identity key, as the loader reads it.
void StoreAutoVisList();
