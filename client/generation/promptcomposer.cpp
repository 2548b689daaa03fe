/*
 * Turns the fixed choice tables and the prompt template into Qt strings, maps a color choice to
 * its display swatch, and keeps the selection state of the three choice columns. PromptComposer's
 * selectOption is the only way the selections change. Each call announces the tap, stores the
 * choice in its column and recomposes the prompt from all three current selections.
 */
#include "promptcomposer.h"

#include "platform/observedfield.h"
#include "prompt_template.h"
#include "wallpaper_choices.h"

#include <QHash>

namespace orvanel {

namespace {

// The size is passed because a string_view need not be null-terminated.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

template <std::size_t N> QStringList toStringList(const std::array<std::string_view, N>& list) {
    QStringList strings;
    strings.reserve(N);
    for (std::string_view choice : list)
        strings.append(fromUtf8(choice));
    return strings;
}

} // namespace

QStringList styleChoices() {
    return toStringList(choices::kStyles);
}
QStringList colorChoices() {
    return toStringList(choices::kColors);
}
QStringList objectChoices() {
    return toStringList(choices::kElements);
}

QString defaultPrompt() {
    return fromUtf8(prompt::kDefaultPrompt);
}

QString composePrompt(const QString& style, const QString& color, const QString& object) {
    // Choices go through UTF-8 std::strings into the template and come back as a QString.
    return fromUtf8(prompt::compose(style.toStdString(), color.toStdString(), object.toStdString()));
}

QColor colorSwatch(const QString& color) {
    // The phone's system colors.
    static const QHash<QString, QColor> swatches = {
        {QStringLiteral("white"), QColor(255, 255, 255)},
        {QStringLiteral("black"), QColor(255, 255, 255, 51)}, // white at 20 % opacity
        {QStringLiteral("red"), QColor(255, 59, 48)},
        {QStringLiteral("orange"), QColor(255, 149, 0)},
        {QStringLiteral("yellow"), QColor(255, 204, 0)},
        {QStringLiteral("green"), QColor(52, 199, 89)},
        {QStringLiteral("mint"), QColor(0, 199, 190)},
        {QStringLiteral("teal"), QColor(48, 176, 199)},
        {QStringLiteral("cyan"), QColor(50, 173, 230)},
        {QStringLiteral("blue"), QColor(0, 122, 255)},
        {QStringLiteral("indigo"), QColor(88, 86, 214)},
        {QStringLiteral("purple"), QColor(175, 82, 222)},
        {QStringLiteral("pink"), QColor(255, 45, 85)},
        {QStringLiteral("brown"), QColor(162, 132, 94)},
    };
    static const QColor gray(142, 142, 147);
    // Lookup is by the lowercased choice, so "White" and "white" give the same swatch. An unknown
    // choice gets gray.
    return swatches.value(color.toLower(), gray);
}

PromptComposer::PromptComposer(QObject* parent) : QObject(parent) {}

void PromptComposer::selectOption(Column column, const QString& choice) {
    // Emitted before any field changes, so listeners still see the old selection.
    emit optionSelected(column, choice);
    switch (column) {
    case Column::style:
        assignObserved(this, selectedStyle_, choice, &PromptComposer::selectedStyleChanged);
        break;
    case Column::color:
        assignObserved(this, selectedColor_, choice, &PromptComposer::selectedColorChanged);
        break;
    case Column::object:
        assignObserved(this, selectedObject_, choice, &PromptComposer::selectedObjectChanged);
        break;
    }
    // The prompt is recomposed on every tap, even a repeated one, so after the first tap it no
    // longer holds defaultPrompt().
    assignObserved(this, prompt_, composePrompt(selectedStyle_, selectedColor_, selectedObject_),
                   &PromptComposer::promptChanged);
}

} // namespace orvanel
