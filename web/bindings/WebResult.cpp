/*
 * Rethrows a stored exception to sort it by type. Envhost's own exceptions give message and hint;
 * the others set only the message and leave `hint` as the caller passed it.
 */
#include "web/bindings/WebResult.h"

#include <new>

#include "curvelib/ToolError.h"

namespace web {

void Describe(std::exception_ptr thrown, std::string& error, std::string& hint) {
    try {
        std::rethrow_exception(thrown);
    } catch (const envhost::InputError& e) {
        error = e.what();
        hint = e.Hint();
    } catch (const envhost::Failure& e) {
        error = e.what();
        hint = e.Hint();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, to give a fixed wording instead of what().
        error = "out of memory";
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "an unknown error";
    }
}

}  // namespace web
