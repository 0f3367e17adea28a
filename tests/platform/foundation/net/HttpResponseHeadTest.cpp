/*
 * Feeds header lines one at a time to HttpResponseHead::take, then has fill copy the parsed
 * status, MIME type and expected length into a UrlResponse. Each HeadCase gives the lines with
 * their CR LF endings plus the expected values, and the last take must report the end of the head.
 * The fields count shows which lines were kept as header fields.
 */
#include "platform/foundation/HttpResponseHead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fnd::detail::HttpResponseHead;

namespace {

struct HeadCase {
    const char* name;
    std::vector<std::string> lines;
    int status;
    std::optional<std::string> mimeType;
    std::int64_t expectedContentLength;
    std::size_t fields = 0;
};

// Lets googletest name a failing case instead of dumping its bytes.
void PrintTo(const HeadCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpResponseHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HttpResponseHeadTest, ReadsOnlyWellFormedStatusesAndLengths) {
    const auto& c = GetParam();
    HttpResponseHead head;
    // last starts as ignored, so an empty line list fails the end check.
    HttpResponseHead::Line last = HttpResponseHead::Line::ignored;
    for (const auto& line : c.lines)
        last = head.take(line);
    EXPECT_EQ(last, HttpResponseHead::Line::end);
    // The response starts with 0, no MIME type and -1, the same values the malformed cases expect.
    // Those cases therefore also pass if fill leaves a field as it was.
    fnd::UrlResponse response{fnd::Url::fileURLWithPath("/"), true, 0, {}, std::nullopt, -1};
    head.fill(response);
    EXPECT_EQ(response.statusCode, c.status);
    EXPECT_EQ(response.mimeType, c.mimeType);
    EXPECT_EQ(response.expectedContentLength, c.expectedContentLength);
    EXPECT_EQ(head.fields().size(), c.fields) << ::testing::PrintToString(head.fields());
}

// Plain lowers the MIME type and drops its parameter. After a 100 response the final status wins
// and the interim header is dropped. A negative or four-digit status reads as 0. A negative length
// or one with trailing text reads as -1 but still counts as a field. A folded line and a line with
// an empty name make no field. A name holding a carriage return or a space also makes no field, so
// no MIME type is read.
INSTANTIATE_TEST_SUITE_P(
    Heads, HttpResponseHeadTest,
    ::testing::Values(
        HeadCase{"Plain",
                 {"HTTP/1.1 200 OK\r\n", "Content-Type: Text/HTML; charset=utf-8\r\n", "Content-Length: 12\r\n",
                  "\r\n"},
                 200, "text/html", 12, 2},
        HeadCase{"InterimThenFinal",
                 {"HTTP/1.1 100 Continue\r\n", "X: 1\r\n", "HTTP/1.1 404 Not Found\r\n", "\r\n"}, 404,
                 std::nullopt, -1, 0},
        HeadCase{"NoReason", {"HTTP/2 204\r\n", "\r\n"}, 204, std::nullopt, -1},
        HeadCase{"NegativeStatus", {"HTTP/1.1 -12 Odd\r\n", "\r\n"}, 0, std::nullopt, -1},
        HeadCase{"FourDigitStatus", {"HTTP/1.1 2000 Odd\r\n", "\r\n"}, 0, std::nullopt, -1},
        HeadCase{"NegativeLength", {"HTTP/1.1 200 OK\r\n", "Content-Length: -5\r\n", "\r\n"}, 200, std::nullopt,
                 -1, 1},
        HeadCase{"LengthWithTrailingText",
                 {"HTTP/1.1 200 OK\r\n", "Content-Length: 12abc\r\n", "\r\n"}, 200, std::nullopt, -1, 1},
        HeadCase{"FoldedAndNamelessLinesAreNoFields",
                 {"HTTP/1.1 200 OK\r\n", "Content-Type: text/plain\r\n", " Content-Length: 3\r\n",
                  ": 4\r\n", "\r\n"},
                 200, "text/plain", -1, 1},
        // Found by the response-head fuzzer: a carriage return inside a name.
        HeadCase{"NameThatIsNoTokenMakesNoField",
                 {"HTTP/1.1 200 OK\r\n", "4\rX-Folded: a\r\n", "Content Type: text/plain\r\n", "\r\n"}, 200,
                 std::nullopt, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
