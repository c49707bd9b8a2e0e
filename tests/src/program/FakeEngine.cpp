// A stand-in for the optional engine library: it only says when it is loaded and unloaded.
#include <cstdio>

namespace {

__attribute__((constructor)) void onLoad()
{
    std::fprintf(stderr, "fake engine loaded\n");
}

__attribute__((destructor)) void onUnload()
{
    std::fprintf(stderr, "fake engine unloaded\n");
}

} // namespace
