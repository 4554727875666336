// Export macro for the classes that the envelope module shows to its host: the envelope
// channel and the interpolators, whole, so that a host may derive its own channel or
// interpolator from them (module/exports.map says which use needs what). Everything else in
// the module stays hidden, and so do the members marked ENVELOPE_LOCAL.
#pragma once

#if defined(_WIN32)
#if defined(ENVELOPE_BUILDING_MODULE)
#define ENVELOPE_API __declspec(dllexport)
#else
#define ENVELOPE_API
#endif
#else
#define ENVELOPE_API __attribute__((visibility("default")))
#endif

// Marks a member of an exported class that stays inside the module.
#if defined(_WIN32)
#define ENVELOPE_LOCAL
#else
#define ENVELOPE_LOCAL __attribute__((visibility("hidden")))
#endif
