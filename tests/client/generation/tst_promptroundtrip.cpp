// Every prompt the app can compose reads back on the server as the three choices it was composed
// from: the composer's output through the server's parser, over every style, color and element.
#include "generation/promptcomposer.h"
#include "jobs/prompt.h"
#include "wallpaper_choices.h"

#include <QTest>

using namespace orvanel;

class PromptRoundTripTest : public QObject {
    Q_OBJECT
  private slots:
    void everyComposedPromptReadsBackAsItsChoices() {
        const QStringList styles = styleChoices(), colors = colorChoices(), elements = objectChoices();
        QCOMPARE(styles.size() * colors.size() * elements.size(), 30 * 16 * 41);
        PromptComposer composer;
        int misread = 0;
        for (int style = 0; style < styles.size(); ++style) {
            composer.selectOption(PromptComposer::Column::style, styles.at(style));
            for (int color = 0; color < colors.size(); ++color) {
                composer.selectOption(PromptComposer::Column::color, colors.at(color));
                for (int element = 0; element < elements.size(); ++element) {
                    composer.selectOption(PromptComposer::Column::object, elements.at(element));
                    const server::Design read = server::designFromPrompt(composer.prompt().toStdString(), 9);
                    if (read.style == style && read.color == color && read.element == element)
                        continue;
                    if (++misread <= 5)
                        qWarning().noquote() << "misread:" << composer.prompt();
                }
            }
        }
        QCOMPARE(misread, 0);
    }

    // The prompt of a Generate tap before any choice names the three defaults.
    void theDefaultPromptReadsBackAsTheDefaults() {
        const server::Design read = server::designFromPrompt(PromptComposer().prompt().toStdString(), 9);
        QCOMPARE(read.style, choices::indexOf(choices::kStyles, kDefaultStyle));
        QCOMPARE(read.color, choices::indexOf(choices::kColors, kDefaultColor));
        QCOMPARE(read.element, choices::indexOf(choices::kElements, kDefaultObject));
    }
};

QTEST_GUILESS_MAIN(PromptRoundTripTest)
#include "tst_promptroundtrip.moc"
