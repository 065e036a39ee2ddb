/*
 * Turns system file errors and the exception being handled into BotError numbers, and formats an
 * error as "number description" for the status log.
 */
#include "bot/core/BotError.h"

#include <exception>
#include <new>

namespace quorvane {

BotError BotError::FromFileError(const std::error_code& error) {
    // A path through something that is not a folder, such as "a/b.txt" where a is a file, also
    // counts as not found.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return FileNotFound();
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return PathFileAccess();
    }
    return {kErrOtherFailure, error.message()};
}

BotError CurrentError() {
    try {
        // Rethrows the exception being handled. Called outside a catch block, this calls
        // std::terminate.
        throw;
    } catch (const BotError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        // bad_alloc is caught before std::exception, whose handler would otherwise take it.
        return {7, "Out of memory"};
    } catch (const std::exception& e) {
        return {kErrOtherFailure, e.what()};
    } catch (...) {
        return {kErrOtherFailure, "Unknown failure"};
    }
}

std::string NumberAndDescription(const BotError& error) {
    return std::to_string(error.number()) + " " + error.description();
}

}  // namespace quorvane
