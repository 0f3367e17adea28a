#pragma once

#include <string_view>

namespace js {

// The script side of the host, run in every fresh context before the bundle: a function of (host,
// config) that installs the globals and answers {emit}. `host` holds the native entry points;
// `config` lists the modules ({name, constants, methods: [{name, kind}]}).
std::string_view scriptPrelude();

} // namespace js
