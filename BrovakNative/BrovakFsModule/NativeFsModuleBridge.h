#pragma once

// Makes NativeFsModule known to the script host; before the first bridge starts.
void registerNativeFsModule();
