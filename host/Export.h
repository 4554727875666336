// The export macros of every library of the project, in one scheme: a library's macro marks
// what the library shows to the programs that link or load it. While the library itself is
// built (its *_BUILDING_* definition is set) the macro exports; in the programs that use the
// library it imports (Windows: dllexport and dllimport). On other platforms both are default
// visibility.
#pragma once

#if defined(_WIN32)
#define TOV_EXPORT __declspec(dllexport)
#define TOV_IMPORT __declspec(dllimport)
#else
#define TOV_EXPORT __attribute__((visibility("default")))
#define TOV_IMPORT __attribute__((visibility("default")))
#endif

// The host core library, TovCore.
#if defined(TOV_BUILDING_CORE)
#define TOV_CORE_API TOV_EXPORT
#else
#define TOV_CORE_API TOV_IMPORT
#endif

// The float channel library.
#if defined(TOV_BUILDING_FLOAT)
#define TOV_FLOAT_API TOV_EXPORT
#else
#define TOV_FLOAT_API TOV_IMPORT
#endif

// The envelope module: its entry points, and the envelope channel and the interpolators
// whole, so that a host may derive its own channel or interpolator from them (module/
// exports.map says which use needs what). Everything else in the module stays hidden, and so
// do the members marked ENVELOPE_LOCAL. On Windows the module lists its exports in
// module/exports.def rather than marking them while it is built: a class-wide dllexport
// would export the ENVELOPE_LOCAL members too. ENVELOPE_STATIC is set where the envelope's
// code is linked in rather than loaded (the unit tests).
#if defined(_WIN32)
#if defined(ENVELOPE_BUILDING_MODULE) || defined(ENVELOPE_STATIC)
#define ENVELOPE_API
#else
#define ENVELOPE_API TOV_IMPORT
#endif
#define ENVELOPE_LOCAL
#else
#define ENVELOPE_API TOV_EXPORT
#define ENVELOPE_LOCAL __attribute__((visibility("hidden")))  // a member that stays inside the module
#endif

// A plain, undecorated entry point of the module.
#define ENVELOPE_ENTRY extern "C" ENVELOPE_API
