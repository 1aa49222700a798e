#pragma once

namespace engine {
class Application;
}

namespace engine::web {

// The browser's pieces of the platform, installed at start-up: haptics through the vibration API and
// the page's clipboard.
void Install();

// Runs the application's frames on the browser's animation frames, the same frame code as the
// desktop loop; never returns (the page keeps running after main). Between frames it runs the queued
// background jobs, follows the screen's safe area and turns the browser's back button into Escape.
[[noreturn]] void RunBrowserLoop(Application& app);

// Opens a link in a new tab.
bool OpenUrlInNewTab(const char* url);

} // namespace engine::web
