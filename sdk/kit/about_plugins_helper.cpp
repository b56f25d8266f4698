#include <sdk/kit/about_plugins_helper.hpp>

#include <sdk/adm.h>
#include <sdk/suite_names.h>

#include <cstring>
#include <string>

namespace {

// One suite held for the lifetime of the object; tries the versions in turn.
template <class Suite>
class HeldSuite {
public:
    HeldSuite(const BasicServices* basic, const char* name, std::initializer_list<int32_t> versions)
        : basic_(basic), name_(name) {
        if (basic_ == nullptr || basic_->AcquireSuite == nullptr) return;
        for (int32_t version : versions) {
            const void* suite = nullptr;
            if (basic_->AcquireSuite(name_, version, &suite) == kNoErr) {
                if (suite != nullptr) {
                    suite_ = static_cast<const Suite*>(suite);
                    version_ = version;
                    return;
                }
                basic_->ReleaseSuite(name_, version);
            }
        }
    }
    ~HeldSuite() {
        if (suite_ != nullptr && basic_->ReleaseSuite != nullptr) basic_->ReleaseSuite(name_, version_);
    }
    HeldSuite(const HeldSuite&) = delete;
    HeldSuite& operator=(const HeldSuite&) = delete;

    const Suite* operator->() const { return suite_; }
    explicit operator bool() const { return suite_ != nullptr; }

private:
    const BasicServices* basic_;
    const char* name_;
    const Suite* suite_ = nullptr;
    int32_t version_ = 0;
};

}  // namespace

ErrorCode SDKAboutPluginsHelper::AddAboutPluginsMenuItem(const HostMessage* message, const char* groupName,
                                                         const ai::UnicodeString& groupItemText,
                                                         const char* itemText, MenuItemHandle* menuItem) const {
    if (menuItem != nullptr) *menuItem = nullptr;
    if (message == nullptr || groupName == nullptr || itemText == nullptr || menuItem == nullptr)
        return kBadParameter;
    HeldSuite<MenuSuite> menus(message->basic, kMenuSuite, {9, 8, 7});
    if (!menus) return kSuiteNotFound;

    int32_t groupCount = 0;
    ErrorCode error = menus->CountMenuGroups(&groupCount);
    if (error != kNoErr) return error;
    bool found = false;
    for (int32_t i = 0; i < groupCount && !found; ++i) {
        MenuGroupHandle group = nullptr;
        error = menus->GetNthMenuGroup(i, &group);
        if (error != kNoErr) return error;
        const char* name = nullptr;
        error = menus->GetMenuGroupName(group, &name);
        if (error != kNoErr) return error;
        found = name != nullptr && std::strcmp(name, groupName) == 0;
    }
    if (!found) {
        const std::string text = groupItemText.ToWindows1252();
        MenuItemHandle opener = nullptr;
        error = menus->AddMenuItem(message->plugin, text.c_str(), kHostMenuGroupAbout, text.c_str(), 0, &opener);
        if (error != kNoErr) return error;
        MenuGroupHandle group = nullptr;
        error = menus->AddMenuGroupAsSubMenu(groupName, 0, opener, &group);
        if (error != kNoErr) return error;
    }
    return menus->AddMenuItem(message->plugin, itemText, groupName, itemText, 0, menuItem);
}

void SDKAboutPluginsHelper::PopAboutBox(const HostMessage* message, const char* title,
                                        const char* description) const {
    if (message == nullptr) return;
    HeldSuite<ADMBasicSuite> adm(message->basic, kADMBasicSuite, {10, 2});
    if (!adm || adm->AboutBox == nullptr) return;
    adm->AboutBox(message->plugin, title != nullptr ? title : "", description != nullptr ? description : "");
}
