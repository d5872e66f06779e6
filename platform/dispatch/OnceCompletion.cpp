/*
 * Logs a dropped completion, naming the work or "unnamed work" when no name was given, then posts
 * its failure answer to the main run loop instead of running it here.
 */
#include "platform/dispatch/OnceCompletion.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"

namespace dispatch::detail {

void answerDropped(const std::string& what, std::function<void()> answer) {
    PLATFORM_LOG(foundation::LogLevel::Warning, "lost completion: " + (what.empty() ? std::string("unnamed work") : what) +
                        " ended without an answer; it answers failure");
    mainloop::post(std::move(answer));
}

}  // namespace dispatch::detail
