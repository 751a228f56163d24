// Path expansion terminates on any input, including variables that refer to themselves
// or to each other, and its result stays bounded.

#include <cstdlib>

#include "fuzz_input.h"
#include "listup/path_expansion.h"

using namespace rivenor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SELF", "%SELF%x", 1);
    setenv("PING", "%PONG%", 1);
    setenv("PONG", "a%PING%", 1);
    setenv("DEEP", "%DEEP%%DEEP%", 1);
    setenv("PLAIN", "/tmp/plain", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::u16string text = input.Text(512);
    const std::u16string expanded = ExpandPathInput(text);
    if (expanded.size() > kMaxExpandedPathLength + text.size() + 4096) std::abort();
    JoinPath(text, expanded);
    return 0;
}
