// Exercises the test module: every answer is reported on the console.
const T = NativeModules.TestModule;
function report(label, promise) {
    promise.then(
        (value) => console.log(label + ' resolved ' + JSON.stringify(value)),
        (error) => console.log(label + ' rejected ' + error.code + ' ' + error.message + ' ' +
                               JSON.stringify(error.nativeError) + ' ' + (error instanceof Error)));
}
report('echo', T.echo('text'));
report('nothing', T.resolveNothing());
report('fail', T.fail('E_BROKEN', 'it broke'));
report('twice', T.settleTwice());
report('later', T.later(2, 'after two seconds'));
console.log('sync ' + T.add(2, 3));
