// The app's look in one place: the two named accent colors, the rounded font, and the table that maps
// the symbol names the screens use to glyphs of the Material Icons font.
pragma Singleton
import QtQuick

QtObject {
    readonly property color orvanelBlue: "#4C7DFF"
    readonly property color orvanelPink: "#FF5CA8"
    readonly property color orange: "#FF9500"
    // Fill of the onboarding's prominent button (the app's accent color).
    readonly property color accent: "#7FA6FF"
    readonly property color background: "#000000"
    readonly property color secondaryText: "#8E8E93"
    readonly property color focusRing: "#FFD60A"

    readonly property string fontFamily: "Quicksand"
    readonly property string iconFontFamily: "Material Icons"

    // Symbol name → Material Icons ligature.
    readonly property var symbols: ({
        "info": "info_outline",
        "info.circle.fill": "info",
        "arrow.up.right.circle.fill": "arrow_circle_up",
        "sparkle": "auto_awesome",
        "sparkles": "auto_awesome",
        "eyeglasses": "visibility",
        "paintbrush": "brush",
        "rectangle.stack": "layers",
        "shield.lefthalf.filled.badge.checkmark": "verified_user",
        "xmark": "close",
        "icloud.and.arrow.up.fill": "cloud_upload",
        "square.and.arrow.down.fill": "save_alt",
        "arrow.right": "arrow_forward",
        "questionmark.circle": "help_outline",
        "hand.thumbsup": "thumb_up",
        "person.bubble": "contact_support",
        "bolt.fill": "flash_on",
        "arrow.up.right.square": "open_in_new",
        "checkmark.circle.fill": "check_circle",
        "exclamationmark.triangle.fill": "error",
        "chevron.left": "arrow_back_ios",
        "star.fill": "star",
        "arrowtriangle.up.fill": "arrow_drop_up",
        "checkmark": "check",
        "arrow.up.arrow.down": "swap_vert",
        "chevron.down": "expand_more",
        "photo": "photo"
    })

    function symbol(name) {
        const glyph = symbols[name]
        if (glyph === undefined) {
            console.warn("no icon for symbol", name)
            return ""
        }
        return glyph
    }
}
