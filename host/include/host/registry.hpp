// What the modules registered: filters, live effects, file formats, menu
// items and groups, notifiers, tools; and the host-side runtime that drives
// them (start-up, notifier broadcasts, filter runs, shutdown).
#pragma once

namespace host {

class Host;

class Registry {
public:
    explicit Registry(Host& host);
    ~Registry();

private:
    Host& host_;
};

}  // namespace host
