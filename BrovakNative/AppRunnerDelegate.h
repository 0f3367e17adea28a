#pragma once

// Told by the host when the running app was closed.
class AppRunnerDelegate {
public:
    virtual ~AppRunnerDelegate() = default;
    virtual void onAppClosed() = 0;
};
