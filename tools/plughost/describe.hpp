// The dialogs a command shows, written as a dialog script that a user can
// run as it stands or edit: one entry per dialog with an action per item a
// person can change, set to what the dialog's init left in it, and each
// item (id, kind, text, units, limits, popup entries, state) in a comment.
// A number field that holds more decimals than it shows gets no action
// (typing its text would change the value), and a dialog that ran by an
// entry of the given script is written with that entry's actions, so that
// the script as printed does what the described run and OK would.
#pragma once

#include <host/dialogs/dialogs.hpp>

#include <string>
#include <vector>

namespace plughost {

struct DescribedDialog {
    host::DialogView view;
    std::string module;  // the module's file name, for the entry's "module"
};

// The script text: a comment line with `heading`, then {"dialogs": [...]}.
std::string describeDialogs(const std::string& heading, const std::vector<DescribedDialog>& dialogs);

}  // namespace plughost
