#pragma once

// Makes the four native modules known to the script host, in their fixed order. Runs once, before the
// application loop starts and before any bridge exists; later calls do nothing.
void registerBrovakNativeModules();
