#include "platform/system/AudioPlayer.h"

#include <cstring>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"

namespace sys {

namespace {

struct PlayedSounds {
    std::mutex mutex;
    foundation::RecentRecords<std::string> names{AudioPlayer::kKeptPlayedSounds};  // guarded by mutex
};

PlayedSounds& played() { return foundation::SharedInstances::get<PlayedSounds>(); }

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::withData(const foundation::Data& data, std::string name, std::string* error) {
    const bool wav = data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
                     std::memcmp(data.data() + 8, "WAVE", 4) == 0;
    if (!wav) {
        if (error) *error = "the data is no WAV sound";
        PLATFORM_LOG(foundation::LogLevel::Warning, "sound: no WAV data (" + std::to_string(data.size()) + " bytes)");
        return nullptr;
    }
    auto player = std::make_shared<AudioPlayer>();
    player->name_ = std::move(name);
    player->bytes_ = data.size();
    return player;
}

bool AudioPlayer::play() {
    auto& record = played();
    std::lock_guard lock(record.mutex);
    record.names.push_back(name_);
    return true;
}

foundation::RecentRecords<std::string> AudioPlayer::playedSounds() {
    auto& record = played();
    std::lock_guard lock(record.mutex);
    return record.names;
}

void AudioPlayer::resetPlayedSounds() {
    auto& record = played();
    std::lock_guard lock(record.mutex);
    record.names.clear();
}

}  // namespace sys
