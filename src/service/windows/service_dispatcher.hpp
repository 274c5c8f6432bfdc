#pragma once

#include <windows.h>

#include <optional>

#include "service/windows/service_control_manager.hpp"
#include "service/windows/service_error.hpp"

namespace tessarn {

// Lends the calling (main) thread to the SCM: hands it a dispatch table that
// names the service and `service_main`, and returns only when the dispatcher
// does. Nothing when the dispatcher ended normally; the error when the name
// cannot be passed or the dispatcher could not start, which is what happens
// when the process was not started by the SCM (code 1063).
std::optional<ServiceError> run_service_dispatcher(ServiceControlManager& scm,
                                                   LPSERVICE_MAIN_FUNCTIONW service_main);

}  // namespace tessarn
