// Paths a hostile script could choose: through a planted link to a folder outside, and names the
// system refuses. Each outcome is one console line; the C++ side checks what is left outside.
const fs = NativeModules.NativeFsModule;
const doc = fs.DocumentDirectoryPath;
const longName = 'a'.repeat(300);

async function step(name, promise) {
    try {
        const value = await promise;
        console.log(name + ': ok ' + JSON.stringify(value && value.blobId ? 'descriptor' : value));
    } catch (e) {
        console.log(name + ': ' + e.code + ' | ' + (e.nativeError ? 'with error' : 'no error'));
    }
}

(async function () {
    await fs.save(new Blob(['mine']).data, doc + '/mine.txt');
    for (const link of ['/link-out', '/link-out/']) {
        await step('save through ' + link, fs.save(new Blob(['x']).data, doc + link + '/written.txt'));
        await step('read through ' + link, fs.read(doc + link + '/secret.txt'));
        await step('data url through ' + link, fs.readAsDataURL(doc + link + '/secret.txt'));
        await step('list ' + link, fs.list(doc + link));
        await step('move out of ' + link, fs.move(doc + link + '/secret.txt', doc + '/stolen.txt'));
        await step('move into ' + link, fs.move(doc + '/mine.txt', doc + link + '/planted.txt'));
        await step('remove in ' + link, fs.remove(doc + link + '/sub'));
    }
    await step('remove link-out/', fs.remove(doc + '/link-out/'));
    await step('list after', fs.list(doc));

    await step('save long folder', fs.save(new Blob(['x']).data, doc + '/' + longName + '/x.txt'));
    await step('save long name', fs.save(new Blob(['x']).data, doc + '/' + longName));
    await step('read long', fs.read(doc + '/' + longName));
    await step('data url long', fs.readAsDataURL(doc + '/' + longName));
    await step('move long', fs.move(doc + '/' + longName, doc + '/b'));
    await step('move to long', fs.move(doc + '/mine.txt', doc + '/' + longName));
    await step('remove long', fs.remove(doc + '/' + longName + '/'));
    await step('list long', fs.list(doc + '/' + longName));
    await step('save very long path', fs.save(new Blob(['x']).data, doc + '/d'.repeat(3000) + '/x.txt'));
    console.log('DONE');
})();
