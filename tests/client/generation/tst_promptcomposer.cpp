/*
 * Pins the shared choice lists, the fixed default prompt and the template that composes prompts
 * from a style, a color and an object. It also covers the mapping from a color choice to a swatch.
 * The last two tests drive a PromptComposer: a selection first replaces the default text with a
 * composed prompt, and optionSelected fires before the selection is stored. Signal counts are
 * taken with QSignalSpy.
 */
#include "generation/promptcomposer.h"
#include "tests.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvanel;

// The counts, the first and last entries and the index of "Brush Strokes" are pinned. The first
// entry of each list is its default constant.
void PromptComposerTest::listsFollowTheSharedChoices() {
    const QStringList styles = styleChoices(), colors = colorChoices(), objects = objectChoices();
    QCOMPARE(styles.size(), 30);
    QCOMPARE(colors.size(), 16);
    QCOMPARE(objects.size(), 41);
    QCOMPARE(styles.first(), QString(kDefaultStyle));
    QCOMPARE(styles.last(), QString("Liquid"));
    QCOMPARE(colors.first(), QString(kDefaultColor));
    QCOMPARE(colors.last(), QString("Rainbow"));
    QCOMPARE(objects.first(), QString(kDefaultObject));
    QCOMPARE(objects.indexOf("Brush Strokes"), 17);
    QCOMPARE(objects.last(), QString("Flakes"));
}

// The default prompt is a fixed 424-character text. It begins "Create an edge-to-edge" where the
// template begins "Create a high resolution, edge-to-edge", so it never equals a composed prompt.
void PromptComposerTest::defaultPromptIsTheFixedText() {
    const QString prompt = defaultPrompt();
    QCOMPARE(prompt.size(), 424);
    QVERIFY(prompt.startsWith(
        "Create an edge-to-edge abstract wallpaper that's easy on the eyes. It should feature "
        "a Fluid design, using cool White colors and ultra beautiful Circles. It must be"));
    QVERIFY(
        prompt.endsWith("where the file size is reduced, but the user can't tell the difference in visual "
                        "quality."));
    // Because the texts differ, the first selection in a composer changes the prompt even when it
    // picks a default.
    QVERIFY(prompt != composePrompt(kDefaultStyle, kDefaultColor, kDefaultObject));
}

void PromptComposerTest::composesPromptsFromTheTemplate_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("expected");
    // Shared opening of every composed prompt; each row appends the rest.
    const QString head =
        "Create a high resolution, edge-to-edge abstract wallpaper that's easy on the eyes. It "
        "should feature a ";
    QTest::newRow("defaults")
        << "Fluid"
        << "White"
        << "Circles"
        << head + "Fluid design, using cool White colors and ultra beautiful Circles. It must "
                  "be a 9:16 aspect ratio.";
    // The article stays "a" before a vowel ("a Abstract design"), and a two-word object keeps its
    // space.
    QTest::newRow("article stays a, space kept")
        << "Abstract"
        << "Black"
        << "Brush Strokes"
        << head + "Abstract design, using cool Black colors and ultra "
                  "beautiful Brush Strokes. It must be a 9:16 aspect ratio.";
    QTest::newRow("rainbow colors")
        << "Cubist"
        << "Rainbow"
        << "Cloud Forms"
        << head + "Cubist design, using cool Rainbow colors and ultra beautiful Cloud "
                  "Forms. It must be a 9:16 aspect ratio.";
}

void PromptComposerTest::composesPromptsFromTheTemplate() {
    QFETCH(QString, style);
    QFETCH(QString, color);
    QFETCH(QString, object);
    QFETCH(QString, expected);
    QCOMPARE(orvanel::composePrompt(style, color, object), expected);
    // Only the "defaults" row uses Fluid, so its composed length of 201 is pinned once.
    if (style == "Fluid")
        QCOMPARE(expected.size(), 201);
}

void PromptComposerTest::mapsChoicesToSwatches_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QColor>("expected");
    // One gray serves Gray, Rainbow and any name not in the table.
    const QColor gray(142, 142, 147);
    QTest::newRow("white") << "White" << QColor(Qt::white);
    // Black's swatch is white at alpha 51, not black.
    QTest::newRow("black is faint white") << "Black" << QColor(255, 255, 255, 51);
    // Swatch lookup ignores case ("rED", "INDIGO"), unlike the command-line choice check.
    QTest::newRow("case ignored") << "rED" << QColor(255, 59, 48);
    QTest::newRow("mint") << "Mint" << QColor(0, 199, 190);
    QTest::newRow("indigo") << "INDIGO" << QColor(88, 86, 214);
    QTest::newRow("gray") << "Gray" << gray;
    QTest::newRow("rainbow is gray") << "Rainbow" << gray;
    QTest::newRow("unknown is gray") << "Magenta" << gray;
}

void PromptComposerTest::mapsChoicesToSwatches() {
    QFETCH(QString, choice);
    QFETCH(QColor, expected);
    QCOMPARE(orvanel::colorSwatch(choice), expected);
}

// Reselecting the already chosen Fluid still swaps the default text for the composed prompt. So
// promptChanged fires once, but selectedStyleChanged does not, because the style did not change.
void PromptComposerTest::firstTapReplacesTheDefaultPrompt() {
    PromptComposer composer;
    QCOMPARE(composer.prompt(), defaultPrompt());
    QSignalSpy promptChanged(&composer, &PromptComposer::promptChanged);
    QSignalSpy styleChanged(&composer, &PromptComposer::selectedStyleChanged);
    composer.selectOption(PromptComposer::Column::style, "Fluid"); // already selected
    QCOMPARE(composer.prompt(), composePrompt("Fluid", "White", "Circles"));
    QCOMPARE(promptChanged.size(), 1);
    QCOMPARE(styleChanged.size(), 0);
    // The same selection again composes an identical prompt, so no further promptChanged is
    // emitted.
    composer.selectOption(PromptComposer::Column::style, "Fluid");
    QCOMPARE(promptChanged.size(), 1);
}

// The lambda reads selectedObject() at emission time. The trace below therefore shows each
// optionSelected arriving before its choice is stored.
void PromptComposerTest::eachTapAnnouncesItselfThenRecomposes() {
    PromptComposer composer;
    QStringList heard;
    connect(&composer, &PromptComposer::optionSelected, this,
            [&](PromptComposer::Column column, const QString& choice) {
                // The feedback plays before the selection changes.
                heard << QString("%1:%2 while %3").arg(int(column)).arg(choice, composer.selectedObject());
            });
    composer.selectOption(PromptComposer::Column::object, "Brush Strokes");
    composer.selectOption(PromptComposer::Column::color, "Black");
    composer.selectOption(PromptComposer::Column::style, "Neon");
    // Column values are style 0, color 1, object 2. The first object tap still hears Circles, and
    // the later taps hear the Brush Strokes stored by the first.
    QCOMPARE(heard, QStringList({"2:Brush Strokes while Circles", "1:Black while Brush Strokes",
                                 "0:Neon while Brush Strokes"}));
    QCOMPARE(composer.selectedStyle(), QString("Neon"));
    QCOMPARE(composer.selectedColor(), QString("Black"));
    QCOMPARE(composer.prompt(), composePrompt("Neon", "Black", "Brush Strokes"));
}
