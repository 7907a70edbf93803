#pragma once
// The one way to report a fault in the source. Each pass has its own
// reporter: pass 1 only marks the line, pass 2 also counts the error and
// shows it (listing, console, standard error) at the moment it is found.
#include <string>
#include <string_view>

#include "core/current_line.h"

namespace pellux {

class FaultReporter {
public:
    virtual ~FaultReporter() = default;
    // True where a reported fault is shown, not only marked.
    virtual bool showsFaults() const = 0;
    // Marks the current line and, where faults are shown, reports message
    // about field (a view of the line's text, or empty when no one field
    // is at fault).
    virtual void reportErrorIn(std::string_view field, std::string_view message) = 0;
    void reportError(std::string_view message) { reportErrorIn({}, message); }
    // reportErrorIn with the message made only where it is shown.
    template <typename MakeMessage>
    void reportErrorWith(std::string_view field, MakeMessage makeMessage) {
        if (showsFaults()) {
            reportErrorIn(field, makeMessage());
        } else {
            reportErrorIn(field, {});
        }
    }
};

// Pass 1: a fault marks the line and nothing more.
class LineMarker final : public FaultReporter {
public:
    explicit LineMarker(CurrentLine& line) : line_(line) {}
    bool showsFaults() const override { return false; }
    void reportErrorIn(std::string_view, std::string_view) override { line_.lineHasError = true; }

private:
    CurrentLine& line_;
};

}  // namespace pellux
