#pragma once

// The program's entry into the launcher application: the native modules and the launcher's classes
// are registered while the program loads, then the platform's application loop runs on the main
// thread with "AppDelegate" as the application delegate. It does not return.
[[noreturn]] void orvitaneMain(int argc, char** argv);
