#pragma once

#include "service/windows/service_control_manager.hpp"

namespace tessarn {

// The real service control manager (ADVAPI32) and ExitProcess. Stateless;
// any thread may use it.
class SystemServiceControlManager final : public ServiceControlManager {
public:
    DWORD start_dispatcher(const SERVICE_TABLE_ENTRYW* table) override;
    DWORD register_handler(const wchar_t* name, LPHANDLER_FUNCTION_EX handler, void* context,
                           SERVICE_STATUS_HANDLE& handle) override;
    DWORD set_status(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status) override;
    [[noreturn]] void exit_process(UINT code) override;
};

}  // namespace tessarn
