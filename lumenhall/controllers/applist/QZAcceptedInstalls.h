#pragma once

// The installs a screen started that the device took, followed from the end
// of their pending display (a list row's "Wait", a detail's loading button)
// until a look at the device settles them; for every screen that installs
// (the app-center list and detail and their alternative twins).
//
// A screen's own detection answers from cached lists (the plug-in hosts,
// refreshed in the background and seen one look later) and, from system 12
// on, knows no installing state: right after an install it may not see the
// application yet. So, while an install is followed:
//   - the device is installing it: the screen shows it installing (a list
//     puts it into its installing list, a detail shows state 4);
//   - the device has it installed: following ends, and the cached lists are
//     asked anew before the tick's detection, which then decides;
//   - the device has it neither (the install failed or was cancelled):
//     following ends and the detection decides.
// The device is asked through its workspace (the applications being
// installed and the installed ones), on every system band.
//
// The looks at the device behind the data manager's detection lists come in
// generations: a followed install found installed begins a new one. Work
// that a tick hands to the background keeps the generation its tick began
// in, and what it found is stored or shown only while that generation is
// current; so a look taken before the device changed never lands after the
// fresh one, however the background work is ordered.
//
// Main thread, but refreshDetection, generation and storeIfCurrent, which
// any thread may call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QZModelAppCommonInfo;

class QZAcceptedInstalls {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    using Records = std::vector<Record>;

    // The pending display of `record` ended: followed when the device is
    // installing it or has it (an H5 application never: the screens follow
    // its download themselves). True when followed.
    bool follow(const Record& record);

    // At the start of a tick: asks the device about every followed install.
    // Those that end leave `installing` (a list's installing list) when given.
    // True when one of them was found installed: a new generation has begun,
    // and the caller refreshes the cached lists (refreshDetection) before its
    // detection.
    bool look(Records* installing = nullptr);

    // After the detection: the followed installs join the installing list
    // (none twice by package name).
    void showIn(Records& installing) const;
    // After a detail's decision: state 4 (and the installed row owed) while
    // its application is followed.
    void showIn(std::uint64_t& appState, std::int64_t& markInstall) const;

    bool empty() const { return followed_.empty(); }

    // Asks the device again for what the detection keeps: the plug-in hosts
    // at once (not in the background), and, with the list screen's
    // applications, the data manager's lists that its tick reads on this
    // system band (11.x: the installed sandbox applications; 12 and later:
    // the plug-in host records; both: their local versions), stored while
    // `generation` (by default the current one) is current.
    static void refreshDetection(const Records* list = nullptr, std::optional<std::uint64_t> generation = std::nullopt);

    // The current generation of the looks at the device.
    static std::uint64_t generation();
    // Runs `store` while `generation` is current, under the lock a new
    // generation takes; true when it ran.
    static bool storeIfCurrent(std::uint64_t generation, const std::function<void()>& store);

private:
    Records followed_;
};
