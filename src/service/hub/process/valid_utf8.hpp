#pragma once

#include <string>

namespace tessarn {

// `bytes` as valid UTF-8: unchanged when it already is, otherwise with every
// maximal ill-formed subsequence replaced by U+FFFD (EF BF BD), the
// replacement practice Unicode recommends (a truncated sequence is one
// replacement; a byte that can never start or continue a sequence, an
// overlong form, a surrogate or a code point above U+10FFFF is one
// replacement per byte where no valid prefix exists).
std::string valid_utf8(std::string bytes);

}  // namespace tessarn
