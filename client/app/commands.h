// The command-line commands of `orvanel`. Each runs inside a QCoreApplication, without a display,
// and returns the process's exit status.
#pragma once

#include <QStringList>

namespace orvanel {

// `orvanel generate [--style S --color C --element E] [--json]`
int runGenerateCommand(const QStringList& arguments);
// `orvanel feed [--sort latest|oldest|random] [--json]`
int runFeedCommand(const QStringList& arguments);
// `orvanel save-free-wallpaper [--album NAME]`
int runSaveFreeWallpaperCommand(const QStringList& arguments);
// `orvanel set-wallpaper FILE_OR_URL`
int runSetWallpaperCommand(const QStringList& arguments);
// `orvanel daily [--source popular|latest|new] [--album NAME]`
int runDailyCommand(const QStringList& arguments);

} // namespace orvanel
