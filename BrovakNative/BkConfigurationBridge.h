#pragma once

// Makes BkConfiguration known to the script host; before the first bridge starts.
void registerBkConfiguration();
