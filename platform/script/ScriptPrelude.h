#pragma once

#include <string_view>

namespace js {

// The script side of the host, run in every fresh context before the bundle: a function of (host,
// config) that installs the globals and answers {emit}. `host` holds the native entry points;
// `config` lists the modules ({name, constants, methods: [{name, kind}]}).
std::string_view scriptPrelude();
// A function of (JSON.stringify, Array.isArray) answering flatten(tree, register): the tree an
// application renders as the JSON text of one flat list (see RenderTree), each onPress function
// replaced by the id that register(fn) answers. Iterative, so a deep tree needs no deep stack.
std::string_view renderTreeFlattener();

} // namespace js
