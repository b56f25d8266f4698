// The dialog manager: modal and floating dialogs built from the modules'
// dialog resources, driven by dialog scripts; alerts; the transcript.
#pragma once

namespace host {

class Host;

class DialogManager {
public:
    explicit DialogManager(Host& host);
    ~DialogManager();

private:
    Host& host_;
};

}  // namespace host
