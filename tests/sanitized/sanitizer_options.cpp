// Defaults of the sanitized executables, which also hold when CTest lists their tests. Qt leaves its own
// allocations to the end of the process, which makes LeakSanitizer noisy; leaks are the soak's business.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
