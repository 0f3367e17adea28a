function explode() {
    throw new Error('boom at start');
}
function start() {
    explode();
}
start();
