// Sanitizer defaults of every fuzz target, so a target run by hand on a saved input behaves as
// under run.sh: the first undefined-behaviour report ends the run as a fault.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
