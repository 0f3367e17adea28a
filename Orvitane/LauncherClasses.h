#pragma once

// Makes the launcher's own views and controllers known to storyboards by class name, with the
// properties storyboards set on them. Main thread, before the first storyboard loads; safe to repeat.
void registerLauncherClasses();
