// A tiny shared library for the run-time loading tests: one export, nothing else.
extern "C" __attribute__((visibility("default"))) int probeAnswer()
{
    return 42;
}
