// A symbol by its name, drawn from the icon font through the Theme's table.
import QtQuick

Text {
    property string symbol
    property real size: 20

    text: Theme.symbol(symbol)
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    color: "white"
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    Accessible.ignored: true
}
