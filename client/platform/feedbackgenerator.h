// Stand-in for the phone's haptic feedback generators. The desktop has no haptics, so playing is
// silent; every play is recorded so tests can check which feedback a screen asked for and when.
#pragma once

#include <QObject>
#include <QStringList>

namespace orvanel {

class FeedbackGenerator : public QObject {
    Q_OBJECT
  public:
    enum class Kind { impact, notification };
    enum class Notification { success, warning, error };
    Q_ENUM(Notification)

    explicit FeedbackGenerator(Kind kind, QObject* parent = nullptr);

    // An impact generator's one feedback (medium style).
    Q_INVOKABLE void impactOccurred();
    // A notification generator's feedback of the given kind.
    void notificationOccurred(Notification notification);

    // Every feedback played in this process, oldest first: "impact", "success", "warning", "error".
    static QStringList played();
    static void resetForTesting();

  private:
    Kind kind_;
};

} // namespace orvanel
