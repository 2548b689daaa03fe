// The usage-analytics client: configured once with the app identifier, it sends bare signal names
// (never anything that identifies the user) to ORVANEL_ANALYTICS_URL when set, otherwise logs them.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcUsage)

namespace orvanel {

class UsageSignals {
  public:
    // The identifier the app configures the client with at start.
    static constexpr const char* kAppIdentifier = "3B1E6A52-7F0C-4C4D-9A4E-0F5D2B8C71A9";

    static void configure(const QString& appIdentifier);
    static bool isConfigured();
    // Sends one signal by name; before configure() it is dropped with a warning.
    static void send(const QString& name);
    // Every signal sent in this process, in order (tests read it).
    static QStringList sent();
    static void resetForTesting();
};

} // namespace orvanel
