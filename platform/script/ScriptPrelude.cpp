#include "platform/script/ScriptPrelude.h"

namespace js {

std::string_view scriptPrelude() {
    // A literal, never destroyed: a script thread may still be setting up a context while the process exits.
    static constexpr std::string_view source = R"JS((function (host, config) {
'use strict';
const g = globalThis;

function show(value) {
    if (typeof value === 'string') return value;
    if (value instanceof Error) return String(value);
    if (typeof value === 'function') return '[function ' + (value.name || 'anonymous') + ']';
    try {
        const text = JSON.stringify(value);
        return text === undefined ? String(value) : text;
    } catch (e) {
        return String(value);
    }
}
function format(args) { return Array.prototype.map.call(args, show).join(' '); }
g.console = {
    log() { host.log('log', format(arguments)); },
    info() { host.log('info', format(arguments)); },
    debug() { host.log('debug', format(arguments)); },
    warn() { host.log('warn', format(arguments)); },
    error() { host.log('error', format(arguments)); },
};

g.setTimeout = function (fn, ms, ...args) { return host.setTimer(fn, Number(ms) || 0, false, args); };
g.setInterval = function (fn, ms, ...args) { return host.setTimer(fn, Number(ms) || 0, true, args); };
g.clearTimeout = function (id) { if (id !== undefined && id !== null) host.clearTimer(Number(id)); };
g.clearInterval = g.clearTimeout;

const modules = {};
config.modules.forEach(function (m, moduleIndex) {
    const object = {};
    Object.keys(m.constants || {}).forEach(function (key) { object[key] = m.constants[key]; });
    m.methods.forEach(function (method, methodIndex) {
        object[method.name] = function () {
            return host.call(moduleIndex, methodIndex, Array.prototype.slice.call(arguments));
        };
    });
    Object.defineProperty(object, '__moduleName', { value: m.name });
    modules[m.name] = object;
});
g.NativeModules = modules;

const listeners = new Map(); // "module\nevent" -> Set of functions
class NativeEventEmitter {
    constructor(nativeModule) {
        this._module = (nativeModule && nativeModule.__moduleName) || '';
    }
    addListener(eventName, listener) {
        if (typeof listener !== 'function') throw new TypeError('addListener needs a function');
        const key = this._module + '\n' + eventName;
        let set = listeners.get(key);
        if (!set) listeners.set(key, (set = new Set()));
        const entry = { listener };
        set.add(entry);
        host.listen(this._module, String(eventName), 1);
        let removed = false;
        const module = this._module;
        return {
            remove() {
                if (removed) return;
                removed = true;
                set.delete(entry);
                host.listen(module, String(eventName), -1);
            },
        };
    }
    removeAllListeners(eventName) {
        const key = this._module + '\n' + eventName;
        const set = listeners.get(key);
        if (!set) return;
        host.listen(this._module, String(eventName), -set.size);
        set.clear();
    }
    listenerCount(eventName) {
        const set = listeners.get(this._module + '\n' + eventName);
        return set ? set.size : 0;
    }
}
g.NativeEventEmitter = NativeEventEmitter;

const applications = {};
g.AppRegistry = {
    registerComponent(name, factory) {
        applications[name] = factory;
        return name;
    },
    getAppKeys() { return Object.keys(applications); },
    runApplication(name, parameters) {
        const factory = applications[name];
        if (typeof factory !== 'function') throw new Error('No application "' + name + '" is registered');
        const rootTag = parameters.rootTag;
        const props = Object.assign({}, parameters.initialProps || {}, { rootTag });
        const component = factory();
        const tree = typeof component === 'function' ? component(props) : component;
        host.render(rootTag, tree === undefined ? null : tree);
    },
    // What an application shows from now on, for its root view.
    render(rootTag, tree) { host.render(rootTag, tree === undefined ? null : tree); },
};

class Blob {
    constructor(parts, options) {
        if (parts && parts.__descriptor) {
            this.data = parts.__descriptor;
        } else {
            const list = (parts || []).map(function (part) {
                if (part instanceof Blob) return part.data;
                if (part instanceof ArrayBuffer) return part;
                if (ArrayBuffer.isView(part))
                    return part.buffer.slice(part.byteOffset, part.byteOffset + part.byteLength);
                return String(part);
            });
            this.data = host.blobCreate(list);
        }
        this.type = (options && options.type) || '';
    }
    get size() { return this.data.size; }
    slice(start, end) {
        const size = this.data.size;
        const clamp = function (v, d) {
            if (v === undefined) return d;
            v = Math.trunc(Number(v)) || 0;
            return v < 0 ? Math.max(size + v, 0) : Math.min(v, size);
        };
        const from = clamp(start, 0);
        const to = Math.max(clamp(end, size), from);
        return new Blob({ __descriptor: { blobId: this.data.blobId, offset: this.data.offset + from, size: to - from } });
    }
    text() {
        const text = host.blobRead(this.data, true);
        return text === undefined ? Promise.reject(new Error('The blob is gone')) : Promise.resolve(text);
    }
    arrayBuffer() {
        const bytes = host.blobRead(this.data, false);
        return bytes === undefined ? Promise.reject(new Error('The blob is gone')) : Promise.resolve(bytes);
    }
    close() { host.blobRelease(this.data.blobId); }
}
g.Blob = Blob;
g.BlobManager = {
    createFromOptions(options) {
        const blobId = String(options.blobId);
        const offset = options.offset || 0;
        let size = options.size !== undefined ? options.size : options.length;
        if (size === undefined || size === null) size = Math.max((host.blobLength(blobId) || 0) - offset, 0);
        return new Blob({ __descriptor: { blobId, offset, size } });
    },
    createFromParts(parts, options) { return new Blob(parts, options); },
};

return {
    emit(module, eventName, body) {
        const set = listeners.get(module + '\n' + eventName);
        if (!set) return;
        Array.from(set).forEach(function (entry) { entry.listener(body); });
    },
};
}))JS";
    return source;
}

} // namespace js
