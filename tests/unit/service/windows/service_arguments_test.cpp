/*
 * Checks that copy_service_arguments copies exactly the counted wide strings, gives an empty list
 * for a count of zero even with a null array, and gives no value when the array or any counted
 * entry is null.
 */
#include "service/windows/service_arguments.hpp"

#include <gtest/gtest.h>

namespace tessarn {
namespace {

TEST(ServiceArgumentsTest, CopiesEveryArgumentAndRejectsNullPointers) {
    wchar_t name[] = L"TessarnHelperService";
    wchar_t extra[] = L"--x y";
    LPWSTR both[] = {name, extra};
    LPWSTR with_null[] = {name, nullptr};

    EXPECT_EQ(copy_service_arguments(2, both), (std::vector<std::wstring>{L"TessarnHelperService", L"--x y"}));
    EXPECT_EQ(copy_service_arguments(1, with_null), (std::vector<std::wstring>{L"TessarnHelperService"}));
    EXPECT_EQ(copy_service_arguments(0, nullptr), std::vector<std::wstring>{});
    EXPECT_FALSE(copy_service_arguments(2, with_null).has_value());
    EXPECT_FALSE(copy_service_arguments(1, nullptr).has_value());
}

}  // namespace
}  // namespace tessarn
