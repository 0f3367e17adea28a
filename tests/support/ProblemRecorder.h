/*
 * Installs a problem hook for as long as the object lives, and each report is added as one line.
 * The mutex lets reports come in while lines() takes its copy.
 */
#pragma once

#include "platform/foundation/ProblemReport.h"

#include <mutex>
#include <string>
#include <vector>

namespace support {

// Collects what the foundation reports as worked-around problems while it lives, as
// "<category>: <message>".
class ProblemRecorder {
public:
    ProblemRecorder() {
        fnd::setProblemHook([this](std::string_view category, std::string_view message) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::string(category) + ": " + std::string(message));
        });
    }
    // Clearing the hook ensures no report reaches this object after it is gone.
    ~ProblemRecorder() { fnd::setProblemHook(nullptr); }
    // Copying is deleted because the installed hook captures this object's address.
    ProblemRecorder(const ProblemRecorder&) = delete;
    ProblemRecorder& operator=(const ProblemRecorder&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace support
