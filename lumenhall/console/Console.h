#pragma once

// The program's console: the stand-in display and input of the device. After
// the launch and after every command the key window is printed as
// ui::dumpVisible text, what is in sight (only when it changed, unless asked
// with "dump"; "dump all" prints every view). Applications opened and
// installed on the device are said in a line each. Commands come one a
// line from the input, typed or from a script; at the end of the input the
// application terminates. The commands are the table Console::commands(),
// which the parser, "help" and the list in docs/CONSOLE.md all come from. A command that
// changes nothing on the device says why in one line. A tap lets the screen
// transitions it starts end before the screen is printed, and one that closes
// an alert, goes back a screen or ends the application says so in a line
// before it. "picture" writes what the screen shows as a PNG; while pictures
// are on, each new screen is written to pictures/NNN-<screen class>.png in the
// device folder.
//
// A line that is empty or starts with "#" is skipped.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/ui/Geometry.h"

namespace foundation {
class Value;
}
namespace ui {
class Object;
class Window;
}  // namespace ui

namespace console {

// The device's clock: the system clock moved forward by "advance".
class ConsoleClock;
// Hears the workspace's installs (on any thread) for the lines "installed application: <id>".
class InstallWatch;

class Console {
public:
    Console(std::istream& in, std::ostream& out);
    ~Console();

    // What a command's handler answers.
    struct Outcome {
        enum class Kind {
            Done,      // done; `line` is said when nothing on the device changed
            Refused,   // nothing done; `line` says why and is always said
            Changed,   // done; `line` says what changed besides the screen and is said before it
            Shown,     // the command printed what it was asked for
            Quit,      // the end of the input
            Waits,     // the main run loop runs on for `seconds` (or until `line` shows, or while it
                       // shows when `whileShown`, when it is set), then the screen is printed
        };
        Kind kind = Kind::Done;
        std::string line;
        double seconds = 0;
        bool whileShown = false;
    };
    using Handler = Outcome (Console::*)(const std::string& arguments);
    struct Command {
        std::string_view name;
        std::string_view arguments;  // as "help" shows them, e.g. "<seconds>"; empty for none
        std::string_view help;       // what it does, one line
        Handler handler;             // runs on the main thread
    };
    // Every command, in the order "help" lists them.
    static std::span<const Command> commands();
    // The text "help" prints: a line per command.
    static std::string helpText();

    // Launches the application (delegate class `delegateClassName`), reads and
    // runs the commands, and runs the main run loop until the application
    // terminates. Answers the exit code: 0, or 1 when the launch failed.
    int run(const std::string& delegateClassName);

    // Runs one command on the main thread; false for "quit". A "wait" read by
    // run() lets the main run loop go on meanwhile; here it only records the wait.
    bool execute(const std::string& line);

    // The device's system version, before the launch (the start option
    // --system). Answers why not, or the empty text when it is set.
    static std::string setSystemVersion(const std::string& version);
    // Whether run() reads the input's first lines before the launch, for
    // "system" (not when a person types: the launch would wait for a line).
    void setReadsAheadOfLaunch(bool readsAhead) { readsAhead_ = readsAhead; }

private:
    // True when it printed anything: the screen, a notice, an opened URL or
    // application, an installed application, a new text on the pasteboard. `everything`: every view, not
    // only what is in sight.
    bool print(bool always, bool everything = false);
    // Writes the screen's picture (to the pictures folder when `path` is empty) and says where, or why not.
    void takePicture(const std::string& path);
    void say(const std::string& text);
    // Moves the device's clock on and runs what came due (touch timing, animations).
    void pass(double seconds);
    // Lets the screen transitions under way run to their end on the device's
    // clock: a push, a pop, an alert's dismissal and what its action starts then.
    void finishTransitions();
    void readCommands();
    // The next line: the one read ahead of the launch first, then the input's.
    bool nextLine(std::string& line);
    // Runs the input's leading "system" lines (and skips comments) before the
    // launch; the first other line is kept for readCommands.
    void readAheadOfLaunch();
    // After a wait: the screen when it changed, else a line that says so.
    void finishWait(double seconds);
    // After "wait until" or "wait while": the screen when it changed, after a line when the bound passed.
    void finishWaitUntil(const std::string& wanted, bool whileShown, bool done, double seconds);
    // Runs the work on the main run loop and hands back its result; nullopt when the
    // loop ended first (the promise is shared: work posted after the end never runs).
    template <typename Work>
    std::optional<std::invoke_result_t<Work>> onMainLoop(Work work);

    // A refusal while the application is in the background, else nothing.
    static std::optional<Outcome> awayFromDevice();

    Outcome tap(const std::string& text);
    Outcome swipe(const std::string& direction);
    // One finger from `start` over `distance` (window points) in `steps` moves
    // `interval` seconds apart, then lifted; false when nothing takes the touch.
    bool sweep(ui::Window& window, ui::Point start, ui::Point distance, int steps, double interval);
    // A swipe across the middle of the screen, where no pages show.
    Outcome swipeAcross(const std::string& direction);
    // A drag that pulls the list in sight past its top (down) or its end (up).
    Outcome pull(const std::string& direction);
    Outcome drag(const std::string& arguments);
    Outcome hold(const std::string& text);
    Outcome apps(const std::string&);
    Outcome type(const std::string& text);
    Outcome paste(const std::string& text);
    Outcome key(const std::string& arguments);
    Outcome open(const std::string& arguments);
    Outcome push(const std::string& json);
    Outcome post(const std::string& name);
    Outcome background(const std::string&);
    Outcome foreground(const std::string&);
    Outcome advance(const std::string& seconds);
    Outcome wait(const std::string& seconds);
    Outcome network(const std::string& state);
    Outcome rotate(const std::string& direction);
    Outcome system(const std::string& version);
    Outcome model(const std::string& identifier);
    Outcome untrust(const std::string& id);
    Outcome draw(const std::string& dots);
    Outcome biometry(const std::string& arguments);
    Outcome status(const std::string&);
    Outcome dump(const std::string& what);
    Outcome picture(const std::string& argument);
    Outcome help(const std::string&);
    Outcome scan(const std::string& file);
    Outcome pick(const std::string& file);
    Outcome camera(const std::string& state);
    Outcome link(const std::string& address);
    Outcome screen(const std::string& arguments);
    // Sets the registered property of a screen from a JSON value; a
    // dictionary that the property does not take as it is becomes a model.
    static bool setScreenProperty(ui::Object& screen, const std::string& key, const foundation::Value& value);
    Outcome install(const std::string& arguments);  // Console+Install.cpp
    // The installed application `id` declares the URL scheme as its own (its
    // Info.plist, and its engine's record for a sandboxed build); the why-not.
    static std::string declareScheme(const std::string& id, const std::string& scheme);  // Console+Install.cpp
    Outcome quit(const std::string&);

    std::istream& in_;
    std::ostream& out_;
    std::shared_ptr<ConsoleClock> clock_;
    std::string lastScreen_;
    std::size_t noticesShown_ = 0;
    std::size_t urlsShown_ = 0;
    std::size_t openedShown_ = 0;
    std::size_t albumShown_ = 0;
    unsigned long pasteboardShown_ = 0;  // the pasteboard's change count last said
    std::shared_ptr<InstallWatch> installWatch_;
    std::uint64_t promptShown_ = 0;  // the latest biometric evaluation whose prompt was said
    bool awayShown_ = false;       // the latest application state said: in the background
    bool pictures_ = false;        // "picture on": a picture of each new screen
    std::string lastPictured_;     // the screen (as dumped) of the latest picture
    bool launched_ = false;        // the application has been launched
    bool readsAhead_ = true;       // see setReadsAheadOfLaunch
    std::optional<std::string> firstCommand_;  // read ahead of the launch, run first after it
    std::optional<double> pendingWait_;  // set by "wait" on the main thread, taken by the reader after it
    std::string pendingUntil_;           // "wait until"/"while": the text (or #id) the reader waits to see (go)
    bool pendingWhile_ = false;          // "wait while": the reader waits for it to go
    std::atomic<bool> ended_{false};     // the main run loop has ended (the application exited)
};

}  // namespace console
