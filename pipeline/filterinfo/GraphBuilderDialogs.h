#pragma once
// Gives the graph builder its user interface: the filter information dialog of the filter debug
// mode, the repair question, and the VMR-7 renderer. Each runs on the application's main thread
// while a building thread waits.
void InstallGraphBuilderDialogs();
