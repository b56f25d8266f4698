// SDKAboutPluginsHelper: the About items of the modules. All modules put
// their About item into one shared sub-menu: an item "About SDK Plug-ins"
// in the host's About menu group (kHostMenuGroupAbout) that opens the menu
// group "SDKAboutPluginsGroupName". The first module to start makes the
// item and the group; the others find the group and only add their item.
//
// The helper acquires the suites it needs ("AI Menu Suite", "ADM Basic
// Suite") through the message's basic services for the duration of each
// call, so template-based and class-based modules can use it alike.
#ifndef CARTO_SDK_KIT_ABOUT_PLUGINS_HELPER_HPP
#define CARTO_SDK_KIT_ABOUT_PLUGINS_HELPER_HPP

#include <sdk/kit/unicode_string.hpp>
#include <sdk/messages.h>
#include <sdk/registration.h>

// The shared group's name and the text of the item that opens it.
inline constexpr const char kSDKAboutPluginsGroupName[] = "SDKAboutPluginsGroupName";
inline constexpr const char kSDKAboutPluginsItemText[] = "About SDK Plug-ins";

class SDKAboutPluginsHelper {
public:
    // Adds the item itemText (e.g. "Mirvoll...") to the group groupName,
    // first making the group as a sub-menu of an item groupItemText in the
    // host's About group when no group of that name exists. The new item's
    // handle goes to *menuItem (null on failure). Returns the first host
    // error.
    ErrorCode AddAboutPluginsMenuItem(const HostMessage* message, const char* groupName,
                                      const ai::UnicodeString& groupItemText, const char* itemText,
                                      MenuItemHandle* menuItem) const;

    // Shows the dialog manager's About box with the title and text.
    void PopAboutBox(const HostMessage* message, const char* title, const char* description) const;
};

#endif
