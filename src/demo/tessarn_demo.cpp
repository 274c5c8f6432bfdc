// tessarn-demo SCRIPT
//
// The demo child program: the program the service is built to start by
// default, and the child its tests drive. Its one argument is a script of
// commands separated by ';'. A command is a word, then (after one space) its
// operand. A script that starts with '@' is given in hexadecimal (the UTF-8
// bytes of the real script), which passes any script as a single word.
//
//   lines N [TEXT]   N lines "TEXT k" to standard error, k = 1..N written with
//                    as many digits as N has (zero-padded, so all lines of one
//                    command are equally long); TEXT defaults to "line"
//   say TEXT         TEXT and a line feed to standard error
//   out TEXT         TEXT and a line feed to standard output
//   hex HEX          the bytes HEX spells to standard error, unchanged
//   sleep MS         sleep MS milliseconds
//   exit CODE        end at once with exit code CODE
//   spawn HEX        start this program again with the script HEX spells,
//                    sharing this process's standard handles; no waiting
//   tick ID MS [N]   N times (forever without N): "ID k" to standard error,
//                    then sleep MS
//   fds              "fds:" and, each after a space, the descriptors (POSIX)
//                    or inheritable handles (Windows) this process holds
//                    beyond its standard ones: what it inherited
//   variant          "variant " and this build's variant marker
//   args             "argc N", then "arg I HEX" for every argument as parsed
//                    by the system (HEX: its UTF-8 bytes), and on Windows
//                    "shell-parse differs" when CommandLineToArgvW disagrees,
//                    then "args end"; the rest of the script is not read (it
//                    is the payload)
//
// An empty script does what `args` does.
//
// Standard error is written through a buffer, flushed before sleeping,
// spawning, exiting and at the end. The exit code is 0 after the last
// command, 2 for a script that cannot be read.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/demo_os.hpp"

namespace {

namespace os = tessarn::platform::demo_os;

// Standard error bytes gathered before one write.
constexpr std::size_t FLUSH_SIZE = 65536;

// Patched in copies of this program by the tests, which tell two files of
// the same build apart by it: keep it a single literal.
const char VARIANT_MARKER[] = "tessarn-demo-variant:A";
const char* volatile variant_marker = VARIANT_MARKER;

std::string error_buffer;

void flush() {
    os::write_stderr(error_buffer);
    error_buffer.clear();
}

void to_stderr(std::string_view text) {
    error_buffer += text;
    if (error_buffer.size() >= FLUSH_SIZE) flush();
}

[[noreturn]] void finish(int code) {
    flush();
    std::exit(code);
}

bool unhex(std::string_view hex, std::string& out) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

std::string hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 0x0F]);
    }
    return out;
}

long long number(std::string_view text) {
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        if (space != 0) words.push_back(text.substr(0, space));
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return words;
}

[[noreturn]] void bad_script(std::string_view why) {
    to_stderr("tessarn-demo: ");
    to_stderr(why);
    to_stderr("\n");
    finish(2);
}

void print_arguments(int argc, char** argv) {
    const std::vector<std::string> parsed = os::arguments(argc, argv);
    to_stderr("argc " + std::to_string(parsed.size()) + "\n");
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        to_stderr("arg " + std::to_string(i) + " " + hex(parsed[i]) + "\n");
    }
    if (const auto shell = os::shell_arguments()) {
        // The program name is parsed by other rules; compare the arguments.
        const bool same = shell->size() == parsed.size() &&
                          std::equal(shell->begin() + 1, shell->end(), parsed.begin() + 1);
        if (!same) to_stderr("shell-parse differs\n");
    }
    to_stderr("args end\n");
}

void lines(std::string_view operand) {
    const std::size_t space = operand.find(' ');
    const std::string count_text(operand.substr(0, space));
    const std::string text = space == std::string_view::npos ? "line" : std::string(operand.substr(space + 1));
    const long long count = number(count_text);
    const std::size_t width = std::to_string(count).size();
    for (long long k = 1; k <= count; ++k) {
        std::string index = std::to_string(k);
        index.insert(0, width - index.size(), '0');
        to_stderr(text + " " + index + "\n");
    }
}

void run(std::string_view command, std::string_view operand, int argc, char** argv) {
    if (command == "lines") {
        lines(operand);
    } else if (command == "say") {
        to_stderr(std::string(operand) + "\n");
    } else if (command == "out") {
        os::write_stdout(std::string(operand) + "\n");
    } else if (command == "hex") {
        std::string bytes;
        if (!unhex(operand, bytes)) bad_script("bad hex");
        to_stderr(bytes);
    } else if (command == "sleep") {
        flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(number(operand)));
    } else if (command == "exit") {
        finish(static_cast<int>(number(operand)));
    } else if (command == "spawn") {
        flush();
        std::string word = "@";
        word += operand;
        if (!os::spawn_self(word)) bad_script("spawn failed");
    } else if (command == "tick") {
        const std::vector<std::string_view> words = split_words(operand);
        const std::string id(words.empty() ? "tick" : words[0]);
        const long long pause = words.size() > 1 ? number(words[1]) : 100;
        const long long count = words.size() > 2 ? number(words[2]) : -1;
        for (long long k = 1; count < 0 || k <= count; ++k) {
            to_stderr(id + " " + std::to_string(k) + "\n");
            flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    } else if (command == "fds") {
        std::string text = "fds:";
        for (const std::uint64_t value : os::extra_handles()) {
            text += ' ';
            text += std::to_string(value);
        }
        to_stderr(text + "\n");
    } else if (command == "variant") {
        to_stderr(std::string("variant ") + variant_marker + "\n");
    } else if (command == "args") {
        print_arguments(argc, argv);
        finish(0);
    } else if (!command.empty()) {
        bad_script("unknown command " + std::string(command));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) bad_script("no script");
    std::string script = argv[1];
    if (!script.empty() && script[0] == '@') {
        std::string decoded;
        if (!unhex(std::string_view(script).substr(1), decoded)) bad_script("bad hex script");
        script = decoded;
    }
    if (script.empty()) run("args", "", argc, argv);
    std::string_view rest = script;
    while (!rest.empty()) {
        // `args` takes the whole rest of the script as its payload.
        if (rest.substr(0, 4) == "args") run("args", "", argc, argv);
        const std::size_t end = rest.find(';');
        const std::string_view step = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t space = step.find(' ');
        run(step.substr(0, space), space == std::string_view::npos ? std::string_view() : step.substr(space + 1),
            argc, argv);
    }
    finish(0);
}
