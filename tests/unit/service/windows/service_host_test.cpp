/*
 * Drives ServiceHost through the fake SCM to pin the order of its calls. run_service registers the
 * control handler, reports Running once and only then calls the server, stopping at the first
 * failed step. The handler answers Interrogate with 0 and every other control except Stop with 120
 * without calling the SCM; Stop reports Stopped on the same handle, then ends the process with
 * code 0 even if that report fails.
 */
#include "service/windows/service_host.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "unit/service/windows/fake_service_control_manager.hpp"

namespace tessarn {
namespace {

using testing::FakeServiceControlManager;
using Strings = std::vector<std::string>;

// A status record as the seven numbers the SCM receives, in field order.
std::array<DWORD, 7> fields(const SERVICE_STATUS& s) {
    // As an array, a whole status record compares in one assertion with a readable failure.
    return {s.dwServiceType,   s.dwCurrentState,           s.dwControlsAccepted, s.dwWin32ExitCode,
            s.dwServiceSpecificExitCode, s.dwCheckPoint, s.dwWaitHint};
}

// The two records differ only in state and accepted controls; exit codes, checkpoint and wait hint
// are zero in both.
constexpr std::array<DWORD, 7> kRunning = {0x10, 4, 1, 0, 0, 0, 0};
constexpr std::array<DWORD, 7> kStopped = {0x10, 1, 0, 0, 0, 0, 0};

class ServiceHostTest : public ::testing::Test {
protected:
    // Runs the service with a server that only notes that it ran, then
    // returns (as a server that ended would).
    void run() {
        // The server returns at once, so a test can deliver controls after run_service returns, as
        // the dispatcher would on its own thread.
        host.run_service([this] { scm.calls.push_back("serve"); });
    }

    FakeServiceControlManager scm;
    ServiceHost host{scm};
};

TEST_F(ServiceHostTest, RegistersReportsRunningOnceThenServes) {
    run();

    EXPECT_EQ(scm.calls, (Strings{"register", "status", "serve"}));
    EXPECT_EQ(scm.registered_name, L"TessarnHelperService");
    EXPECT_EQ(scm.handler, &ServiceHost::control_handler);
    ASSERT_EQ(scm.reports.size(), 1U);
    EXPECT_EQ(scm.reports[0].handle, scm.handle_to_give);
    EXPECT_EQ(fields(scm.reports[0].status), kRunning);
}

TEST_F(ServiceHostTest, RegistrationFailureIsDroppedWithoutReportOrServing) {
    scm.register_error = ERROR_SERVICE_DOES_NOT_EXIST;
    run();

    EXPECT_EQ(scm.calls, (Strings{"register"}));
    EXPECT_TRUE(scm.reports.empty());
    EXPECT_TRUE(scm.exit_codes.empty());
}

TEST_F(ServiceHostTest, StatusFailureIsDroppedWithoutServingAndTheHandlerStillAnswers) {
    scm.status_error = ERROR_INVALID_HANDLE;
    run();

    EXPECT_EQ(scm.calls, (Strings{"register", "status"}));
    // Even without a Running report, the handler registered first still answers.
    EXPECT_EQ(scm.deliver(SERVICE_CONTROL_INTERROGATE), 0U);
    EXPECT_EQ(scm.deliver(SERVICE_CONTROL_PAUSE), 120U);
    EXPECT_EQ(scm.calls, (Strings{"register", "status"}));
}

TEST_F(ServiceHostTest, OnlyTheControlDecidesTheResultAndNothingIsReported) {
    run();
    const Strings before = scm.calls;

    std::vector<DWORD> controls = {
        0,                                     // not a control
        SERVICE_CONTROL_PAUSE,                 // 2
        SERVICE_CONTROL_CONTINUE,              // 3
        SERVICE_CONTROL_SHUTDOWN,              // 5
        SERVICE_CONTROL_PARAMCHANGE,           // 6
        7, 8, 9, 10,                           // network binding changes
        11, 12, 13, 14,                        // device, hardware profile, power, session
        15,                                    // preshutdown
        16, 17, 31, 32, 33, 64, 127,           // time change, trigger event and gaps
        256, 0x10000, 0xFFFFFFFF,              // beyond the user-defined range
    };
    // Every value from 128 through 255 is added too, so no other control gets a different answer.
    for (DWORD user = 128; user <= 255; ++user) controls.push_back(user);

    int event_data = 0;
    const std::vector<std::pair<DWORD, void*>> events = {
        {0, nullptr}, {1, &event_data}, {0x8000, &event_data}, {0xFFFFFFFF, nullptr}};

    // Each control is tried with several event types and data pointers, null and not, showing that
    // only the control code chooses the result.
    for (const auto& [event_type, data] : events) {
        EXPECT_EQ(scm.deliver(SERVICE_CONTROL_INTERROGATE, event_type, data), 0U) << "event " << event_type;
        for (const DWORD control : controls) {
            EXPECT_EQ(scm.deliver(control, event_type, data), 120U)
                << "control " << control << ", event " << event_type;
        }
    }
    EXPECT_EQ(scm.calls, before);
}

TEST_F(ServiceHostTest, StopReportsStoppedThenEndsTheProcessWithZero) {
    run();
    int event_data = 0;
    // Nonzero event type and data show that Stop ignores them as well.
    scm.deliver(SERVICE_CONTROL_STOP, 0x8000, &event_data);

    EXPECT_EQ(scm.calls, (Strings{"register", "status", "serve", "status", "exit"}));
    ASSERT_EQ(scm.reports.size(), 2U);
    EXPECT_EQ(scm.reports[1].handle, scm.handle_to_give);
    EXPECT_EQ(fields(scm.reports[1].status), kStopped);
    EXPECT_EQ(scm.exit_codes, (std::vector<UINT>{0}));
}

TEST_F(ServiceHostTest, StopEndsTheProcessEvenWhenTheStoppedReportFails) {
    run();
    scm.status_error = ERROR_INVALID_HANDLE;
    // The exit still follows the failed Stopped report, so the process ends even when the SCM
    // rejects it.
    scm.deliver(SERVICE_CONTROL_STOP);

    EXPECT_EQ(scm.calls, (Strings{"register", "status", "serve", "status", "exit"}));
    EXPECT_EQ(scm.exit_codes, (std::vector<UINT>{0}));
}

}  // namespace
}  // namespace tessarn
