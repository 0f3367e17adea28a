// Never returns. It says so once at once and once after 200 ms, when the engine's watchdog has
// already looked at it more than once.
console.log('looping');
const started = Date.now();
let said = false;
for (;;) {
    if (!said && Date.now() - started > 200) {
        said = true;
        console.log('still looping');
    }
}
