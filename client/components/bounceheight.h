// The short vertical bounce that draws the eye to an element once: the four heights, the two screens'
// displacement tables, and the six-step timeline that moves an element through them in 1.24 s.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvanel {

enum class BounceHeight { up100, up40, up10, base };

// Which screen's displacements apply: the feed jumps up, the generation columns dip down.
enum class BounceTable { feed, generation };

// Displacement in points (positive moves down) of a height, or of rest (nullopt), in a table.
double displacement(BounceTable table, std::optional<BounceHeight> height);

// The drawn displacement t seconds after a bounce started: 0 before 0 and from 1.24 s on.
double bounceDisplacementAt(BounceTable table, double seconds);

inline constexpr double kBounceDurationSeconds = 1.24;

// One element's bounce for QML: animate `elapsed` from 0 to `duration` and bind to `displacement`.
class BounceTrack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Table table READ table WRITE setTable NOTIFY changed)
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY changed)
    Q_PROPERTY(double displacement READ currentDisplacement NOTIFY changed)
    Q_PROPERTY(double duration READ duration CONSTANT)
  public:
    enum Table { Feed, Generation };
    Q_ENUM(Table)

    using QObject::QObject;

    Table table() const { return table_; }
    void setTable(Table table);
    double elapsed() const { return elapsed_; }
    void setElapsed(double seconds);
    double currentDisplacement() const;
    double duration() const { return kBounceDurationSeconds; }

  signals:
    void changed();

  private:
    Table table_ = Generation;
    double elapsed_ = kBounceDurationSeconds;
};

} // namespace orvanel
