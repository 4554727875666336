// Export macro of the host core library and of the float channel library.
#pragma once

#if defined(_WIN32)
#if defined(TOV_BUILDING_CORE)
#define TOV_CORE_API __declspec(dllexport)
#else
#define TOV_CORE_API __declspec(dllimport)
#endif
#if defined(TOV_BUILDING_FLOAT)
#define TOV_FLOAT_API __declspec(dllexport)
#else
#define TOV_FLOAT_API __declspec(dllimport)
#endif
#else
#define TOV_CORE_API __attribute__((visibility("default")))
#define TOV_FLOAT_API __attribute__((visibility("default")))
#endif
