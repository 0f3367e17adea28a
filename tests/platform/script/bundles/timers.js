// Timers on the script thread: each tick is reported.
let ticks = 0;
const interval = setInterval(() => {
    ticks += 1;
    console.log('tick ' + ticks);
    if (ticks === 3) clearInterval(interval);
}, 1000);
setTimeout((a, b) => console.log('timeout ' + a + ' ' + b), 2500, 'x', 'y');
const cancelled = setTimeout(() => console.log('cancelled ran'), 500);
clearTimeout(cancelled);
setTimeout(() => console.log('zero'), 0);
