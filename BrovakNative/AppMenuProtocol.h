#pragma once

// The menu of a running app.
class AppMenuProtocol {
public:
    virtual ~AppMenuProtocol() = default;
    // Shows the menu; with `devMode` the developer entries are included.
    virtual void show(bool devMode = false) = 0;
};
