// Builds the app's window: the process-wide look (rounded font, dark palette) and the root QML.
// Shared by `orvanel` and the tests that drive the real window.
#pragma once

class QQmlApplicationEngine;

namespace orvanel {

// Sets the application's font and loads the window into engine; returns false when it failed to load.
bool loadAppWindow(QQmlApplicationEngine& engine);

} // namespace orvanel
