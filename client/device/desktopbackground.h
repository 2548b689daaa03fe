// The desktop's background picture, set with the running desktop's own tool: which desktop runs is read
// from XDG_CURRENT_DESKTOP (else DESKTOP_SESSION) and the session (SWAYSOCK, DISPLAY, XDG_SESSION_TYPE).
// Tools are found on the environment's PATH and run with an argument list, never through a shell.
// On wlroots compositors other than sway the background is a swaybg process that this program starts
// and leaves running; the one it started before is recorded in XDG_RUNTIME_DIR and ended.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <vector>

namespace orvanel {

enum class DesktopKind {
    gnome,    // GNOME and the desktops built on its settings: Unity, Budgie, Pantheon, GNOME Flashback
    kde,      // KDE Plasma
    xfce,     // Xfce
    cinnamon, // Cinnamon
    mate,     // MATE
    lxqt,     // LXQt (pcmanfm-qt draws its desktop)
    sway,     // sway, whose swaybg draws the background
    wlroots,  // another wlroots compositor (Hyprland, river, Wayfire, labwc, ...): swaybg started here
    plainX,   // an X session without a known desktop (a window manager such as i3 or Openbox)
    unknown,  // nothing this program knows how to set
};

struct DesktopSession {
    DesktopKind kind = DesktopKind::unknown;
    QString description; // what was found, for messages: "GNOME (wayland)", "Hyprland (wayland)", ...
};

DesktopSession detectDesktop(const QProcessEnvironment& environment);

struct BackgroundChange {
    bool applied = false;
    QString error; // the user-facing reason when not applied; it names the desktop and the file
};

// Sets file (an absolute path) as the background of every screen. Blocks until the tools have exited;
// never call it on the main thread of a window.
BackgroundChange setDesktopBackground(const QString& file, const QProcessEnvironment& environment);

} // namespace orvanel
