// Throws from deep in a call chain with a long message, as a real app's failed invariant does.
function check(depth) {
    if (depth === 0)
        throw new Error('Invariant Violation: "App" has not been registered. This can happen when the application is not started from its entry file, when the entry file and the registered name differ, or when a module failed to load before the registration ran; check the bundle address and the name given to AppRegistry.registerComponent.');
    return check(depth - 1);
}
check(24);
