/*
 * Writes the mixer's output to a file as bare float samples, with no header. Opening either hands
 * an open file to the output object, which closes it in its destructor, or returns null with the
 * path and system reason in error.
 */
#include "engine/audio/AudioOutput.h"
#include "engine/audio/Mixer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

class RecordingAudioOutput final : public AudioOutput {
public:
    RecordingAudioOutput(std::FILE* file, const std::string& path)
        : m_file(file), m_description("recording to " + path + " (paced by the frames)") {}
    ~RecordingAudioOutput() override { std::fclose(m_file); }
    bool pulledByDevice() const override { return false; }
    const std::string& description() const override { return m_description; }
    void Pump(Mixer& mixer, int frames) override {
        // Two floats per frame: 512 frames make 1024 floats. The buffer is a member, so its
        // capacity is reused between calls.
        m_buffer.resize(size_t(frames) * 2);
        mixer.Render(m_buffer.data(), frames);
        std::fwrite(m_buffer.data(), sizeof(float), m_buffer.size(), m_file);
    }

private:
    std::FILE* m_file;
    std::string m_description;
    std::vector<float> m_buffer;
};

} // namespace

std::unique_ptr<AudioOutput> OpenRecordingAudioOutput(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<RecordingAudioOutput>(file, path);
}

} // namespace engine
