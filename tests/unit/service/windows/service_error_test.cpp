/*
 * Checks the text ServiceError::render produces. An argument error shows its kind and the quoted
 * argument; a Winapi error shows the code, an Uncategorized kind and the message, escaped so it
 * stays one quoted line.
 */
#include "service/windows/service_error.hpp"

#include <gtest/gtest.h>

#include "platform/os_error.hpp"

namespace tessarn {
namespace {

TEST(ServiceErrorTest, RendersTheNulByteKindWithTheQuotedArgument) {
    EXPECT_EQ(ServiceError::argument_has_nul_byte("service name").render(),
              R"(ArgumentHasNulByte("service name"))");
}

// The console line of a process not started by the SCM: the message is the
// running system's own text for 1063, whatever its wording.
TEST(ServiceErrorTest, RendersTheDispatcherFailureWithTheSystemsMessage) {
    const std::string message = platform::os_error_message(1063);
    ASSERT_FALSE(message.empty());
    // A trailing newline would break the one-line form, so os_error_message must already have
    // removed it.
    EXPECT_NE(message.back(), '\n');
    EXPECT_EQ(ServiceError::winapi(1063).render(),
              "Winapi(Os { code: 1063, kind: Uncategorized, message: \"" + message + "\" })");
}

TEST(ServiceErrorTest, KeepsTheMessageQuotedAndOnOneLine) {
    const struct {
        const char* message;
        const char* rendered;
    } cases[] = {
        {"", R"(Winapi(Os { code: 1063, kind: Uncategorized, message: "" }))"},
        {R"(say "hi")", R"(Winapi(Os { code: 1063, kind: Uncategorized, message: "say \"hi\"" }))"},
        {R"(C:\dir)", R"(Winapi(Os { code: 1063, kind: Uncategorized, message: "C:\\dir" }))"},
        {"two\r\nlines\tx", R"(Winapi(Os { code: 1063, kind: Uncategorized, message: "two\r\nlines\tx" }))"},
        {"bell\a", R"(Winapi(Os { code: 1063, kind: Uncategorized, message: "bell\u{7}" }))"},
        {"caf\xC3\xA9", "Winapi(Os { code: 1063, kind: Uncategorized, message: \"caf\xC3\xA9\" })"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServiceError::render_winapi(1063, c.message), c.rendered) << c.message;
    }
}

}  // namespace
}  // namespace tessarn
