#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "service/hub/api/control_work.hpp"

namespace tessarn::http {

// Serves one accepted connection: reads until its first bytes either are the
// HTTP/2 prior-knowledge preface or cannot be, then hands the socket and the
// bytes read so far to an HTTP/2 or an HTTP/1 session. `pool` is the run
// time's executor, on which HTTP/2 streams are routed.
void serve_connection(boost::asio::ip::tcp::socket socket, ControlWork& work,
                      boost::asio::any_io_executor pool);

}  // namespace tessarn::http
