// Precompiled header of the transport: the heavy Boost.Asio/Beast headers.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
