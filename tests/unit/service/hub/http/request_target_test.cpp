/*
 * Checks that request_path returns only the path of a request target: the query after the first
 * question mark is dropped, an absolute URL is cut to its path, or to "/" when it has none, and
 * percent escapes stay as written.
 */
#include "service/hub/http/request_target.hpp"

#include <gtest/gtest.h>

namespace tessarn::http {
namespace {

TEST(RequestTarget, PathIsTheTargetWithoutItsQuery) {
    struct Case {
        const char* target;
        const char* path;
    };
    const Case cases[] = {
        {"/ping", "/ping"},
        {"/ping?x=1", "/ping"},
        {"/ping/a?b/c", "/ping/a"},
        {"/%70ing", "/%70ing"},
        {"http://127.0.0.1:47890/logs?x", "/logs"},
        {"http://127.0.0.1:47890", "/"},
        {"*", "*"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(request_path(c.target), c.path) << c.target;
}

}  // namespace
}  // namespace tessarn::http
