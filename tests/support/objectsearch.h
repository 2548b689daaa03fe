// Finding the app's C++ objects under a QML item tree, for tests that drive the whole window.
#pragma once

#include <QObject>

namespace orvanel::test {

// The first QObject below root (QObject children, depth first) whose class is className, or null.
inline QObject* findByClass(QObject* root, const char* className) {
    if (!root)
        return nullptr;
    for (QObject* child : root->children()) {
        if (qstrcmp(child->metaObject()->className(), className) == 0)
            return child;
        if (QObject* found = findByClass(child, className))
            return found;
    }
    return nullptr;
}

} // namespace orvanel::test
