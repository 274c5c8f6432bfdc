#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "service/windows/service_control_manager.hpp"

namespace tessarn {

// The service's life between the SCM's call of the service main routine and
// the end of the process: register the control handler, report running once,
// serve, and answer controls.
//
// One instance per process, created before the dispatcher starts and never
// destroyed: the control handler may run on the dispatcher thread at any
// moment, even after run_service has returned, and ExitProcess must find it
// intact. The SCM interface must outlive it likewise.
class ServiceHost {
public:
    // The record reported once the control handler is registered: an own
    // process service that is running and accepts only stop.
    static SERVICE_STATUS running_status();
    // The record reported when a stop control ends the process, so that the
    // SCM sees an orderly stop with exit code 0 rather than a crash.
    static SERVICE_STATUS stopped_status();

    explicit ServiceHost(ServiceControlManager& scm) : scm_(scm) {}
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    // Runs on the service main thread. Registers control_handler under the
    // service name with this host as its context, reports running_status(),
    // then calls `serve` and returns when it does. A failed conversion,
    // registration or report is dropped without a word (nothing more is
    // reported and `serve` does not run): the SCM then notices on its own
    // that the service never started.
    void run_service(const std::function<void()>& serve);

    // The HandlerEx routine registered by run_service; `context` is the host.
    // Runs on the dispatcher thread. Only `control` decides the outcome:
    //   stop         -> stopped_status() is reported, standard output flushed
    //                   and the process ended with code 0 (no return);
    //   interrogate  -> NO_ERROR, nothing reported;
    //   anything else-> ERROR_CALL_NOT_IMPLEMENTED.
    static DWORD WINAPI control_handler(DWORD control, DWORD event_type, LPVOID event_data,
                                        LPVOID context);

private:
    DWORD on_control(DWORD control);

    ServiceControlManager& scm_;
    // Written once by run_service (service main thread), read by the control
    // handler (dispatcher thread).
    std::atomic<SERVICE_STATUS_HANDLE> status_handle_{nullptr};
};

}  // namespace tessarn
