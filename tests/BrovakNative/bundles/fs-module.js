// Exercises every method of the file module and reports each outcome as one console line.
const fs = NativeModules.NativeFsModule;
const doc = fs.DocumentDirectoryPath;
const outside = globalThis.OUTSIDE_PATH;

function show(value) {
    if (value && typeof value === 'object' && !Array.isArray(value) && 'blobId' in value)
        return 'descriptor offset=' + value.offset + ' length=' + value.length;
    return JSON.stringify(value);
}

async function step(name, promise) {
    try {
        const value = await promise;
        console.log(name + ': ok ' + show(value));
        return value;
    } catch (e) {
        console.log(name + ': ' + e.code + ' | ' + e.message + ' | ' + (e.nativeError ? 'with error' : 'no error'));
        return undefined;
    }
}

async function text(descriptor) {
    return BlobManager.createFromOptions(descriptor).text();
}

(async function () {
    await step('save nested', fs.save(new Blob(['hello world']).data, doc + '/a/b/c.txt'));
    await step('save over', fs.save(new Blob(['bye']).data, doc + '/a/b/c.txt'));
    const first = await step('read', fs.read(doc + '/a/b/c.txt'));
    const second = await fs.read(doc + '/a/b/c.txt');
    console.log('read text: ' + (await text(first)));
    console.log('two reads, two ids: ' + (first.blobId !== second.blobId));
    await step('save null blob', fs.save(null, doc + '/null.txt'));
    await step('save without slash', fs.save(new Blob(['x']).data, 'plain.txt'));
    await step('read missing', fs.read(doc + '/missing.txt'));
    await step('read a directory', fs.read(doc + '/a'));
    await step('move missing', fs.move(doc + '/missing.txt', doc + '/moved.txt'));
    await step('move', fs.move(doc + '/a/b/c.txt', doc + '/a/moved.txt'));
    await step('read moved', fs.read(doc + '/a/b/c.txt'));
    await step('move into a missing directory', fs.move(doc + '/a/moved.txt', doc + '/nowhere/moved.txt'));
    await step('list missing', fs.list(doc + '/nothing'));
    await fs.save(new Blob(['f']).data, doc + '/tree/sub/f.txt');
    await step('list tree', fs.list(doc + '/tree'));
    await step('remove missing', fs.remove(doc + '/missing.txt'));
    await step('remove tree', fs.remove(doc + '/tree'));
    await step('list removed', fs.list(doc + '/tree'));
    await fs.save(new Blob([]).data, doc + '/empty.bin');
    await step('data url of empty file', fs.readAsDataURL(doc + '/empty.bin'));
    await step('data url', fs.readAsDataURL(doc + '/a/moved.txt'));
    await step('data url missing', fs.readAsDataURL(doc + '/missing.bin'));
    await step('data url of a directory', fs.readAsDataURL(doc + '/a'));
    await step('save outside', fs.save(new Blob(['x']).data, outside + '/written.txt'));
    await step('save through ..', fs.save(new Blob(['x']).data, doc + '/../../escaped.txt'));
    await step('read outside', fs.read(outside + '/secret.txt'));
    await step('data url outside', fs.readAsDataURL(outside + '/secret.txt'));
    await step('move outside', fs.move(outside + '/secret.txt', doc + '/stolen.txt'));
    await step('remove outside', fs.remove(outside + '/secret.txt'));
    await step('list outside', fs.list(outside));
    await step('wrong argument', Promise.resolve().then(() => fs.read(42)));
    console.log('DONE');
})();

AppRegistry.registerComponent('App', () => 'file module');
