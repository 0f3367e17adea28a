#pragma once

#include "platform/foundation/UrlResponse.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnd::detail {

// The head of one HTTP response read line by line, as the transport gets it from the connection: a
// status line, header fields, a blank line. Each new status line starts it again (interim answers,
// followed redirects). Text from the server, so nothing in it is trusted. One thread at a time.
class HttpResponseHead {
public:
    enum class Line {
        status,  // a status line: the head starts again
        field,   // a header field, kept
        ignored, // neither (a stray or folded line)
        interim, // the blank line ending an interim (1xx) head: the real one follows
        end,     // the blank line ending the head
    };
    Line take(std::string_view rawLine);

    // 100 to 999 from a well-formed status line, else 0.
    int status() const { return m_status; }
    const std::vector<std::pair<std::string, std::string>>& fields() const { return m_fields; }
    // A redirect the loader follows: 3xx other than 304, with a Location.
    bool isRedirect() const;
    // Status, fields, media type (lower case, parameters dropped) and the declared length (a
    // non-negative decimal Content-Length, else -1).
    void fill(UrlResponse& response) const;

private:
    int m_status = 0;
    std::vector<std::pair<std::string, std::string>> m_fields;
};

} // namespace fnd::detail
