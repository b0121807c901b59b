// The program-wide options of the general settings page.
#pragma once

struct CommonSettings
{
    bool AvoidOverlappingMessages = true;
    bool DisableLocalization = false;
    bool DisableAutoUpdate = false;
    int NumMenuOnLMK = 0; // 0 both lists on a left click, 1 hosts, 2 services
    // More announcements than this in one pass of a profile make one summary; 0 never.
    int GroupAnnouncementsAbove = 10;
    // The number of unhandled problems drawn on the tray icon.
    bool ShowCountOnIcon = true;
};
