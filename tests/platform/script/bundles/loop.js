console.log('looping');
for (;;) {}
