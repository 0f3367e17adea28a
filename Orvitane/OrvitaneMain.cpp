/*
 * Starts the launcher, registering native modules and launcher classes before handing the thread
 * to the application loop.
 */
#include "Orvitane/OrvitaneMain.h"

#include "BrovakNative/NativeModuleRegistration.h"
#include "Orvitane/LauncherClasses.h"
#include "platform/ui/ApplicationMain.h"

void orvitaneMain(int argc, char** argv) {
    registerBrovakNativeModules();
    registerLauncherClasses();
    ui::applicationMain(argc, argv, "AppDelegate");
}
