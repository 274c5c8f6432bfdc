/*
 * Runs run_service_dispatcher against the fake SCM. On success it returns no error and passes a
 * table with one named entry for the given main function plus a terminating entry; a dispatcher
 * failure comes back as a Winapi error with that code, after only the dispatch call.
 */
#include "service/windows/service_dispatcher.hpp"

#include <gtest/gtest.h>

#include "unit/service/windows/fake_service_control_manager.hpp"

namespace tessarn {
namespace {

void WINAPI fake_service_main(DWORD, LPWSTR*) {}

TEST(ServiceDispatcherTest, HandsTheSCMOneServiceEntryAndATerminator) {
    testing::FakeServiceControlManager scm;
    EXPECT_FALSE(run_service_dispatcher(scm, &fake_service_main).has_value());

    ASSERT_EQ(scm.dispatched.size(), 1U);
    EXPECT_EQ(scm.dispatched[0].first, L"TessarnHelperService");
    EXPECT_EQ(scm.dispatched[0].second, &fake_service_main);
    EXPECT_TRUE(scm.table_terminated);
}

TEST(ServiceDispatcherTest, ADispatcherFailureBecomesAWinapiErrorWithItsCode) {
    testing::FakeServiceControlManager scm;
    scm.dispatcher_error = ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
    const auto error = run_service_dispatcher(scm, &fake_service_main);

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ServiceError::Kind::Winapi);
    EXPECT_EQ(error->code(), 1063U);
    EXPECT_EQ(scm.calls, (std::vector<std::string>{"dispatch"}));
}

}  // namespace
}  // namespace tessarn
