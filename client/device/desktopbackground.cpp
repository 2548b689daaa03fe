#include "desktopbackground.h"

#include "limits/limits.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>
#include <optional>

namespace orvanel {

namespace {

struct KnownDesktop {
    const char* name; // lower case, as XDG_CURRENT_DESKTOP or DESKTOP_SESSION spell it
    DesktopKind kind;
};

// More particular names first: "Budgie:GNOME" is GNOME's kin, "X-Cinnamon" is not GNOME.
constexpr KnownDesktop kKnownDesktops[] = {
    {"kde", DesktopKind::kde},
    {"plasma", DesktopKind::kde},
    {"plasmawayland", DesktopKind::kde},
    {"xfce", DesktopKind::xfce},
    {"x-cinnamon", DesktopKind::cinnamon},
    {"cinnamon", DesktopKind::cinnamon},
    {"mate", DesktopKind::mate},
    {"lxqt", DesktopKind::lxqt},
    {"sway", DesktopKind::sway},
    {"hyprland", DesktopKind::wlroots},
    {"river", DesktopKind::wlroots},
    {"wayfire", DesktopKind::wlroots},
    {"labwc", DesktopKind::wlroots},
    {"dwl", DesktopKind::wlroots},
    {"gnome", DesktopKind::gnome},
    {"gnome-flashback", DesktopKind::gnome},
    {"gnome-classic", DesktopKind::gnome},
    {"ubuntu", DesktopKind::gnome},
    {"unity", DesktopKind::gnome},
    {"budgie", DesktopKind::gnome},
    {"budgie-desktop", DesktopKind::gnome},
    {"pantheon", DesktopKind::gnome},
};

std::optional<DesktopKind> knownDesktop(const QString& names) {
    const QStringList listed = names.toLower().split(u':', Qt::SkipEmptyParts);
    for (const KnownDesktop& known : kKnownDesktops)
        if (listed.contains(QLatin1String(known.name)))
            return known.kind;
    return std::nullopt;
}

QString sessionType(const QProcessEnvironment& environment) {
    const QString type = environment.value(QStringLiteral("XDG_SESSION_TYPE"));
    if (!type.isEmpty())
        return type;
    if (environment.contains(QStringLiteral("WAYLAND_DISPLAY")))
        return QStringLiteral("wayland");
    if (environment.contains(QStringLiteral("DISPLAY")))
        return QStringLiteral("x11");
    return QStringLiteral("no graphical session");
}

QString describe(const QString& desktop, const QString& session) {
    return desktop.isEmpty() ? session : desktop + QStringLiteral(" (") + session + u')';
}

struct ToolRun {
    bool succeeded = false;
    QByteArray output;
    QString failure; // why it did not succeed
};

// The tools of one change, found on the environment's PATH and run with it.
class Tools {
  public:
    explicit Tools(const QProcessEnvironment& environment)
        : environment_(environment),
          path_(environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts)) {}

    QString find(const QString& name) const { return QStandardPaths::findExecutable(name, path_); }

    ToolRun run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.start(program, arguments);
        if (!process.waitForFinished(int(limits::kDesktopToolTimeout.count()))) {
            process.kill();
            process.waitForFinished();
            return {false, {}, process.errorString()};
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            return {
                false, {}, said.isEmpty() ? QStringLiteral("exit status %1").arg(process.exitCode()) : said};
        }
        return {true, process.readAllStandardOutput(), {}};
    }

    // Starts program on its own, to run on after this process; its process id, or none.
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 id = 0;
        if (!process.startDetached(&id))
            return std::nullopt;
        return id;
    }

    // Where this session keeps small files that live as long as it does.
    QString runtimeFolder() const {
        const QString folder = environment_.value(QStringLiteral("XDG_RUNTIME_DIR"));
        return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    }

  private:
    QProcessEnvironment environment_;
    QStringList path_;
};

// Runs one change as a short script of tool calls, stopping at the first required call that fails.
class Change {
  public:
    Change(const QString& file, const QProcessEnvironment& environment)
        : file_(file), session_(detectDesktop(environment)), tools_(environment) {}

    const QString& file() const { return file_; }
    DesktopKind kind() const { return session_.kind; }

    bool installed(const QString& tool) const { return !tools_.find(tool).isEmpty(); }
    // Whether the tool is installed; when not, that is the reason the change fails.
    bool need(const QString& tool) {
        if (!failure_.isEmpty())
            return false;
        if (installed(tool))
            return true;
        failure_ = QStringLiteral("%1 is not installed").arg(tool);
        return false;
    }
    // Runs tool with arguments; a failed optional call is passed over.
    std::optional<QByteArray> run(const QString& tool, const QStringList& arguments, bool required = true) {
        if (!failure_.isEmpty())
            return std::nullopt;
        const ToolRun ran = tools_.run(tools_.find(tool), arguments);
        if (!ran.succeeded && required)
            failure_ = QStringLiteral("%1 failed (%2)").arg(tool, ran.failure);
        return ran.succeeded ? std::optional(ran.output) : std::nullopt;
    }
    void fail(const QString& reason) { failure_ = reason; }
    const Tools& tools() const { return tools_; }

    BackgroundChange outcome() const {
        if (failure_.isEmpty())
            return {true, {}};
        return {false, QCoreApplication::translate("DesktopBackground",
                                                   "Cannot set the wallpaper on %1: %2. The picture is at %3")
                           .arg(session_.description, failure_, file_)};
    }

  private:
    QString file_;
    DesktopSession session_;
    Tools tools_;
    QString failure_;
};

QString fileUri(const QString& file) {
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

void setThroughGsettings(Change& change, const QString& schema, const QString& key, const QString& value,
                         const QStringList& optionalKeys) {
    const QString gsettings = QStringLiteral("gsettings");
    if (!change.need(gsettings))
        return;
    change.run(gsettings, {QStringLiteral("set"), schema, key, value});
    // GNOME before 42 has no dark variant; the picture is set all the same.
    for (const QString& other : optionalKeys)
        change.run(gsettings, {QStringLiteral("set"), schema, other, value}, false);
    change.run(gsettings,
               {QStringLiteral("set"), schema, QStringLiteral("picture-options"), QStringLiteral("zoom")},
               false);
}

// Xfce keeps one last-image per monitor and workspace; every one gets the picture.
void setThroughXfconf(Change& change) {
    const QString xfconf = QStringLiteral("xfconf-query");
    const QStringList channel{QStringLiteral("--channel"), QStringLiteral("xfce4-desktop")};
    if (!change.need(xfconf))
        return;
    const std::optional<QByteArray> listed =
        change.run(xfconf, channel + QStringList{QStringLiteral("--list")});
    if (!listed)
        return;
    QStringList properties;
    for (const QByteArray& line : listed->split('\n'))
        if (line.trimmed().endsWith("/last-image"))
            properties << QString::fromUtf8(line.trimmed());
    if (properties.isEmpty()) { // a desktop never configured: the first monitor's first workspace
        change.run(xfconf,
                   channel + QStringList{QStringLiteral("--property"),
                                         QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"),
                                         QStringLiteral("--create"), QStringLiteral("--type"),
                                         QStringLiteral("string"), QStringLiteral("--set"), change.file()});
        return;
    }
    for (const QString& property : properties)
        change.run(xfconf, channel + QStringList{QStringLiteral("--property"), property,
                                                 QStringLiteral("--set"), change.file()});
}

// sway joins swaymsg's arguments into one command line of its own syntax: the path goes in quotes.
QString swayQuoted(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

// A process by its id and start time (field 22 of /proc/<pid>/stat), so that an id the system has given
// to another process since is never taken for it.
struct ProcessMark {
    qint64 id = 0;
    QByteArray started;
};

std::optional<QByteArray> processStart(qint64 id) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name (field 2) is in parentheses and may hold spaces; field 3 follows its last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    return fields.at(19);
}

std::optional<ProcessMark> readMark(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> parts = file.readAll().trimmed().split(' ');
    bool isNumber = false;
    const qint64 id = parts.value(0).toLongLong(&isNumber);
    if (parts.size() != 2 || !isNumber || id <= 0)
        return std::nullopt;
    return ProcessMark{id, parts.at(1)};
}

// swaybg draws the background for as long as it runs, so it is started on its own and outlives this
// program. The one started last time (recorded in the session's runtime folder) is ended once the new
// one runs; a swaybg that anyone else started is left alone.
void setThroughSwaybg(Change& change) {
    const QString swaybg = QStringLiteral("swaybg");
    if (!change.need(swaybg))
        return;
    const std::optional<qint64> started = change.tools().startDetached(
        change.tools().find(swaybg), {QStringLiteral("-o"), QStringLiteral("*"), QStringLiteral("-i"),
                                      change.file(), QStringLiteral("-m"), QStringLiteral("fill")});
    if (!started)
        return change.fail(QStringLiteral("swaybg could not be started"));
    const QString record = QDir(change.tools().runtimeFolder()).filePath(QStringLiteral("orvanel-swaybg"));
    if (const std::optional<ProcessMark> before = readMark(record);
        before && before->id != *started && processStart(before->id) == before->started)
        ::kill(pid_t(before->id), SIGTERM);
    if (const std::optional<QByteArray> startedAt = processStart(*started)) {
        QSaveFile file(record);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(*started) + ' ' + *startedAt + '\n');
            file.commit();
        }
    }
}

// feh writes ~/.fehbg, which window managers' start-up files run to restore the picture.
void setOnPlainX(Change& change) {
    const QString feh = QStringLiteral("feh"), xwallpaper = QStringLiteral("xwallpaper");
    if (change.installed(feh))
        change.run(feh, {QStringLiteral("--bg-fill"), change.file()});
    else if (change.installed(xwallpaper))
        change.run(xwallpaper, {QStringLiteral("--zoom"), change.file()});
    else
        change.fail(QStringLiteral("neither feh nor xwallpaper is installed"));
}

} // namespace

DesktopSession detectDesktop(const QProcessEnvironment& environment) {
    const QString current = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const QString desktopSession = environment.value(QStringLiteral("DESKTOP_SESSION"));
    const QString session = sessionType(environment);
    const QString named = current.isEmpty() ? desktopSession : current;
    if (const std::optional<DesktopKind> kind = knownDesktop(named))
        return {*kind, describe(named, session)};
    if (!environment.value(QStringLiteral("SWAYSOCK")).isEmpty())
        return {DesktopKind::sway, describe(named.isEmpty() ? QStringLiteral("sway") : named, session)};
    // Another Wayland compositor with swaybg installed: most speak the layer-shell protocol swaybg needs.
    if (session == QStringLiteral("wayland") && !Tools(environment).find(QStringLiteral("swaybg")).isEmpty())
        return {DesktopKind::wlroots, describe(named, session)};
    if (session == QStringLiteral("x11") && environment.contains(QStringLiteral("DISPLAY")))
        return {DesktopKind::plainX, describe(named, session)};
    return {DesktopKind::unknown, describe(named, session)};
}

BackgroundChange setDesktopBackground(const QString& file, const QProcessEnvironment& environment) {
    Change change(file, environment);
    switch (change.kind()) {
    case DesktopKind::gnome:
        setThroughGsettings(change, QStringLiteral("org.gnome.desktop.background"),
                            QStringLiteral("picture-uri"), fileUri(file),
                            {QStringLiteral("picture-uri-dark")});
        break;
    case DesktopKind::cinnamon:
        setThroughGsettings(change, QStringLiteral("org.cinnamon.desktop.background"),
                            QStringLiteral("picture-uri"), fileUri(file), {});
        break;
    case DesktopKind::mate:
        setThroughGsettings(change, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"),
                            file, {});
        break;
    case DesktopKind::kde:
        if (change.need(QStringLiteral("plasma-apply-wallpaperimage")))
            change.run(QStringLiteral("plasma-apply-wallpaperimage"), {file});
        break;
    case DesktopKind::xfce:
        setThroughXfconf(change);
        break;
    case DesktopKind::lxqt:
        if (change.need(QStringLiteral("pcmanfm-qt")))
            change.run(QStringLiteral("pcmanfm-qt"),
                       {QStringLiteral("--set-wallpaper"), file, QStringLiteral("--wallpaper-mode=zoom")});
        break;
    case DesktopKind::sway:
        if (change.need(QStringLiteral("swaymsg")))
            change.run(QStringLiteral("swaymsg"),
                       {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"), swayQuoted(file),
                        QStringLiteral("fill")});
        break;
    case DesktopKind::wlroots:
        setThroughSwaybg(change);
        break;
    case DesktopKind::plainX:
        setOnPlainX(change);
        break;
    case DesktopKind::unknown:
        change.fail(QStringLiteral("no known way to set it there"));
        break;
    }
    return change.outcome();
}

} // namespace orvanel
