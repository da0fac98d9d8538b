// What the operations suites read of the simulator's command log.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tools/loggersim/loggersim.h"

namespace brevant::test {

// Every command a retrieval sends, in its order.
inline const std::vector<std::string> RetrievalCommands = {
    "\r",         "Exit\r",     "Service\r",  "?\r",        "SerialDriver?\r", "Config1?\r",
    "Config2?\r", "Config3?\r", "Config4?\r", "Config5?\r", "EarlyWarning?\r", "Modem?\r",
    "System?\r",  "Exit\r"};

inline std::vector<std::string> LogTexts(const sim::LoggerSimulator& logger) {
    std::vector<std::string> texts;
    for (const sim::LoggedCommand& c : logger.CommandLog()) texts.push_back(c.text);
    return texts;
}

// The log once complete(log) holds, or after 5 s: an operation has ended when it wrote its last
// command, and the simulator logs each command on its own thread once it has read it.
template <typename Complete>
std::vector<std::string> LogTextsOnce(const sim::LoggerSimulator& logger, Complete complete) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> texts = LogTexts(logger);
    while (!complete(texts) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        texts = LogTexts(logger);
    }
    return texts;
}

inline std::vector<std::string> LogTextsOfAtLeast(const sim::LoggerSimulator& logger,
                                                  std::size_t count) {
    return LogTextsOnce(logger, [count](const auto& texts) { return texts.size() >= count; });
}

// For an operation whose retries vary: the log once its last command is text.
inline std::vector<std::string> LogTextsEndingWith(const sim::LoggerSimulator& logger,
                                                   const std::string& text) {
    return LogTextsOnce(
        logger, [&text](const auto& texts) { return !texts.empty() && texts.back() == text; });
}

}  // namespace brevant::test
