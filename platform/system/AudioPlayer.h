#pragma once

// The sound player stand-in: takes WAV data, and "plays" by recording what it
// played (the recent ones), which tests and the console read back. Main
// thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/Value.h"

namespace sys {

class AudioPlayer {
public:
    // nullptr, with `error` set when given, for data that is no WAV sound.
    static std::shared_ptr<AudioPlayer> withData(const foundation::Data& data, std::string name = {},
                                                 std::string* error = nullptr);

    bool prepareToPlay() { return true; }
    // Records the sound as played; true.
    bool play();
    const std::string& name() const { return name_; }
    std::size_t byteCount() const { return bytes_; }

    // The sounds played since the last reset, in order: how many were, and
    // the names of the last kKeptPlayedSounds.
    static constexpr std::size_t kKeptPlayedSounds = 64;
    static foundation::RecentRecords<std::string> playedSounds();
    static void resetPlayedSounds();

private:
    std::string name_;
    std::size_t bytes_ = 0;
};

}  // namespace sys
