// Today's wallpaper: picked from the community (the most upvoted one not used before, or the latest) or
// drawn anew by the server, saved into the pictures folder, set as the desktop's background, and
// remembered in a small state file in the data folder.
#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace orvanel {

enum class DailySource { popular, latest, fresh };

// What the daily runs have used: the addresses, newest last, and today's pick.
struct DailyState {
    QString day;      // yyyy-MM-dd of the last run that set a wallpaper
    QString address;  // what it set
    QString picture;  // the kept file it set
    QStringList used; // every address a popular pick has used, so none comes twice

    static QString defaultPath(); // <data folder>/daily.json
    static DailyState load(const QString& path);
    bool save(const QString& path) const;
};

struct DailyOutcome {
    enum class Outcome { set, offline, failed } outcome = Outcome::failed;
    QString message; // the line for the user
};

struct DailyRequest {
    DailySource source = DailySource::popular;
    QString albumName;               // the pictures folder's album the wallpaper is saved into
    QSize screen;                    // the size to fetch at, in physical pixels
    QProcessEnvironment environment; // the session the desktop's tool runs in
    QString statePath = DailyState::defaultPath();
};

// One daily run; resumes on the calling thread, the fetch, the save and the desktop's tool run on pool
// threads.
QCoro::Task<DailyOutcome> runDaily(DailyRequest request);

} // namespace orvanel
