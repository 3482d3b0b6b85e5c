#include "platform/mci/media_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace mci {
namespace {

std::atomic<LogLevel> g_level{LogLevel::Quiet};

// alsa-lib's error hook, declared here so the program needs neither its headers nor a
// link against it: snd_lib_error_set_handler(handler) with a printf-like handler.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);

void alsaMessage(const char* /*file*/, int /*line*/, const char* function, int /*error*/,
                 const char* format, ...) {
    if (logLevel() != LogLevel::Verbose)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string line = function != nullptr ? std::string(function) + ": " + text : text;
    logMessage("alsa", "warn", line);
}

} // namespace

void setLogLevel(LogLevel level) {
    g_level.store(level, std::memory_order_relaxed);
}

LogLevel logLevel() {
    return g_level.load(std::memory_order_relaxed);
}

void logMessage(std::string_view source, std::string_view level, std::string_view text) {
    if (logLevel() != LogLevel::Verbose)
        return;
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    // One write per line, so lines from several threads do not interleave.
    std::string line = "tovrik: [" + std::string(source) + "] " + std::string(level) + ": " +
                       std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void captureSoundLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Only an alsa-lib already in the process: loading it here would load it for
        // nothing.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (alsa == nullptr)
            return;
        if (auto set = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&alsaMessage);
        // The handle stays open: alsa-lib keeps calling the handler for the whole run.
    });
}

} // namespace mci
