// A shared library without the module entry points.
extern "C" __attribute__((visibility("default"))) int ForeignAnswer() { return 42; }
