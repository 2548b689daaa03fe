// Symbol names through the Theme's table: every name in it draws one glyph of the icon font (a wrong
// ligature name would draw as a word), and an unknown name draws nothing and says so.
import QtQuick
import QtTest
import Orvanel.Components

// TestCase itself is never shown: what the tests create goes into the scene around it.
Item {
    id: scene
    width: 200
    height: 200

    TestCase {
        name: "SymbolIcon"
        when: windowShown

        Component {
            id: iconComponent
            SymbolIcon {
                size: 24
            }
        }

        function test_everySymbolIsOneGlyph_data() {
            return Object.keys(Theme.symbols).map(name => ({ tag: name, symbol: name }))
        }

        function test_everySymbolIsOneGlyph(data) {
            const icon = createTemporaryObject(iconComponent, scene, { symbol: data.symbol })
            compare(icon.text, Theme.symbols[data.symbol])
            compare(icon.font.family, "Material Icons")
            verify(icon.contentWidth > 0)
            verify(icon.contentWidth <= icon.size * 1.25,
                   data.symbol + " drew " + icon.contentWidth + " points wide, not one glyph")
        }

        function test_unknownNameDrawsNothing() {
            ignoreWarning(/no icon for symbol no\.such\.symbol/)
            const icon = createTemporaryObject(iconComponent, scene, { symbol: "no.such.symbol" })
            compare(icon.text, "")
        }
    }
}
