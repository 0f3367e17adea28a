/*
 * Links a capture input to a metadata output, and is built only through create, which hands back a
 * shared_ptr. The connection keeps its input alive but only watches its output, so output() may
 * answer null.
 */
#pragma once

#include <memory>

namespace av {

class CaptureDeviceInput;
class CaptureMetadataOutput;

// The link a session makes between its input and an output; frames travel along it.
class CaptureConnection {
public:
    static std::shared_ptr<CaptureConnection> create(std::shared_ptr<CaptureDeviceInput> input,
                                                     std::weak_ptr<CaptureMetadataOutput> output) {
        return std::shared_ptr<CaptureConnection>(new CaptureConnection(std::move(input), std::move(output)));
    }

    const std::shared_ptr<CaptureDeviceInput>& input() const { return m_input; }
    // Null once every owner of the output has released it; callers must check before use.
    std::shared_ptr<CaptureMetadataOutput> output() const { return m_output.lock(); }

private:
    CaptureConnection(std::shared_ptr<CaptureDeviceInput> input, std::weak_ptr<CaptureMetadataOutput> output)
        : m_input(std::move(input)), m_output(std::move(output)) {}

    const std::shared_ptr<CaptureDeviceInput> m_input;
    const std::weak_ptr<CaptureMetadataOutput> m_output;
};

} // namespace av
