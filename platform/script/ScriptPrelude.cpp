/*
 * Supplies two script sources as constant string literals. The prelude is a function of (host,
 * config) that installs the globals a bundle expects and answers press, shown and emit, through
 * which native code calls back into the script. Those globals include console, timers,
 * NativeModules, NativeEventEmitter, AppRegistry, Blob and BlobManager, each built on the host's
 * entry points. A render passes the tree to host.flatten, then calls host.render with a serial.
 * Each onPress function found on the way goes into a table for that render, which press searches
 * until shown reports a later render on screen.
 */
#include "platform/script/ScriptPrelude.h"

namespace js {

// Console methods join their arguments with spaces; values JSON.stringify cannot write (undefined,
// a cycle) go through String. Timer delays pass through Number(ms) || 0, so a missing or NaN delay
// is 0. Each NativeModules method calls host.call with the position of its module in
// config.modules and its own position in that module's methods. NativeEventEmitter reports each
// change in a listener count to host.listen as +1, -1, or minus the set's size. Every addListener
// makes a new entry, so one function added twice runs twice, and remove() acts only once.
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
// Each root view's onPress functions by handler id, one table per render. A table goes once its root
// view shows a later render: until then a tap on what it still shows reaches the handlers it shows.
const pressTables = new Map(); // rootTag -> [{serial, table}]
let nextHandler = 1;
let nextSerial = 1;
function flattenFor(rootTag, tree) {
    const table = new Map();
    const serial = nextSerial++;
    let tables = pressTables.get(rootTag);
    if (!tables) pressTables.set(rootTag, (tables = []));
    const flat = host.flatten(tree === undefined ? null : tree, function (fn) {
        const id = nextHandler++;
        table.set(id, fn);
        return id;
    });
    tables.push({ serial, table });
    return [flat, serial];
}
function renderTree(rootTag, tree) {
    const [flat, serial] = flattenFor(rootTag, tree);
    host.render(rootTag, flat, serial);
}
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
        renderTree(rootTag, tree);
    },
    // What an application shows from now on, for its root view.
    render(rootTag, tree) { renderTree(rootTag, tree); },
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
    press(rootTag, handler) {
        const tables = pressTables.get(rootTag) || [];
        for (let i = tables.length - 1; i >= 0; --i) {
            const fn = tables[i].table.get(handler);
            if (typeof fn === 'function') return fn({ type: 'press', rootTag: rootTag });
        }
    },
    shown(rootTag, serial) {
        const tables = pressTables.get(rootTag);
        if (tables) pressTables.set(rootTag, tables.filter(function (t) { return t.serial >= serial; }));
    },
    emit(module, eventName, body) {
        const set = listeners.get(module + '\n' + eventName);
        if (!set) return;
        Array.from(set).forEach(function (entry) { entry.listener(body); });
    },
};
}))JS";
    // runApplication calls the registered factory, then calls the result with initialProps plus
    // rootTag if it is a function, and otherwise renders the result itself. Handler ids and
    // serials only rise, so an id names one function across renders. press searches a root view's
    // tables newest first and does nothing for an unknown root or id. After renders 3, 4 and 5,
    // shown(tag, 4) keeps 4 and 5, and a tap on render 3's view then finds nothing. Blob.slice on
    // size 10 with slice(-3) gives offset+7 and size 3, sharing the blobId that close() passes to
    // host.blobRelease.
    return source;
}

// Every node adds kind, parent index, testID or null, text or null, and handler id or 0, then its
// style count and pairs. Kind is View 0, Text 1, SafeAreaView 2, any other type 0, and 3 for a
// bare string or number. A bare string or number also counts as a node, so later parent indices
// include it. Arrays add nothing themselves: their items join the parent in order. Null, booleans
// and other non-objects are skipped. Only a Text has text: props.text, then the text of every
// descendant of any type, and those descendants add no nodes of their own.
std::string_view renderTreeFlattener() {
    // Only names in styleKeys are kept, and undefined values are dropped; numbers and booleans
    // stay as they are, and anything else becomes a string. The === true test keeps inherited
    // names such as toString out. A style list is walked from its end, so the first value met for
    // a key comes from the latest entry and is kept: [{color: 'red'}, [null, {color: 'blue'}]]
    // gives color 'blue'. More than maxNodes nodes in a tree, or more than maxNodes objects and
    // lists in one style, throws a RangeError.
    static constexpr std::string_view source = R"JS((function (stringify, isArray) {
'use strict';
const styleKeys = ['backgroundColor', 'color', 'fontSize', 'fontWeight', 'textAlign', 'padding', 'margin',
                   'height', 'flex'];
const kinds = Object.assign(Object.create(null), { View: 0, Text: 1, SafeAreaView: 2 });
const maxNodes = 1000000;
const trackFrom = 20000;
const leave = {}; // on the walk's stack after a node's children: its subtree is done
function props0(node) { return node.props && typeof node.props === 'object' ? node.props : {}; }
function isPrimitiveText(value) { return typeof value === 'string' || typeof value === 'number'; }
const isStyleKey = {};
styleKeys.forEach(function (key) { isStyleKey[key] = true; });
// A style is an object or a list of styles (nested, with falsy entries); later entries win. Answers
// the flat list's style entries: their count, then key/value pairs.
function pushStyle(out, style) {
    const countAt = out.length;
    out.push(0);
    let entries = 0;
    const push = function (key, v) {
        out.push(key, typeof v === 'number' || typeof v === 'boolean' ? v : String(v));
        ++entries;
    };
    if (!isArray(style)) {
        for (const key in style) {
            if (isStyleKey[key] === true && style[key] !== undefined) push(key, style[key]);
        }
    } else {
        const merged = {};
        const stack = [style];
        let seen = 0;
        while (stack.length) {
            const s = stack.pop();
            if (!s || typeof s !== 'object') continue;
            if (++seen > maxNodes) throw new RangeError('AppRegistry.render: a style nests too deep');
            if (isArray(s)) {
                for (let i = 0; i < s.length; ++i) stack.push(s[i]);
                continue;
            }
            for (const key in s) {
                if (isStyleKey[key] === true && s[key] !== undefined && !(key in merged)) merged[key] = s[key];
            }
        }
        for (const key in merged) push(key, merged[key]);
    }
    out[countAt] = entries;
}
// A Text shows props.text, then the texts of its children, nested Texts included.
function textOf(props, children) {
    let text = props.text === undefined || props.text === null ? '' : String(props.text);
    const stack = [children];
    while (stack.length) {
        const c = stack.pop();
        if (isPrimitiveText(c)) { text += String(c); continue; }
        if (!c || typeof c !== 'object') continue;
        if (isArray(c)) {
            for (let i = c.length - 1; i >= 0; --i) stack.push(c[i]);
            continue;
        }
        const p = c.props && typeof c.props === 'object' ? c.props : {};
        if (p.text !== undefined && p.text !== null) text += String(p.text);
        stack.push(c.children);
    }
    return text;
}
// The tree as one flat list, parents before children: per node its kind, its parent's index (-1 at the
// top), testID, text, onPress handler id (0: none), then the count of style entries and their pairs.
return function flatten(tree, register) {
    const out = [];
    const stack = [tree, -1];
    // The nodes whose children are being walked: one of them met again is a node inside itself. Kept
    // only once the tree is larger than most: a loop gets there soon and is then found within one turn.
    const path = new Set();
    let tracking = false;
    let steps = 0;
    let count = 0;
    while (stack.length) {
        const parent = stack.pop();
        const node = stack.pop();
        if (parent === leave) {
            path.delete(node);
            continue;
        }
        if (!tracking && ++steps > trackFrom) tracking = true;
        if (isPrimitiveText(node)) {
            if (++count > maxNodes) throw new RangeError('AppRegistry.render: the tree has more than ' + maxNodes + ' nodes');
            out.push(3, parent, null, String(node), 0, 0);
            continue;
        }
        if (!node || typeof node !== 'object') continue;
        if (isArray(node)) {
            if (tracking) {
                if (path.has(node)) throw new TypeError('AppRegistry.render: a list of nodes is inside itself');
                path.add(node);
                stack.push(node, leave);
            }
            for (let i = node.length - 1; i >= 0; --i) stack.push(node[i], parent);
            continue;
        }
        if (++count > maxNodes) throw new RangeError('AppRegistry.render: the tree has more than ' + maxNodes + ' nodes');
        if (tracking && path.has(node)) throw new TypeError('AppRegistry.render: a node is inside itself' + (props0(node).testID !== undefined ? ' (testID ' + String(props0(node).testID) + ')' : ''));
        const index = count - 1;
        const props = node.props && typeof node.props === 'object' ? node.props : {};
        const kind = kinds[node.type] === undefined ? 0 : kinds[node.type];
        const testID = props.testID === undefined || props.testID === null ? null : String(props.testID);
        const handler = typeof props.onPress === 'function' ? register(props.onPress) : 0;
        const text = kind !== 1 ? null
            : node.children === undefined || node.children === null ? (props.text === undefined || props.text === null ? '' : String(props.text))
            : textOf(props, node.children);
        out.push(kind, parent, testID, text, handler);
        if (props.style && typeof props.style === 'object') pushStyle(out, props.style);
        else out.push(0);
        if (kind !== 1) {
            if (tracking) {
                path.add(node);
                stack.push(node, leave);
            }
            const children = node.children;
            if (isArray(children)) {
                for (let i = children.length - 1; i >= 0; --i) stack.push(children[i], index);
            } else if (children !== undefined && children !== null) {
                stack.push(children, index);
            }
        }
    }
    return stringify(out);
};
}))JS";
    // The stack holds pairs: (node, parent index), or (node, leave) to close a subtree. The leave
    // pair is pushed below a node's children, so it is popped once they are all done. Until 20000
    // entries have been popped, nothing goes into path. After that, a node or array that is met
    // while it is still in path throws a TypeError, naming the testID if there is one. A node
    // shared by two branches is never in path twice at once, so it is emitted twice without error.
    return source;
}

} // namespace js
