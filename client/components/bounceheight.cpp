/*
 * Computes a bounce's vertical offset at a given time. displacement maps each height to points per
 * table, and bounceDisplacementAt eases between the targets of consecutive kSteps. BounceTrack
 * exposes that to QML and recomputes it from its table and elapsed time whenever either changes.
 */
#include "bounceheight.h"

#include <QEasingCurve>
#include <array>

namespace orvanel {

namespace {

struct Step {
    double start;
    double duration;
    QEasingCurve::Type curve;
    std::optional<BounceHeight> target;
};

// Each step eases from the previous target to its own over duration seconds. The only pause is
// from 0.30 to 0.34, where the offset holds still. The last step ends at 1.24, matching
// kBounceDurationSeconds.
constexpr std::array<Step, 6> kSteps{{
    {0.00, 0.30, QEasingCurve::OutQuad, BounceHeight::up100},
    {0.34, 0.30, QEasingCurve::InQuad, BounceHeight::base},
    {0.64, 0.20, QEasingCurve::OutQuad, BounceHeight::up40},
    {0.84, 0.20, QEasingCurve::InQuad, BounceHeight::base},
    {1.04, 0.10, QEasingCurve::OutQuad, BounceHeight::up10},
    {1.14, 0.10, QEasingCurve::InQuad, std::nullopt},
}};

} // namespace

double displacement(BounceTable table, std::optional<BounceHeight> height) {
    if (!height)
        return 0;
    const bool feed = table == BounceTable::feed;
    switch (*height) {
    case BounceHeight::up100:
        return feed ? -100 : 60;
    case BounceHeight::up40:
        return feed ? -40 : 20;
    case BounceHeight::up10:
        return feed ? -10 : 0;
    case BounceHeight::base:
        return 0;
    }
    // Reached only by a value outside the four enumerators.
    return 0;
}

double bounceDisplacementAt(BounceTable table, double seconds) {
    double from = 0;
    for (const Step& step : kSteps) {
        const double to = displacement(table, step.target);
        if (seconds < step.start)
            return from; // resting between two steps
        // Example, feed at 0.15 s: progress 0.5 through OutQuad gives 0.75, so 0 + (-100 - 0) *
        // 0.75 = -75.
        if (seconds < step.start + step.duration) {
            const double progress =
                QEasingCurve(step.curve).valueForProgress((seconds - step.start) / step.duration);
            return from + (to - from) * progress;
        }
        from = to;
    }
    return from;
}

void BounceTrack::setTable(Table table) {
    if (table_ == table)
        return;
    table_ = table;
    emit changed();
}

void BounceTrack::setElapsed(double seconds) {
    if (elapsed_ == seconds)
        return;
    elapsed_ = seconds;
    emit changed();
}

double BounceTrack::currentDisplacement() const {
    if (elapsed_ < 0)
        return 0;
    return bounceDisplacementAt(table_ == Feed ? BounceTable::feed : BounceTable::generation, elapsed_);
}

} // namespace orvanel
