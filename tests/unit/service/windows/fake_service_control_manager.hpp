#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "service/windows/service_control_manager.hpp"

namespace tessarn::testing {

// A working stand-in for the SCM: records every call in order, fails the
// calls it is told to fail, and can deliver controls to the registered
// handler the way the dispatcher would.
class FakeServiceControlManager final : public ServiceControlManager {
public:
    struct Report {
        SERVICE_STATUS_HANDLE handle;
        SERVICE_STATUS status;
    };

    // Errors the next calls return (0: success).
    DWORD dispatcher_error = 0;
    DWORD register_error = 0;
    DWORD status_error = 0;
    // What a successful registration hands back.
    SERVICE_STATUS_HANDLE handle_to_give = reinterpret_cast<SERVICE_STATUS_HANDLE>(0x5eed);

    // Everything seen, in call order: "dispatch", "register", "status", "exit",
    // plus whatever a test appends itself (e.g. "serve").
    std::vector<std::string> calls;
    // The dispatch table's service entries as they were during the call.
    std::vector<std::pair<std::wstring, LPSERVICE_MAIN_FUNCTIONW>> dispatched;
    bool table_terminated = false;
    std::wstring registered_name;
    LPHANDLER_FUNCTION_EX handler = nullptr;
    void* context = nullptr;
    std::vector<Report> reports;  // every set_status attempt
    std::vector<UINT> exit_codes;

    DWORD start_dispatcher(const SERVICE_TABLE_ENTRYW* table) override {
        calls.push_back("dispatch");
        for (; table->lpServiceName != nullptr; ++table) {
            dispatched.emplace_back(table->lpServiceName, table->lpServiceProc);
        }
        table_terminated = table->lpServiceProc == nullptr;
        return dispatcher_error;
    }

    DWORD register_handler(const wchar_t* name, LPHANDLER_FUNCTION_EX handler_proc, void* handler_context,
                           SERVICE_STATUS_HANDLE& handle) override {
        calls.push_back("register");
        registered_name = name;
        if (register_error != 0) return register_error;
        handler = handler_proc;
        context = handler_context;
        handle = handle_to_give;
        return 0;
    }

    DWORD set_status(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status) override {
        calls.push_back("status");
        reports.push_back({handle, status});
        return status_error;
    }

    void exit_process(UINT code) override {
        calls.push_back("exit");
        exit_codes.push_back(code);
    }

    // Delivers a control as the dispatcher thread would.
    DWORD deliver(DWORD control, DWORD event_type = 0, void* event_data = nullptr) {
        return handler(control, event_type, event_data, context);
    }
};

}  // namespace tessarn::testing
