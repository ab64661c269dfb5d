#pragma once
// Puts the graph manager (CLSID_FilterGraph, CLSID_FilterGraphNoThread) and the filter mapper
// (CLSID_FilterMapper2) into the class table, with the base objects (memory allocator, system
// clock). Safe to call more than once.
void RegisterGraphClasses();
