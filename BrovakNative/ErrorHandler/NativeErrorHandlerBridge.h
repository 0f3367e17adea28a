#pragma once

// Makes NativeErrorHandler known to the script host; before the first bridge starts.
void registerNativeErrorHandler();
