// The process entry of the Windows service. The process exists only to be the
// service under the SCM; started any other way it writes one error line to
// standard error and ends with exit code 1. The command line is ignored.
#include <windows.h>

#include <memory>
#include <string>
#include <system_error>

#include "platform/fail_fast.hpp"
#include "platform/system_info.hpp"
#include "service/expected_digest.hpp"
#include "service/hub/process/process_hub.hpp"
#include "service/hub/run_time.hpp"
#include "service/windows/service_arguments.hpp"
#include "service/windows/service_dispatcher.hpp"
#include "service/windows/service_host.hpp"
#include "service/windows/system_service_control_manager.hpp"

namespace tessarn {
namespace {

// The process-wide objects are allocated once and never destroyed: the
// control handler and the worker threads may use them until ExitProcess, and
// no destructor may run underneath them.
ServiceControlManager& system_scm() {
    static auto* const scm = new SystemServiceControlManager();
    return *scm;
}

ServiceHost& service_host() {
    static auto* const host = new ServiceHost(system_scm());
    return *host;
}

// The ServiceMain routine, on a thread the SCM creates for it.
void WINAPI service_main(DWORD argc, LPWSTR* argv) {
    const auto arguments = copy_service_arguments(argc, argv);
    if (!arguments) platform::fail_fast("fatal: the service control manager passed a null argument pointer");

    // The managed child's slot and the log ring live as long as the process.
    static auto* const hub = new ProcessHub(EXPECTED_DIGEST);

    std::unique_ptr<RunTime> run_time;
    try {
        run_time = std::make_unique<RunTime>(platform::logical_processor_count());
    } catch (const std::system_error&) {
        // No worker thread could be started: give up without a report.
        return;
    }
    service_host().run_service([&] { run_time->serve_api(*hub); });
    // Drops what is left of the run time's tasks and joins its workers.
    run_time.reset();
}

// Standard error is written directly so the line reaches it byte for byte
// (no text-mode translation); without a standard error the line is lost.
void write_standard_error(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
                nullptr);
}

}  // namespace
}  // namespace tessarn

int main() {
    const auto error = tessarn::run_service_dispatcher(tessarn::system_scm(), &tessarn::service_main);
    if (!error) return 0;
    tessarn::write_standard_error("Error: " + error->render() + "\n");
    return 1;
}
