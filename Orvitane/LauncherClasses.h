#pragma once

// Makes the launcher's own views and controllers known to storyboards by class name, with the
// properties storyboards set on them, and installs the launcher's additions to the host's app window
// (shake opens the developer menu) and script root views (transparent background). Main thread,
// before the first storyboard loads; safe to repeat.
void registerLauncherClasses();
