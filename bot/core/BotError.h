#pragma once
// The bot's one error type: a number and a description. Thrown where an operation fails and caught
// by the handler that reports it in the status log and decides what follows.

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace quorvane {

enum ErrorNumber : int {
    kErrOtherFailure = 5,
    kErrOverflow = 6,
    kErrOutOfRange = 9,
    kErrTypeMismatch = 13,
    kErrFileNotFound = 53,
    kErrDeviceIO = 57,
    kErrInputPastEnd = 62,
    kErrPathFileAccess = 75,
};

class BotError : public std::runtime_error {
  public:
    BotError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}

    int number() const { return number_; }
    std::string description() const { return what(); }

    // Where the error arose, for the admin to find it, e.g. "settings.txt line 3"; empty when there
    // is nothing to add. The description never holds it, so "number description" stays the same;
    // a handler that has a hint may show it on a line of its own.
    const std::string& hint() const { return hint_; }
    BotError WithHint(std::string hint) const {
        BotError error = *this;
        error.hint_ = std::move(hint);
        return error;
    }

    // The sentence the status log already gave for what caused the error (a server that refused
    // the request), for records that say why in words rather than by number: the action journal
    // and notifications. Empty when there is none.
    const std::string& cause() const { return cause_; }
    BotError WithCause(std::string cause) const {
        BotError error = *this;
        error.cause_ = std::move(cause);
        return error;
    }

    static BotError FileNotFound() { return {kErrFileNotFound, "File not found"}; }
    static BotError PathFileAccess() { return {kErrPathFileAccess, "Path/File access error"}; }
    static BotError InputPastEnd() { return {kErrInputPastEnd, "Input past end of file"}; }
    static BotError TypeMismatch() { return {kErrTypeMismatch, "Type mismatch"}; }
    static BotError Overflow() { return {kErrOverflow, "Overflow"}; }
    static BotError OutOfRange() { return {kErrOutOfRange, "Subscript out of range"}; }
    // A file the bot could not write, the old one kept: "Could not write PATH: reason", the
    // reason in the system's words. Its status log line is "> " and the description.
    static BotError WriteFailed(const std::string& path, const std::string& reason) {
        return {kErrDeviceIO, "Could not write " + path + ": " + reason};
    }

    // The error for a file or folder the system would not open or read, from the reason the system
    // gave: a missing file or folder is FileNotFound, a refusal (permissions, or on Windows a file
    // another program holds) is PathFileAccess, anything else is kErrOtherFailure with the
    // system's own text.
    static BotError FromFileError(const std::error_code& error);

  private:
    int number_;
    std::string hint_;
    std::string cause_;
};

// The error being handled, as a BotError: inside a catch block, any other exception becomes
// kErrOtherFailure with its own text, so a handler reports every failure the same way.
BotError CurrentError();

// "number description", the form in which every handler reports an error.
std::string NumberAndDescription(const BotError& error);

}  // namespace quorvane
