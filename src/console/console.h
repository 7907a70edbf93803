#pragma once
// The console: an 80-column colour text screen with a scrolling area above a
// status row, and a keyboard. Text handed to writeText is code page 437 bytes;
// implementations show every byte as its glyph, so no source byte can act on
// a terminal. Two implementations: screen mode (a real terminal driven with
// ANSI sequences) and batch mode (plain text on a stream).
#include <string_view>

namespace pellux {

// Numbers of the PC's 16-colour text palette that the assembler uses.
enum PcColour : int { Black = 0, Blue = 1, LightGrey = 7, Yellow = 14 };

inline constexpr int kNoKey = -1;
inline constexpr int kEscKey = 0x1B;

class Console {
public:
    virtual ~Console() = default;

    // True for a real terminal; batch mode writes no status line, colours,
    // cursor moves or bell.
    virtual bool screenMode() const = 0;
    // True when keys can be read (standard input is a terminal).
    virtual bool hasKeyboard() const = 0;
    // The row of the status line: the terminal's last row (25 on 80x25).
    virtual int statusRow() const = 0;

    virtual void setTextMode() = 0;
    virtual void reserveStatusRow() = 0;
    virtual void setColours(int foreground, int background) = 0;
    virtual void clearScreen() = 0;
    virtual void moveCursor(int row, int column) = 0;
    virtual void moveCursorInRow(int column) = 0;
    virtual void hideCursor() = 0;
    virtual int cursorRow() const = 0;
    virtual int cursorColumn() const = 0;
    virtual void writeText(std::string_view cp437) = 0;
    // Text that is UTF-8 already and safe to show (see displayName), such
    // as a file name; each character takes one column.
    virtual void writeUtf8(std::string_view utf8) = 0;
    virtual void writeLineEnd() = 0;
    // Blanks in the current colours up to the 1-based column; a line end
    // first when the cursor already stands past it.
    virtual void tabTo(int column) = 0;
    virtual void beep() = 0;
    // Waits for one key (returns at once without a keyboard).
    virtual void waitKey() = 0;
    // One waiting key, or kNoKey. Esc is kEscKey; the sequences of cursor
    // and function keys are consumed whole and never reported as Esc.
    virtual int pollKey() = 0;
    // Sends what is buffered to the terminal or stream.
    virtual void flush() = 0;
    // The error number of the first write to the stream that failed, or 0.
    // The run goes on without the stream: its files are still completed.
    virtual int writeFailure() const { return 0; }
    // Takes in what the terminal has reported since (a new size, the
    // process continued), before a drawing that depends on it starts: the
    // status row may have moved.
    virtual void refresh() {}
};

}  // namespace pellux
