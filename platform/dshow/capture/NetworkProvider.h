#pragma once
// The network providers of DVB-C, DVB-S, DVB-T and ATSC (their class ids are the tuning spaces'
// network types): a filter whose one output feeds the tuner device and whose ITuner turns a tune
// request into settings of the device's control nodes, committed through its device control.
void RegisterNetworkProviders();
