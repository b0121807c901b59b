// The program-wide options of the general settings page.
#pragma once

struct CommonSettings
{
    bool AvoidOverlappingMessages = true;
    bool DisableLocalization = false;
    bool DisableAutoUpdate = false;
    int NumMenuOnLMK = 0; // 0 both lists on a left click, 1 hosts, 2 services
};
