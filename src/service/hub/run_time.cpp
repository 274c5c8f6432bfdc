/*
 * Owns one Asio io_context, a work guard and the threads that run it, and turns the socket opened
 * by the platform layer into an acceptor for an HTTP listener. The guard keeps run() from
 * returning while no work is queued, so workers stay until the destructor stops the context.
 * serve_api blocks on a promise that the listener fulfils when it ends.
 */
#include "service/hub/run_time.hpp"

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "platform/fail_fast.hpp"
#include "platform/listen_socket.hpp"
#include "platform/os_error.hpp"
#include "service/constants.hpp"
#include "service/hub/http/limits.hpp"
#include "service/hub/http/listener.hpp"

namespace tessarn {

namespace net = boost::asio;

struct RunTime::Impl {
    explicit Impl(unsigned threads)
        : context(static_cast<int>(threads)), guard(net::make_work_guard(context)) {
        workers.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this] { context.run(); });
    }

    net::io_context context;
    net::executor_work_guard<net::io_context::executor_type> guard;
    std::vector<std::thread> workers;
};

// std::max turns a count of 0 into 1, so there is always a worker to run the context.
RunTime::RunTime(unsigned threads) : impl_(std::make_unique<Impl>(std::max(threads, 1U))) {}

RunTime::~RunTime() {
    // stop() makes every run() return even though the guard still holds work, so the joins below
    // finish.
    impl_->context.stop();
    for (std::thread& worker : impl_->workers) worker.join();
}

void RunTime::serve_api(ControlWork& work, const std::function<void()>& on_listening) {
    const std::string address(LISTEN_ADDRESS);
    auto fatal = [&address](int error) {
        platform::fail_fast("error binding to " + address + ":" + std::to_string(LISTEN_PORT) +
                            ": error creating server listener: " + platform::os_error_text(error));
    };
    auto opened = platform::open_listener(address.c_str(), LISTEN_PORT, http::LISTEN_BACKLOG);
    // fatal does not return because fail_fast ends the process, so the std::get below only ever
    // sees a socket.
    if (const int* error = std::get_if<int>(&opened)) fatal(*error);

    // The run time adopts the socket; registering it with the reactor is the
    // last step of setting up the listener.
    net::ip::tcp::acceptor acceptor(impl_->context);
    boost::system::error_code ec;
    acceptor.assign(net::ip::tcp::v4(),
                    static_cast<net::ip::tcp::acceptor::native_handle_type>(
                        std::get<platform::NativeSocket>(opened)),
                    ec);
    if (ec) fatal(ec.value());

    std::promise<void> ended;
    std::make_shared<http::Listener>(impl_->context, std::move(acceptor), work,
                                     [&ended] { ended.set_value(); })
        ->start();
    if (on_listening) on_listening();
    ended.get_future().wait();
}

}  // namespace tessarn
