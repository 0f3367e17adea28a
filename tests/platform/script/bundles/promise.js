// Calls a native promise method and reports what came back.
NativeModules.TestModule.echo({ answer: 42 }).then(
    (value) => console.log('resolved ' + JSON.stringify(value)),
    (error) => console.log('rejected ' + error.message));
