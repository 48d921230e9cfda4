// Linked into test binaries that open a GL context: Mesa's llvmpipe and its shader compiler keep
// allocations until exit that the leak checker reports through code it cannot name. Address and
// undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
