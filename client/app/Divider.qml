import QtQuick

Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: Qt.rgba(1, 1, 1, 0.15)
}
