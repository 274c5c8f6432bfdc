/*
 * Formats the current UTC time as an HTTP date. The text is kept per thread and formatted again
 * only when the whole second has changed since the last call on that thread.
 */
#include "service/hub/http/http_date.hpp"

#include <array>
#include <chrono>
#include <cstdio>

namespace tessarn::http {

std::string_view http_date_now() {
    using namespace std::chrono;
    static constexpr const char* DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The state is thread_local, so no lock is needed and each thread's view points into its own
    // buffer. A length of 0 marks the first call, because cached_second starts at the epoch.
    thread_local sys_seconds cached_second{};
    thread_local std::array<char, 32> text{};
    thread_local int length = 0;

    const sys_seconds now = floor<seconds>(system_clock::now());
    if (length == 0 || now != cached_second) {
        const sys_days day = floor<days>(now);
        const year_month_day date{day};
        // The time of day is the offset from midnight. For example, 40025 seconds past midnight
        // gives 11:07:05.
        const hh_mm_ss time{now - day};
        // MONTHS is indexed from 0, so month 1 maps to "Jan". c_encoding puts Sunday at 0, which
        // matches the order of DAYS.
        length = std::snprintf(text.data(), text.size(), "%s, %02u %s %04d %02d:%02d:%02d GMT",
                               DAYS[weekday{day}.c_encoding()], static_cast<unsigned>(date.day()),
                               MONTHS[static_cast<unsigned>(date.month()) - 1],
                               static_cast<int>(date.year()), static_cast<int>(time.hours().count()),
                               static_cast<int>(time.minutes().count()),
                               static_cast<int>(time.seconds().count()));
        cached_second = now;
    }
    return {text.data(), static_cast<std::size_t>(length)};
}

}  // namespace tessarn::http
