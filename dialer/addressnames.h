// Every key of "ADDRESS.INI" the dialer reads (settings.h, modem.h,
// telroute.h), as the help page and the manual page must name them. A key
// the dialer starts reading joins this table; the documents then name it
// too. The books' ".sync" files are not here: the Contacts Server window
// writes them, and nobody edits them by hand.
#pragma once

#include "documentedsetting.h"
#include "settings.h"
#include "telroute.h"

inline constexpr const char* kAddressFile = "ADDRESS.INI";

inline constexpr DocumentedSetting kAddressSettingNames[] = {
    {kAddressFile, setting::Caption1.section, setting::Caption1.key},
    {kAddressFile, setting::Caption2.section, setting::Caption2.key},
    {kAddressFile, setting::Caption3.section, setting::Caption3.key},
    {kAddressFile, setting::Port.section, setting::Port.key},
    {kAddressFile, setting::ModemActive.section, setting::ModemActive.key},
    {kAddressFile, setting::CommportUnused.section, setting::CommportUnused.key},
    {kAddressFile, tel::RouteKey.section, tel::RouteKey.key},
    // modem::DeviceOf: "Device" + the port number.
    {kAddressFile, "commport info", "Device1"},
    {kAddressFile, "commport info", "Device2"},
    {kAddressFile, "commport info", "Device3"},
    {kAddressFile, "commport info", "Device4"},
    {kAddressFile, setting::TextColour.section, setting::TextColour.key},
    {kAddressFile, setting::PasswordEnabled.section, setting::PasswordEnabled.key},
    {kAddressFile, setting::Password.section, setting::Password.key},
    {kAddressFile, setting::BookPath.section, setting::BookPath.key},
    {kAddressFile, setting::ReturnAddress1.section, setting::ReturnAddress1.key},
    {kAddressFile, setting::ReturnAddress2.section, setting::ReturnAddress2.key},
    {kAddressFile, setting::ReturnAddress3.section, setting::ReturnAddress3.key},
    {kAddressFile, setting::ReturnAddress4.section, setting::ReturnAddress4.key},
};
