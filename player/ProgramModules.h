#pragma once
// The program's modules in the order they come up and go down: the settings store, the message
// layer, the option variables, the DirectShow stand-in and every filter family. main() runs them
// around the program; tests that hold a main window run the same.
void InitialiseProgramModules();
void FinaliseProgramModules();
