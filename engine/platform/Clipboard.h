#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// The system clipboard, for text. Reading may take frames (a browser answers later and may ask the
// player first), so it is a request answered on the main thread.
class Clipboard {
public:
    using TextCallback = std::function<void(std::optional<std::string>)>;
    virtual ~Clipboard() = default;

    // False when the system would not take it.
    virtual bool SetText(const std::string& text) = 0;
    // `done` gets the clipboard's text, or nullopt when there is none or it may not be read.
    virtual void RequestText(TextCallback done) = 0;

    // The platform's clipboard; one kept in memory until a platform installs its own (headless runs).
    static Clipboard& Current();
    static void SetCurrent(std::unique_ptr<Clipboard> clipboard);
};

// Keeps the text in the process: headless runs and tests.
class MemoryClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override {
        m_text = text;
        return true;
    }
    void RequestText(TextCallback done) override {
        if (done) done(m_text);
    }

private:
    std::optional<std::string> m_text;
};

} // namespace engine
