#pragma once

namespace js {
class RootView;
}

// The launcher's addition to the script root view: every root view of the process gets a fully
// transparent background whenever it moves into or out of a window, so that the loading screen behind
// it shows until the app draws. Main thread.
class TransparentRootView {
public:
    TransparentRootView() = delete;

    // Safe to repeat.
    static void install();
    static void clearBackground(js::RootView& view);
};
