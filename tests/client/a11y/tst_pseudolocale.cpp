// The app under a pseudo translation, made here: every text that goes through the translation comes
// back wrapped in brackets and a third longer, with accents ("Save" → "[Śàvé ~~]"). Each screen of the
// tour must show no text that did not come from the translation (the icon glyphs, numbers and the
// app's name aside), every text must still fit its place (elided on purpose is fine; running past its
// box, a clipping view or the window is not), and every text shown must be in the template that
// translators get (client/i18n/orvanel.ts), so `lupdate` finds it.
#include "apptour.h"
#include "generation/promptcomposer.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>
#include <cmath>

using namespace orvanel;
using namespace orvanel::test;

namespace {

struct Message {
    QString context;
    QString source;
    bool operator==(const Message&) const = default;
};
size_t qHash(const Message& message, size_t seed = 0) {
    return qHashMulti(seed, message.context, message.source);
}

// "Save %1" → "[Śàvé %1 ~~~]": letters accented, placeholders kept, about 35 % longer.
QString pseudo(const QString& source) {
    static const QString plain = QStringLiteral("aceinorsuyzACEINORSUYZ");
    static const QString accented = QStringLiteral("àçéîñòŕšüýžÀÇÉÎÑÒŔŠÜÝŽ");
    QString text;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'%' && i + 1 < source.size()) {
            text += c;
            text += source.at(++i);
            continue;
        }
        const qsizetype at = plain.indexOf(c);
        text += at >= 0 ? accented.at(at) : c;
    }
    const int padding = std::max(2, int(std::ceil(source.size() * 0.35)));
    return QLatin1Char('[') + text + QLatin1Char(' ') + QString(padding, u'~') + QLatin1Char(']');
}

class PseudoTranslator : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (!source || !*source)
            return {};
        const QString text = pseudo(QString::fromUtf8(source));
        asked_.insert(text, {QString::fromUtf8(context), QString::fromUtf8(source)});
        return text;
    }
    // The message a shown text was made from (its placeholders filled in), if any.
    std::optional<Message> messageOf(const QString& shown) const {
        for (auto it = asked_.cbegin(); it != asked_.cend(); ++it) {
            QString pattern = QRegularExpression::escape(it.key());
            pattern.replace(QRegularExpression(QStringLiteral(R"(\\%[0-9n])")), QStringLiteral(".*"));
            if (QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(shown).hasMatch())
                return it.value();
        }
        return std::nullopt;
    }

  private:
    mutable QHash<QString, Message> asked_;
};

QSet<Message> templateMessages() {
    QSet<Message> messages;
    QFile file(QStringLiteral(ORVANEL_TRANSLATION_TEMPLATE));
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.insert({context, xml.readElementText()});
    }
    return messages;
}

bool seenHere(const QQuickItem* item) {
    return item->isVisible() && item->opacity() > 0;
}

bool insideFlickable(const QQuickItem* item) {
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->inherits("QQuickFlickable"))
            return true;
    return false;
}

// The scene rect of what the text draws: its content placed by its horizontal alignment.
QRectF paintedRect(const QQuickItem* text) {
    const qreal width = text->property("contentWidth").toReal();
    const qreal height = text->property("contentHeight").toReal();
    const int alignment = text->property("effectiveHorizontalAlignment").toInt();
    qreal x = 0;
    if (alignment == Qt::AlignHCenter)
        x = (text->width() - width) / 2;
    else if (alignment == Qt::AlignRight)
        x = text->width() - width;
    return text->mapRectToScene(QRectF(x, 0, width, height));
}

bool exempt(const QQuickItem* text, const QString& shown) {
    static const QRegularExpression number(QStringLiteral(R"(^[\d\s.,:+-]*$)"));
    return text->property("font").value<QFont>().family() == QLatin1String("Material Icons") ||
           number.match(shown).hasMatch() || shown == QLatin1String("Orvanel");
}

// What is wrong with one shown text: not translated, not in the template, or not fitting.
QStringList textProblems(const QQuickItem* text, const PseudoTranslator& translator,
                         const QSet<Message>& known) {
    const QString shown = text->property("text").toString();
    if (shown.isEmpty() || exempt(text, shown))
        return {};
    QStringList problems;
    if (!shown.startsWith(u'[') || !shown.endsWith(u']'))
        problems << QStringLiteral("not translated: \"%1\"").arg(shown);
    else if (const std::optional<Message> message = translator.messageOf(shown); !message)
        problems << QStringLiteral("made of a translation, not one: \"%1\"").arg(shown);
    else if (!known.contains(*message))
        problems << QStringLiteral("not in the template: %1 \"%2\"").arg(message->context, message->source);

    if (text->property("elide").toInt() != Qt::ElideNone) // elided on purpose: it fits by definition
        return problems;
    const QRectF painted = paintedRect(text);
    const QSizeF window = text->window()->size();
    if (text->property("contentWidth").toReal() > text->width() + 1)
        problems << QStringLiteral("wider than its box (%1 > %2): \"%3\"")
                        .arg(text->property("contentWidth").toReal())
                        .arg(text->width())
                        .arg(shown);
    if (painted.left() < -1 || painted.right() > window.width() + 1)
        problems << QStringLiteral("runs past the window's side: \"%1\"").arg(shown);
    if (!insideFlickable(text) && (painted.top() < -1 || painted.bottom() > window.height() + 1))
        problems << QStringLiteral("runs past the window's top or bottom: \"%1\"").arg(shown);
    for (const QQuickItem* up = text->parentItem(); up; up = up->parentItem()) {
        if (!up->clip())
            continue;
        const QRectF box = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
        if (painted.left() < box.left() - 1 || painted.right() > box.right() + 1)
            problems << QStringLiteral("cut off by %1: \"%2\"")
                            .arg(QString::fromLatin1(up->metaObject()->className()), shown);
    }
    return problems;
}

// Every text the window shows at least in part.
void collectTexts(QQuickItem* item, QList<QQuickItem*>& texts) {
    if (!seenHere(item))
        return;
    const QRectF window(QPointF(0, 0), item->window()->size());
    if (item->inherits("QQuickText") &&
        window.intersects(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
        texts.append(item);
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

QStringList screenProblems(AppTour& tour, const QString& screen, const PseudoTranslator& translator,
                           const QSet<Message>& known) {
    QList<QQuickItem*> texts;
    collectTexts(tour.window()->contentItem(), texts);
    QStringList problems;
    for (const QQuickItem* text : texts)
        for (const QString& problem : textProblems(text, translator, known))
            problems << screen + QLatin1String(": ") + problem;
    return problems;
}

} // namespace

class PseudoLocaleTest : public QObject {
    Q_OBJECT

  private slots:
    void everyScreenShowsTranslatedTextsThatFit() {
        const QSet<Message> known = templateMessages();
        QVERIFY2(!known.isEmpty(), ORVANEL_TRANSLATION_TEMPLATE);
        PseudoTranslator translator;
        QCoreApplication::installTranslator(&translator);
        AppTour tour;
        QVERIFY(tour.open());
        QStringList problems;
        for (const TourStop& stop : tourStops()) {
            QVERIFY2(stop.reach(tour), qPrintable(QLatin1String("could not reach ") + stop.name));
            problems << screenProblems(tour, stop.name, translator, known);
        }
        // A toast over the last screen.
        QVERIFY(QMetaObject::invokeMethod(tour.singleton("Orvanel.Device", "WallpaperActions"),
                                          "copyImageAddress",
                                          Q_ARG(QString, tour.backend.address(QStringLiteral("/w/0.png")))));
        QVERIFY(tour.waitFor([&] { return tour.shows(QStringLiteral("wallpaperActionsToast")); }));
        problems << screenProblems(tour, QStringLiteral("toast"), translator, known);
        QCoreApplication::removeTranslator(&translator);
        for (const QString& problem : problems)
            qWarning().noquote() << problem;
        QVERIFY2(problems.isEmpty(),
                 qPrintable(QStringLiteral("%1 problems, listed above").arg(problems.size())));
    }

    // The choices come from a list lupdate cannot read; client/i18n/choices.js names them for it.
    void everyChoiceIsInTheTemplate() {
        const QSet<Message> known = templateMessages();
        QStringList missing;
        for (const QStringList& choices : {styleChoices(), colorChoices(), objectChoices()})
            for (const QString& choice : choices)
                if (!known.contains({QStringLiteral("PromptComposer"), choice}))
                    missing << choice;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    }
};

QTEST_MAIN(PseudoLocaleTest)
#include "tst_pseudolocale.moc"
