#pragma once

// The program's console: the stand-in display and input of the device. After
// the launch and after every command the key window is printed as ui::dump
// text (only when it changed, unless asked with "dump"). Commands come one a
// line from the input, typed or from a script; at the end of the input the
// application terminates.
//
//   tap <text>                 taps the view that shows the text
//   type <text>                types into the field being edited
//   open <url> [from <app id>] another application (by bundle identifier) opens the URL
//   push <json>                a VoIP push with that payload arrives
//   post <name>                posts a notification by name (screen switches)
//   background | foreground    leaves or returns to the application
//   advance <seconds>          moves the device's clock forward
//   wait <seconds>             lets the application run (replies from the server)
//   network on|off             the device's network
//   status | dump | help | quit
//
// A line that is empty or starts with "#" is skipped.

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

namespace console {

// The device's clock: the system clock moved forward by "advance".
class ConsoleClock;

class Console {
public:
    Console(std::istream& in, std::ostream& out);
    ~Console();

    // Launches the application (delegate class `delegateClassName`), reads and
    // runs the commands, and runs the main run loop until the application
    // terminates. Answers the exit code: 0, or 1 when the launch failed.
    int run(const std::string& delegateClassName);

    // Runs one command on the main thread; false for "quit".
    bool execute(const std::string& line);

private:
    void print(bool always);
    void say(const std::string& text);
    void readCommands();

    std::istream& in_;
    std::ostream& out_;
    std::shared_ptr<ConsoleClock> clock_;
    std::string lastScreen_;
    std::size_t noticesShown_ = 0;
    std::size_t urlsShown_ = 0;
};

}  // namespace console
