#pragma once

#include <string>

namespace js {

// The script side of the host, run in every fresh context before the bundle: a function of (host,
// config) that installs the globals and answers {emit}. `host` holds the native entry points;
// `config` lists the modules ({name, constants, methods: [{name, kind}]}).
const std::string& scriptPrelude();

} // namespace js
