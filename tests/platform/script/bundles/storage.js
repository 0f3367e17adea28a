// Writes to the key-value store on the first run and reads it back on every run.
const S = NativeModules.KeyValueStore;
S.getItem('visits').then((visits) => {
    const next = visits === null ? 1 : Number(visits) + 1;
    return S.setItem('visits', String(next)).then(() => S.getAllKeys()).then((keys) => {
        console.log('visits ' + next + ' keys ' + JSON.stringify(keys));
    });
}).catch((e) => console.log('storage failed ' + e.message));
