#pragma once
// The built-in skin ("DEFAULTSKIN") and the general images ("GEN", "GENEX") as the program's
// resources; the source is drawn at build time.
void RegisterBuiltInSkin();
