/*
 * Renders printf-style log formats against a list of Args, one placeholder at a time. render scans
 * the format and reads an optional {attributes} marker, flags, width, precision and length
 * letters, which it skips. It then redacts the value, appends its text through appendValue, or
 * hands a number to printScalar, which rebuilds a C format for snprintf. A placeholder it cannot
 * parse is copied through literally.
 */
#include "platform/log/Format.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace oslog {

namespace {

constexpr std::string_view redacted = "<private>";

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Chooses the real: a double as it is, a numeric json value, a string parsed by strtod (0 when
// nothing parses), otherwise the integer form.
double realOf(const Arg& arg) {
    if (auto* d = std::get_if<double>(&arg.value()))
        return *d;
    if (auto* j = std::get_if<nlohmann::json>(&arg.value()); j && j->is_number())
        return j->get<double>();
    if (std::holds_alternative<std::string>(arg.value()))
        return std::strtod(arg.text().c_str(), nullptr);
    return static_cast<double>(arg.integer());
}

// A scalar through the C library with the placeholder's own flags, width and precision.
std::string printScalar(const std::string& spec, char conversion, const Arg& arg) {
    char buffer[128];
    // spec holds only flags, width and precision, e.g. "-08.3". The length letter is chosen below
    // to match each cast.
    std::string fmt = "%" + spec;
    int n = 0;
    switch (conversion) {
    case 'd':
    case 'i':
        fmt += "lld";
        n = std::snprintf(buffer, sizeof buffer, fmt.c_str(), static_cast<long long>(arg.integer()));
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        fmt += "ll";
        fmt += conversion;
        // Negative integers wrap under this cast, e.g. -1 with %x prints ffffffffffffffff.
        n = std::snprintf(buffer, sizeof buffer, fmt.c_str(), static_cast<unsigned long long>(arg.integer()));
        break;
    case 'c':
        fmt += 'c';
        n = std::snprintf(buffer, sizeof buffer, fmt.c_str(), static_cast<int>(arg.integer()));
        break;
    default: // f F e E g G a A
        fmt += conversion;
        n = std::snprintf(buffer, sizeof buffer, fmt.c_str(), realOf(arg));
        break;
    }
    if (n < 0)
        return {};
    // snprintf returns the length it wanted to write. Output longer than 127 characters is cut to
    // what the buffer holds.
    return std::string(buffer,
                       static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// A value of any length, cut so that one log line stays small.
void appendValue(std::string& out, const std::string& value) {
    if (value.size() <= Format::maxValueBytes) {
        out.append(value);
        return;
    }
    size_t end = Format::maxValueBytes;
    // Never half a UTF-8 sequence: back up over continuation bytes.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
        --end;
    out.append(value, 0, end);
    // U+2026 is an ellipsis, and the note gives the value's full original size.
    out.append("\u2026 [cut: " + std::to_string(value.size()) + " bytes in all]");
}

} // namespace

std::string Format::render(std::string_view format, std::span<const Arg> args, Privacy privacy) {
    std::string out;
    out.reserve(format.size() + 32);
    size_t next = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t start = i++;
        // "%%" emits one percent sign and uses no argument.
        if (i < format.size() && format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        enum class Marker { none, isPublic, isPrivate } marker = Marker::none;
        if (i < format.size() && format[i] == '{') {
            const size_t close = format.find('}', i);
            if (close == std::string_view::npos) {
                // With an unclosed brace, the rest of the format is copied literally.
                out.append(format.substr(start));
                break;
            }
            const std::string attributes = lowercase(format.substr(i + 1, close - i - 1));
            // Matching ignores case and looks for the word anywhere in the braces, so "{public,
            // private}" counts as private, because private is tested first.
            if (attributes.find("private") != std::string::npos)
                marker = Marker::isPrivate;
            else if (attributes.find("public") != std::string::npos)
                marker = Marker::isPublic;
            i = close + 1;
        }
        std::string spec;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            spec.push_back(format[i++]);
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            spec.push_back(format[i++]);
        if (i < format.size() && format[i] == '.') {
            spec.push_back(format[i++]);
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
                spec.push_back(format[i++]);
        }
        // Length modifiers are skipped, because printScalar's casts decide the C type; %ld and %d
        // therefore print alike.
        while (i < format.size() && std::string_view("hlqjztL").find(format[i]) != std::string_view::npos)
            ++i;
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        const char conversion = format[i++];
        const bool isText = conversion == '@' || conversion == 's';
        // An unknown conversion is copied literally and uses no argument.
        if (!isText && std::string_view("diuxXocfFeEgGaA").find(conversion) == std::string_view::npos) {
            out.append(format.substr(start, i - start));
            continue;
        }
        // A missing argument shows "(null)". next does not advance, so every later placeholder
        // also shows "(null)".
        if (next >= args.size()) {
            out.append("(null)");
            continue;
        }
        const Arg& arg = args[next++];
        // Under redact, an explicitly private value is always hidden and an unmarked value is
        // hidden only for @ and s. For example, "%{public}@" and "%d" are shown while "%@" is
        // hidden.
        const bool hidden =
            privacy == Privacy::redact && (marker == Marker::isPrivate || (marker == Marker::none && isText));
        if (hidden)
            out.append(redacted);
        else if (isText)
            appendValue(out, arg.text());
        else
            out.append(printScalar(spec, conversion, arg));
    }
    return out;
}

} // namespace oslog
