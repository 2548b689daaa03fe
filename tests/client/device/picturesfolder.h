// A temporary pictures folder that the app's photo library points at for the scope of a test, and the
// test images saved into it.
#pragma once

#include "support/encodedimage.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace orvanel::test {

class PicturesFolder {
  public:
    PicturesFolder() : root_(temp_.filePath("Pictures")) {
        qputenv("ORVANEL_PHOTOS_DIR", root_.toLocal8Bit());
    }
    ~PicturesFolder() { qunsetenv("ORVANEL_PHOTOS_DIR"); }

    QString root() const { return root_; }
    QString parent() const { return temp_.path(); }
    // Every file below the root, hidden ones too, as paths relative to it, sorted.
    QStringList files() const {
        QStringList found;
        QDirIterator it(root_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QDir(root_).relativeFilePath(it.next()));
        found.sort();
        return found;
    }
    QByteArray read(const QString& relative) const {
        QFile file(QDir(root_).filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    QTemporaryDir temp_;
    QString root_;
};

} // namespace orvanel::test
