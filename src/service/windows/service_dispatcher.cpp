#include "service/windows/service_dispatcher.hpp"

#include "platform/win32/wide.hpp"
#include "service/constants.hpp"

namespace tessarn {

std::optional<ServiceError> run_service_dispatcher(ServiceControlManager& scm,
                                                   LPSERVICE_MAIN_FUNCTIONW service_main) {
    // The name copy and the table stay alive until the dispatcher returns.
    auto name = platform::to_wide(SERVICE_NAME);
    if (!name) return ServiceError::argument_has_nul_byte("service name");
    const SERVICE_TABLE_ENTRYW table[] = {
        {name->data(), service_main},
        {nullptr, nullptr},
    };
    if (const DWORD code = scm.start_dispatcher(table); code != 0) return ServiceError::winapi(code);
    return std::nullopt;
}

}  // namespace tessarn
