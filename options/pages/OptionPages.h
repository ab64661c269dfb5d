#pragma once
// Makes the program's option pages known to the options window.
void RegisterOptionPages();
