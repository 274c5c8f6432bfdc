/*
 * Checks that file_digest reads a whole ProgramFile however its size falls against a 4096-byte
 * read buffer. The sizes are empty, short, exactly one buffer, one byte over, and several buffers
 * plus a remainder, each compared with a fixed hex digest.
 */
#include "service/hub/process/file_digest.hpp"

#include <gtest/gtest.h>

#include <string>

#include "unit/service/hub/process/demo_child.hpp"

namespace tessarn {
namespace {

std::string pattern(std::size_t size, unsigned multiplier) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * multiplier) % 256);
    return bytes;
}

struct DigestCase {
    const char* name;
    std::string content;
    const char* digest;
};

TEST(FileDigest, HashesTheWholeFileWhateverItsSizeAgainstTheBuffer) {
    std::string spread(3 * 4096 + 5, '\0');
    // Adding i / 4096 makes each buffer's bytes differ from the one before, so a buffer read twice
    // or skipped changes the digest.
    for (std::size_t i = 0; i < spread.size(); ++i) spread[i] = static_cast<char>((i * 31 + i / 4096) % 256);
    const DigestCase cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"exactly one buffer", pattern(4096, 7), "d010f6d76d0eb4dce5d5b5b34014a8a157ec4380a66c24d7d455a9bf652db14a"},
        {"one byte more than the buffer", pattern(4097, 7),
         "b3c52c7e3700a51bffe35b5dcfd05884abef711ef800d8e834956e1a1ffc7608"},
        {"several buffers and a remainder", spread, "cd798220cab4afd2625cda8f77c8897e17b514f84fa321afe983e83e2620d5b9"},
    };
    const auto directory = test::scratch_directory("digest");
    for (const auto& c : cases) {
        const auto path = directory / "file.bin";
        // The same file name is reused; write_file truncates, so each case hashes only its own
        // content.
        test::write_file(path, c.content);
        auto file = platform::ProgramFile::open(path.string());
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(file_digest(*file), std::string(c.digest)) << c.name;
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tessarn
